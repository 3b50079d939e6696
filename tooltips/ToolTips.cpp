/*
 * Keeps a window's tooltips in a dictionary keyed by control name and serves them to typed and
 * late-bound callers. Add makes a tooltip, attaches it to its control and files it under the name
 * that Attach read. Fetching, testing and removing all go through ItemOf, which accepts a control,
 * a key, a position or an object with a default value, and raises when nothing matches. Exists
 * turns such a failure into false, while the other callers report it as an HRESULT.
 */
#include "tooltips/ToolTips.h"

#include "platform/com/hostcontrol.h"

#include <QList>

namespace {

// The collection's own enumerator: a snapshot of the tooltips in collection order.
class ToolTipEnumerator final : public UnknownObject<ToolTipEnumerator, IEnumVARIANT> {
public:
    explicit ToolTipEnumerator(QList<ComPtr<ToolTip>> items, int pos = 0) : m_items(std::move(items)), m_pos(pos)
    {
        // Paired with objectDestroyed in the destructor; clones pass through here as well, so the
        // module's tally stays even.
        HoverlyModule().objectCreated();
    }
    HRESULT Next(uint32_t count, VARIANT *items, uint32_t *fetched) override
    {
        if (!items && count)
            return E_POINTER;
        uint32_t n = 0;
        // Stops at whichever ends first, the request or the list. With 5 items and position 3, a
        // request for 4 fills 2 slots, reports 2 fetched and returns S_FALSE; the other slots are
        // left untouched.
        while (n < count && m_pos < m_items.size()) {
            items[n] = MakeVariantDispatch(static_cast<_ToolTip *>(m_items[m_pos].get()));
            ++n;
            ++m_pos;
        }
        if (fetched)
            *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(uint32_t count) override
    {
        const qsizetype left = m_items.size() - m_pos;
        // The step is capped so that the position never passes the end: with 2 items left,
        // skipping 4 moves by 2 and returns S_FALSE.
        m_pos += int(qMin<qsizetype>(count, left));
        return qsizetype(count) <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        m_pos = 0;
        return S_OK;
    }
    // The copy starts at the current position and then moves independently of this one.
    HRESULT Clone(IEnumVARIANT **copy) override
    {
        if (!copy)
            return E_POINTER;
        *copy = new ToolTipEnumerator(m_items, m_pos);
        return S_OK;
    }

private:
    friend class UnknownObject<ToolTipEnumerator, IEnumVARIANT>;
    ~ToolTipEnumerator() { HoverlyModule().objectDestroyed(); }
    QList<ComPtr<ToolTip>> m_items;
    int m_pos;
};

} // namespace

bool IsHostControl(IUnknown *object)
{
    if (!object)
        return false;
    // The query serves only as a test; the ComPtr gives the interface back on return.
    ComPtr<IHostControl> control;
    return SUCCEEDED(object->QueryInterface(IHostControl::iid, control.putVoid()));
}

ToolTips *ToolTips::create() { return new ToolTips; }

HRESULT ToolTips::NewEnum(IUnknown **enumerator)
{
    if (!enumerator)
        return E_POINTER;
    *enumerator = new ToolTipEnumerator(m_col.Items());
    return S_OK;
}

HRESULT ToolTips::put_FormhWnd(int32_t hWnd)
{
    m_FormhWnd = hWnd;
    return S_OK;
}

HRESULT ToolTips::get_FormhWnd(int32_t *hWnd) { return OutLong(hWnd, m_FormhWnd); }

ComPtr<ToolTip> ToolTips::ItemOf(const VARIANT &index) const
{
    VARIANT scratch;
    const VARIANT &v = VariantDeref(index, &scratch);
    QString key;
    switch (v.vt) {
    case VT_DISPATCH:
    case VT_UNKNOWN: {
        if (!v.punkVal)
            raiseError(vberr::TypeMismatch);
        ComPtr<IDispatch> object;
        v.punkVal->QueryInterface(IDispatch::iid, object.putVoid());
        if (!object)
            raiseError(vberr::TypeMismatch);
        // Controls are tested first, because otherwise a control's default value, and not its
        // name, would be taken as the index.
        if (IsHostControl(object.get())) {
            VARIANT name = ReadControlProperty(object.get(), QStringLiteral("Name"));
            const HRESULT h = VariantToString(name, &key);
            VariantClear(&name);
            if (FAILED(h))
                raiseError(vberr::ObjectDoesNotSupport);
            break;
        }
        // Any other object stands for its default value, as a collection index would.
        VARIANT value;
        DISPPARAMS none;
        const HRESULT h = object->Invoke(DISPID_VALUE, IID(), 0, DISPATCH_PROPERTYGET | DISPATCH_METHOD, &none, &value,
                                         nullptr, nullptr);
        // An object as default value is refused, which keeps the recursive call below from
        // following one object to the next.
        if (FAILED(h) || value.vt == VT_DISPATCH || value.vt == VT_UNKNOWN) {
            VariantClear(&value);
            raiseError(vberr::TypeMismatch);
        }
        ComPtr<ToolTip> found;
        // Failures in ItemOf travel as exceptions, so the value has to be cleared on this path too
        // before the error goes on.
        try {
            found = ItemOf(value);
        } catch (...) {
            VariantClear(&value);
            throw;
        }
        VariantClear(&value);
        return found;
    }
    case VT_BSTR: key = FromBSTR(v.bstrVal); break;
    case VT_I2:
    case VT_I4:
    case VT_UI1:
    case VT_R4:
    case VT_R8:
    case VT_BOOL: {
        int32_t position = 0;
        if (FAILED(VariantToLong(v, &position)))
            raiseError(vberr::Overflow);
        // With 3 tooltips, positions 1 to 3 pass while 0 and 4 raise. A string "2" does not come
        // here: it is looked up as a key.
        if (position < 1 || position > m_col.Count())
            raiseError(vberr::SubscriptOutOfRange);
        return m_col.ItemAt(position);
    }
    case VT_EMPTY: raiseError(vberr::InvalidProcedureCall);
    default: raiseError(vberr::TypeMismatch);
    }
    // An unknown key raises InvalidProcedureCall, unlike a bad position, which raises
    // SubscriptOutOfRange.
    if (!m_col.Exists(key))
        raiseError(vberr::InvalidProcedureCall);
    return m_col.Item(key);
}

HRESULT ToolTips::get_Item(VARIANT *Index, _ToolTip **tip)
{
    if (!tip)
        return E_POINTER;
    *tip = nullptr;
    // The result was set to null beforehand, so a failed look-up leaves no stale pointer; on
    // success detach passes the reference to the caller.
    return ComGuard(HoverlySource(), [&] {
        if (!Index)
            raiseError(vberr::InvalidProcedureCall);
        *tip = ItemOf(*Index).detach();
    });
}

HRESULT ToolTips::Exists(VARIANT *Index, VARIANT_BOOL *exists)
{
    if (!exists)
        return E_POINTER;
    *exists = VARIANT_FALSE;
    if (!Index)
        return S_OK;
    try {
        *exists = ToVariantBool(bool(ItemOf(*Index)));
    } catch (...) {
        // Every failure of the look-up only means "not there".
    }
    // The look-up may have left error details behind, and they must not linger after a call that
    // returns S_OK.
    ClearComErrorInfo();
    return S_OK;
}

HRESULT ToolTips::get_Count(int32_t *count) { return OutLong(count, m_col.Count()); }

// Attach must have run first, since it supplies the key. Remove asks the tooltip for its name
// again, so that name must stay the same while the tooltip is in the collection.
void ToolTips::AddToCollection(ToolTip *tip) { m_col.Add(tip->ControlName(), ComPtr<ToolTip>(tip)); }

HRESULT ToolTips::Add(IDispatch **Control, BSTR Text, _ToolTipStyle **Style, _ToolTip **tip)
{
    if (tip)
        *tip = nullptr;
    return ComGuard(HoverlySource(), [&] {
        // On any failure below the new tooltip is released, and its window with it.
        auto created = ComPtr<ToolTip>::adopt(ToolTip::create());
        IDispatch *control = Control ? *Control : nullptr;
        if (!IsHostControl(control))
            raiseError(vberr::TypeMismatch);
        // This order matters: the window exists before the name is checked for duplicates, so a
        // second tooltip for the same control gets a window briefly and loses it when the name is
        // refused.
        created->Attach(m_FormhWnd, control, FromBSTR(Text));
        created->setStyle(Style ? *Style : nullptr);
        AddToCollection(created.get());
        // A caller that wants no result leaves the collection's reference to keep the tooltip
        // alive.
        if (tip)
            *tip = created.detach();
    });
}

HRESULT ToolTips::Remove(VARIANT *Index)
{
    return ComGuard(HoverlySource(), [&] {
        if (!Index)
            raiseError(vberr::InvalidProcedureCall);
        // ControlName returns a reference into the tooltip, so this ComPtr must hold the object
        // while its entry is erased. The window goes with the last reference, which may be one
        // that a caller still keeps.
        const ComPtr<ToolTip> found = ItemOf(*Index);
        m_col.Remove(found->ControlName());
    });
}

std::span<const DispName> ToolTips::dispNames() const
{
    static const DispName names[] = {{"NewEnum", DISPID_NewEnum},   {"_NewEnum", DISPID_NewEnum},
                                     {"FormhWnd", DISPID_FormhWnd}, {"Item", DISPID_Item},
                                     {"Exists", DISPID_Exists},     {"Count", DISPID_Count},
                                     {"Add", DISPID_Add},           {"Remove", DISPID_Remove}};
    return names;
}

HRESULT ToolTips::invokeMember(DISPID id, uint16_t f, DispArgs &a, VARIANT *r)
{
    switch (id) {
    case DISPID_NewEnum: {
        if (a.count() != 0)
            return DISP_E_BADPARAMCOUNT;
        IUnknown *e = nullptr;
        const HRESULT h = NewEnum(&e);
        if (SUCCEEDED(h)) {
            r->vt = VT_UNKNOWN;
            r->punkVal = e;
        }
        return h;
    }
    case DISPID_FormhWnd: return DispLong<_ToolTips>(f, a, r, this, &_ToolTips::get_FormhWnd, &_ToolTips::put_FormhWnd);
    case DISPID_Count:
        // Count is read-only and takes no arguments: a put is answered as an unknown member, a
        // surplus argument as a wrong count.
        if (IsPut(f) || a.count() != 0)
            return IsPut(f) ? DISP_E_MEMBERNOTFOUND : DISP_E_BADPARAMCOUNT;
        return DispLong<_ToolTips>(f, a, r, this, &_ToolTips::get_Count, nullptr);
    case DISPID_Item:
    case DISPID_Exists:
    case DISPID_Remove: {
        if (IsPut(f))
            return DISP_E_MEMBERNOTFOUND;
        if (const HRESULT h = a.expect(1, 1); FAILED(h))
            return h;
        if (id == DISPID_Item) {
            _ToolTip *t = nullptr;
            const HRESULT h = get_Item(&a.at(0), &t);
            if (SUCCEEDED(h)) {
                r->vt = VT_DISPATCH;
                r->pdispVal = t;
            }
            return h;
        }
        if (id == DISPID_Exists) {
            VARIANT_BOOL b = VARIANT_FALSE;
            const HRESULT h = Exists(&a.at(0), &b);
            r->vt = VT_BOOL;
            r->boolVal = b;
            return h;
        }
        return Remove(&a.at(0));
    }
    case DISPID_Add: {
        if (const HRESULT h = a.expect(2, 3); FAILED(h))
            return h;
        const auto control = ComPtr<IDispatch>::adopt(VariantToDispatch(a.at(0)));
        QString text;
        if (const HRESULT h = a.toString(1, &text); FAILED(h))
            return h;
        ComPtr<_ToolTipStyle> style;
        if (a.has(2)) {
            VARIANT scratch;
            const VARIANT &v = VariantDeref(a.at(2), &scratch);
            // A null object passes as "no style", just like an omitted argument; a value that is
            // no object is a type mismatch.
            if ((v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN) && v.punkVal) {
                if (FAILED(v.punkVal->QueryInterface(_ToolTipStyle::iid, style.putVoid())))
                    return DISP_E_TYPEMISMATCH;
            } else if (!(v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN)) {
                return DISP_E_TYPEMISMATCH;
            }
        }
        IDispatch *c = control.get();
        _ToolTipStyle *s = style.get();
        BSTR b = ToBSTR(text);
        _ToolTip *t = nullptr;
        // A null control is not filtered out before this point; Add rejects it with a type
        // mismatch. The temporary string is freed on success and failure alike.
        const HRESULT h = Add(&c, b, &s, &t);
        SysFreeString(b);
        if (SUCCEEDED(h)) {
            r->vt = VT_DISPATCH;
            r->pdispVal = t;
        }
        return h;
    }
    default: return DISP_E_MEMBERNOTFOUND;
    }
}
