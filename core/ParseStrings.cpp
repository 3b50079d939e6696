/*
 * Picks one field out of delimited text by splitting all of it at each call; empty fields keep
 * their place in the count.
 */
#include "core/ParseStrings.h"

#include <QStringList>

QString GetToken(const QString &text, qint16 &index, QString &delimiter)
{
    if (delimiter.isEmpty())
        delimiter = QStringLiteral(",");
    if (index < 1)
        return QString();
    const QStringList fields = text.split(delimiter, Qt::KeepEmptyParts, Qt::CaseSensitive);
    return index <= fields.size() ? fields[index - 1] : QString();
}
