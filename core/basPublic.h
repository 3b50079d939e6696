// Stand-ins for two shared helpers until the helpers module lands (then this file goes).
#pragma once
#include <QString>
#include <QVariant>

// "1023 Bytes", "1.50 KB", "1.00 MB", "1.00 GB".
QString FormatFileSize(qint64 bytes);
// Money text in the locale's currency format; "$0.00" when the value does not read.
QString FormatMoney(const QVariant &value);
