#include "mainwindow/frmMain_Pending.h"

#include "platform/vberror.h"

#include <QDesktopServices>
#include <QSystemTrayIcon>
#include <QUrl>

namespace pending {
bool ConnectionIsSet() { return false; }
void CloseConnection() {}
bool CompactDatabase(const QString &, const QString &) { return true; }
bool BackupDatabase(bool, const QString &) { return true; }
void FreeResources() {}

_ToolTips *CreateToolTips()
{
    raiseError(429, QStringLiteral("ActiveX component can't create object"));
}
void ReleaseToolTips(_ToolTips *&tips) { tips = nullptr; }

bool TrayAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

void ShellOpen(const QUrl &target)
{
    static const QStringList allowed{QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https"),
                                     QStringLiteral("ftp"), QStringLiteral("mailto")};
    if (allowed.contains(target.scheme(), Qt::CaseInsensitive))
        QDesktopServices::openUrl(target);
}
} // namespace pending
