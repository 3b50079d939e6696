// Services the main window needs whose modules are being built elsewhere; each wrapper goes
// once its module is in place (then the callers use the module's own name).
#pragma once
#include <QString>

class QUrl;
class _ToolTips;

namespace pending {
// Database connection (basDatabase).
bool ConnectionIsSet();
void CloseConnection();
bool CompactDatabase(const QString &path, const QString &password);
// Copies the catalogue; False when the copy failed.
bool BackupDatabase(bool silent, const QString &destination);
// Release of the process-wide objects (basMain).
void FreeResources();
// The tooltip library's collection, created by class identifier; raises error 429 when it cannot.
_ToolTips *CreateToolTips();
void ReleaseToolTips(_ToolTips *&tips);
// Whether the desktop has a notification area.
bool TrayAvailable();
// The shell's "open" of a file or an http/https/ftp/mailto link.
void ShellOpen(const QUrl &target);
} // namespace pending
