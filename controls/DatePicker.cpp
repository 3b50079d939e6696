#include "controls/DatePicker.h"

#include <QKeyEvent>

bool DatePicker::isSeparator(const QString &text) const
{
    if (text.size() != 1)
        return false;
    const QChar c = text.at(0);
    return !c.isLetterOrNumber() && !c.isSpace() && displayFormat().contains(c);
}

void DatePicker::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    if (m_movedOnByDigit && isSeparator(text)) {
        m_movedOnByDigit = false;
        event->accept();
        return;
    }
    const bool digit = text.size() == 1 && text.at(0).isDigit();
    const int fieldBefore = currentSectionIndex();
    QDateEdit::keyPressEvent(event);
    m_movedOnByDigit = digit && currentSectionIndex() != fieldBefore;
}

void DatePicker::mousePressEvent(QMouseEvent *event)
{
    m_movedOnByDigit = false;
    QDateEdit::mousePressEvent(event);
}

void DatePicker::focusInEvent(QFocusEvent *event)
{
    m_movedOnByDigit = false;
    QDateEdit::focusInEvent(event);
}
