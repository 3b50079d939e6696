/*
 * Keeps one replaceable runner for the whole process and calls it if set, otherwise starts Qt's
 * system move.
 */
#include "platform/windowmove.h"

#include <QWidget>
#include <QWindow>
#include <utility>

namespace {
WindowMoveRunner &moveRunner()
{
    static WindowMoveRunner runner;
    return runner;
}
} // namespace

void StartWindowMove(QWidget &window)
{
    if (const WindowMoveRunner &runner = moveRunner()) {
        runner(window);
        return;
    }
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    // A widget without a native window yet has no handle, and then nothing moves.
    if (QWindow *handle = window.windowHandle())
        handle->startSystemMove();
}

WindowMoveRunner SetWindowMoveRunner(WindowMoveRunner runner) { return std::exchange(moveRunner(), std::move(runner)); }
