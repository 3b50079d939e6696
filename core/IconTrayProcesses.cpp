/*
 * Fills the fixed-size notification record and reads the tip back out of it.
 */
#include "core/IconTrayProcesses.h"

#include <cstring>

void MakeNotifyIconData(NOTIFYICONDATA &record, quint32 window, quint32 iconId, quint32 flags, quint32 callbackMessage,
                        quint32 icon, const QString &tip)
{
    record.cbSize = sizeof(NOTIFYICONDATA);
    record.hWnd = window;
    record.uID = iconId;
    record.uFlags = flags;
    record.uCallbackMessage = callbackMessage;
    record.hIcon = icon;
    QByteArray text = tip.toLocal8Bit();
    text.append('\0');
    // Counts bytes, not characters: "abc" ends up as 3 bytes, the NUL and 60 blanks.
    text = text.left(64);
    while (text.size() < 64)
        text.append(' ');
    std::memcpy(record.szTip, text.constData(), 64);
}

QString NotifyIconTip(const NOTIFYICONDATA &record)
{
    // The search for the NUL is bounded by the field, since a tip of 64 bytes or more leaves none
    // in it.
    return QString::fromLocal8Bit(record.szTip, int(qstrnlen(record.szTip, sizeof record.szTip)));
}
