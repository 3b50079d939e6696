// How a balloon's body looks: fill colour or pattern, corner curve, and its shadow.
#pragma once
#include "tooltips/Shadow.h"

// Holds the values and draws nothing; the setters store whatever int32_t they get, so code reading
// a style must cope with the full range.
class BalloonStyle final : public HoverlyObject<_BalloonStyle> {
public:
    static BalloonStyle *create(); // one reference, owned by the caller

    HRESULT put_Color(int32_t v) override
    {
        m_Color = v;
        return S_OK;
    }
    HRESULT get_Color(int32_t *v) override { return OutLong(v, m_Color); }
    HRESULT put_Image(int32_t v) override
    {
        m_Image = v;
        return S_OK;
    }
    HRESULT get_Image(int32_t *v) override { return OutLong(v, m_Image); }
    HRESULT put_CurveIndex(int32_t v) override
    {
        m_CurveIndex = v;
        return S_OK;
    }
    HRESULT get_CurveIndex(int32_t *v) override { return OutLong(v, m_CurveIndex); }
    // Hands out the style's own shadow, so what a client changes on it changes this style.
    HRESULT get_Shadow(_Shadow **v) override { return OutObject<_Shadow>(v, m_Shadow.get()); }

    void SetDefaults();

protected:
    std::span<const DispName> dispNames() const override;
    HRESULT invokeMember(DISPID id, uint16_t flags, DispArgs &args, VARIANT *result) override;

private:
    // Private, so that create is the one way in and each style starts with a shadow and its
    // defaults.
    BalloonStyle() = default;
    int32_t m_Color = 0;
    int32_t m_Image = 0;
    int32_t m_CurveIndex = 0;
    ComPtr<Shadow> m_Shadow;
};
