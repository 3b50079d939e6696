/*
 * Keeps one error record per thread and turns result codes into readable text and raised errors. A
 * failing member leaves its record through VbErrorResult or SetComErrorInfo, and CheckHR takes it
 * on the calling side of the same thread. The record travels apart from the result code, so its hr
 * field is what ties the two together.
 */
#include "platform/com/errorinfo.h"

static thread_local ComErrorInfo t_lastError;
// Tells an empty slot from a stored record, since a default ComErrorInfo looks like a record for
// S_OK.
static thread_local bool t_hasError = false;

void SetComErrorInfo(HRESULT hr, const QString &source, const QString &description)
{
    t_lastError = ComErrorInfo{hr, source, description};
    t_hasError = true;
}

// Taking empties the slot, so a second take returns false until another record is set. A null info
// just discards the record.
bool TakeComErrorInfo(ComErrorInfo *info)
{
    if (!t_hasError)
        return false;
    if (info)
        *info = t_lastError;
    ClearComErrorInfo();
    return true;
}

void ClearComErrorInfo()
{
    t_lastError = ComErrorInfo();
    t_hasError = false;
}

QString ComResultText(HRESULT hr)
{
    // Tested first because these codes form a range, 0x800A0000 plus the number, which the switch
    // does not list.
    if (IsVbErrorHResult(hr))
        return vbErrorDescription(VbErrorNumberOf(hr));
    switch (hr) {
    case E_NOTIMPL: return QStringLiteral("Not implemented");
    case E_NOINTERFACE: return QStringLiteral("No such interface supported");
    case E_POINTER: return QStringLiteral("Invalid pointer");
    case E_OUTOFMEMORY: return QStringLiteral("Out of memory");
    case E_INVALIDARG: return QStringLiteral("The parameter is incorrect");
    case DISP_E_MEMBERNOTFOUND: return QStringLiteral("Member not found");
    case DISP_E_UNKNOWNNAME: return QStringLiteral("Unknown name");
    case DISP_E_TYPEMISMATCH: return QStringLiteral("Type mismatch");
    case DISP_E_OVERFLOW: return QStringLiteral("Overflow");
    case DISP_E_BADPARAMCOUNT: return QStringLiteral("Invalid number of parameters");
    case DISP_E_PARAMNOTOPTIONAL: return QStringLiteral("Parameter not optional");
    case CLASS_E_NOAGGREGATION: return QStringLiteral("Class does not support aggregation");
    case CLASS_E_CLASSNOTAVAILABLE: return QStringLiteral("Class is not available from this library");
    case REGDB_E_CLASSNOTREG: return QStringLiteral("Class not registered");
    case CO_E_CLASSSTRING: return QStringLiteral("Invalid class string");
    case CO_E_DLLNOTFOUND: return QStringLiteral("The registered library could not be loaded");
    case CO_E_ERRORINDLL: return QStringLiteral("The registered library is not a component server");
    default: return QStringLiteral("Automation error 0x%1").arg(uint32_t(hr), 8, 16, QLatin1Char('0')).toUpper();
    }
}

// The record gets the same hr that is returned, which is the match CheckHR looks for.
HRESULT VbErrorResult(const VbError &error, const QString &source)
{
    const HRESULT hr = MakeVbErrorHResult(error.number());
    SetComErrorInfo(hr, source, error.description());
    return hr;
}

void CheckHR(HRESULT hr)
{
    if (SUCCEEDED(hr))
        return;
    ComErrorInfo info;
    // A record with another hr belongs to a different failure: its description is ignored, but
    // taking it has already removed it.
    const bool has = TakeComErrorInfo(&info) && info.hr == hr;
    const QString description = has && !info.description.isEmpty() ? info.description : ComResultText(hr);
    // 0x800A01B6 is raised as 438, while E_NOINTERFACE keeps its whole code as the number.
    raiseError(IsVbErrorHResult(hr) ? VbErrorNumberOf(hr) : long(hr), description);
}
