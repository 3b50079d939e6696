// The numeric key filter, the spin-box clamp and the event filter that feeds typed keys to
// the key filters.
#include "core/basMain.h"

#include "core/basError.h"
#include "core/basPublic.h"
#include "platform/pointer.h"
#include "platform/vbconv.h"
#include "platform/vberror.h"
#include "core/ErrorTrap.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <functional>

namespace {
// The key event being filtered, so IsKeyDown sees the modifiers that came with it.
const QKeyEvent *s_currentKey = nullptr;

// Finds the text box behind a control. The result is null for other widgets and for a combo box
// that is not editable, so callers must check it.
QLineEdit *editOf(QWidget *control)
{
    if (auto *e = qobject_cast<QLineEdit *>(control))
        return e;
    if (auto *c = qobject_cast<QComboBox *>(control))
        return c->lineEdit();
    return nullptr;
}

// Translates key presses into character codes for a filter function and acts on its answer: 0
// swallows the key, the same code lets it through, another code is typed instead. The edit box is
// its parent and so deletes it.
class KeyPressFilter : public QObject {
public:
    KeyPressFilter(QLineEdit *edit, std::function<int(int)> filter)
        : QObject(edit), m_edit(edit), m_filter(std::move(filter))
    {
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *ke = static_cast<QKeyEvent *>(event);
        // Editing commands that type nothing are the box's own, whatever the filter takes.
        if (ke->matches(QKeySequence::SelectAll) || ke->matches(QKeySequence::Copy) || ke->matches(QKeySequence::Cut)
            || ke->matches(QKeySequence::Undo) || ke->matches(QKeySequence::Redo))
            return false;
        const int code = KeyAsciiOf(*ke);
        // Keys without a character code, such as the arrows, go to the box unfiltered.
        if (code < 0)
            return false;
        // The previous event is put back instead of null, so a key press handled while another
        // filter call is still running does not disturb the outer one.
        const QKeyEvent *saved = s_currentKey;
        s_currentKey = ke;
        const int result = m_filter(code);
        s_currentKey = saved;
        if (result == 0)
            return true;
        if (result != code) { // the filter typed another character in its place
            // insert() replaces the selection just as typing would; the original key is then
            // swallowed so that it is not typed as well.
            m_edit->insert(QString(QChar(result)));
            return true;
        }
        return false;
    }

private:
    QLineEdit *m_edit;
    std::function<int(int)> m_filter;
};

// Returns the code to accept the key, or beeps and returns 0 to refuse it.
int numericFilter(int keyAscii, QWidget *control, bool allowDecimal, bool allowNegative)
{
    if (keyAscii == 8 || keyAscii == 13)
        return keyAscii;
    const QChar c(keyAscii);
    const QString d = GetDecimalSeparator();
    const bool isDecimal = !d.isEmpty() && c == d[0];
    const bool isMinus = c == QLatin1Char('-');
    if ((isDecimal && !allowDecimal) || (isMinus && !allowNegative)) {
        Beep();
        return 0;
    }
    if (isDecimal || isMinus) {
        QString text;
        int S = 0, E = 0;
        bool selected = false;
        if (QLineEdit *edit = editOf(control)) {
            text = edit->text();
            selected = !edit->selectedText().isEmpty();
            S = selected ? edit->selectionStart() : edit->cursorPosition();
            // Index of the last selected character, inclusive. It is used only when there is a
            // selection.
            E = S + int(edit->selectedText().size()) - 1;
        }
        bool refuse = false;
        if (isMinus) {
            // A minus must go in at the very start. A selection starting there covers an old
            // leading minus, so replacing it is allowed; without a selection a second minus is
            // refused.
            refuse = S != 0 || (!selected && text.contains(QLatin1Char('-')));
        } else if (selected) {
            const int p = int(text.indexOf(d));
            // A second separator is accepted if the selection it replaces holds the first. In
            // "12.5" with "2." selected, S is 1, E is 2 and p is 2, so the key passes; with "5"
            // selected, S is 3 and it is refused.
            refuse = p >= 0 && (p < S || p > E);
        } else {
            refuse = text.contains(d);
        }
        if (refuse) {
            Beep();
            return 0;
        }
        return keyAscii;
    }
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return keyAscii;
    // With Ctrl held, code 3 is Ctrl+C and 22 is Ctrl+V; a paste passes only if the whole
    // clipboard text is numeric.
    if (IsKeyDown(17)) {
        if (keyAscii == 3)
            return keyAscii;
        if (keyAscii == 22) {
            const QString clip = QApplication::clipboard()->text();
            if (!clip.isEmpty() && IsNumeric(clip))
                return keyAscii;
        }
    }
    Beep();
    return 0;
}
} // namespace

int KeyAsciiOf(const QKeyEvent &event)
{
    switch (event.key()) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    default: break;
    }
    // Ctrl+A to Ctrl+Z become 1 to 26, so Ctrl+V gives 22. This must precede the text test below,
    // which rejects codes under 32.
    if ((event.modifiers() & Qt::ControlModifier) && event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z)
        return event.key() - Qt::Key_A + 1;
    const QString text = event.text();
    if (text.isEmpty() || text[0].unicode() < 32 || text[0].unicode() == 127)
        return -1;
    return text[0].unicode();
}

// Knows just Shift (16), Ctrl (17) and Alt (18). During a filter call it answers from the event
// being filtered; otherwise it asks the keyboard, which needs a GUI application.
bool IsKeyDown(int virtualKey)
{
    try {
        if (!s_currentKey && !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return false;
        const Qt::KeyboardModifiers mods =
            s_currentKey ? s_currentKey->modifiers() : QGuiApplication::queryKeyboardModifiers();
        switch (virtualKey) {
        case 16: return mods & Qt::ShiftModifier;
        case 17: return mods & Qt::ControlModifier;
        case 18: return mods & Qt::AltModifier;
        default: return false;
        }
    } catch (...) {
        return false;
    }
}

// Formats 1.2 and takes its second character: "1,2" gives a comma.
QString GetDecimalSeparator() { return CStr(QVariant(1.2)).mid(1, 1); }

// If the check itself fails, the key is let through unchanged.
int KeyPressNumeric(int keyAscii, QWidget *control, bool allowDecimal, bool allowNegative)
{
    return trappedOr(QStringLiteral("Tovrin - basMain.KeyPressNumeric"), keyAscii,
                     [&] { return numericFilter(keyAscii, control, allowDecimal, allowNegative); });
}

void HandleNumericOnly(int &keyAscii, QWidget *control, bool allowDecimal, bool allowNegative)
{
    trapped(QStringLiteral("Tovrin - basMain.HandleNumericOnly"),
            [&] { keyAscii = numericFilter(keyAscii, control, allowDecimal, allowNegative); });
}

void ValidateSpinControl(QLineEdit *&text, QScrollBar *&scroll, bool textOnly)
{
    trapped(QStringLiteral("Tovrin - basMain.ValidateSpinControl"), [&] {
        if (!text || !scroll)
            raiseError(vberr::ObjectNotSet);
        // Val reads the leading number, so "12abc" counts as 12 and an empty box as 0.
        int v = CInt(Val(text->text()));
        const int lower = scroll->minimum();
        const int upper = scroll->maximum();
        // The text is rewritten only when out of range: with limits 1 to 10, "25" beeps and
        // becomes "10", while "07" stays as typed.
        if (v < lower) {
            Beep();
            v = lower;
            text->setText(QString::number(v));
        } else if (v > upper) {
            Beep();
            v = upper;
            text->setText(QString::number(v));
        }
        // With textOnly the scroll bar keeps its position.
        if (!textOnly)
            scroll->setValue(v);
    });
}

void InstallNumericKeyFilter(QWidget *box, bool allowDecimal, bool allowNegative)
{
    QLineEdit *edit = editOf(box);
    if (!edit)
        return;
    // Each call adds a further filter, so install it once per box.
    edit->installEventFilter(new KeyPressFilter(edit, [box, allowDecimal, allowNegative](int key) {
        return KeyPressNumeric(key, box, allowDecimal, allowNegative);
    }));
}

void InstallCashKeyFilter(QLineEdit *box)
{
    if (box)
        box->installEventFilter(new KeyPressFilter(box, [box](int key) { return KeyPressCash(key, box); }));
}
