#include "platform/vbconv.h"

#include "platform/vberror.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

bool isSkipped(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

int digitValue(QChar c, int radix)
{
    int v = -1;
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        v = u - u'0';
    else if (u >= u'a' && u <= u'f')
        v = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        v = u - u'A' + 10;
    return v >= 0 && v < radix ? v : -1;
}

// A radix number after "&H" or "&O": up to 4 hex digits are a 16-bit value, up to 8 a 32-bit
// value (so "&HFFFF" is -1, as the original runtime read it).
double radixValue(const QString &digits, int radix)
{
    quint64 v = 0;
    int n = 0;
    for (QChar c : digits) {
        const int d = digitValue(c, radix);
        if (d < 0)
            break;
        if (v > (std::numeric_limits<quint64>::max() >> 4))
            break;
        v = v * quint64(radix) + quint64(d);
        ++n;
    }
    if (radix == 16) {
        if (n <= 4)
            return double(qint16(quint16(v)));
        if (n <= 8)
            return double(qint32(quint32(v)));
    } else {
        if (v <= 0xFFFF)
            return double(qint16(quint16(v)));
        if (v <= 0xFFFFFFFFull)
            return double(qint32(quint32(v)));
    }
    return double(v);
}

// Reads the longest leading number of `s` (already without blanks); sets `used` to its length.
double leadingNumber(const QString &s, qsizetype &used)
{
    used = 0;
    if (s.size() >= 2 && s[0] == QLatin1Char('&')) {
        const QChar r = s[1].toUpper();
        const int radix = r == QLatin1Char('H') ? 16 : r == QLatin1Char('O') ? 8 : 0;
        if (radix) {
            qsizetype i = 2;
            while (i < s.size() && digitValue(s[i], radix) >= 0)
                ++i;
            if (i == 2)
                return 0;
            used = i;
            return radixValue(s.mid(2, i - 2), radix);
        }
        return 0;
    }
    QByteArray number;
    qsizetype i = 0;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')))
        number += char(s[i++].unicode());
    bool digits = false;
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) {
        number += char(s[i++].unicode());
        digits = true;
    }
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        number += '.';
        ++i;
        while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) {
            number += char(s[i++].unicode());
            digits = true;
        }
    }
    if (!digits)
        return 0;
    used = i;
    // An exponent counts only when digits follow it ("1e" is 1).
    if (i < s.size() && QStringLiteral("eEdD").contains(s[i])) {
        qsizetype j = i + 1;
        QByteArray exponent("e");
        if (j < s.size() && (s[j] == QLatin1Char('-') || s[j] == QLatin1Char('+')))
            exponent += char(s[j++].unicode());
        const qsizetype firstDigit = j;
        while (j < s.size() && s[j].isDigit() && s[j].unicode() < 128)
            exponent += char(s[j++].unicode());
        if (j > firstDigit) {
            number += exponent;
            used = j;
        }
    }
    return std::strtod(number.constData(), nullptr);
}

} // namespace

double Val(const QString &text)
{
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (!isSkipped(c))
            s += c;
    qsizetype used = 0;
    return leadingNumber(s, used);
}

double RoundHalfEven(double value)
{
    // The default floating-point rounding mode rounds to nearest with ties to even.
    return std::nearbyint(value);
}

qint32 CLng(double value)
{
    const double r = RoundHalfEven(value);
    if (!std::isfinite(r) || r < -2147483648.0 || r > 2147483647.0)
        raiseError(vberr::Overflow);
    return qint32(r);
}

qint16 CInt(double value)
{
    const double r = RoundHalfEven(value);
    if (!std::isfinite(r) || r < -32768.0 || r > 32767.0)
        raiseError(vberr::Overflow);
    return qint16(r);
}

bool CBool(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // Otherwise the whole text must be one number.
    qsizetype used = 0;
    const double v = leadingNumber(t, used);
    if (used == 0 || used != t.size())
        raiseError(vberr::TypeMismatch);
    return v != 0;
}
