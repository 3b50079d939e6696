// Registry values the program writes itself: only the "Run" key's start-at-logon value, which
// lives as an autostart entry of the user (both machine and user roots map there).
#pragma once
#include <QString>
#include <QtGlobal>

namespace modReg {
inline constexpr quint32 HKEY_CURRENT_USER = 0x80000001u;
inline constexpr quint32 HKEY_LOCAL_MACHINE = 0x80000002u;
inline const QString RunKey = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
} // namespace modReg

// Sets the value `value` under `hKey`\`path` to `data`. A refused write passes silently.
void SaveString(const quint32 &hKey, const QString &path, const QString &value, const QString &data);
// Deletes the value `value` under `hKey`\`path`; a missing value passes silently.
void DeleteValue(const quint32 &hKey, const QString &path, const QString &value);
