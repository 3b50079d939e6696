/*
 * Creates shadows that start hidden, and routes late-bound calls to their accessors by DISPID.
 */
#include "tooltips/Shadow.h"

#include "tooltips/modColours.h"

Shadow *Shadow::create()
{
    auto *s = new Shadow;
    s->SetDefaults();
    return s;
}

void Shadow::SetDefaults()
{
    m_Color = ShadowColour();
    // With these offsets in place, a client need only set Visible to switch the shadow on.
    m_OffsetX = 2;
    m_OffsetY = 2;
    m_Visible = VARIANT_FALSE;
}

std::span<const DispName> Shadow::dispNames() const
{
    // Static because the returned span merely points at the array, which must outlive the call.
    static const DispName names[] = {
        {"Color", DISPID_Color}, {"OffsetX", DISPID_OffsetX}, {"OffsetY", DISPID_OffsetY}, {"Visible", DISPID_Visible}};
    return names;
}

HRESULT Shadow::invokeMember(DISPID id, uint16_t flags, DispArgs &a, VARIANT *r)
{
    switch (id) {
    case DISPID_Color: return DispLong<_Shadow>(flags, a, r, this, &_Shadow::get_Color, &_Shadow::put_Color);
    case DISPID_OffsetX: return DispLong<_Shadow>(flags, a, r, this, &_Shadow::get_OffsetX, &_Shadow::put_OffsetX);
    case DISPID_OffsetY: return DispLong<_Shadow>(flags, a, r, this, &_Shadow::get_OffsetY, &_Shadow::put_OffsetY);
    // Needs DispBool, as these accessors take the 16-bit VARIANT_BOOL and not an int32_t.
    case DISPID_Visible: return DispBool<_Shadow>(flags, a, r, this, &_Shadow::get_Visible, &_Shadow::put_Visible);
    default: return DISP_E_MEMBERNOTFOUND;
    }
}
