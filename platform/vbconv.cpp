/*
 * Converts between variants, numbers, text, currency and dates by Visual Basic's rules. CDbl() is
 * the centre: the variant forms of CLng() and CInt() go through it, as do CCur() and CBool() for
 * values they don't handle themselves. It reads text with parseLocaleNumber(), which follows the
 * locale and wants the whole text to be a number, whereas Val() reads as far as it can with a
 * point as decimal sign. Failed conversions end in raiseError(); the code after such a call counts
 * on it not returning.
 */
#include "platform/vbconv.h"

#include "platform/vberror.h"

#include <QLocale>
#include <cfenv>
#include <cmath>
#include <limits>

namespace {
constexpr long kInvalidUseOfNull = 94;

// The current locale without digit grouping, for plain number text.
QLocale plainLocale()
{
    // Made again only when the default locale changes: changing a copy's options allocates,
    // and a list of thousands of sizes formats one number per row.
    thread_local QLocale base;
    // Both locales start from the default one, so they agree before the first comparison. Each
    // thread has its own pair, so no lock is needed.
    thread_local QLocale plain = [] {
        QLocale loc;
        loc.setNumberOptions(QLocale::OmitGroupSeparator);
        return loc;
    }();
    const QLocale current;
    // The test is against base and not plain, because locales with different number options
    // compare unequal.
    if (current != base) {
        base = current;
        plain = current;
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
    }
    return plain;
}

double roundToEven(double x)
{
    // nearbyint rounds in the current mode; the default mode sends halves to the even neighbour.
    const int old = std::fegetround();
    // The rounding mode holds for all later arithmetic of the thread, so the caller's mode has to
    // be put back after the call.
    if (old != FE_TONEAREST)
        std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(x);
    if (old != FE_TONEAREST)
        std::fesetround(old);
    return r;
}

// Reads the text of a number the way the system's conversions do: the locale's separators,
// surrounding blanks, a sign in front or behind, parentheses for negatives, "&H"/"&O" prefixes.
bool parseLocaleNumber(QString s, double *out)
{
    s = s.trimmed();
    if (s.isEmpty())
        return false;
    if (s.startsWith(QLatin1Char('&'))) {
        const QChar kind = s.size() > 1 ? s[1].toUpper() : QChar();
        if (kind != QLatin1Char('H') && kind != QLatin1Char('O'))
            return false;
        bool ok = false;
        // The whole rest must be digits of the base: "&H1G" is refused here, while Val() stops at
        // the G and gives 1.
        const qlonglong v = s.mid(2).toLongLong(&ok, kind == QLatin1Char('H') ? 16 : 8);
        if (!ok)
            return false;
        *out = double(v);
        return true;
    }
    bool negative = false;
    // "(12.5)" and "12.5-" both leave 12.5 in the text and keep the sign in `negative` until the
    // end.
    if (s.startsWith(QLatin1Char('(')) && s.endsWith(QLatin1Char(')'))) {
        negative = true;
        s = s.mid(1, s.size() - 2).trimmed();
    } else if (s.endsWith(QLatin1Char('-'))) {
        negative = true;
        s.chop(1);
        s = s.trimmed();
    }
    if (s.startsWith(QLatin1Char('+')))
        s = s.mid(1);
    const QLocale loc;
    // The locale's currency symbol may stand before or after the amount ("$12.50", "12,50 €").
    const QString symbol = loc.currencySymbol();
    if (!symbol.isEmpty()) {
        if (s.startsWith(symbol))
            s = s.mid(symbol.size()).trimmed();
        else if (s.endsWith(symbol))
            s = s.left(s.size() - symbol.size()).trimmed();
        // A minus behind the symbol, as in "$-5" where "$" is the locale's symbol, is taken off
        // only if no other negative mark was found.
        if (!negative && s.startsWith(QLatin1Char('-'))) {
            negative = true;
            s = s.mid(1);
        }
    }
    if (s.isEmpty())
        return false;
    bool ok = false;
    const double v = loc.toDouble(s, &ok);
    // A second negative mark is still in the text at this point, so "(-5)" gives v = -5 with
    // `negative` set and is refused instead of turning positive.
    if (!ok || (v < 0 && negative))
        return false;
    // Words such as "inf" can pass as numbers in Qt's conversion; they are no amounts here.
    if (!std::isfinite(v))
        return false;
    *out = negative ? -v : v;
    return true;
}

bool isEmptyValue(const QVariant &v) { return !v.isValid(); }
} // namespace

double RoundHalfEven(double value, int digits)
{
    if (!std::isfinite(value))
        return value;
    // Adding 0.0 turns minus zero into plain zero: -0.4 rounds to -0.0, whose sign could otherwise
    // show in formatted text.
    if (digits == 0)
        return roundToEven(value) + 0.0;
    // With two digits, 0.125 is scaled to 12.5, rounded to the even 12 and scaled back to 0.12.
    const double scale = std::pow(10.0, digits);
    return roundToEven(value * scale) / scale + 0.0;
}

Currency Currency::fromDouble(double value)
{
    const double scaled = roundToEven(value * double(kScale));
    // Tested before the cast, since converting a double outside the range of qint64 is undefined.
    // The bound lies just below 2^63. The finite test also catches NaN, for which the comparison
    // is false.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2233720368547e18)
        raiseError(vberr::Overflow);
    return Currency{qint64(scaled)};
}

// Null is a valid variant that holds nullptr, which keeps it apart from the invalid variant that
// stands for an empty value. CDbl() reads the empty one as 0 but raises an error for null.
QVariant vbNull() { return QVariant::fromValue(nullptr); }

bool IsNull(const QVariant &value) { return value.isValid() && value.typeId() == QMetaType::Nullptr; }

double Val(const QString &text)
{
    QString s;
    s.reserve(text.size());
    // Blanks, tabs and line feeds are dropped wherever they stand, so "1 234 kg" becomes "1234kg"
    // and reads as 1234.
    for (QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n'))
            s.append(c);
    }
    if (s.size() >= 2 && s[0] == QLatin1Char('&')) {
        const QChar kind = s[1].toUpper();
        const int base = kind == QLatin1Char('H') ? 16 : kind == QLatin1Char('O') ? 8 : 0;
        if (base == 0)
            return 0;
        int i = 2;
        quint64 v = 0;
        while (i < s.size()) {
            const int d = s[i].isDigit() ? s[i].digitValue()
                          : (base == 16 && s[i].toUpper() >= QLatin1Char('A') && s[i].toUpper() <= QLatin1Char('F'))
                              ? s[i].toUpper().unicode() - 'A' + 10
                              : -1;
            if (d < 0 || d >= base)
                break;
            v = v * quint64(base) + quint64(d);
            if (v > 0xFFFFFFFFull)
                return double(v);
            ++i;
        }
        const int digits = i - 2;
        // Short literals are 16-bit values, longer ones 32-bit: "&HFFFF" is -1.
        if (base == 16 ? digits <= 4 : v <= 0xFFFF)
            return double(qint16(quint16(v)));
        return double(qint32(quint32(v)));
    }
    int i = 0;
    QString num;
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        num.append(s[i++]);
    bool digits = false;
    // isDigit() accepts the digits of other scripts as well; the limit of 128 keeps to 0 to 9.
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) {
        num.append(s[i++]);
        digits = true;
    }
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        num.append(s[i++]);
        while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) {
            num.append(s[i++]);
            digits = true;
        }
    }
    // A sign or a point alone is no number: "-." gives 0.
    if (!digits)
        return 0;
    // D marks an exponent just as E does, so "1D3" is 1000. The mark counts only with a digit
    // after it: "2E" and "2E+" both read as 2.
    if (i < s.size() && (s[i].toUpper() == QLatin1Char('E') || s[i].toUpper() == QLatin1Char('D'))) {
        QString exp = QStringLiteral("e");
        int j = i + 1;
        if (j < s.size() && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-')))
            exp.append(s[j++]);
        bool expDigits = false;
        while (j < s.size() && s[j].isDigit() && s[j].unicode() < 128) {
            exp.append(s[j++]);
            expDigits = true;
        }
        if (expDigits)
            num.append(exp);
    }
    return QLocale::c().toDouble(num);
}

bool IsNumeric(const QVariant &value)
{
    if (!value.isValid())
        return true; // an empty value reads as 0
    switch (value.typeId()) {
    case QMetaType::Nullptr: return false;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong: return true;
    default: break;
    }
    if (value.canConvert<Currency>() && value.typeId() == qMetaTypeId<Currency>())
        return true;
    if (value.typeId() == QMetaType::QString) {
        double d = 0;
        // The same reader as in CDbl(), so a text counts as numeric exactly when CDbl() accepts
        // it.
        return parseLocaleNumber(value.toString(), &d);
    }
    return false;
}

double CDbl(const QVariant &value)
{
    if (isEmptyValue(value))
        return 0;
    if (IsNull(value))
        raiseError(kInvalidUseOfNull, QStringLiteral("Invalid use of Null"));
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? -1.0 : 0.0;
    if (value.typeId() == qMetaTypeId<Currency>())
        return value.value<Currency>().toDouble();
    if (value.typeId() == QMetaType::QString) {
        double d = 0;
        if (!parseLocaleNumber(value.toString(), &d))
            raiseError(vberr::TypeMismatch);
        return d;
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok || value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
        raiseError(vberr::TypeMismatch);
    return d;
}

qint32 CLng(double value)
{
    // Rounding comes before the range test: 2147483647.4 passes, while 2147483647.5 goes to the
    // even 2147483648 and overflows.
    const double r = RoundHalfEven(value);
    if (!std::isfinite(r) || r < double(std::numeric_limits<qint32>::min())
        || r > double(std::numeric_limits<qint32>::max()))
        raiseError(vberr::Overflow);
    return qint32(r);
}

qint32 CLng(const QVariant &value) { return CLng(CDbl(value)); }

qint16 CInt(double value)
{
    // Halves at the two limits differ: 32767.5 rounds to 32768 and overflows, -32768.5 rounds to
    // -32768 and passes.
    const double r = RoundHalfEven(value);
    if (!std::isfinite(r) || r < -32768.0 || r > 32767.0)
        raiseError(vberr::Overflow);
    return qint16(r);
}

qint16 CInt(const QVariant &value) { return CInt(CDbl(value)); }

Currency CCur(const QVariant &value)
{
    // An amount that is already Currency is returned as it is, so that it loses no digits on the
    // way through a double.
    if (value.typeId() == qMetaTypeId<Currency>())
        return value.value<Currency>();
    return Currency::fromDouble(CDbl(value));
}

bool CBool(const QVariant &value)
{
    if (isEmptyValue(value))
        return false;
    if (IsNull(value))
        raiseError(kInvalidUseOfNull, QStringLiteral("Invalid use of Null"));
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // Text may be one of the two words in any letter case or a number: " true " and "2" are true,
    // "0" is false, and "maybe" is a type mismatch.
    if (value.typeId() == QMetaType::QString) {
        const QString s = value.toString().trimmed();
        if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        double d = 0;
        if (!parseLocaleNumber(s, &d))
            raiseError(vberr::TypeMismatch);
        return d != 0;
    }
    return CDbl(value) != 0;
}

QString Trim(const QString &text)
{
    // Only the space character is cut off; tabs and line breaks stay, unlike with
    // QString::trimmed().
    qsizetype start = 0, end = text.size();
    while (start < end && text[start] == QLatin1Char(' '))
        ++start;
    while (end > start && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.mid(start, end - start);
}

QString CStr(const QVariant &value)
{
    if (isEmptyValue(value))
        return QString();
    if (IsNull(value))
        raiseError(kInvalidUseOfNull, QStringLiteral("Invalid use of Null"));
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QString: return value.toString();
    case QMetaType::QDateTime: return FormatGeneralDate(value.toDateTime());
    // Midnight makes FormatGeneralDate() leave out the time, so a pure date shows no clock time.
    case QMetaType::QDate: return FormatGeneralDate(QDateTime(value.toDate(), QTime(0, 0)));
    case QMetaType::QTime: return QLocale().toString(value.toTime(), QStringLiteral("h:mm:ss AP"));
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // Also catches minus zero, which compares equal to 0 and so shows no sign.
        if (d == 0)
            return QStringLiteral("0");
        // Fifteen significant digits hide the binary remainder: 0.1 + 0.2 shows as 0.3, with the
        // locale's decimal sign.
        return plainLocale().toString(d, 'g', 15);
    }
    default: break;
    }
    if (value.typeId() == qMetaTypeId<Currency>()) {
        const double d = value.value<Currency>().toDouble();
        return plainLocale().toString(d, 'g', 19);
    }
    bool ok = false;
    const qlonglong n = value.toLongLong(&ok);
    if (ok)
        return QString::number(n);
    return value.toString();
}

QString Hex(qint64 value)
{
    // A negative number that fits in 32 bits is written as a 32-bit pattern: -1 gives FFFFFFFF and
    // not sixteen digits. Lower values show all 64 bits.
    if (value < 0 && value >= std::numeric_limits<qint32>::min())
        return QString::number(quint32(qint32(value)), 16).toUpper();
    return QString::number(quint64(value), 16).toUpper();
}

QString FormatFixed(double value, int decimals)
{
    // Rounded beforehand so that halves go to even: 0.125 with two decimals becomes 0.12.
    return plainLocale().toString(RoundHalfEven(value, decimals), 'f', decimals);
}

QString FormatZeroPadded(qint64 value, int digits)
{
    // The padding counts digits without the sign: -5 with three digits gives "-005". Longer
    // numbers are not cut.
    const QString s = QString::number(value < 0 ? -value : value).rightJustified(digits, QLatin1Char('0'));
    return value < 0 ? QStringLiteral("-") + s : s;
}

QString FormatCurrency(Currency amount)
{
    const double rounded = RoundHalfEven(amount.toDouble(), 2);
    const QString text = QLocale().toCurrencyString(std::fabs(rounded), QString(), 2);
    // The sign is taken after rounding, so -0.004 shows as a plain zero without parentheses.
    return rounded < 0 ? QStringLiteral("(") + text + QStringLiteral(")") : text;
}

static QString shortDateFormat()
{
    // "dd.MM.yy" becomes "dd.MM.yyyy"; a format that has four already is left alone, or its year
    // would be doubled to eight letters.
    QString f = QLocale().dateFormat(QLocale::ShortFormat);
    // The system's short date shows the full year.
    if (!f.contains(QLatin1String("yyyy")))
        f.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return f;
}

static QString longTimeFormat()
{
    QString f = QLocale().timeFormat(QLocale::LongFormat);
    // In Qt's formats "t" stands for the time zone. "h:mm:ss AP t" loses it here, and trimming
    // takes the blank left over.
    f.remove(QLatin1Char('t'));
    return f.trimmed();
}

QString FormatGeneralDate(const QDateTime &value)
{
    const QLocale loc;
    const QString date = loc.toString(value.date(), shortDateFormat());
    // A time of exactly midnight cannot be told from a date without a time, so it is not shown.
    if (value.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + loc.toString(value.time(), longTimeFormat());
}

QString FormatShortDate(const QDate &date) { return QLocale().toString(date, shortDateFormat()); }
QString FormatLongDate(const QDate &date) { return QLocale().toString(date, QLocale::LongFormat); }
// QTime formats this itself, so the result does not follow the locale, unlike the AM/PM form
// below.
QString FormatTime24(const QTime &time) { return time.toString(QStringLiteral("HH:mm:ss")); }
QString FormatTimeAmPm(const QTime &time) { return QLocale().toString(time, QStringLiteral("hh:mm:ss AP")); }

QString DateSeparator()
{
    // Quotes are skipped because they enclose literal text in a format. "dd.MM.yy" gives a point;
    // of a separator with several characters only the first is returned.
    for (QChar c : QLocale().dateFormat(QLocale::ShortFormat)) {
        if (!c.isLetter() && c != QLatin1Char('\''))
            return QString(c);
    }
    return QStringLiteral("/");
}

QString FormatDayMonthYear(const QDate &date)
{
    const QString sep = DateSeparator();
    // The order is day, month, year in any locale. The separator can stand unquoted because
    // DateSeparator() returns neither a letter nor a quote.
    return date.toString(QStringLiteral("dd") + sep + QStringLiteral("MM") + sep + QStringLiteral("yyyy"));
}
