// The tooltips of one window: an ordered collection keyed by control name (without regard to
// case, positions from 1), one tooltip per control.
#pragma once
#include "platform/collection.h"
#include "tooltips/ToolTip.h"

class ToolTips final : public HoverlyObject<_ToolTips> {
public:
    static ToolTips *create(); // one reference, owned by the caller

    HRESULT NewEnum(IUnknown **enumerator) override;
    HRESULT put_FormhWnd(int32_t hWnd) override;
    HRESULT get_FormhWnd(int32_t *hWnd) override;
    HRESULT get_Item(VARIANT *Index, _ToolTip **tip) override;
    HRESULT Exists(VARIANT *Index, VARIANT_BOOL *exists) override;
    HRESULT get_Count(int32_t *count) override;
    HRESULT Add(IDispatch **Control, BSTR Text, _ToolTipStyle **Style, _ToolTip **tip) override;
    HRESULT Remove(VARIANT *Index) override;

    // Internal: adds under the tooltip's control name; raises 457 when the name is taken.
    void AddToCollection(ToolTip *tip);

protected:
    std::span<const DispName> dispNames() const override;
    HRESULT invokeMember(DISPID id, uint16_t flags, DispArgs &args, VARIANT *result) override;

private:
    ToolTips() : m_col(Dictionary<ComPtr<ToolTip>>::TextCompare) {}
    // The tooltip an index names: a control by its name, text as key, a number as position.
    ComPtr<ToolTip> ItemOf(const VARIANT &index) const;

    HWND m_FormhWnd = 0;
    Dictionary<ComPtr<ToolTip>> m_col;
};

// True when the object is one of the host's controls.
bool IsHostControl(IUnknown *object);
