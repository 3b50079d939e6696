/*
 * Builds text styles with their starting look and answers late-bound calls on them. A client's
 * member name is matched through the table from dispNames, and the resulting DISPID selects an
 * accessor pair in invokeMember. A new property therefore needs an entry in both, besides its id
 * and operations in the interface.
 */
#include "tooltips/TextStyle.h"

#include "tooltips/modColours.h"

TextStyle *TextStyle::create()
{
    auto *t = new TextStyle;
    // The style becomes the owner of this reference, so the shadow lives at least as long as the
    // style.
    t->m_Shadow = ComPtr<Shadow>::adopt(Shadow::create());
    t->SetDefaults();
    return t;
}

// Resets the text's own values only; the shadow keeps its state.
void TextStyle::SetDefaults()
{
    m_Color = InfoTextColour();
    m_Font = QStringLiteral("Tahoma");
    m_FontSize = 13;
    m_Bold = m_Italic = m_Underline = VARIANT_FALSE;
    m_LeftMargin = m_RightMargin = m_TopMargin = m_BottomMargin = 5;
}

std::span<const DispName> TextStyle::dispNames() const
{
    static const DispName names[] = {{"Color", DISPID_Color},           {"Font", DISPID_Font},
                                     {"FontSize", DISPID_FontSize},     {"Bold", DISPID_Bold},
                                     {"Italic", DISPID_Italic},         {"Underline", DISPID_Underline},
                                     {"LeftMargin", DISPID_LeftMargin}, {"RightMargin", DISPID_RightMargin},
                                     {"TopMargin", DISPID_TopMargin},   {"BottomMargin", DISPID_BottomMargin},
                                     {"Shadow", DISPID_Shadow}};
    return names;
}

// Each helper gets the getter and setter together and uses the flags to choose; the helper must
// match the property's type, such as DispString for Font.
HRESULT TextStyle::invokeMember(DISPID id, uint16_t f, DispArgs &a, VARIANT *r)
{
    using I = _TextStyle;
    switch (id) {
    case DISPID_Color: return DispLong<I>(f, a, r, this, &I::get_Color, &I::put_Color);
    case DISPID_Font: return DispString<I>(f, a, r, this, &I::get_Font, &I::put_Font);
    case DISPID_FontSize: return DispLong<I>(f, a, r, this, &I::get_FontSize, &I::put_FontSize);
    case DISPID_Bold: return DispBool<I>(f, a, r, this, &I::get_Bold, &I::put_Bold);
    case DISPID_Italic: return DispBool<I>(f, a, r, this, &I::get_Italic, &I::put_Italic);
    case DISPID_Underline: return DispBool<I>(f, a, r, this, &I::get_Underline, &I::put_Underline);
    case DISPID_LeftMargin: return DispLong<I>(f, a, r, this, &I::get_LeftMargin, &I::put_LeftMargin);
    case DISPID_RightMargin: return DispLong<I>(f, a, r, this, &I::get_RightMargin, &I::put_RightMargin);
    case DISPID_TopMargin: return DispLong<I>(f, a, r, this, &I::get_TopMargin, &I::put_TopMargin);
    case DISPID_BottomMargin: return DispLong<I>(f, a, r, this, &I::get_BottomMargin, &I::put_BottomMargin);
    // Without a setter to pass, the shadow can be fetched but not replaced.
    case DISPID_Shadow: return DispObject<I>(f, a, r, this, &I::get_Shadow);
    default: return DISP_E_MEMBERNOTFOUND;
    }
}
