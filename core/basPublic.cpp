#include "core/basPublic.h"

#include "platform/vbconv.h"

QString FormatFileSize(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" Bytes");
    if (bytes < 1048576)
        return FormatFixed(double(bytes) / 1024.0, 2) + QStringLiteral(" KB");
    if (bytes < 1073741824)
        return FormatFixed(double(bytes) / 1048576.0, 2) + QStringLiteral(" MB");
    return FormatFixed(double(bytes) / 1073741824.0, 2) + QStringLiteral(" GB");
}

QString FormatMoney(const QVariant &value)
{
    try {
        QString text = value.toString();
        text.remove(QLatin1Char('$'));
        return FormatCurrency(CCur(QVariant(text)));
    } catch (...) {
        return QStringLiteral("$0.00");
    }
}
