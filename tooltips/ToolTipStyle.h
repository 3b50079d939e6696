// The look of a balloon: its text style, its balloon style and an optional sound.
#pragma once
#include "tooltips/BalloonStyle.h"
#include "tooltips/TextStyle.h"

class ToolTipStyle final : public HoverlyObject<_ToolTipStyle> {
public:
    static ToolTipStyle *create(); // one reference, owned by the caller

    HRESULT put_WavFile(BSTR v) override
    {
        m_WavFile = FromBSTR(v);
        return S_OK;
    }
    HRESULT get_WavFile(BSTR *v) override { return OutString(v, m_WavFile); }
    HRESULT get_TextStyle(_TextStyle **v) override { return OutObject<_TextStyle>(v, m_TextStyle.get()); }
    HRESULT get_BalloonStyle(_BalloonStyle **v) override { return OutObject<_BalloonStyle>(v, m_BalloonStyle.get()); }

protected:
    std::span<const DispName> dispNames() const override;
    HRESULT invokeMember(DISPID id, uint16_t flags, DispArgs &args, VARIANT *result) override;

private:
    ToolTipStyle() = default;
    QString m_WavFile;
    ComPtr<TextStyle> m_TextStyle;
    ComPtr<BalloonStyle> m_BalloonStyle;
};
