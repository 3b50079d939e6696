// The notification-icon record: 88 bytes, as the notification area's 8-bit-character call takes it.
#pragma once
#include <QString>
#include <QtGlobal>

struct NOTIFYICONDATA {
    quint32 cbSize = 0;
    quint32 hWnd = 0;
    quint32 uID = 0;
    quint32 uFlags = 0;
    quint32 uCallbackMessage = 0;
    quint32 hIcon = 0;
    char szTip[64] = {};
};
static_assert(sizeof(NOTIFYICONDATA) == 88, "the record is 88 bytes");

constexpr quint32 NIF_MESSAGE = 1;
constexpr quint32 NIF_ICON = 2;
constexpr quint32 NIF_TIP = 4;

// Fills the record: size 88, the five values in order, the tip followed by NUL, cut to 64
// characters and padded with blanks.
void MakeNotifyIconData(NOTIFYICONDATA &record, quint32 window, quint32 iconId, quint32 flags, quint32 callbackMessage,
                        quint32 icon, const QString &tip);
// The tip text of a record (up to its NUL).
QString NotifyIconTip(const NOTIFYICONDATA &record);
