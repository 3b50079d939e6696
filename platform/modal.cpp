/*
 * Routes modal and modeless windows through two replaceable hooks, each held in a function-local
 * static that starts out empty.
 */
#include "platform/modal.h"

#include <QDialog>
#include <utility>

namespace {
ModalRunner &modalRunner()
{
    static ModalRunner runner;
    return runner;
}

ModelessWatcher &modelessWatcher()
{
    static ModelessWatcher watcher;
    return watcher;
}
} // namespace

int RunModal(QDialog &dialog)
{
    // An empty runner tests false, so the dialog falls through to its own loop; calling it would
    // throw std::bad_function_call.
    if (const ModalRunner &runner = modalRunner())
        return runner(dialog);
    return dialog.exec();
}

ModalRunner SetModalRunner(ModalRunner runner) { return std::exchange(modalRunner(), std::move(runner)); }

void AnnounceModeless(QWidget &window)
{
    if (const ModelessWatcher &watcher = modelessWatcher())
        watcher(window);
}

void ShowModeless(QWidget &window)
{
    AnnounceModeless(window);
    window.show();
    window.raise();
    window.activateWindow();
}

ModelessWatcher SetModelessWatcher(ModelessWatcher watcher)
{
    return std::exchange(modelessWatcher(), std::move(watcher));
}
