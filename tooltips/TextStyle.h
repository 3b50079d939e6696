// How a balloon's text looks: colour, font, margins, and its shadow.
#pragma once
#include "tooltips/Shadow.h"

// Holds the values that describe a balloon's text and offers them both as typed properties and,
// through dispNames and invokeMember, by name. Each setter stores its argument as given, without a
// range check, and reports S_OK; each getter passes the field to an Out helper along with the
// caller's pointer. Storing a value triggers no repaint, so a change counts from the next time the
// values are read. The shadow is a separate object that callers can fetch but not replace.
class TextStyle final : public HoverlyObject<_TextStyle> {
public:
    static TextStyle *create(); // one reference, owned by the caller

    HRESULT put_Color(int32_t v) override
    {
        m_Color = v;
        return S_OK;
    }
    HRESULT get_Color(int32_t *v) override { return OutLong(v, m_Color); }
    HRESULT put_Font(BSTR v) override
    {
        // The face name is kept at full length; the cut to 31 characters happens in
        // clsDraw::MakeFont.
        m_Font = FromBSTR(v);
        return S_OK;
    }
    HRESULT get_Font(BSTR *v) override { return OutString(v, m_Font); }
    HRESULT put_FontSize(int32_t v) override
    {
        // Sign and zero must survive here, because clsDraw::MakeFont reads them differently: 12 is
        // a cell height, -12 a character height, and 0 gives 13 pixels.
        m_FontSize = v;
        return S_OK;
    }
    HRESULT get_FontSize(int32_t *v) override { return OutLong(v, m_FontSize); }
    HRESULT put_Bold(VARIANT_BOOL v) override
    {
        m_Bold = v;
        return S_OK;
    }
    HRESULT get_Bold(VARIANT_BOOL *v) override { return OutBool(v, m_Bold); }
    HRESULT put_Italic(VARIANT_BOOL v) override
    {
        m_Italic = v;
        return S_OK;
    }
    HRESULT get_Italic(VARIANT_BOOL *v) override { return OutBool(v, m_Italic); }
    HRESULT put_Underline(VARIANT_BOOL v) override
    {
        m_Underline = v;
        return S_OK;
    }
    HRESULT get_Underline(VARIANT_BOOL *v) override { return OutBool(v, m_Underline); }
    HRESULT put_LeftMargin(int32_t v) override
    {
        m_LeftMargin = v;
        return S_OK;
    }
    HRESULT get_LeftMargin(int32_t *v) override { return OutLong(v, m_LeftMargin); }
    HRESULT put_RightMargin(int32_t v) override
    {
        m_RightMargin = v;
        return S_OK;
    }
    HRESULT get_RightMargin(int32_t *v) override { return OutLong(v, m_RightMargin); }
    HRESULT put_TopMargin(int32_t v) override
    {
        m_TopMargin = v;
        return S_OK;
    }
    HRESULT get_TopMargin(int32_t *v) override { return OutLong(v, m_TopMargin); }
    HRESULT put_BottomMargin(int32_t v) override
    {
        m_BottomMargin = v;
        return S_OK;
    }
    HRESULT get_BottomMargin(int32_t *v) override { return OutLong(v, m_BottomMargin); }
    HRESULT get_Shadow(_Shadow **v) override { return OutObject<_Shadow>(v, m_Shadow.get()); }

    void SetDefaults();

protected:
    std::span<const DispName> dispNames() const override;
    HRESULT invokeMember(DISPID id, uint16_t flags, DispArgs &args, VARIANT *result) override;

private:
    TextStyle() = default;
    int32_t m_Color = 0;
    QString m_Font;
    int32_t m_FontSize = 0;
    VARIANT_BOOL m_Bold = VARIANT_FALSE;
    VARIANT_BOOL m_Italic = VARIANT_FALSE;
    VARIANT_BOOL m_Underline = VARIANT_FALSE;
    int32_t m_LeftMargin = 0;
    int32_t m_RightMargin = 0;
    int32_t m_TopMargin = 0;
    int32_t m_BottomMargin = 0;
    // Null until it is filled; the reference held here keeps the shadow alive as long as this
    // style.
    ComPtr<Shadow> m_Shadow;
};
