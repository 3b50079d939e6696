#include "controls/DatePicker.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <algorithm>

namespace {

QList<DateField> fieldsOf(const QList<DateFormatPart> &parts)
{
    QList<DateField> fields;
    for (const DateFormatPart &part : parts) {
        if (part.isField)
            fields.append(part.field);
    }
    return fields;
}

} // namespace

DatePicker::DatePicker(QWidget *parent) : DatePicker(QDate::currentDate(), parent) {}

DatePicker::DatePicker(QDate date, QWidget *parent) : QDateEdit(date, parent)
{
    setDisplayFormat(DisplayFormatFor(locale()));
    lineEdit()->installEventFilter(this);
}

QString DatePicker::DisplayFormatFor(const QLocale &locale)
{
    const QList<DateFormatPart> parts = NumericDateFormatParts(locale.dateFormat(QLocale::ShortFormat));
    if (parts.isEmpty())
        return QStringLiteral("yyyy-MM-dd");
    QString format;
    for (const DateFormatPart &part : parts) {
        if (part.isField) {
            const QChar letter = part.field == DateField::Day     ? QLatin1Char('d')
                                 : part.field == DateField::Month ? QLatin1Char('M')
                                                                  : QLatin1Char('y');
            // A two-digit year would be read into this century ("85" as 2085) and leave earlier
            // years out of reach of the keyboard.
            format += QString(part.field == DateField::Year ? 4 : part.letters, letter);
        } else if (std::any_of(part.text.begin(), part.text.end(),
                               [](QChar c) { return c.isLetter() || c == QLatin1Char('\''); })) {
            format += QLatin1Char('\'') + QString(part.text).replace(QLatin1Char('\''), QStringLiteral("''"))
                      + QLatin1Char('\'');
        } else {
            format += part.text;
        }
    }
    return format;
}

int DatePicker::fieldToTypeFrom(const QList<DateFormatPart> &parts) const
{
    const QLineEdit *edit = lineEdit();
    if (edit->hasSelectedText()) {
        // A selection over several fields is typed from the first of them.
        const QList<std::pair<int, int>> spans = DateFieldSpans(parts, edit->text());
        const int start = int(edit->selectionStart());
        for (int i = 0; i < spans.size(); ++i) {
            if (spans.at(i).first + spans.at(i).second > start)
                return i;
        }
    }
    return currentSectionIndex();
}

DatePicker::Typed DatePicker::typeKey(QChar key)
{
    const QList<DateFormatPart> parts = NumericDateFormatParts(displayFormat());
    if (parts.isEmpty())
        return Typed::NotTyping;
    if (!m_typing)
        m_typing.emplace(fieldsOf(parts), fieldToTypeFrom(parts), date());
    if (!m_typing->type(key))
        return Typed::Refused;
    showTyping(parts);
    return Typed::Taken;
}

void DatePicker::showTyping(const QList<DateFormatPart> &parts)
{
    QLineEdit *edit = lineEdit();
    const QDate typed = m_typing->date();
    if (m_showsDigits) {
        // Back to the date's own text first, so that the box shows the date set below even
        // where it does not change.
        const QSignalBlocker quiet(edit);
        edit->setText(textFromDateTime(dateTime()));
        m_showsDigits = false;
    }
    // A year being typed may lie before the earliest date the box takes ("198" of 1985): the
    // date stays until the year is whole. A whole date out of range is brought into it.
    if ((typed >= minimumDate() && typed <= maximumDate()) || m_typing->pendingDigits().isEmpty())
        setDate(typed);
    const int field = m_typing->currentField();
    setSelectedSection(sectionAt(field));

    const QString pending = m_typing->pendingDigits();
    const QString text = edit->text();
    const QList<std::pair<int, int>> spans = DateFieldSpans(parts, text);
    if (pending.isEmpty() || field >= spans.size())
        return;
    QString digits;
    const QString zero = locale().zeroDigit();
    for (const QChar c : pending)
        digits += zero.size() == 1 ? QChar(zero.at(0).unicode() + c.digitValue()) : c;
    const auto [start, length] = spans.at(field);
    if (QStringView(text).mid(start, length) == digits)
        return;
    // The field shows the digits as typed; the box's own text comes back when the typing ends.
    QString shown = text;
    shown.replace(start, length, digits);
    const QSignalBlocker quiet(edit);
    edit->setText(shown);
    edit->setSelection(start, int(digits.size()));
    m_showsDigits = true;
}

void DatePicker::endTyping()
{
    m_typing.reset();
    if (!m_showsDigits)
        return;
    m_showsDigits = false;
    const Section section = currentSection();
    {
        const QSignalBlocker quiet(lineEdit());
        lineEdit()->setText(textFromDateTime(dateTime()));
    }
    setSelectedSection(section);
}

void DatePicker::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    const Qt::KeyboardModifiers commands =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (text.size() == 1 && !commands && (text.at(0).isDigit() || DateTyping::isSeparator(text.at(0)))) {
        const Typed typed = typeKey(text.at(0));
        if (typed != Typed::NotTyping) {
            // A key past the last field has no place; it changes nothing.
            event->accept();
            return;
        }
    }
    endTyping();
    QDateEdit::keyPressEvent(event);
}

void DatePicker::mousePressEvent(QMouseEvent *event)
{
    endTyping();
    QDateEdit::mousePressEvent(event);
}

void DatePicker::wheelEvent(QWheelEvent *event)
{
    endTyping();
    QDateEdit::wheelEvent(event);
}

void DatePicker::focusInEvent(QFocusEvent *event)
{
    endTyping();
    QDateEdit::focusInEvent(event);
}

void DatePicker::focusOutEvent(QFocusEvent *event)
{
    endTyping();
    QDateEdit::focusOutEvent(event);
}

bool DatePicker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: endTyping(); break;
        case QEvent::MouseButtonRelease:
            // A click selects the field it lands on, so that typing replaces it; a selection
            // dragged over several fields stays.
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && !lineEdit()->hasSelectedText())
                setSelectedSection(currentSection());
            break;
        default: break;
        }
    }
    return QDateEdit::eventFilter(watched, event);
}
