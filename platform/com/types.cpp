/*
 * Implements the value types that cross component boundaries: GUID text, length-prefixed strings
 * and variants. The conversions to long, Boolean, string and object first pass their input through
 * VariantDeref, so by-reference arguments behave like plain values. Ownership runs through all of
 * it: strings and object references held directly by a variant are released by VariantClear, while
 * those reached by reference are only borrowed. Failed conversions return a result code and leave
 * the output unwritten.
 */
#include "platform/com/types.h"

#include "platform/com/unknown.h"

#include <QRegularExpression>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

// The first two bytes of Data4 form the fourth group and the other six the last; zero padding
// keeps the length at 38 characters.
QString GuidToString(const GUID &g)
{
    return QString::asprintf("{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                             g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                             g.Data4[7]);
}

// Writes to guid only on success, so a caller's earlier value survives text that does not parse.
bool GuidFromString(const QString &text, GUID *guid)
{
    static const QRegularExpression re(QStringLiteral(
        "^\\{?([0-9A-Fa-f]{8})-([0-9A-Fa-f]{4})-([0-9A-Fa-f]{4})-([0-9A-Fa-f]{4})-([0-9A-Fa-f]{12})\\}?$"));
    const QString t = text.trimmed();
    const auto m = re.match(t);
    // The pattern makes each brace optional on its own; comparing both ends rejects text with just
    // one of them.
    if (!m.hasMatch() || (t.startsWith(QLatin1Char('{')) != t.endsWith(QLatin1Char('}'))))
        return false;
    GUID g;
    g.Data1 = m.captured(1).toUInt(nullptr, 16);
    g.Data2 = uint16_t(m.captured(2).toUInt(nullptr, 16));
    g.Data3 = uint16_t(m.captured(3).toUInt(nullptr, 16));
    // Joins 4 and 12 digits into the 16 that fill Data4. For "AB80" and "61A7FE15E0FB", byte 0 is
    // AB, byte 1 is 80 and byte 2 is 61.
    const QString rest = m.captured(4) + m.captured(5);
    for (int i = 0; i < 8; ++i)
        g.Data4[i] = uint8_t(rest.mid(2 * i, 2).toUInt(nullptr, 16));
    *guid = g;
    return true;
}

// ---- automation strings: a 32-bit byte count, the characters, a terminating zero.

BSTR SysAllocStringLen(const OLECHAR *text, uint32_t length)
{
    // For length 3 this takes 12 bytes: 4 for the count, 6 for the characters and 2 for the
    // terminator, which the stored count of 6 leaves out.
    auto *block = static_cast<char *>(std::malloc(sizeof(uint32_t) + (size_t(length) + 1) * sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    const uint32_t bytes = length * uint32_t(sizeof(OLECHAR));
    std::memcpy(block, &bytes, sizeof bytes);
    auto *chars = reinterpret_cast<OLECHAR *>(block + sizeof(uint32_t));
    if (text)
        std::memcpy(chars, text, bytes);
    else
        std::memset(chars, 0, bytes);
    chars[length] = 0;
    // Callers get a pointer past the count, so the string must be freed with SysFreeString, which
    // steps back to the start of the block.
    return chars;
}

BSTR SysAllocString(const OLECHAR *text)
{
    if (!text)
        return nullptr;
    uint32_t n = 0;
    while (text[n])
        ++n;
    // The length found here ends at the first zero; text with embedded zeros needs
    // SysAllocStringLen.
    return SysAllocStringLen(text, n);
}

void SysFreeString(BSTR text)
{
    if (text)
        std::free(reinterpret_cast<char *>(text) - sizeof(uint32_t));
}

// Reads the stored count instead of searching for a terminator, so embedded zeros count as
// characters.
uint32_t SysStringLen(BSTR text)
{
    if (!text)
        return 0;
    uint32_t bytes;
    std::memcpy(&bytes, reinterpret_cast<const char *>(text) - sizeof(uint32_t), sizeof bytes);
    return bytes / uint32_t(sizeof(OLECHAR));
}

BSTR ToBSTR(const QString &text)
{
    return SysAllocStringLen(reinterpret_cast<const OLECHAR *>(text.utf16()), uint32_t(text.size()));
}

QString FromBSTR(BSTR text)
{
    // A null string is the empty string, as automation treats it.
    return text ? QString(reinterpret_cast<const QChar *>(text), qsizetype(SysStringLen(text))) : QString();
}

// ---- variants

void VariantInit(VARIANT *v)
{
    v->vt = VT_EMPTY;
    v->dblVal = 0;
}

// The variant ends up empty, so clearing it twice is harmless. A by-reference variant has VT_BYREF
// in its vt and matches no case here, which leaves the caller's string or object alone.
HRESULT VariantClear(VARIANT *v)
{
    if (!v)
        return E_INVALIDARG;
    switch (v->vt) {
    case VT_BSTR: SysFreeString(v->bstrVal); break;
    case VT_DISPATCH:
    // Both object types can be released through punkVal, because IDispatch derives from IUnknown
    // and the members share storage.
    case VT_UNKNOWN:
        if (v->punkVal)
            v->punkVal->Release();
        break;
    default: break;
    }
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT *dest, const VARIANT *src)
{
    if (!dest || !src)
        return E_INVALIDARG;
    // Without this test, clearing dest would destroy the source of a self-copy.
    if (dest == src)
        return S_OK;
    VariantClear(dest);
    *dest = *src;
    switch (src->vt) {
    case VT_BSTR:
        // The structure copy above duplicated only the pointer. Each variant needs its own string,
        // or clearing both would free one block twice.
        dest->bstrVal = src->bstrVal ? SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal)) : nullptr;
        break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
        // Objects are shared, not duplicated, so the copy takes a reference of its own.
        if (dest->punkVal)
            dest->punkVal->AddRef();
        break;
    default: break;
    }
    return S_OK;
}

// Follows by-reference variants down to a plain value. The result may be v itself, a variant it
// points to, or scratch, so it is valid only as long as those are. A string or object placed in
// scratch is borrowed, and scratch must not be cleared.
const VARIANT &VariantDeref(const VARIANT &v, VARIANT *scratch)
{
    const VARIANT *cur = &v;
    while (cur->vt & VT_BYREF) {
        // A null reference reads as empty: VariantToLong then gives 0 and VariantIsMissing gives
        // true.
        if (!cur->byref) {
            VariantInit(scratch);
            return *scratch;
        }
        const VARTYPE base = cur->vt & VT_TYPEMASK;
        if (base == VT_VARIANT) {
            // A reference to a variant may lead to another by-reference variant, hence the loop.
            cur = cur->pvarVal;
            continue;
        }
        scratch->vt = base;
        switch (base) {
        case VT_I2: scratch->iVal = *cur->piVal; break;
        case VT_I4: scratch->lVal = *cur->plVal; break;
        case VT_R8: scratch->dblVal = *cur->pdblVal; break;
        case VT_BOOL: scratch->boolVal = *cur->pboolVal; break;
        case VT_BSTR: scratch->bstrVal = *cur->pbstrVal; break;
        case VT_DISPATCH: scratch->pdispVal = *cur->ppdispVal; break;
        case VT_UNKNOWN: scratch->punkVal = *cur->ppunkVal; break;
        default:
            // An unsupported type becomes an error value, which the conversions below answer with
            // DISP_E_TYPEMISMATCH.
            scratch->vt = VT_ERROR;
            scratch->scode = DISP_E_BADVARTYPE;
            break;
        }
        return *scratch;
    }
    return *cur;
}

static HRESULT doubleToLong(double d, int32_t *out)
{
    // Half-to-even, as automation rounds.
    const double r = std::nearbyint(d);
    // The range is tested after rounding: 2147483647.4 fits, but 2147483647.5 rounds up to
    // 2147483648 and overflows. Infinities and NaN are refused here too.
    if (!std::isfinite(r) || r < double(std::numeric_limits<int32_t>::min())
        || r > double(std::numeric_limits<int32_t>::max()))
        return DISP_E_OVERFLOW;
    *out = int32_t(r);
    return S_OK;
}

HRESULT VariantToLong(const VARIANT &in, int32_t *out)
{
    VARIANT scratch;
    const VARIANT &v = VariantDeref(in, &scratch);
    switch (v.vt) {
    case VT_EMPTY: *out = 0; return S_OK;
    case VT_I2: *out = v.iVal; return S_OK;
    case VT_I4: *out = v.lVal; return S_OK;
    case VT_UI1: *out = v.bVal; return S_OK;
    // True is -1 as a number, whatever nonzero value boolVal holds.
    case VT_BOOL: *out = v.boolVal ? -1 : 0; return S_OK;
    case VT_R4: return doubleToLong(v.fltVal, out);
    case VT_R8: return doubleToLong(v.dblVal, out);
    case VT_BSTR: {
        bool ok = false;
        // Text goes through double, so "2.5" gives 2 and "3.5" gives 4. Blank text is a type
        // mismatch, unlike VT_EMPTY, which gives 0.
        const double d = FromBSTR(v.bstrVal).trimmed().toDouble(&ok);
        return ok ? doubleToLong(d, out) : DISP_E_TYPEMISMATCH;
    }
    default: return DISP_E_TYPEMISMATCH;
    }
}

HRESULT VariantToBool(const VARIANT &in, VARIANT_BOOL *out)
{
    VARIANT scratch;
    const VARIANT &v = VariantDeref(in, &scratch);
    switch (v.vt) {
    case VT_BOOL: *out = v.boolVal ? VARIANT_TRUE : VARIANT_FALSE; return S_OK;
    // Floating values are compared with zero directly. Through VariantToLong, 0.4 would round to 0
    // and become False, and 1e10 would overflow.
    case VT_R4: *out = ToVariantBool(v.fltVal != 0); return S_OK;
    case VT_R8: *out = ToVariantBool(v.dblVal != 0); return S_OK;
    case VT_BSTR: {
        const QString s = FromBSTR(v.bstrVal).trimmed();
        if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
            *out = VARIANT_TRUE;
            return S_OK;
        }
        if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
            *out = VARIANT_FALSE;
            return S_OK;
        }
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (!ok)
            return DISP_E_TYPEMISMATCH;
        *out = ToVariantBool(d != 0);
        return S_OK;
    }
    default: {
        // Integers and empty values are left for this path; types that VariantToLong rejects fail
        // with its result.
        int32_t l = 0;
        const HRESULT h = VariantToLong(v, &l);
        if (FAILED(h))
            return h;
        *out = ToVariantBool(l != 0);
        return S_OK;
    }
    }
}

HRESULT VariantToString(const VARIANT &in, QString *out)
{
    VARIANT scratch;
    const VARIANT &v = VariantDeref(in, &scratch);
    switch (v.vt) {
    case VT_EMPTY: *out = QString(); return S_OK;
    case VT_BSTR: *out = FromBSTR(v.bstrVal); return S_OK;
    case VT_I2: *out = QString::number(v.iVal); return S_OK;
    case VT_I4: *out = QString::number(v.lVal); return S_OK;
    case VT_UI1: *out = QString::number(v.bVal); return S_OK;
    // Seven digits for single and fifteen for double hide binary noise: a double sum of 0.1 and
    // 0.2 prints as 0.3.
    case VT_R4: *out = QString::number(double(v.fltVal), 'g', 7); return S_OK;
    case VT_R8: *out = QString::number(v.dblVal, 'g', 15); return S_OK;
    case VT_BOOL: *out = v.boolVal ? QStringLiteral("True") : QStringLiteral("False"); return S_OK;
    default: return DISP_E_TYPEMISMATCH;
    }
}

// QueryInterface adds a reference, so the caller must release a non-null result. Null covers both
// a value that is no object and an object without late binding.
IDispatch *VariantToDispatch(const VARIANT &in)
{
    VARIANT scratch;
    const VARIANT &v = VariantDeref(in, &scratch);
    if ((v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN) && v.punkVal) {
        void *p = nullptr;
        if (SUCCEEDED(v.punkVal->QueryInterface(IDispatch::iid, &p)))
            return static_cast<IDispatch *>(p);
    }
    return nullptr;
}

bool VariantIsMissing(const VARIANT &in)
{
    VARIANT scratch;
    const VARIANT &v = VariantDeref(in, &scratch);
    // An empty variant counts as left out, just like the error value MakeVariantMissing builds.
    return v.vt == VT_EMPTY || (v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND);
}

VARIANT MakeVariantLong(int32_t value)
{
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

// The variant owns the new string, so the receiver must end with VariantClear.
VARIANT MakeVariantString(const QString &value)
{
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = ToBSTR(value);
    return v;
}

VARIANT MakeVariantDispatch(IDispatch *value)
{
    VARIANT v;
    v.vt = VT_DISPATCH;
    v.pdispVal = value;
    // The variant takes its own reference and the caller keeps the one it had; VariantClear gives
    // back the variant's.
    if (value)
        value->AddRef();
    return v;
}

VARIANT MakeVariantMissing()
{
    VARIANT v;
    v.vt = VT_ERROR;
    v.scode = DISP_E_PARAMNOTFOUND;
    return v;
}

// Frees the three strings and resets the record, so that a second call finds null pointers, which
// SysFreeString ignores.
void ClearExcepInfo(EXCEPINFO *info)
{
    if (!info)
        return;
    SysFreeString(info->bstrSource);
    SysFreeString(info->bstrDescription);
    SysFreeString(info->bstrHelpFile);
    *info = EXCEPINFO();
}
