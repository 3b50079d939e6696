// The automation types that component interfaces pass: result codes, the automation string,
// the automation Boolean, variants and the argument block of late-bound calls.
#pragma once
#include "platform/com/guid.h"

#include <QString>
#include <cstdint>

using HRESULT = int32_t;
using DISPID = int32_t;
using LCID = uint32_t;
using VARTYPE = uint16_t;
using VARIANT_BOOL = int16_t;
using OLECHAR = char16_t;
using BSTR = OLECHAR *;
using LPOLESTR = OLECHAR *;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;
constexpr VARIANT_BOOL ToVariantBool(bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; }

constexpr HRESULT HResultOf(uint32_t code) { return HRESULT(code); }
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = HResultOf(0x80004001);
constexpr HRESULT E_NOINTERFACE = HResultOf(0x80004002);
constexpr HRESULT E_POINTER = HResultOf(0x80004003);
constexpr HRESULT E_FAIL = HResultOf(0x80004005);
constexpr HRESULT E_UNEXPECTED = HResultOf(0x8000FFFF);
constexpr HRESULT E_OUTOFMEMORY = HResultOf(0x8007000E);
constexpr HRESULT E_INVALIDARG = HResultOf(0x80070057);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = HResultOf(0x80020003);
constexpr HRESULT DISP_E_PARAMNOTFOUND = HResultOf(0x80020004);
constexpr HRESULT DISP_E_TYPEMISMATCH = HResultOf(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = HResultOf(0x80020006);
constexpr HRESULT DISP_E_BADVARTYPE = HResultOf(0x80020008);
constexpr HRESULT DISP_E_EXCEPTION = HResultOf(0x80020009);
constexpr HRESULT DISP_E_OVERFLOW = HResultOf(0x8002000A);
constexpr HRESULT DISP_E_BADPARAMCOUNT = HResultOf(0x8002000E);
constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = HResultOf(0x8002000F);
constexpr HRESULT CLASS_E_NOAGGREGATION = HResultOf(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = HResultOf(0x80040111);
constexpr HRESULT REGDB_E_CLASSNOTREG = HResultOf(0x80040154);
constexpr HRESULT SELFREG_E_CLASS = HResultOf(0x80040201);
constexpr HRESULT CO_E_CLASSSTRING = HResultOf(0x800401F3);
constexpr HRESULT CO_E_DLLNOTFOUND = HResultOf(0x800401F8);
constexpr HRESULT CO_E_ERRORINDLL = HResultOf(0x800401F9);

constexpr bool SUCCEEDED(HRESULT h) { return h >= 0; }
constexpr bool FAILED(HRESULT h) { return h < 0; }

// An automation error: 0x800A0000 plus the error number.
constexpr HRESULT MakeVbErrorHResult(long number) { return HResultOf(0x800A0000u | (uint32_t(number) & 0xFFFFu)); }
constexpr bool IsVbErrorHResult(HRESULT h) { return (uint32_t(h) & 0xFFFF0000u) == 0x800A0000u; }
constexpr long VbErrorNumberOf(HRESULT h) { return long(uint32_t(h) & 0xFFFFu); }

// The automation string: UTF-16, length-prefixed, owned by whoever the interface says.
BSTR SysAllocString(const OLECHAR *text);
BSTR SysAllocStringLen(const OLECHAR *text, uint32_t length);
void SysFreeString(BSTR text);
uint32_t SysStringLen(BSTR text);
BSTR ToBSTR(const QString &text);
QString FromBSTR(BSTR text);

enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_UI1 = 17,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF,
};

struct IUnknown;
struct IDispatch;

struct VARIANT {
    VARTYPE vt = VT_EMPTY;
    uint16_t reserved[3] = {};
    union {
        int32_t lVal;
        int16_t iVal;
        uint8_t bVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        HRESULT scode;
        BSTR bstrVal;
        IUnknown *punkVal;
        IDispatch *pdispVal;
        int32_t *plVal;
        int16_t *piVal;
        double *pdblVal;
        VARIANT_BOOL *pboolVal;
        BSTR *pbstrVal;
        IUnknown **ppunkVal;
        IDispatch **ppdispVal;
        VARIANT *pvarVal;
        void *byref;
    };
    VARIANT() : dblVal(0) {}
};

void VariantInit(VARIANT *v);
// Frees what the variant owns (string, reference) and leaves it empty.
HRESULT VariantClear(VARIANT *v);
HRESULT VariantCopy(VARIANT *dest, const VARIANT *src);
// The value a variant holds, with every level of by-reference followed (no copy is made).
const VARIANT &VariantDeref(const VARIANT &v, VARIANT *scratch);
// Coercions the way automation converts arguments; DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW otherwise.
HRESULT VariantToLong(const VARIANT &v, int32_t *out);
HRESULT VariantToBool(const VARIANT &v, VARIANT_BOOL *out);
HRESULT VariantToString(const VARIANT &v, QString *out);
// An object held by the variant (dispatch or unknown), with a new reference; null for others.
IDispatch *VariantToDispatch(const VARIANT &v);
// True for an argument the caller left out (VT_ERROR with DISP_E_PARAMNOTFOUND) or an empty one.
bool VariantIsMissing(const VARIANT &v);

VARIANT MakeVariantLong(int32_t value);
VARIANT MakeVariantString(const QString &value);
VARIANT MakeVariantDispatch(IDispatch *value); // adds a reference
VARIANT MakeVariantMissing();

constexpr uint16_t DISPATCH_METHOD = 1;
constexpr uint16_t DISPATCH_PROPERTYGET = 2;
constexpr uint16_t DISPATCH_PROPERTYPUT = 4;
constexpr uint16_t DISPATCH_PROPERTYPUTREF = 8;
constexpr DISPID DISPID_VALUE = 0;
constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_PROPERTYPUT = -3;
constexpr DISPID DISPID_NEWENUM = -4;

struct DISPPARAMS {
    VARIANT *rgvarg = nullptr; // arguments in reverse order
    DISPID *rgdispidNamedArgs = nullptr;
    uint32_t cArgs = 0;
    uint32_t cNamedArgs = 0;
};

struct EXCEPINFO {
    uint16_t wCode = 0;
    uint16_t wReserved = 0;
    BSTR bstrSource = nullptr;
    BSTR bstrDescription = nullptr;
    BSTR bstrHelpFile = nullptr;
    uint32_t dwHelpContext = 0;
    void *pvReserved = nullptr;
    void *pfnDeferredFillIn = nullptr;
    HRESULT scode = 0;
};
void ClearExcepInfo(EXCEPINFO *info);
