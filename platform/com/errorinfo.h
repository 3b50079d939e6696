// The error information that travels beside a failed result: the thread's last error record,
// set by the server that failed and taken by the client that reads it.
#pragma once
#include "platform/com/types.h"

#include <QString>

class VbError;

struct ComErrorInfo {
    HRESULT hr = S_OK;
    QString source;
    QString description;
};

void SetComErrorInfo(HRESULT hr, const QString &source, const QString &description);
// The record left by the last failure on this thread (cleared by taking it); false when none.
bool TakeComErrorInfo(ComErrorInfo *info);
void ClearComErrorInfo();

// A readable text for a result code that carries no error record.
QString ComResultText(HRESULT hr);

// Server side: the automation result of an error raised inside a member, with its record set.
HRESULT VbErrorResult(const VbError &error, const QString &source);
// Runs one member body: a raised error becomes its automation result (0x800A0000 + number),
// anything else unexpected becomes E_FAIL or E_OUTOFMEMORY.
template <class F>
HRESULT ComGuard(const QString &source, F &&body);

// Client side: raises a failed result as the program's error, with the number of an automation
// error and the description the server gave; other results keep their code as number.
void CheckHR(HRESULT hr);

#include "platform/vberror.h"

#include <new>

template <class F>
HRESULT ComGuard(const QString &source, F &&body)
{
    try {
        body();
        return S_OK;
    } catch (const VbError &e) {
        return VbErrorResult(e, source);
    } catch (const std::bad_alloc &) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}
