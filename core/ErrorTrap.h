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

// ---- Traps that tell how the body ended, or undo before they report ----

// Runs body under the trap; true when it ran to its end, false once its failure has been reported.
template <typename F>
bool trappedRan(const QString &location, F &&body)
{
    try {
        body();
        return true;
    } catch (const VbError &e) {
        ReportError(e, location);
    } catch (const std::exception &e) {
        ReportError(0, 0, QString::fromLocal8Bit(e.what()), location);
    }
    return false;
}

// The same for a procedure that numbers its steps in `line`: the report names the step it reached.
template <typename F>
bool trappedRanAtLine(const QString &location, const int &line, F &&body)
{
    try {
        body();
        return true;
    } catch (const VbError &e) {
        ReportError(e, location, line);
    } catch (const std::exception &e) {
        ReportError(line, 0, QString::fromLocal8Bit(e.what()), location);
    }
    return false;
}

// Runs body under the trap; when it fails, `undo` first puts right what the failure must not leave
// behind (the pointer, a half-made list), then the failure is reported.
template <typename U, typename F>
void trappedUndo(const QString &location, U &&undo, F &&body)
{
    try {
        body();
    } catch (const VbError &e) {
        undo();
        ReportError(e, location);
    } catch (const std::exception &e) {
        undo();
        ReportError(0, 0, QString::fromLocal8Bit(e.what()), location);
    }
}

// The same for a procedure with a result: body's value, or `fallback` once undone and reported.
template <typename T, typename U, typename F>
T trappedUndoOr(const QString &location, T fallback, U &&undo, F &&body)
{
    try {
        return body();
    } catch (const VbError &e) {
        undo();
        ReportError(e, location);
    } catch (const std::exception &e) {
        undo();
        ReportError(0, 0, QString::fromLocal8Bit(e.what()), location);
    }
    return fallback;
}
