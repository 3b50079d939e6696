/*
 * Shows a menu, or lets an installed runner choose from it, and returns the chosen entry.
 */
#include "platform/popupmenu.h"

#include <QAction>
#include <QMenu>
#include <utility>

namespace {
PopupMenuRunner &popupRunner()
{
    static PopupMenuRunner runner;
    return runner;
}
} // namespace

QAction *PopupMenu(QMenu *menu, const QPoint &globalPos)
{
    if (!menu)
        return nullptr;
    if (const PopupMenuRunner &runner = popupRunner()) {
        QAction *chosen = runner(menu, globalPos);
        // exec() triggers the chosen entry itself, while a runner's choice is triggered here. A
        // disabled or hidden one is still returned, untriggered.
        if (chosen && chosen->isEnabled() && chosen->isVisible())
            chosen->trigger();
        return chosen;
    }
    return menu->exec(globalPos);
}

PopupMenuRunner SetPopupMenuRunner(PopupMenuRunner runner) { return std::exchange(popupRunner(), std::move(runner)); }
