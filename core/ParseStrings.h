// Token parsing of delimited text.
#pragma once
#include <QString>

// The index-th field (from 1) of `text` split at `delimiter`; an empty delimiter becomes ","
// (the caller's variable too). Beyond the last field, or below 1: empty text.
QString GetToken(const QString &text, qint16 &index, QString &delimiter);
