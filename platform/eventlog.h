// The application event log: error entries for failures that no window may report (for
// example while a window is being torn down). Entries go to the system log and to standard
// error, so a user running from a terminal sees them too.
#pragma once
#include <QString>

void LogEventError(const QString &text);
