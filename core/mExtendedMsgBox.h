// A standard message box whose icon is replaced by a given picture or by an animated cursor
// playing over the icon's place.
#pragma once
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <functional>

class AnimatedCursorWidget;
class QMessageBox;
class QWidget;

// One animated cursor shown in a window of its own (a child of the box's icon).
struct AnimatedCursorState {
    QPointer<AnimatedCursorWidget> window;
};

// Shows the box and returns the pressed button's code (1-7). With an icon or a cursor file the
// style's icon becomes the information icon, whose place then takes the replacement.
int ExtendedMsgBox(const QString &prompt, int style, const QString &title, const QPixmap &icon = QPixmap(),
                   const QString &cursorFile = QString());

// Runs once when the box is first shown: puts the kept icon or cursor over the box's icon.
void MsgBoxHookProc(QMessageBox &box);

void ShowAnimatedCursor(AnimatedCursorState &state, const QString &cursorFile, QWidget *parent, int x, int y);
void DestroyAnimatedCursor(AnimatedCursorState &state);

// Watches every extended box: called with the prepared box just before it is shown (or answered).
void SetExtendedMsgBoxInspector(std::function<void(QMessageBox &)> inspector);
