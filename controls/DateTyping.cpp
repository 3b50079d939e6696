/*
 * Takes a numeric date format apart into fields and text, finds those fields in a shown date, and
 * turns typed keys into a date. DateTyping keeps the start field, the base date and every accepted
 * key, and type() replays the whole run for each new key instead of patching the last state. A run
 * that overflows from a later field gets a second, strict replay from the first one. Only a
 * successful replay replaces the kept keys and state, which date(), currentField() and
 * pendingDigits() then read.
 */
#include "controls/DateTyping.h"

#include <algorithm>

namespace {

constexpr int kMaxDay = 31;
constexpr int kMaxMonth = 12;
constexpr int kYearDigits = 4;

// Text next to text joins the same piece, so quoted and plain text side by side make one entry in
// the list.
void appendText(QList<DateFormatPart> &parts, const QString &text)
{
    if (parts.isEmpty() || parts.last().isField)
        parts.append(DateFormatPart{});
    parts.last().text += text;
}

// The quoted text that starts at `quote` ("''" stands for one quote); `end` is set past it.
QString quotedText(const QString &format, qsizetype quote, qsizetype &end)
{
    QString text;
    qsizetype i = quote + 1;
    // A quote directly followed by another is a literal quote, not an empty quoted text; `end`
    // goes past both.
    if (i < format.size() && format.at(i) == QLatin1Char('\'')) {
        end = i + 1;
        return QStringLiteral("'");
    }
    // A quote that is never closed takes the rest of the format as text.
    while (i < format.size()) {
        if (format.at(i) == QLatin1Char('\'')) {
            if (i + 1 < format.size() && format.at(i + 1) == QLatin1Char('\'')) {
                text += QLatin1Char('\'');
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        text += format.at(i++);
    }
    end = i;
    return text;
}

} // namespace

QList<DateFormatPart> NumericDateFormatParts(const QString &format)
{
    QList<DateFormatPart> parts;
    int days = 0, months = 0, years = 0;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            qsizetype end = i;
            appendText(parts, quotedText(format, i, end));
            i = end;
            continue;
        }
        if (!c.isLetter()) {
            appendText(parts, QString(c));
            ++i;
            continue;
        }
        qsizetype j = i;
        // The length of the run decides what the letter means: "dd" is a numeric day, while "ddd"
        // is a weekday name and makes the whole format unusable here.
        while (j < format.size() && format.at(j) == c)
            ++j;
        const int letters = int(j - i);
        DateFormatPart part;
        part.isField = true;
        part.letters = letters;
        if (c == QLatin1Char('d') && letters <= 2) {
            part.field = DateField::Day;
            ++days;
        } else if (c == QLatin1Char('M') && letters <= 2) {
            part.field = DateField::Month;
            ++months;
        } else if (c == QLatin1Char('y') && (letters == 2 || letters == 4)) {
            part.field = DateField::Year;
            ++years;
        } else {
            return {}; // a name, a weekday, a time
        }
        parts.append(part);
        i = j;
    }
    // A repeated or absent field also gives an empty list, so a caller that gets pieces can count
    // on exactly three fields.
    if (days != 1 || months != 1 || years != 1)
        return {};
    return parts;
}

QList<std::pair<int, int>> DateFieldSpans(const QList<DateFormatPart> &parts, const QString &text)
{
    QList<std::pair<int, int>> spans;
    int pos = 0;
    for (const DateFormatPart &part : parts) {
        if (!part.isField) {
            if (QStringView(text).mid(pos, part.text.size()) != part.text)
                return {};
            pos += int(part.text.size());
            continue;
        }
        // A one-letter field shows one or two digits; the others as many as their letters.
        const int most = part.field == DateField::Year ? kYearDigits : std::max(part.letters, 2);
        const int start = pos;
        // Takes as many digits as the field allows, whatever their number in the format. With
        // "d/M/yyyy", "1/12/2024" gives the spans (0, 1), (2, 2) and (5, 4).
        while (pos < text.size() && pos - start < most && text.at(pos).isDigit())
            ++pos;
        if (pos == start)
            return {};
        spans.append({start, pos - start});
    }
    if (pos != text.size())
        return {};
    return spans;
}

int WindowedYear(int twoDigits) { return twoDigits < 30 ? 2000 + twoDigits : 1900 + twoDigits; }

// The start is clamped against m_fields, not the moved-from argument, which works because m_fields
// is declared before m_start. The list must not be empty, or the clamp's upper bound would fall
// below its lower one.
DateTyping::DateTyping(QList<DateField> fields, int startField, QDate base)
    : m_fields(std::move(fields)), m_start(std::clamp(startField, 0, int(m_fields.size()) - 1)), m_base(base)
{
    // Replaying no keys sizes the digit list to the fields, so date() can index it before anything
    // is typed.
    m_state = replay(m_start, QString(), false);
}

// Control characters such as Tab, Return and Backspace are not printable and so are no separators;
// a space is one.
bool DateTyping::isSeparator(QChar key) { return key.isPrint() && !key.isLetterOrNumber(); }

// A single "0" passes as the start of "05", but "00" does not.
bool DateTyping::fieldCanHold(DateField field, const QString &digits) const
{
    const int value = digits.toInt();
    switch (field) {
    case DateField::Day: return value <= kMaxDay && (digits.size() < 2 || value > 0);
    case DateField::Month: return value <= kMaxMonth && (digits.size() < 2 || value > 0);
    case DateField::Year: return digits.size() <= kYearDigits;
    }
    return false;
}

// A day or month is full as soon as one more digit would exceed its maximum: "4" as a day is full
// (40 > 31), while "3" waits for a possible "30" or "31". A leading "0" waits too.
bool DateTyping::fieldIsFull(DateField field, const QString &digits) const
{
    const int value = digits.toInt();
    switch (field) {
    case DateField::Day: return digits.size() >= 2 || value * 10 > kMaxDay;
    case DateField::Month: return digits.size() >= 2 || value * 10 > kMaxMonth;
    case DateField::Year: return digits.size() >= kYearDigits;
    }
    return true;
}

// Works on a fresh State and changes no member, so type() can try a reading and drop it. With day,
// month, year from field 0, "4/1/1970" goes: "4" fills the day and moves on, the "/" is passed
// over, "1" waits, the next "/" moves to the year, and "1970" leaves the field at 3, one past the
// last.
DateTyping::State DateTyping::replay(int startField, const QString &keys, bool strict) const
{
    State s;
    s.field = startField;
    s.digits.resize(m_fields.size());
    const int count = int(m_fields.size());
    for (const QChar key : keys) {
        if (key.isDigit()) {
            if (s.field >= count) {
                s.overflow = true;
                return s;
            }
            const DateField field = m_fields.at(s.field);
            // Digits of other scripts become ASCII here, because toInt() reads only those.
            const QChar digit(QLatin1Char('0' + key.digitValue()));
            QString digits = s.pending + digit;
            if (!fieldCanHold(field, digits)) {
                if (strict) {
                    s.overflow = true;
                    return s;
                }
                // "1" then "3" in a month cannot be 13, so the month becomes 3, which is full and
                // moves on.
                digits = QString(digit); // a new value for the field
            }
            s.digits[s.field] = digits;
            s.pending = digits;
            s.movedOn = false;
            if (fieldIsFull(field, digits)) {
                ++s.field;
                s.pending.clear();
                s.movedOn = true;
            }
        } else if (!s.movedOn) {
            // A separator may leave a field with nothing typed in it, which then keeps its base
            // value, but it cannot leave the last field.
            if (s.field + 1 >= count) {
                s.overflow = true;
                return s;
            }
            ++s.field;
            s.pending.clear();
            s.movedOn = true;
        }
        // A separator right after a move is the one the user sees there: passed over.
    }
    return s;
}

bool DateTyping::type(QChar key)
{
    if (!key.isDigit() && !isSeparator(key))
        return false;
    const QString keys = m_keys + key;
    const State fromStart = replay(m_start, keys, false);
    // In month, day, year order with typing begun on the day, "4/1" fills the day and starts the
    // year, and a second "/" overflows. Read from the first field, "4/1/" is month 4, day 1, with
    // the year next. The strict replay turns down "15/6/", as 15 is no month. Separators alone
    // never cause this second reading.
    if (fromStart.overflow && m_start != 0
        && std::any_of(keys.begin(), keys.end(), [](QChar c) { return c.isDigit(); })) {
        // More typed than the fields from the start can take: a whole date, from the first field.
        const State fromFirst = replay(0, keys, true);
        if (!fromFirst.overflow) {
            m_start = 0;
            m_keys = keys;
            m_state = fromFirst;
            return true;
        }
    }
    // The refused key is not kept, so the next one is tried as if this had not been pressed.
    if (fromStart.overflow)
        return false;
    m_keys = keys;
    m_state = fromStart;
    return true;
}

// Starts from the base date each time, so a field with nothing typed keeps its base value and a
// shortened day can come back: "31" with month 4 gives the 30th, but typing never alters the 31.
QDate DateTyping::date() const
{
    int year = m_base.year(), month = m_base.month(), day = m_base.day();
    for (int i = 0; i < m_fields.size(); ++i) {
        const QString &digits = m_state.digits.at(i);
        if (digits.isEmpty())
            continue;
        const int value = digits.toInt();
        switch (m_fields.at(i)) {
        case DateField::Day:
            // A lone "0" is out of range and leaves the base day until its second digit comes.
            if (value >= 1 && value <= kMaxDay)
                day = value;
            break;
        case DateField::Month:
            if (value >= 1 && value <= kMaxMonth)
                month = value;
            break;
        case DateField::Year:
            // The number of digits decides, not the value: "85" is 1985 but "0085" is the year 85.
            // On the way to 1985 the year reads 2001, 2019, 198 and then 1985. "0000" keeps the
            // base year.
            if (digits.size() <= 2)
                year = WindowedYear(value);
            else if (value >= 1)
                year = value;
            break;
        }
    }
    // A day the month does not have is its last day (the 31st typed before the month).
    return QDate(year, month, std::min(day, QDate(year, month, 1).daysInMonth()));
}

// Once the last field is full the state stands one past it, hence the limit.
int DateTyping::currentField() const { return std::min(m_state.field, int(m_fields.size()) - 1); }

QString DateTyping::pendingDigits() const { return m_state.field < m_fields.size() ? m_state.pending : QString(); }
