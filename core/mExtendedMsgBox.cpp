/*
 * Shows a message box whose icon gives way to a picture or an animated cursor. ExtendedMsgBox puts
 * both into the static state before it builds the box, and MsgBoxHookProc reads them back, called
 * by the event filter at the first show or directly when boxes are answered unshown. The inspector
 * runs after that direct call but before a real show.
 */
#include "core/mExtendedMsgBox.h"

#include "platform/anicursor.h"
#include "platform/msgbox.h"

#include <QEvent>
#include <QLabel>
#include <QMessageBox>

namespace {
// Module state: one box at a time.
struct ExtendedState {
    QPixmap icon;
    QString cursorFile;
    AnimatedCursorState cursor;
    std::function<void(QMessageBox &)> inspector;
};
ExtendedState &state()
{
    static ExtendedState s;
    return s;
}

// Stands in for the one-shot activation hook: acts at the box's first show, then removes itself.
class ActivationHook : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *box = qobject_cast<QMessageBox *>(watched)) {
                watched->removeEventFilter(this);
                MsgBoxHookProc(*box);
            }
        }
        // False lets the box go on to handle its own show event.
        return false;
    }
};
} // namespace

void SetExtendedMsgBoxInspector(std::function<void(QMessageBox &)> inspector)
{
    state().inspector = std::move(inspector);
}

void DestroyAnimatedCursor(AnimatedCursorState &cursor)
{
    // The QPointer turns null once a parent has deleted the widget, so it is not deleted twice.
    if (cursor.window) {
        delete cursor.window.data();
        cursor.window = nullptr;
    }
}

void ShowAnimatedCursor(AnimatedCursorState &cursor, const QString &cursorFile, QWidget *parent, int x, int y)
{
    DestroyAnimatedCursor(cursor);
    auto *w = new AnimatedCursorWidget(parent);
    // When loading fails, window stays null and the icon beneath remains visible.
    if (!w->load(cursorFile)) {
        delete w;
        return;
    }
    // The cursor's window covers the icon beneath it with the box's own background.
    w->setAutoFillBackground(true);
    w->move(x, y);
    w->show();
    w->raise();
    cursor.window = w;
}

void MsgBoxHookProc(QMessageBox &box)
{
    ExtendedState &s = state();
    if (s.cursorFile.isEmpty() && s.icon.isNull())
        return;
    // Qt gives the icon label this object name inside QMessageBox; if it is not found, the box
    // keeps its icon.
    auto *iconLabel = box.findChild<QLabel *>(QStringLiteral("qt_msgboxex_icon_label"));
    if (!iconLabel)
        return;
    if (!s.icon.isNull())
        iconLabel->setPixmap(s.icon);
    if (!s.cursorFile.isEmpty())
        ShowAnimatedCursor(s.cursor, s.cursorFile, iconLabel, 0, 0);
}

int ExtendedMsgBox(const QString &prompt, int style, const QString &title, const QPixmap &icon,
                   const QString &cursorFile)
{
    ExtendedState &s = state();
    s.icon = icon;
    s.cursorFile = cursorFile;
    // Clears the icon bits 0x10 and 0x20 and keeps the buttons: 0x34 becomes 0x44.
    if (!cursorFile.isEmpty() || !icon.isNull())
        style = (style & ~0x30) | vb::vbInformation;
    auto box = BuildMessageBox(prompt, style, title);
    ActivationHook hook;
    if (MessageBoxesAnswered())
        MsgBoxHookProc(*box); // never shown: act as its activation would
    else
        box->installEventFilter(&hook);
    if (s.inspector)
        s.inspector(*box);
    const int result = RunMessageBox(*box, prompt, style, title);
    DestroyAnimatedCursor(s.cursor);
    return result;
}
