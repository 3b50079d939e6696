/*
 * Keeps one tooltip's text, style and control binding, and replaces its window when the text or
 * the binding changes. Attach reads the control's name and handle and then makes the window; from
 * then on a changed text destroys and recreates it, while a new style only swaps a reference.
 * Late-bound calls through invokeMember end in the same setters as typed ones.
 */
#include "tooltips/ToolTip.h"

#include "platform/com/hostcontrol.h"
#include "tooltips/modToolTip.h"

ToolTip *ToolTip::create() { return new ToolTip; }

// A tooltip never outlives its window's registration: its end unhooks first.
ToolTip::~ToolTip() { DestroyTipWindow(this); }

HRESULT ToolTip::put_Text(BSTR Text)
{
    return ComGuard(HoverlySource(), [&] {
        const QString text = FromBSTR(Text);
        // The same text costs nothing; a changed one replaces the window.
        if (text == m_Text)
            return;
        // The comparison above is case-sensitive, so going from "Save" to "save" replaces the
        // window too.
        DestroyTipWindow(this);
        m_Text = text;
        // A tooltip that no collection attached keeps its text and has no window.
        if (m_attached)
            CreateTipWindow(this);
    });
}

HRESULT ToolTip::get_Text(BSTR *Text) { return OutString(Text, m_Text); }

HRESULT ToolTip::putref_Style(_ToolTipStyle **Style)
{
    setStyle(Style ? *Style : nullptr);
    return S_OK;
}

HRESULT ToolTip::get_Style(_ToolTipStyle **Style) { return OutObject<_ToolTipStyle>(Style, m_Style.get()); }

// The ComPtr takes a reference of its own, so callers keep and release theirs. No window is
// rebuilt, because TipWindow::popUp reads the style afresh at each showing.
void ToolTip::setStyle(_ToolTipStyle *style) { m_Style = ComPtr<_ToolTipStyle>(style); }

// The caller owns the returned VARIANT and must clear it, as Attach does after each conversion.
VARIANT ReadControlProperty(IDispatch *control, const QString &name)
{
    VARIANT v;
    const HRESULT h = GetPropertyByName(control, name, &v);
    if (FAILED(h)) {
        ClearComErrorInfo();
        raiseError(vberr::ObjectDoesNotSupport);
    }
    return v;
}

void ToolTip::Attach(HWND formhWnd, IDispatch *control, const QString &text)
{
    QString controlName;
    int32_t controlHwnd = 0;
    VARIANT name = ReadControlProperty(control, QStringLiteral("Name"));
    bool ok = SUCCEEDED(VariantToString(name, &controlName));
    VariantClear(&name);
    if (ok) {
        VARIANT hwnd = ReadControlProperty(control, QStringLiteral("hWnd"));
        ok = SUCCEEDED(VariantToLong(hwnd, &controlHwnd));
        VariantClear(&hwnd);
    }
    if (!ok)
        raiseError(vberr::ObjectDoesNotSupport);
    // Both properties are read and converted by now, so a failure above leaves the old window in
    // place. The fields are set before CreateTipWindow, which gets nothing but this object to work
    // from.
    DestroyTipWindow(this);
    m_ControlName = controlName;
    m_ControlHwnd = controlHwnd;
    m_Text = text;
    m_attached = true;
    CreateTipWindow(this);
}

std::span<const DispName> ToolTip::dispNames() const
{
    static const DispName names[] = {{"Text", DISPID_Text}, {"Style", DISPID_Style}};
    return names;
}

HRESULT ToolTip::invokeMember(DISPID id, uint16_t f, DispArgs &a, VARIANT *r)
{
    switch (id) {
    case DISPID_Text: return DispString<_ToolTip>(f, a, r, this, &_ToolTip::get_Text, &_ToolTip::put_Text);
    case DISPID_Style: {
        if (f & (DISPATCH_PROPERTYPUTREF | DISPATCH_PROPERTYPUT)) {
            if (a.count() != 1)
                return DISP_E_BADPARAMCOUNT;
            VARIANT scratch;
            const VARIANT &v = VariantDeref(a.at(0), &scratch);
            // An empty value or a null object removes the style; other values that are not objects
            // are a type mismatch.
            if (v.vt == VT_EMPTY || ((v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN) && !v.punkVal)) {
                setStyle(nullptr);
                return S_OK;
            }
            if (v.vt != VT_DISPATCH && v.vt != VT_UNKNOWN)
                return DISP_E_TYPEMISMATCH;
            ComPtr<_ToolTipStyle> style;
            if (FAILED(v.punkVal->QueryInterface(_ToolTipStyle::iid, style.putVoid())))
                return DISP_E_TYPEMISMATCH;
            setStyle(style.get());
            return S_OK;
        }
        return DispObject<_ToolTip>(f, a, r, this, &_ToolTip::get_Style);
    }
    default: return DISP_E_MEMBERNOTFOUND;
    }
}
