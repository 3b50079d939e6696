/*
 * Wraps a widget's handle in a late-bound object and reads properties of such objects by name. A
 * read by GetPropertyByName goes through GetIDsOfNames and Invoke to invokeMember, which calls the
 * same getters that direct clients of the interface use. The handle is resolved to a widget again
 * on each read, so a vanished widget gives an error result that travels back as an exception
 * record and ends up in the thread's error record.
 */
#include "platform/com/hostcontrol.h"

#include "platform/com/object.h"
#include "platform/handles.h"

#include <QWidget>

namespace {

class HostControl final : public DispatchObject<IHostControl> {
public:
    explicit HostControl(HWND handle) : m_handle(handle) {}

    HRESULT get_Name(BSTR *name) override
    {
        if (!name)
            return E_POINTER;
        QWidget *w = WidgetOfHandle(m_handle);
        if (!w)
            return gone(QStringLiteral("Name"));
        *name = ToBSTR(w->objectName());
        return S_OK;
    }
    HRESULT get_hWnd(int32_t *handle) override
    {
        if (!handle)
            return E_POINTER;
        // The number is already stored, but it is given out only while it still resolves to a
        // widget.
        if (!WidgetOfHandle(m_handle))
            return gone(QStringLiteral("hWnd"));
        *handle = m_handle;
        return S_OK;
    }

protected:
    std::span<const DispName> dispNames() const override
    {
        // Static because the returned span only points at the table and is used after this call
        // ends.
        static const DispName names[] = {{"Name", DISPID_HOSTCONTROL_NAME}, {"hWnd", DISPID_HOSTCONTROL_HWND}};
        return names;
    }
    HRESULT invokeMember(DISPID id, uint16_t flags, DispArgs &args, VARIANT *result) override
    {
        // The property-get bit is required, so a call flagged purely as a method is refused, as is
        // one with arguments.
        if (!(flags & DISPATCH_PROPERTYGET) || args.count() != 0)
            return DISP_E_MEMBERNOTFOUND;
        if (id == DISPID_HOSTCONTROL_NAME) {
            BSTR s = nullptr;
            const HRESULT h = get_Name(&s);
            if (SUCCEEDED(h)) {
                // The string's ownership passes to the result. Invoke supplies a variant of its
                // own when its caller gave none, so result is not null here.
                result->vt = VT_BSTR;
                result->bstrVal = s;
            }
            return h;
        }
        if (id == DISPID_HOSTCONTROL_HWND) {
            int32_t v = 0;
            const HRESULT h = get_hWnd(&v);
            if (SUCCEEDED(h))
                *result = MakeVariantLong(v);
            return h;
        }
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    // A control whose widget is gone supports nothing any more.
    HRESULT gone(const QString &member)
    {
        // Gives 0x800A01B6, a code in the range that makes Invoke answer DISP_E_EXCEPTION with
        // this record's text.
        const HRESULT h = MakeVbErrorHResult(438);
        SetComErrorInfo(h, QStringLiteral("Control"), QStringLiteral("The control of %1 no longer exists").arg(member));
        return h;
    }

    HWND m_handle;
};

} // namespace

// The object's count starts at one, and that reference is the caller's to release.
IDispatch *ControlDispatch(QWidget *widget)
{
    if (!widget)
        return nullptr;
    return new HostControl(HandleOfWidget(widget));
}

HRESULT GetPropertyByName(IDispatch *object, const QString &name, VARIANT *result)
{
    if (!object || !result)
        return E_POINTER;
    // Old contents are overwritten without being released, so the caller must pass a variant that
    // owns nothing.
    VariantInit(result);
    // A local copy, because LPOLESTR needs a writable buffer that lives through the lookup.
    std::u16string n = name.toStdU16String();
    LPOLESTR names[] = {n.data()};
    DISPID id = DISPID_UNKNOWN;
    HRESULT h = object->GetIDsOfNames(IID(), names, 1, 0, &id);
    if (FAILED(h))
        return h;
    DISPPARAMS none;
    EXCEPINFO info;
    h = object->Invoke(id, IID(), 0, DISPATCH_PROPERTYGET, &none, result, &info, nullptr);
    if (h == DISP_E_EXCEPTION) {
        // A record without a code still has to come back as a failure.
        h = info.scode ? info.scode : E_FAIL;
        // Puts the description back into the thread's record, where CheckHR finds it under the
        // same h. The strings must be copied before ClearExcepInfo frees them.
        SetComErrorInfo(h, FromBSTR(info.bstrSource), FromBSTR(info.bstrDescription));
    }
    ClearExcepInfo(&info);
    return h;
}
