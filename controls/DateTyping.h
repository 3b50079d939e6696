// A date typed into a box field by field, the way a user types it: digits fill the field that is
// selected and move on once it cannot take another one ("3" for a month, "14" for a day, four
// digits for a year); a separator moves on, or is passed over when a full field has just moved
// on by itself. A whole date typed from a field past the first ("4/1/1970" after a click on the
// day) is read again from the first field once it runs past the last one.
#pragma once
#include <QDate>
#include <QList>
#include <QString>

enum class DateField { Day, Month, Year };

// One piece of a date format: a field, or text shown between the fields.
struct DateFormatPart {
    bool isField = false;
    DateField field = DateField::Day;
    int letters = 0; // how many letters the field has in the format ("dd": 2)
    QString text;    // the text shown, for the pieces between fields
};

// The pieces of a format made only of a numeric day, month and year (each once) and text
// between them; empty for any other format (month names, weekdays, times).
QList<DateFormatPart> NumericDateFormatParts(const QString &format);

// Where each field stands in a date shown in that format (start, length); empty when the text
// does not read as that format.
QList<std::pair<int, int>> DateFieldSpans(const QList<DateFormatPart> &parts, const QString &text);

// A year typed in one or two digits, in the window 1930 to 2029.
int WindowedYear(int twoDigits);

class DateTyping {
public:
    // Typing from this field on, over the date shown when it began.
    DateTyping(QList<DateField> fields, int startField, QDate base);

    // Takes a digit or a separator; false when the key has no place (past the last field).
    bool type(QChar key);

    // The date the keys typed so far make of the base date.
    QDate date() const;
    // The field the next key goes into (the last one once every field is typed).
    int currentField() const;
    // The digits typed into the current field while it can take more; empty otherwise.
    QString pendingDigits() const;

    static bool isSeparator(QChar key);

private:
    struct State {
        int field = 0;
        QList<QString> digits; // typed into each field; empty where nothing was typed
        QString pending;       // the current field's digits while it can take more
        bool movedOn = false;  // the last key moved on to the next field
        bool overflow = false; // a key ran past the last field
    };
    // Types the keys from a field. Strict: a digit that makes its field impossible is an error
    // instead of the start of a new value.
    State replay(int startField, const QString &keys, bool strict) const;
    bool fieldIsFull(DateField field, const QString &digits) const;
    bool fieldCanHold(DateField field, const QString &digits) const;

    QList<DateField> m_fields;
    int m_start;
    QDate m_base;
    QString m_keys;
    State m_state;
};
