// One balloon tooltip: its text and optional style, and (once attached to a control by a
// collection) the tooltip window it owns.
#pragma once
#include "platform/handles.h"
#include "tooltips/Hoverly.h"
#include "tooltips/modServer.h"

class ToolTip final : public HoverlyObject<_ToolTip> {
public:
    static ToolTip *create(); // one reference, owned by the caller

    HRESULT put_Text(BSTR Text) override;
    HRESULT get_Text(BSTR *Text) override;
    HRESULT putref_Style(_ToolTipStyle **Style) override;
    HRESULT get_Style(_ToolTipStyle **Style) override;

    // Internal: binds the tooltip to a control of a window and makes its window. Raises 438
    // when the control's Name or hWnd cannot be read; nothing changes then.
    void Attach(HWND formhWnd, IDispatch *control, const QString &text);
    bool attached() const { return m_attached; }
    const QString &ControlName() const { return m_ControlName; }
    HWND ControlHwnd() const { return m_ControlHwnd; }
    HWND TipHwnd() const { return m_TipHwnd; }
    void setTipHwnd(HWND h) { m_TipHwnd = h; }
    const QString &text() const { return m_Text; }
    void setStyle(_ToolTipStyle *style);
    _ToolTipStyle *style() const { return m_Style.get(); }

protected:
    std::span<const DispName> dispNames() const override;
    HRESULT invokeMember(DISPID id, uint16_t flags, DispArgs &args, VARIANT *result) override;

private:
    ToolTip() = default;
    ~ToolTip() override;

    QString m_Text;
    ComPtr<_ToolTipStyle> m_Style;
    bool m_attached = false;
    QString m_ControlName;
    HWND m_ControlHwnd = 0;
    HWND m_TipHwnd = 0;
};

// Reads a property of a control through late binding; raises 438 when it cannot be read.
VARIANT ReadControlProperty(IDispatch *control, const QString &name);
