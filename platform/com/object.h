// The implementation side of components: reference counts, interface queries, and late binding
// from a name table plus one member switch per class.
#pragma once
#include "platform/com/errorinfo.h"
#include "platform/com/unknown.h"

#include <atomic>
#include <span>

// Live objects and server locks of one library, for DllCanUnloadNow.
class ServerModule {
public:
    void objectCreated() { ++m_objects; }
    void objectDestroyed() { --m_objects; }
    void lock(bool on) { on ? ++m_locks : --m_locks; }
    long objects() const { return m_objects; }
    long locks() const { return m_locks; }
    bool canUnload() const { return m_objects == 0 && m_locks == 0; }

private:
    std::atomic<long> m_objects{0};
    std::atomic<long> m_locks{0};
};

// Reference counting and IUnknown for a plain (not late-bound) implementation of interface Itf.
// Derived is the final class; it is deleted when the last reference goes.
template <class Derived, class Itf>
class UnknownObject : public Itf {
public:
    HRESULT QueryInterface(REFIID riid, void **object) override
    {
        if (!object)
            return E_POINTER;
        if (riid == IUnknown::iid || riid == Itf::iid) {
            *object = static_cast<Itf *>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override
    {
        const uint32_t left = --m_refs;
        if (left == 0)
            delete static_cast<Derived *>(this);
        return left;
    }

private:
    std::atomic<uint32_t> m_refs{1};
};

// A member name and its DISPID, for GetIDsOfNames.
struct DispName {
    const char *name;
    DISPID id;
};

// The arguments of one late-bound call, first argument at index 0.
class DispArgs {
public:
    explicit DispArgs(DISPPARAMS *p) : m_p(p) {}
    uint32_t count() const { return m_p ? m_p->cArgs : 0; }
    VARIANT &at(uint32_t i) const { return m_p->rgvarg[m_p->cArgs - 1 - i]; }
    // True when argument i was passed and not left out.
    bool has(uint32_t i) const { return i < count() && !VariantIsMissing(at(i)); }
    HRESULT expect(uint32_t minimum, uint32_t maximum) const
    {
        return (count() < minimum || count() > maximum) ? DISP_E_BADPARAMCOUNT : S_OK;
    }
    HRESULT toLong(uint32_t i, int32_t *out) const { return VariantToLong(at(i), out); }
    HRESULT toBool(uint32_t i, VARIANT_BOOL *out) const { return VariantToBool(at(i), out); }
    HRESULT toString(uint32_t i, QString *out) const { return VariantToString(at(i), out); }

private:
    DISPPARAMS *m_p;
};

// Reference counting and IUnknown/IDispatch for an implementation of dual interface Itf.
// Derived classes give their name table and answer invokeMember; their tables of operations
// begin with Itf's, so clients bound to Itf call straight into them.
template <class Itf>
class DispatchObject : public Itf {
public:
    HRESULT QueryInterface(REFIID riid, void **object) override
    {
        if (!object)
            return E_POINTER;
        if (riid == IUnknown::iid || riid == IDispatch::iid || riid == Itf::iid) {
            *object = static_cast<Itf *>(this);
            this->AddRef();
            return S_OK;
        }
        if (void *extra = queryExtra(riid)) {
            *object = extra;
            this->AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override
    {
        const uint32_t left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT GetTypeInfoCount(uint32_t *count) override
    {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(uint32_t, LCID, ITypeInfo **info) override
    {
        if (info)
            *info = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR *names, uint32_t count, LCID, DISPID *ids) override
    {
        if (!names || !ids)
            return E_POINTER;
        HRESULT result = S_OK;
        for (uint32_t i = 0; i < count; ++i) {
            ids[i] = DISPID_UNKNOWN;
            if (i == 0) {
                const QString wanted = QString::fromUtf16(names[0]);
                for (const DispName &n : dispNames())
                    if (wanted.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0)
                        ids[0] = n.id;
            }
            if (ids[i] == DISPID_UNKNOWN)
                result = DISP_E_UNKNOWNNAME;
        }
        return result;
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, uint16_t flags, DISPPARAMS *params, VARIANT *result, EXCEPINFO *excepInfo,
                   uint32_t *) override
    {
        if (params && params->cNamedArgs > 0
            && !(params->cNamedArgs == 1 && params->rgdispidNamedArgs
                 && params->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT))
            return DISP_E_PARAMNOTFOUND;
        VARIANT discard;
        DispArgs args(params);
        ClearComErrorInfo();
        const HRESULT h = invokeMember(id, flags, args, result ? result : &discard);
        VariantClear(&discard);
        if (!IsVbErrorHResult(h))
            return h;
        // An error raised by the member travels as an exception record.
        if (excepInfo) {
            ComErrorInfo info;
            TakeComErrorInfo(&info);
            *excepInfo = EXCEPINFO();
            excepInfo->bstrSource = ToBSTR(info.source);
            excepInfo->bstrDescription = ToBSTR(info.description.isEmpty() ? ComResultText(h) : info.description);
            excepInfo->scode = h;
        }
        return DISP_E_EXCEPTION;
    }

protected:
    DispatchObject() = default;
    virtual ~DispatchObject() = default;
    DispatchObject(const DispatchObject &) = delete;
    DispatchObject &operator=(const DispatchObject &) = delete;

    virtual std::span<const DispName> dispNames() const = 0;
    virtual HRESULT invokeMember(DISPID id, uint16_t flags, DispArgs &args, VARIANT *result) = 0;
    virtual void *queryExtra(REFIID) { return nullptr; }

private:
    std::atomic<uint32_t> m_refs{1};
};

// Property helpers for invokeMember: a get writes the result, a put reads its one argument.
constexpr bool IsGet(uint16_t flags) { return (flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)) != 0; }
constexpr bool IsPut(uint16_t flags) { return (flags & DISPATCH_PROPERTYPUT) != 0; }
constexpr bool IsPutRef(uint16_t flags) { return (flags & (DISPATCH_PROPERTYPUTREF | DISPATCH_PROPERTYPUT)) != 0; }
