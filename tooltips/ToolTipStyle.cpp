/*
 * Builds a style together with its two parts and maps late-bound names to the typed properties.
 */
#include "tooltips/ToolTipStyle.h"

ToolTipStyle *ToolTipStyle::create()
{
    auto *s = new ToolTipStyle;
    // Each part's create() returns a reference that already belongs to the caller, so adopt takes
    // it over; a plain ComPtr would add a second one and the part would never be freed.
    s->m_TextStyle = ComPtr<TextStyle>::adopt(TextStyle::create());
    s->m_BalloonStyle = ComPtr<BalloonStyle>::adopt(BalloonStyle::create());
    return s;
}

std::span<const DispName> ToolTipStyle::dispNames() const
{
    static const DispName names[] = {
        {"WavFile", DISPID_WavFile}, {"TextStyle", DISPID_TextStyle}, {"BalloonStyle", DISPID_BalloonStyle}};
    return names;
}

HRESULT ToolTipStyle::invokeMember(DISPID id, uint16_t f, DispArgs &a, VARIANT *r)
{
    using I = _ToolTipStyle;
    switch (id) {
    case DISPID_WavFile: return DispString<I>(f, a, r, this, &I::get_WavFile, &I::put_WavFile);
    case DISPID_TextStyle: return DispObject<I>(f, a, r, this, &I::get_TextStyle);
    case DISPID_BalloonStyle: return DispObject<I>(f, a, r, this, &I::get_BalloonStyle);
    default: return DISP_E_MEMBERNOTFOUND;
    }
}
