// What every object of the library shares: the library's object count (DllCanUnloadNow) and
// the late-bound plumbing of properties, so each class's Invoke is its member table.
#pragma once
#include "platform/com/object.h"

#include <QString>

// Objects and server locks of this library.
ServerModule &HoverlyModule();

// The error source the library names in its error records.
inline QString HoverlySource() { return QStringLiteral("Hoverly"); }

// A library object: counted while it lives.
template <class Itf>
class HoverlyObject : public DispatchObject<Itf> {
protected:
    HoverlyObject() { HoverlyModule().objectCreated(); }
    ~HoverlyObject() override { HoverlyModule().objectDestroyed(); }
};

// ---- late-bound properties: a get writes the result, a let reads its single argument.

template <class T>
HRESULT DispLong(uint16_t flags, DispArgs &a, VARIANT *r, T *self, HRESULT (T::*get)(int32_t *),
                 HRESULT (T::*put)(int32_t))
{
    if (IsPut(flags)) {
        int32_t v = 0;
        HRESULT h = a.expect(1, 1);
        if (SUCCEEDED(h))
            h = a.toLong(0, &v);
        return FAILED(h) ? h : (self->*put)(v);
    }
    if (a.count() != 0)
        return DISP_E_BADPARAMCOUNT;
    int32_t v = 0;
    const HRESULT h = (self->*get)(&v);
    if (SUCCEEDED(h))
        *r = MakeVariantLong(v);
    return h;
}

template <class T>
HRESULT DispBool(uint16_t flags, DispArgs &a, VARIANT *r, T *self, HRESULT (T::*get)(VARIANT_BOOL *),
                 HRESULT (T::*put)(VARIANT_BOOL))
{
    if (IsPut(flags)) {
        VARIANT_BOOL v = 0;
        HRESULT h = a.expect(1, 1);
        if (SUCCEEDED(h))
            h = a.toBool(0, &v);
        return FAILED(h) ? h : (self->*put)(v);
    }
    if (a.count() != 0)
        return DISP_E_BADPARAMCOUNT;
    VARIANT_BOOL v = 0;
    const HRESULT h = (self->*get)(&v);
    if (SUCCEEDED(h)) {
        r->vt = VT_BOOL;
        r->boolVal = v;
    }
    return h;
}

template <class T>
HRESULT DispString(uint16_t flags, DispArgs &a, VARIANT *r, T *self, HRESULT (T::*get)(BSTR *), HRESULT (T::*put)(BSTR))
{
    if (IsPut(flags)) {
        QString v;
        HRESULT h = a.expect(1, 1);
        if (SUCCEEDED(h))
            h = a.toString(0, &v);
        if (FAILED(h))
            return h;
        BSTR b = ToBSTR(v);
        h = (self->*put)(b);
        SysFreeString(b);
        return h;
    }
    if (a.count() != 0)
        return DISP_E_BADPARAMCOUNT;
    BSTR v = nullptr;
    const HRESULT h = (self->*get)(&v);
    if (SUCCEEDED(h)) {
        r->vt = VT_BSTR;
        r->bstrVal = v;
    }
    return h;
}

// A read-only object property.
template <class T, class O>
HRESULT DispObject(uint16_t flags, DispArgs &a, VARIANT *r, T *self, HRESULT (T::*get)(O **))
{
    if (IsPut(flags) || (flags & DISPATCH_PROPERTYPUTREF))
        return DISP_E_MEMBERNOTFOUND;
    if (a.count() != 0)
        return DISP_E_BADPARAMCOUNT;
    O *v = nullptr;
    const HRESULT h = (self->*get)(&v);
    if (SUCCEEDED(h)) {
        r->vt = VT_DISPATCH;
        r->pdispVal = v;
    }
    return h;
}

// Out-parameter helpers for the vtable side.
inline HRESULT OutLong(int32_t *out, int32_t v)
{
    if (!out)
        return E_POINTER;
    *out = v;
    return S_OK;
}
inline HRESULT OutBool(VARIANT_BOOL *out, VARIANT_BOOL v)
{
    if (!out)
        return E_POINTER;
    *out = v;
    return S_OK;
}
inline HRESULT OutString(BSTR *out, const QString &v)
{
    if (!out)
        return E_POINTER;
    *out = ToBSTR(v);
    return S_OK;
}
template <class I>
HRESULT OutObject(I **out, I *v)
{
    if (!out)
        return E_POINTER;
    *out = v;
    if (v)
        v->AddRef();
    return S_OK;
}
