// The host's controls as component objects: what a window hands to a library that wants "a
// control" (the tooltip library's Add and Item). The object answers the host-control interface,
// which is how a library tells a control from any other object, and exposes through late
// binding `Name` (the widget's object name) and `hWnd` (its window handle). It holds the
// handle, not the widget, so it outlives its widget safely: then both reads fail.
#pragma once
#include "platform/com/unknown.h"

class QWidget;

struct IHostControl : IDispatch {
    static constexpr IID iid = MakeGuid("{6F0D2A54-93C1-4E7B-9A0E-2B5C8D4E1F37}");
    virtual HRESULT get_Name(BSTR *name) = 0;
    virtual HRESULT get_hWnd(int32_t *handle) = 0;

protected:
    ~IHostControl() = default;
};

constexpr DISPID DISPID_HOSTCONTROL_NAME = 1;
constexpr DISPID DISPID_HOSTCONTROL_HWND = 2;

// A new control object for the widget (one reference, owned by the caller); null for null.
IDispatch *ControlDispatch(QWidget *widget);

// Reads a property by name through late binding (GetIDsOfNames, then Invoke as property get).
HRESULT GetPropertyByName(IDispatch *object, const QString &name, VARIANT *result);
