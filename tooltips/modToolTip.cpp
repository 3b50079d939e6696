/*
 * Gives each attached tooltip a window and lays out and paints its balloon. The registry links the
 * two through the handle stored in the tooltip: that handle makes the key, so it must be set
 * before hooking and kept until unhooking. For a showing, PlanBalloon reads the style once and
 * copies what it needs into a BalloonPlan, KeepBalloonOnScreen can shift the planned window
 * rectangle, and PaintBalloon draws from the plan alone. A style changed after planning therefore
 * shows only once a new plan is made.
 */
#include "tooltips/modToolTip.h"

#include "platform/collection.h"
#include "platform/sound.h"
#include "tooltips/TipWindow.h"
#include "tooltips/ToolTip.h"
#include "tooltips/ToolTipStyle.h"
#include "tooltips/clsDraw.h"
#include "tooltips/modColours.h"

#include <algorithm>
#include <memory>

namespace {
// Registered windows: key HookKey(window), value the tooltip, held without a reference (the
// tooltip unregisters itself before it ends). Exists only while a window is registered.
std::unique_ptr<Dictionary<ToolTip *>> s_hooks;
} // namespace

// Handle 4711 gives "4711K". Adding, looking up and removing must all build the key here, or
// entries would not be found again.
QString HookKey(HWND hWnd) { return QString::number(hWnd) + QLatin1Char('K'); }

void CreateTipWindow(ToolTip *tip)
{
    auto *window = new TipWindow(tip->ControlHwnd());
    // The handle must be stored before hooking, because HookTipWindow builds the registry key from
    // TipHwnd.
    tip->setTipHwnd(HandleOfWidget(window));
    HookTipWindow(tip);
}

void DestroyTipWindow(ToolTip *tip)
{
    // Zero marks a tooltip without a window, so a second call ends here.
    if (tip->TipHwnd() <= 0)
        return;
    // Unhooking comes first: it needs the handle that is cleared below, and once it is done
    // TipOfWindow no longer finds the tooltip through this window.
    UnhookTipWindow(tip);
    // The window may already be gone (the application tore it down); the handle then finds nothing.
    delete WidgetOfHandle(tip->TipHwnd());
    tip->setTipHwnd(0);
}

void HookTipWindow(ToolTip *tip)
{
    // The registry is made for the first window; UnhookTipWindow drops it again with the last one.
    if (!s_hooks)
        s_hooks = std::make_unique<Dictionary<ToolTip *>>();
    s_hooks->Add(HookKey(tip->TipHwnd()), tip);
}

void UnhookTipWindow(ToolTip *tip)
{
    if (!s_hooks)
        return;
    const QString key = HookKey(tip->TipHwnd());
    // A window that was not registered, or was already removed, is passed over, so the call can be
    // repeated.
    if (s_hooks->Exists(key))
        s_hooks->Remove(key);
    if (s_hooks->Count() == 0)
        s_hooks.reset();
}

// A handle without an entry gives a null pointer, so callers must test the result before using it.
ComPtr<ToolTip> TipOfWindow(HWND hWnd)
{
    const QString key = HookKey(hWnd);
    if (!s_hooks || !s_hooks->Exists(key))
        return {};
    // The registry itself holds no reference, so the one taken here keeps the tooltip alive while
    // the caller works with it.
    return ComPtr<ToolTip>(s_hooks->Item(key));
}

namespace {

struct ShadowValues {
    bool visible = false;
    int dx = 0;
    int dy = 0;
    int32_t color = 0;
};

// A missing shadow object reads as an invisible one with zero offsets, so the layout needs no null
// checks of its own.
ShadowValues readShadow(_Shadow *s)
{
    ShadowValues v;
    if (!s)
        return v;
    VARIANT_BOOL visible = VARIANT_FALSE;
    s->get_Visible(&visible);
    s->get_OffsetX(&v.dx);
    s->get_OffsetY(&v.dy);
    s->get_Color(&v.color);
    v.visible = visible != VARIANT_FALSE;
    return v;
}

QString readString(HRESULT (*)(BSTR *)) = delete;

// Reads a string property through its getter. The BSTR handed out belongs to the caller, so it is
// copied into a QString and then freed here.
template <class I>
QString getString(I *object, HRESULT (I::*get)(BSTR *))
{
    BSTR b = nullptr;
    (object->*get)(&b);
    const QString s = FromBSTR(b);
    SysFreeString(b);
    return s;
}

} // namespace

BalloonPlan PlanBalloon(const QString &text, _ToolTipStyle *givenStyle, QPoint pointer)
{
    // A tooltip without a style gets the defaults of a fresh one, for this showing only.
    ComPtr<_ToolTipStyle> style(givenStyle);
    // adopt takes over the reference that create returns instead of adding another, so the
    // temporary style ends with this call.
    if (!style)
        style = ComPtr<_ToolTipStyle>::adopt(ToolTipStyle::create());
    ComPtr<_TextStyle> ts;
    ComPtr<_BalloonStyle> bs;
    style->get_TextStyle(ts.put());
    style->get_BalloonStyle(bs.put());
    ComPtr<_Shadow> tsShadow;
    ComPtr<_Shadow> bsShadow;
    // Either part of the style may be null; its shadow pointer then stays null as well, and
    // readShadow turns that into "not visible".
    if (ts)
        ts->get_Shadow(tsShadow.put());
    if (bs)
        bs->get_Shadow(bsShadow.put());

    BalloonPlan plan;
    plan.text = text;
    plan.wavFile = getString<_ToolTipStyle>(style.get(), &_ToolTipStyle::get_WavFile);
    plan.background = ColourOf(InfoBackColour());

    // These zeros stand in for a style without a text part: no margins, no bold, italic or
    // underline, and an empty face name.
    int32_t leftMargin = 0, rightMargin = 0, topMargin = 0, bottomMargin = 0, fontSize = 0, textColor = 0;
    VARIANT_BOOL bold = 0, italic = 0, underline = 0;
    QString face;
    if (ts) {
        ts->get_LeftMargin(&leftMargin);
        ts->get_RightMargin(&rightMargin);
        ts->get_TopMargin(&topMargin);
        ts->get_BottomMargin(&bottomMargin);
        ts->get_FontSize(&fontSize);
        ts->get_Color(&textColor);
        ts->get_Bold(&bold);
        ts->get_Italic(&italic);
        ts->get_Underline(&underline);
        face = getString<_TextStyle>(ts.get(), &_TextStyle::get_Font);
    }
    int32_t fill = 0, image = 0, curve = 0;
    if (bs) {
        bs->get_Color(&fill);
        bs->get_Image(&image);
        bs->get_CurveIndex(&curve);
    }
    const ShadowValues textShadow = readShadow(tsShadow.get());
    const ShadowValues balloonShadow = readShadow(bsShadow.get());

    plan.font = clsDraw::MakeFont(face, fontSize, bold != 0, italic != 0, underline != 0);
    plan.textColor = ColourOf(textColor);
    plan.fillColor = ColourOf(fill);
    // With no image the pattern stays null, and that is how PaintBalloon knows to use fillColor.
    if (image != 0)
        plan.pattern = ImageOfBitmapHandle(image);
    plan.curve = curve;

    // The window: text plus margins, plus room for each visible shadow.
    const QSize textSize = clsDraw::GetTextSize(text, plan.font);
    // Text of 100 x 20 with margins of 5 gives 110 x 30. A visible balloon shadow offset by (4,
    // -3) makes the window 114 x 33, since only the size of an offset counts here, not its sign.
    int w = leftMargin + textSize.width() + rightMargin;
    int h = topMargin + textSize.height() + bottomMargin;
    if (balloonShadow.visible) {
        w += std::abs(balloonShadow.dx);
        h += std::abs(balloonShadow.dy);
    }
    if (textShadow.visible) {
        w += std::abs(textShadow.dx);
        h += std::abs(textShadow.dy);
    }
    // The window's top-left corner goes 12 pixels right of and 20 below the pointer.
    plan.window = QRect(pointer.x() + 12, pointer.y() + 20, w, h);

    // Balloon and shadow boxes: a positive offset moves the shadow right or down, a negative
    // one moves the balloon and leaves the shadow at the near edge.
    QRect balloon(0, 0, w, h);
    QRect shadow(0, 0, w, h);
    // In the 114 x 33 example with offset (4, -3), both boxes become 110 x 30. The shadow starts
    // at x 4, y 0 and the balloon at x 0, y 3, so together they fill the window exactly. Without a
    // visible shadow the balloon keeps the whole window.
    if (balloonShadow.visible) {
        const int ax = std::abs(balloonShadow.dx);
        const int ay = std::abs(balloonShadow.dy);
        if (balloonShadow.dx > 0)
            shadow.moveLeft(balloonShadow.dx);
        else
            balloon.moveLeft(ax);
        shadow.setWidth(w - ax);
        balloon.setWidth(w - ax);
        if (balloonShadow.dy > 0)
            shadow.moveTop(balloonShadow.dy);
        else
            balloon.moveTop(ay);
        shadow.setHeight(h - ay);
        balloon.setHeight(h - ay);
        plan.balloonShadow = true;
        plan.balloonShadowColor = ColourOf(balloonShadow.color);
    }
    plan.balloonBox = balloon;
    plan.shadowBox = shadow;

    // The text is placed from the balloon's corner, not the window's, so it follows a balloon that
    // was moved to make room for its shadow.
    QPoint textPos(balloon.left() + leftMargin, balloon.top() + topMargin);
    QPoint shadowPos = textPos;
    // The same sign rule as for the boxes: with a left margin of 5, an offset of 2 puts the text
    // at 5 and its shadow at 7, while -2 swaps the two. The window already has the extra room.
    if (textShadow.visible) {
        if (textShadow.dx > 0)
            shadowPos.rx() += textShadow.dx;
        else
            textPos.rx() += std::abs(textShadow.dx);
        if (textShadow.dy > 0)
            shadowPos.ry() += textShadow.dy;
        else
            textPos.ry() += std::abs(textShadow.dy);
        plan.textShadow = true;
        plan.textShadowColor = ColourOf(textShadow.color);
    }
    plan.textPos = textPos;
    plan.textShadowPos = shadowPos;
    return plan;
}

// Only the window rectangle moves. The boxes and text positions of a plan are relative to the
// window, so they stay valid.
QRect KeepBalloonOnScreen(const QRect &window, QPoint pointer, const QRect &available)
{
    // Example for an area of 1920 x 1080 at the origin, whose right and bottom are 1919 and 1079:
    // a 100 x 30 window planned at (1900, 1090) for a pointer at y 1070 moves to left 1820, and
    // its bottom goes to 1066, four pixels above the pointer.
    QRect r = window;
    if (r.right() > available.right())
        r.moveRight(available.right());
    // Above the pointer rather than under it, so that the balloon does not hide what it names.
    if (r.bottom() > available.bottom())
        r.moveBottom(std::min(available.bottom(), pointer.y() - 4));
    // The left and top checks come last so that they win: a window too large for the area
    // overflows to the right and bottom.
    if (r.left() < available.left())
        r.moveLeft(available.left());
    if (r.top() < available.top())
        r.moveTop(available.top());
    return r;
}

// Paints from back to front: window background, balloon shadow, balloon, frame, text shadow, text.
// Each layer covers part of the one before, so the order matters.
void PaintBalloon(const BalloonPlan &plan, QWidget *window)
{
    clsDraw draw;
    draw.StartPainting(window);
    // Outside the balloon and its shadow the window shows its own background.
    draw.SetRegionBackgroundColor(QRegion(window->rect()), plan.background);
    if (plan.balloonShadow) {
        const QRect &s = plan.shadowBox;
        draw.SetRegionBackgroundColor(clsDraw::CreateRegion(s.left(), s.top(), s.width(), s.height(), plan.curve),
                                      plan.balloonShadowColor);
    }
    const QRect &b = plan.balloonBox;
    // The balloon uses the same curve as its shadow, so the two outlines match. This region also
    // serves for the frame.
    const QRegion balloon = clsDraw::CreateRegion(b.left(), b.top(), b.width(), b.height(), plan.curve);
    if (!plan.pattern.isNull())
        draw.SetRegionBackgroundImage(balloon, plan.pattern);
    else
        draw.SetRegionBackgroundColor(balloon, plan.fillColor);
    draw.FrameRegion(balloon, FrameBrush());
    if (plan.textShadow)
        draw.DrawCustomText(plan.text, plan.textShadowColor, plan.font, plan.textShadowPos.x(), plan.textShadowPos.y());
    draw.DrawCustomText(plan.text, plan.textColor, plan.font, plan.textPos.x(), plan.textPos.y());
    draw.Finish();
}

void PlayWave(const QString &file)
{
    if (!file.isEmpty())
        PlaySoundFile(file);
}
