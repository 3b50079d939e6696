// Moving a window with the mouse is the desktop's own work, as when its caption bar is pressed. It
// goes through one runner, as modal windows go through modal.h's: a test puts its own runner in
// place, so that nothing waits on a desktop that is not there.
#pragma once
#include <functional>

class QWidget;

using WindowMoveRunner = std::function<void(QWidget &)>;

// Hands `window` (a top-level window) to the desktop's move under the mouse, or to the runner in
// place. A button that holds the mouse lets it go first, so that the move gets every mouse event.
void StartWindowMove(QWidget &window);
// Puts a runner in place of the desktop's move; an empty one puts the move back. Returns the one
// replaced.
WindowMoveRunner SetWindowMoveRunner(WindowMoveRunner runner);
