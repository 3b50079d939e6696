// Error traps for window handlers and the procedures they call: the body runs under one; a failure
// is reported with the procedure's location text and the rest of the body is skipped.
#pragma once
#include "core/basError.h"
#include "platform/vberror.h"

#include <QString>
#include <exception>

template <typename F>
void trapped(const QString &location, F &&body)
{
    try {
        body();
    } catch (const VbError &e) {
        ReportError(e, location);
    } catch (const std::exception &e) {
        ReportError(0, 0, QString::fromLocal8Bit(e.what()), location);
    }
}

// The same for a procedure with a result: body's value, or `fallback` once a failure is reported.
template <typename T, typename F>
T trappedOr(const QString &location, T fallback, F &&body)
{
    try {
        return body();
    } catch (const VbError &e) {
        ReportError(e, location);
    } catch (const std::exception &e) {
        ReportError(0, 0, QString::fromLocal8Bit(e.what()), location);
    }
    return fallback;
}

// The same for the file commands: a cancelled file dialog (error 32755) ends them silently.
template <typename F>
void trappedFileCommand(const QString &location, F &&body)
{
    try {
        body();
    } catch (const VbError &e) {
        if (e.number() != vberr::CancelSelected)
            ReportError(e, location);
    } catch (const std::exception &e) {
        ReportError(0, 0, QString::fromLocal8Bit(e.what()), location);
    }
}

// One step of a layout: a failure is ignored and the next step runs.
template <typename F>
void layoutStep(F &&body)
{
    try {
        body();
    } catch (const std::exception &) {
    }
}
