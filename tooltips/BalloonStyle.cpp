/*
 * Builds the style of a balloon's body with its starting values, and serves late-bound clients by
 * tying member names to DISPIDs and DISPIDs to accessors.
 */
#include "tooltips/BalloonStyle.h"

#include "tooltips/modColours.h"

BalloonStyle *BalloonStyle::create()
{
    auto *b = new BalloonStyle;
    // Takes over the one reference Shadow::create returns; counting a second here would keep the
    // shadow alive for good.
    b->m_Shadow = ComPtr<Shadow>::adopt(Shadow::create());
    b->SetDefaults();
    return b;
}

// Leaves the shadow alone, which got its own defaults in Shadow::create.
void BalloonStyle::SetDefaults()
{
    m_Color = InfoBackColour();
    m_Image = 0;
    m_CurveIndex = 7;
}

std::span<const DispName> BalloonStyle::dispNames() const
{
    static const DispName names[] = {
        {"Color", DISPID_Color}, {"Image", DISPID_Image}, {"CurveIndex", DISPID_CurveIndex}, {"Shadow", DISPID_Shadow}};
    return names;
}

HRESULT BalloonStyle::invokeMember(DISPID id, uint16_t f, DispArgs &a, VARIANT *r)
{
    using I = _BalloonStyle;
    switch (id) {
    case DISPID_Color: return DispLong<I>(f, a, r, this, &I::get_Color, &I::put_Color);
    case DISPID_Image: return DispLong<I>(f, a, r, this, &I::get_Image, &I::put_Image);
    case DISPID_CurveIndex: return DispLong<I>(f, a, r, this, &I::get_CurveIndex, &I::put_CurveIndex);
    case DISPID_Shadow: return DispObject<I>(f, a, r, this, &I::get_Shadow);
    default: return DISP_E_MEMBERNOTFOUND;
    }
}
