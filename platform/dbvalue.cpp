// Typed values of the database layer: how each type is held, converted and written as text.
#include "platform/db.h"

#include <cmath>

namespace db {

// Halves round away from zero: 1.23456 scales to 12345.6 and is held as 12346, which is 1.2346.
// The amount must stay within about 922 trillion either side of zero, or the scaled number does
// not fit a qint64.
Currency Currency::fromDouble(double amount) { return Currency{qint64(std::llround(amount * 10000.0))}; }

QString Currency::toString() const
{
    const bool negative = tenThousandths < 0;
    // The negation is done unsigned, so the smallest qint64 gets its magnitude too; negated as a
    // signed number it would overflow.
    const quint64 magnitude = negative ? quint64(0) - quint64(tenThousandths) : quint64(tenThousandths);
    QString text = QString::number(magnitude / 10000);
    quint64 fraction = magnitude % 10000;
    if (fraction) {
        // Padding to four digits keeps the zeros after the point: 10500 leaves a fraction of 500,
        // padded to "0500" and trimmed to "05", so the text is "1.05".
        QString digits = QStringLiteral("%1").arg(fraction, 4, 10, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return negative ? QLatin1Char('-') + text : text;
}

Value::Value(const QString &text) : m_type(FieldType::Text), m_text(text) {}
Value::Value(const char *utf8Text) : m_type(FieldType::Text), m_text(QString::fromUtf8(utf8Text)) {}
Value::Value(int number) : m_type(FieldType::Integer), m_int(number) {}
Value::Value(qint64 number) : m_type(FieldType::Integer), m_int(number) {}
// True is held as -1, and toString, toInt64 and toCurrency pass that sign on.
Value::Value(bool truth) : m_type(FieldType::Boolean), m_int(truth ? -1 : 0) {}
Value::Value(double number) : m_type(FieldType::Double), m_double(number) {}
Value::Value(const QDateTime &moment)
{
    // An invalid moment sets neither type nor text, so the value keeps its members' defaults.
    if (moment.isValid()) {
        m_type = FieldType::Date;
        m_text = isoDate(moment);
    }
}
Value::Value(const QDate &day) : Value(day.isValid() ? QDateTime(day, QTime(0, 0)) : QDateTime()) {}
Value::Value(Currency amount) : m_type(FieldType::Currency), m_int(amount.tenThousandths) {}
Value::Value(const QByteArray &bytes) : m_type(FieldType::Binary), m_bytes(bytes) {}

Value Value::zeroBlob(qint64 size)
{
    Value v;
    // Only the length is kept, in m_int; the zeros themselves are made when toString or toBytes is
    // called.
    v.m_type = FieldType::ZeroBlob;
    v.m_int = size;
    return v;
}

// Milliseconds and the time zone are not written, so they do not survive a trip through a Value.
QString Value::isoDate(const QDateTime &moment) { return moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")); }

QString Value::toString() const
{
    switch (m_type) {
    case FieldType::Null: return QString();
    case FieldType::Text:
    case FieldType::Date: return m_text;
    case FieldType::Integer:
    case FieldType::Boolean: return QString::number(m_int);
    // Fifteen significant digits hide the binary remainder: 0.1 + 0.2 is written "0.3".
    case FieldType::Double: return QString::number(m_double, 'g', 15);
    case FieldType::Currency: return Currency{m_int}.toString();
    // Each byte becomes the character with the same code (0xE9 gives U+00E9); nothing is decoded
    // as UTF-8.
    case FieldType::Binary: return QString::fromLatin1(m_bytes);
    case FieldType::ZeroBlob: return QString(qsizetype(m_int), QChar(0));
    }
    return QString();
}

qint64 Value::toInt64() const
{
    switch (m_type) {
    case FieldType::Integer:
    case FieldType::Boolean: return m_int;
    case FieldType::Currency: return qint64(std::llround(double(m_int) / 10000.0));
    case FieldType::Double: return qint64(std::llround(m_double));
    case FieldType::Text: {
        bool ok = false;
        // Whole numbers are read as integers first, since a double loses digits above 2^53. Other
        // text goes through a double: "2.5" gives 3, and text that is no number gives 0.
        const qint64 n = m_text.trimmed().toLongLong(&ok);
        return ok ? n : qint64(std::llround(m_text.trimmed().toDouble()));
    }
    default: return 0;
    }
}

bool Value::toBool() const
{
    switch (m_type) {
    case FieldType::Text: {
        const QString t = m_text.trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        return t.toDouble() != 0;
    }
    // Compared directly, because toInt64 would round 0.4 to 0 and make it false.
    case FieldType::Double: return m_double != 0;
    default: return toInt64() != 0;
    }
}

double Value::toDouble() const
{
    switch (m_type) {
    case FieldType::Double: return m_double;
    case FieldType::Currency: return Currency{m_int}.toDouble();
    case FieldType::Text: return m_text.trimmed().toDouble();
    default: return double(toInt64());
    }
}

QDateTime Value::toDateTime() const
{
    if (m_type != FieldType::Date && m_type != FieldType::Text)
        return QDateTime();
    QDateTime moment = QDateTime::fromString(m_text, Qt::ISODate);
    if (!moment.isValid()) {
        const QDate day = QDate::fromString(m_text, Qt::ISODate);
        if (day.isValid())
            moment = QDateTime(day, QTime(0, 0));
    }
    return moment;
}

Currency Value::toCurrency() const
{
    switch (m_type) {
    case FieldType::Currency: return Currency{m_int};
    case FieldType::Integer:
    case FieldType::Boolean: return Currency{m_int * 10000};
    case FieldType::Double: return Currency::fromDouble(m_double);
    case FieldType::Text: return Currency::fromDouble(m_text.trimmed().toDouble());
    default: return Currency{};
    }
}

QByteArray Value::toBytes() const
{
    if (m_type == FieldType::Binary)
        return m_bytes;
    if (m_type == FieldType::ZeroBlob)
        return QByteArray(qsizetype(m_int), '\0');
    // The remaining types give the UTF-8 of their text, so Null gives an empty array.
    return toString().toUtf8();
}

} // namespace db
