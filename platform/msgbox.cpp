/*
 * Builds message boxes from packed style words and turns the clicked button back into a result
 * code. BuildMessageBox splits the style into buttons, icon, default button and stay-on-top flag;
 * RunMessageBox then either hands the box to the answerer held in a function-local static or runs
 * it and looks up the clicked button. Both take their buttons from the same table, so a box must
 * be run with the style it was built with, or the click may match no entry.
 */
#include "platform/msgbox.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

namespace {
MessageBoxAnswerer &boxAnswerer()
{
    static MessageBoxAnswerer answerer;
    return answerer;
}

struct ButtonSpec {
    QMessageBox::StandardButton button;
    int result;
};

// The order matters: buttons are added in it, the default button is an index into it and the last
// entry is the escape answer. An unlisted value, such as 6, gives OK alone, so the list is never
// empty.
QList<ButtonSpec> buttonsFor(int style)
{
    switch (style & 0xF) {
    case vb::vbOKCancel: return {{QMessageBox::Ok, vb::vbOK}, {QMessageBox::Cancel, vb::vbCancel}};
    case vb::vbAbortRetryIgnore:
        return {
            {QMessageBox::Abort, vb::vbAbort}, {QMessageBox::Retry, vb::vbRetry}, {QMessageBox::Ignore, vb::vbIgnore}};
    case vb::vbYesNoCancel:
        return {{QMessageBox::Yes, vb::vbYes}, {QMessageBox::No, vb::vbNo}, {QMessageBox::Cancel, vb::vbCancel}};
    case vb::vbYesNo: return {{QMessageBox::Yes, vb::vbYes}, {QMessageBox::No, vb::vbNo}};
    case vb::vbRetryCancel: return {{QMessageBox::Retry, vb::vbRetry}, {QMessageBox::Cancel, vb::vbCancel}};
    default: return {{QMessageBox::Ok, vb::vbOK}};
    }
}

QMessageBox::Icon iconFor(int style)
{
    // The masked value is compared whole, since vbExclamation (48) has the bits of both vbCritical
    // (16) and vbQuestion (32).
    switch (style & 0x70) {
    case vb::vbCritical: return QMessageBox::Critical;
    case vb::vbQuestion: return QMessageBox::Question;
    case vb::vbExclamation: return QMessageBox::Warning;
    case vb::vbInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}
// Ctrl+C in a box copies its title, text and buttons as the desktop's own boxes do, so that a
// user can paste a message into a report.
class CopyBoxText : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QMessageBox *>(watched);
        if (!box || event->type() != QEvent::KeyPress || !static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy))
            return false;
        const QString rule = QStringLiteral("---------------------------\n");
        QString buttons;
        for (const QAbstractButton *button : box->buttons())
            buttons += button->text().remove(QLatin1Char('&')) + QStringLiteral("   ");
        QApplication::clipboard()->setText(rule + box->windowTitle() + QLatin1Char('\n') + rule + box->text()
                                           + QLatin1Char('\n') + rule + buttons + QLatin1Char('\n') + rule);
        // Consumes the key press, so the box does not handle it as well.
        return true;
    }
};
} // namespace

std::unique_ptr<QMessageBox> BuildMessageBox(const QString &prompt, int style, const QString &title, QWidget *parent)
{
    auto box = std::make_unique<QMessageBox>(parent ? parent : QApplication::activeWindow());
    // Texts come from servers, files and users: never read as HTML.
    box->setTextFormat(Qt::PlainText);
    box->setText(prompt);
    box->setWindowTitle(title.isEmpty() ? QCoreApplication::applicationName() : title);
    box->setIcon(iconFor(style));
    const QList<ButtonSpec> specs = buttonsFor(style);
    for (const ButtonSpec &s : specs)
        box->addButton(s.button);
    // Index from 0 into specs: vbYesNo + vbDefaultButton2 is 260, 260 & 0x300 is 256, and shifted
    // by 8 that is 1, the No button. An index past the last button sets no default here.
    const int defIndex = (style & 0x300) >> 8;
    if (defIndex < specs.size())
        box->setDefaultButton(specs[defIndex].button);
    if (specs.size() == 1 || (style & 0xF) == vb::vbOKCancel || (style & 0xF) == vb::vbYesNoCancel
        || (style & 0xF) == vb::vbRetryCancel)
        box->setEscapeButton(specs.last().button);
    // A system-modal box stays above every other window, those of other programs included.
    if (style & vb::vbSystemModal)
        box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // The box is the filter's parent and deletes it along with itself.
    box->installEventFilter(new CopyBoxText(box.get()));
    return box;
}

int RunMessageBox(QMessageBox &box, const QString &prompt, int style, const QString &title)
{
    if (const MessageBoxAnswerer &answerer = boxAnswerer())
        return answerer(box, prompt, style, title);
    box.exec();
    const QAbstractButton *clicked = box.clickedButton();
    for (const ButtonSpec &s : buttonsFor(style)) {
        // button() gives null for a button the box lacks; without the null test, a box closed with
        // no click could match it.
        if (clicked && clicked == box.button(s.button))
            return s.result;
    }
    // Closed without a button: the escape answer (the last button) as the platform box gives it.
    return buttonsFor(style).last().result;
}

int MsgBox(const QString &prompt, int style, const QString &title)
{
    auto box = BuildMessageBox(prompt, style, title);
    return RunMessageBox(*box, prompt, style, title);
}

MessageBoxAnswerer SetMessageBoxAnswerer(MessageBoxAnswerer answerer)
{
    return std::exchange(boxAnswerer(), std::move(answerer));
}

bool MessageBoxesAnswered() { return bool(boxAnswerer()); }
