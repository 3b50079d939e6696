// Field values as text: empty for Null, in quotes for SQL text and for the report pages.
#pragma once
#include <QString>
#include <QVariant>

QString NullToString(const QVariant &value);
QString SqlQuote(const QVariant &value);
QString DoubleQuote(const QVariant &value);
QVariant NullToCurrency(const QVariant &value); // holds a Currency
QString RemoveTrailingDelimiter(const QString &text, const QString &delimiter);
