// The original's numeric and text conversions, in one place: half-to-even rounding, the
// leading-number parse, the checked integer conversions, Boolean words, hexadecimal text and
// the format forms the program shows. Text "in the system's format" follows Qt's default locale.
#pragma once
#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QTime>
#include <QVariant>

// Rounds to `digits` decimals; a value exactly half-way goes to the even neighbour.
double RoundHalfEven(double value, int digits = 0);

// A money amount: a 64-bit count of ten-thousandths (four decimals, exact).
struct Currency {
    qint64 raw = 0;
    static constexpr qint64 kScale = 10000;
    // The amount nearest to `value` (four decimals, halves to even); error 6 when out of range.
    static Currency fromDouble(double value);
    static Currency fromRaw(qint64 raw) { return Currency{raw}; }
    double toDouble() const { return double(raw) / kScale; }
    friend Currency operator+(Currency a, Currency b) { return Currency{a.raw + b.raw}; }
    friend Currency operator-(Currency a, Currency b) { return Currency{a.raw - b.raw}; }
    friend bool operator==(Currency a, Currency b) { return a.raw == b.raw; }
    friend bool operator<(Currency a, Currency b) { return a.raw < b.raw; }
};
Q_DECLARE_METATYPE(Currency)

// Null: a value that holds nothing (an invalid QVariant or a null pointer value).
QVariant vbNull();
bool IsNull(const QVariant &value);

// The leading number of a text: blanks, tabs and line feeds are skipped anywhere, the period
// is the only decimal separator, "&H" and "&O" prefixes read hexadecimal and octal; text that
// does not start with a number gives 0.
double Val(const QString &text);

// Whether a value reads as a number in the current locale (group separators, a leading or
// trailing sign, parentheses for negatives and surrounding blanks allowed).
bool IsNumeric(const QVariant &value);

// Conversions that raise error 13 (type mismatch) for values that do not read as their type,
// error 94 for null, and error 6 (overflow) for values out of range.
double CDbl(const QVariant &value);
qint32 CLng(double value);
qint32 CLng(const QVariant &value);
qint16 CInt(double value);
qint16 CInt(const QVariant &value);
Currency CCur(const QVariant &value);
// Numbers: not zero is True; text: "True"/"False" in any case, or a number.
bool CBool(const QVariant &value);
// The text form of a value: Booleans "True"/"False", numbers in the locale's shortest form,
// dates in the general date format; null raises error 94.
QString CStr(const QVariant &value);
// Leading and trailing spaces removed; tabs, line breaks and other blanks belong to the text.
QString Trim(const QString &text);

// Upper-case hexadecimal text without leading zeros; negative values show their 32-bit pattern.
QString Hex(qint64 value);

// "#0.00"-style: at least one integer digit, exactly `decimals` decimals, the locale's decimal
// separator, no grouping.
QString FormatFixed(double value, int decimals);
// "00", "0000000": a whole number with at least `digits` digits, leading zeros.
QString FormatZeroPadded(qint64 value, int digits);
// The locale's currency format with two decimals, a leading zero, digit grouping and
// negative amounts in parentheses.
QString FormatCurrency(Currency amount);
// General date: the date alone when the time part is zero, else date and time.
QString FormatGeneralDate(const QDateTime &value);
QString FormatShortDate(const QDate &date);
QString FormatLongDate(const QDate &date);
// "hh:mm:ss" (24 hours) and the same with AM or PM.
QString FormatTime24(const QTime &time);
QString FormatTimeAmPm(const QTime &time);
// "dd/mm/yyyy" with the locale's date separator.
QString FormatDayMonthYear(const QDate &date);
// The locale's date separator ("/" for en_US).
QString DateSeparator();
