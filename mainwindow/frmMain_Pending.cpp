/*
 * Empties the shared extension sets and detail dictionaries, and passes a target to the desktop's
 * handler when its scheme is on a short list. Tooltip creation raises error 429, and release just
 * clears the caller's pointer.
 */
#include "mainwindow/frmMain_Pending.h"

#include "core/Globals.h"
#include "platform/vberror.h"

#include <QDesktopServices>
#include <QUrl>

namespace pending {
void FreeResources()
{
    g.oImageExtensions.RemoveAll();
    g.oDocumentExtensions.RemoveAll();
    g.oVideoExtensions.RemoveAll();
    g.oPublishers.RemoveAll();
    g.oConditions.RemoveAll();
    g.oSources.RemoveAll();
}

_ToolTips *CreateToolTips()
{
    raiseError(429, QStringLiteral("ActiveX component can't create object"));
}
void ReleaseToolTips(_ToolTips *&tips) { tips = nullptr; }

void ShellOpen(const QUrl &target)
{
    static const QStringList allowed{QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https"),
                                     QStringLiteral("ftp"), QStringLiteral("mailto")};
    // Any other scheme, or none, is ignored without a message.
    if (allowed.contains(target.scheme(), Qt::CaseInsensitive))
        QDesktopServices::openUrl(target);
}
} // namespace pending
