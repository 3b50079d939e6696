// The program-wide error reporter: one format, one box, no log.
#pragma once
#include <QString>
#include <QVariant>

class VbError;

// Shows "Error# N: description, Location: location[, Line: L]" titled "Application Error".
void ReportError(long line, const QVariant &number, const QString &description, const QString &location);
// Convenience for a trapped error.
void ReportError(const VbError &error, const QString &location, long line = 0);
