/*
 * Writes an error text as UTF-8 to syslog and Qt's warning output.
 */
#include "platform/eventlog.h"

#include <QtGlobal>

#include <syslog.h>

void LogEventError(const QString &text)
{
    const QByteArray line = text.toUtf8();
    syslog(LOG_USER | LOG_ERR, "%s", line.constData());
    qWarning("%s", line.constData());
}
