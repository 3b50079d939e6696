// A shadow of a text or a balloon: colour, offsets and whether it is drawn.
#pragma once
#include "tooltips/Hoverly.h"
#include "tooltips/modServer.h"

// Each owner makes its own instance through create, so changing a text's shadow leaves the
// balloon's as it was.
class Shadow final : public HoverlyObject<_Shadow> {
public:
    static Shadow *create(); // one reference, owned by the caller

    HRESULT put_Color(int32_t v) override
    {
        m_Color = v;
        return S_OK;
    }
    HRESULT get_Color(int32_t *v) override { return OutLong(v, m_Color); }
    HRESULT put_OffsetX(int32_t v) override
    {
        m_OffsetX = v;
        return S_OK;
    }
    HRESULT get_OffsetX(int32_t *v) override { return OutLong(v, m_OffsetX); }
    HRESULT put_OffsetY(int32_t v) override
    {
        m_OffsetY = v;
        return S_OK;
    }
    HRESULT get_OffsetY(int32_t *v) override { return OutLong(v, m_OffsetY); }
    // Keeps the value as passed: a 1 is stored as 1 and not turned into VARIANT_TRUE, which is -1.
    HRESULT put_Visible(VARIANT_BOOL v) override
    {
        m_Visible = v;
        return S_OK;
    }
    HRESULT get_Visible(VARIANT_BOOL *v) override { return OutBool(v, m_Visible); }

    // Overwrites all four fields, so a later call discards what clients have set.
    void SetDefaults();

protected:
    std::span<const DispName> dispNames() const override;
    HRESULT invokeMember(DISPID id, uint16_t flags, DispArgs &args, VARIANT *result) override;

private:
    Shadow() = default;
    // These initial values last only until create calls SetDefaults, which makes both offsets 2,
    // for instance.
    int32_t m_Color = 0;
    int32_t m_OffsetX = 0;
    int32_t m_OffsetY = 0;
    VARIANT_BOOL m_Visible = VARIANT_FALSE;
};
