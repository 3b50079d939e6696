// Error traps for window handlers and the procedures they call: the body runs under one; a failure
// is reported with the procedure's location text and the rest of the body is skipped.
#pragma once
#include "core/basError.h"
#include "platform/vberror.h"

#include <QString>
#include <exception>
#include <utility>

namespace errortrap {

// The one trap the others are made of: runs body; on a failure runs `undo` first, then reports the
// failure with the location (and the step `line` holds by then), a failure that is no program error as
// number 0. `reported` decides which program errors are told. True when body ran to its end.
template <typename F, typename U, typename R>
bool run(const QString &location, const int &line, F &&body, U &&undo, R &&reported)
{
    try {
        body();
        return true;
    } catch (const VbError &e) {
        undo();
        if (reported(e))
            ReportError(e, location, line);
    } catch (const std::exception &e) {
        undo();
        ReportError(line, 0, QString::fromLocal8Bit(e.what()), location);
    }
    return false;
}

inline void nothingToUndo() {}
inline bool everyError(const VbError &) { return true; }

} // namespace errortrap

// Runs body under the trap; true when it ran to its end, false once its failure has been reported.
template <typename F>
bool trappedRan(const QString &location, F &&body)
{
    return errortrap::run(location, 0, body, errortrap::nothingToUndo, errortrap::everyError);
}

template <typename F>
void trapped(const QString &location, F &&body)
{
    trappedRan(location, body);
}

// The same for a procedure with a result: body's value, or `fallback` once a failure is reported.
template <typename T, typename F>
T trappedOr(const QString &location, T fallback, F &&body)
{
    T result = std::move(fallback);
    trappedRan(location, [&] { result = body(); });
    return result;
}

// The same for the file commands: a cancelled file dialog (error 32755) ends them silently.
template <typename F>
void trappedFileCommand(const QString &location, F &&body)
{
    errortrap::run(location, 0, body, errortrap::nothingToUndo,
                   [](const VbError &e) { return e.number() != vberr::CancelSelected; });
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

// The same for a procedure that numbers its steps in `line`: the report names the step it reached.
template <typename F>
bool trappedRanAtLine(const QString &location, const int &line, F &&body)
{
    return errortrap::run(location, line, body, errortrap::nothingToUndo, errortrap::everyError);
}

// Runs body under the trap; when it fails, `undo` first puts right what the failure must not leave
// behind (the pointer, a half-made list), then the failure is reported.
template <typename U, typename F>
void trappedUndo(const QString &location, U &&undo, F &&body)
{
    errortrap::run(location, 0, body, undo, errortrap::everyError);
}

// The same for a procedure with a result: body's value, or `fallback` once undone and reported.
template <typename T, typename U, typename F>
T trappedUndoOr(const QString &location, T fallback, U &&undo, F &&body)
{
    T result = std::move(fallback);
    errortrap::run(
        location, 0, [&] { result = body(); }, undo, errortrap::everyError);
    return result;
}
