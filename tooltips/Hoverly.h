// The type library "Hoverly" 1.0: identities and dual interfaces of the balloon-tooltip
// library. Clients include this header and bind through the tables of operations below (after
// the seven IUnknown/IDispatch entries, in exactly this order), or late through IDispatch with
// the DISPIDs given. Every member returns a result code; results come back in the last
// parameter. Strings passed in stay the caller's; strings and objects handed out belong to the
// caller, who frees or releases them.
#pragma once
#include "platform/com/unknown.h"

namespace hoverly {
// Compiled clients and registrations carry these identities, so a changed value cuts them off from
// the library.
constexpr GUID LIBID_Hoverly = MakeGuid("{5C281F0B-DD79-4FBD-BC04-7B26BB1AE741}");
constexpr CLSID CLSID_ToolTips = MakeGuid("{F254FFDB-042D-48B3-AB80-61A7FE15E0FB}");
constexpr CLSID CLSID_ToolTip = MakeGuid("{24F70680-C1ED-4478-A230-82EC75D26802}");
constexpr CLSID CLSID_ToolTipStyle = MakeGuid("{72FEC41C-862E-416C-BCB9-AC446BD1B911}");
// This class and the next two have no factory: DllGetClassObject answers CLASS_E_CLASSNOTAVAILABLE
// for them. Clients reach such objects through the getters of a style.
constexpr CLSID CLSID_TextStyle = MakeGuid("{9B62CC03-F929-4130-AE6D-8DB22212D399}");
constexpr CLSID CLSID_BalloonStyle = MakeGuid("{EF7BEAFE-66CE-4261-8C74-9AED02DDBD33}");
constexpr CLSID CLSID_Shadow = MakeGuid("{EAD73A48-07F7-4835-BEEF-43DF12CF0410}");
} // namespace hoverly

// Declared ahead because the interfaces name each other in their parameters before the definitions
// follow.
struct _ToolTip;
struct _ToolTipStyle;
struct _TextStyle;
struct _BalloonStyle;
struct _Shadow;

// The collection of tips. NewEnum is the eighth entry of its table, right after the seven
// inherited ones, and Remove the fifteenth; inserting or moving an operation would make compiled
// clients call the wrong one.
struct _ToolTips : IDispatch {
    static constexpr IID iid = MakeGuid("{E2F68831-CE9E-490F-AA40-259E6E7D05F1}");
    // The ids are independent of the table order: Count has 0x68030000 but comes sixth among the
    // operations below.
    enum : DISPID {
        // The id COM reserves for enumerators; For Each loops in scripting clients ask for it.
        DISPID_NewEnum = -4,
        DISPID_FormhWnd = 0x68030001,
        // Zero marks the default member, so a late-bound client can write tips(x) for
        // tips.Item(x).
        DISPID_Item = 0,
        DISPID_Exists = 0x60030004,
        DISPID_Count = 0x68030000,
        DISPID_Add = 0x60030005,
        DISPID_Remove = 0x60030007,
    };
    virtual HRESULT NewEnum(IUnknown **enumerator) = 0;
    // Setter and getter share one DISPID; the flags of an Invoke call tell which is meant.
    virtual HRESULT put_FormhWnd(int32_t hWnd) = 0;
    virtual HRESULT get_FormhWnd(int32_t *hWnd) = 0;
    // The index travels as a VARIANT, so its type is known only at run time.
    virtual HRESULT get_Item(VARIANT *Index, _ToolTip **tip) = 0;
    // True is -1 in a VARIANT_BOOL, so test the result against VARIANT_FALSE, not for equality
    // with 1.
    virtual HRESULT Exists(VARIANT *Index, VARIANT_BOOL *exists) = 0;
    virtual HRESULT get_Count(int32_t *count) = 0;
    // Style may be null, or point at null, when the caller leaves it out.
    virtual HRESULT Add(IDispatch **Control, BSTR Text, _ToolTipStyle **Style, _ToolTip **tip) = 0;
    virtual HRESULT Remove(VARIANT *Index) = 0;

protected:
    // Protected, so clients cannot delete through the interface and must call Release. It is not
    // virtual either, as a virtual destructor would take up room in the table and shift what
    // follows.
    ~_ToolTips() = default;
};

struct _ToolTip : IDispatch {
    static constexpr IID iid = MakeGuid("{280E5808-71F4-46D9-A237-A4FE67887946}");
    enum : DISPID { DISPID_Text = 0x68030001, DISPID_Style = 0x68030000 };
    virtual HRESULT put_Text(BSTR Text) = 0;
    virtual HRESULT get_Text(BSTR *Text) = 0;
    // A property set by reference: late-bound clients reach it with Set, which sends
    // DISPATCH_PROPERTYPUTREF instead of DISPATCH_PROPERTYPUT.
    virtual HRESULT putref_Style(_ToolTipStyle **Style) = 0;
    virtual HRESULT get_Style(_ToolTipStyle **Style) = 0;

protected:
    ~_ToolTip() = default;
};

struct _ToolTipStyle : IDispatch {
    static constexpr IID iid = MakeGuid("{CA9F6713-2FB0-406C-9955-E8DF5C50B35C}");
    enum : DISPID { DISPID_WavFile = 0x68030002, DISPID_TextStyle = 0x68030001, DISPID_BalloonStyle = 0x68030000 };
    virtual HRESULT put_WavFile(BSTR WavFile) = 0;
    virtual HRESULT get_WavFile(BSTR *WavFile) = 0;
    // Neither this style nor the balloon style has a setter: a client fetches the object and
    // changes its members, but cannot put another in its place.
    virtual HRESULT get_TextStyle(_TextStyle **TextStyle) = 0;
    virtual HRESULT get_BalloonStyle(_BalloonStyle **BalloonStyle) = 0;

protected:
    ~_ToolTipStyle() = default;
};

// Eleven properties, all but Shadow with a setter directly before the getter, which makes 21
// operations after the inherited entries.
struct _TextStyle : IDispatch {
    static constexpr IID iid = MakeGuid("{4E1F954C-5820-4523-8E26-176C6D8AC881}");
    // The ids count down in the order of declaration, from 0x6803000A for Color to 0x68030000 for
    // Shadow.
    enum : DISPID {
        DISPID_Color = 0x6803000A,
        DISPID_Font = 0x68030009,
        DISPID_FontSize = 0x68030008,
        DISPID_Bold = 0x68030007,
        DISPID_Italic = 0x68030006,
        DISPID_Underline = 0x68030005,
        DISPID_LeftMargin = 0x68030004,
        DISPID_RightMargin = 0x68030003,
        DISPID_TopMargin = 0x68030002,
        DISPID_BottomMargin = 0x68030001,
        DISPID_Shadow = 0x68030000,
    };
    virtual HRESULT put_Color(int32_t Color) = 0;
    virtual HRESULT get_Color(int32_t *Color) = 0;
    virtual HRESULT put_Font(BSTR Font) = 0;
    virtual HRESULT get_Font(BSTR *Font) = 0;
    virtual HRESULT put_FontSize(int32_t FontSize) = 0;
    virtual HRESULT get_FontSize(int32_t *FontSize) = 0;
    virtual HRESULT put_Bold(VARIANT_BOOL Bold) = 0;
    virtual HRESULT get_Bold(VARIANT_BOOL *Bold) = 0;
    virtual HRESULT put_Italic(VARIANT_BOOL Italic) = 0;
    virtual HRESULT get_Italic(VARIANT_BOOL *Italic) = 0;
    virtual HRESULT put_Underline(VARIANT_BOOL Underline) = 0;
    virtual HRESULT get_Underline(VARIANT_BOOL *Underline) = 0;
    virtual HRESULT put_LeftMargin(int32_t LeftMargin) = 0;
    virtual HRESULT get_LeftMargin(int32_t *LeftMargin) = 0;
    virtual HRESULT put_RightMargin(int32_t RightMargin) = 0;
    virtual HRESULT get_RightMargin(int32_t *RightMargin) = 0;
    virtual HRESULT put_TopMargin(int32_t TopMargin) = 0;
    virtual HRESULT get_TopMargin(int32_t *TopMargin) = 0;
    virtual HRESULT put_BottomMargin(int32_t BottomMargin) = 0;
    virtual HRESULT get_BottomMargin(int32_t *BottomMargin) = 0;
    virtual HRESULT get_Shadow(_Shadow **Shadow) = 0;

protected:
    ~_TextStyle() = default;
};

// Ids hold only within their own interface: 0x68030003 means Color here but RightMargin in
// _TextStyle, so an id must not be carried from one object to another.
struct _BalloonStyle : IDispatch {
    static constexpr IID iid = MakeGuid("{5AB4E213-6518-4AD2-B1A1-0E921732A104}");
    enum : DISPID {
        DISPID_Color = 0x68030003,
        DISPID_Image = 0x68030002,
        DISPID_CurveIndex = 0x68030001,
        DISPID_Shadow = 0x68030000,
    };
    virtual HRESULT put_Color(int32_t Color) = 0;
    virtual HRESULT get_Color(int32_t *Color) = 0;
    virtual HRESULT put_Image(int32_t Image) = 0;
    virtual HRESULT get_Image(int32_t *Image) = 0;
    virtual HRESULT put_CurveIndex(int32_t CurveIndex) = 0;
    virtual HRESULT get_CurveIndex(int32_t *CurveIndex) = 0;
    virtual HRESULT get_Shadow(_Shadow **Shadow) = 0;

protected:
    ~_BalloonStyle() = default;
};

// One interface serves both text and balloon shadows, so a change to it reaches both kinds of
// style.
struct _Shadow : IDispatch {
    static constexpr IID iid = MakeGuid("{A738AAD0-A513-4999-9D3D-68C5559EA787}");
    enum : DISPID {
        DISPID_Color = 0x68030003,
        DISPID_OffsetX = 0x68030002,
        DISPID_OffsetY = 0x68030001,
        DISPID_Visible = 0x68030000,
    };
    virtual HRESULT put_Color(int32_t Color) = 0;
    virtual HRESULT get_Color(int32_t *Color) = 0;
    virtual HRESULT put_OffsetX(int32_t OffsetX) = 0;
    virtual HRESULT get_OffsetX(int32_t *OffsetX) = 0;
    virtual HRESULT put_OffsetY(int32_t OffsetY) = 0;
    virtual HRESULT get_OffsetY(int32_t *OffsetY) = 0;
    virtual HRESULT put_Visible(VARIANT_BOOL Visible) = 0;
    virtual HRESULT get_Visible(VARIANT_BOOL *Visible) = 0;

protected:
    ~_Shadow() = default;
};
