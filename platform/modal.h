// Windows shown modal go through one runner, as message boxes go through msgbox's answerer: a test
// puts its own runner in place of the modal loop, so that nothing waits for a user there. Modeless
// windows that commands show are announced to a watcher the same way.
#pragma once
#include <functional>

class QDialog;
class QWidget;

using ModalRunner = std::function<int(QDialog &)>;
using ModelessWatcher = std::function<void(QWidget &)>;

// Runs the window modal (its exec()) or hands it to the runner in place; returns its result code.
int RunModal(QDialog &dialog);
// Puts a runner in place of the modal loop; an empty one puts the loop back. Returns the one replaced.
ModalRunner SetModalRunner(ModalRunner runner);

// Shows a window modeless, in front and active, after telling the watcher in place.
void ShowModeless(QWidget &window);
// For a window that shows itself its own way: tells the watcher in place, as ShowModeless does.
void AnnounceModeless(QWidget &window);
ModelessWatcher SetModelessWatcher(ModelessWatcher watcher);
