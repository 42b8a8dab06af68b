// The theme's primitives, drawn smooth (QDSmooth.h): gel buttons lit from above with the default
// in blue, check boxes and radio buttons that turn blue when on, pop-up buttons with a blue cap,
// inset wells for text, rounded group boxes, tabs, striped progress bars, scroll bars, sliders
// and little arrows. Every primitive draws inside its rectangle only (the clip is narrowed to
// it for the call). Inactive controls lose their colour; unavailable ones are faded as well.
#include "platform/ui/Appearance.h"
#include "platform/ui/ThemeInternal.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace appearance {

using qdsmooth::Box;
using qdsmooth::Paint;
using qdsmooth::PointF;
using qdsmooth::Radii;

namespace {

// Each gel holds four colours that GelPaint spreads along a face. LookFor chooses among them by
// state and emphasis, so a control seldom names one itself.
constexpr Gel kClearGel{Hex(0xFFFFFF), Hex(0xF3F3F3), Hex(0xE2E2E2), Hex(0xFCFCFC)};
constexpr Gel kRolloverGel{Hex(0xFFFFFF), Hex(0xF4F8FF), Hex(0xE4ECF8), Hex(0xFCFDFF)};
constexpr Gel kPressedClearGel{Hex(0xDADADA), Hex(0xC9C9C9), Hex(0xB6B6B6), Hex(0xD2D2D2)};
constexpr Gel kBlueGel{Hex(0xCFE5FC), Hex(0x94C3F6), Hex(0x5C9DEE), Hex(0xB6DEFE)};
constexpr Gel kPressedBlueGel{Hex(0x9CC1EE), Hex(0x689EE3), Hex(0x3877D3), Hex(0x8DC0F2)};
constexpr Gel kFlatGel{Hex(0xFEFEFE), Hex(0xF7F7F7), Hex(0xF0F0F0), Hex(0xF8F8F8)};
constexpr Gel kGraphiteGel{Hex(0xEEF0F3), Hex(0xD3D8DE), Hex(0xBAC2CB), Hex(0xDDE2E8)};

}  // namespace

// A paint on the background: blended with the port's back colour (what lies behind the control),
// not with the pixels there, so that drawing the control again gives the same pixels where a
// paint blended with them would darken its edges a little more each time.
qdsmooth::Paint OverBack(qdsmooth::Paint paint) { return paint.OverBackColor(); }

// The usual paint for edges, shadows and rings that lie on the background. Use a plain
// Paint::Solid only over something the same call has just filled.
qdsmooth::Paint Over(const RGBColor& c, float opacity) { return OverBack(qdsmooth::Paint::Solid(c, opacity)); }

// The one place where a state becomes colours: face, edge, mark, opacity and gloss. Emphasis gives
// blue while the control is live and graphite once it is inactive or unavailable, where gloss goes
// too. An unknown state is drawn as active.
Look LookFor(ThemeDrawState state, Emphasis emphasis)
{
    const bool on = emphasis == Emphasis::on;
    switch (state) {
    case kThemeStatePressed:
    case kThemeStatePressedDown:
        return {on ? kPressedBlueGel : kPressedClearGel, on ? Hex(0x2C5596) : Hex(0x5E5E5E), Hex(0x101010), 1, true};
    case kThemeStateRollover:
        return {on ? kBlueGel : kRolloverGel, on ? Hex(0x3A6BB7) : Hex(0x7D8AA0), Hex(0x1C1C1C), 1, true};
    case kThemeStateInactive:
        return {on ? kGraphiteGel : kFlatGel, Hex(0xA9A9A9), Hex(0x555555), 1, false};
    case kThemeStateUnavailable:
    case kThemeStateUnavailableInactive:
        return {on ? kGraphiteGel : kFlatGel, Hex(0xC6C6C6), Hex(0xB0B0B0), 0.6f, false};
    case kThemeStateActive:
    default:
        return {on ? kBlueGel : kClearGel, on ? Hex(0x3A6BB7) : Hex(0x8A8A8A), Hex(0x1C1C1C), 1, true};
    }
}

Paint GelPaint(const Box& box, const Gel& gel, float opacity, bool across)
{
    // The two middle stops lie close together, which makes the crease across the gel: on a face 20
    // high the colour turns between 9.4 and 10.6. The outer stops sit on the box's own edges, so
    // pass the box that is being filled.
    std::initializer_list<qdsmooth::Stop> stops{{0, gel.top}, {0.47f, gel.upper}, {0.53f, gel.lower}, {1, gel.bottom}};
    return across ? Paint::Horizontal(box.left, box.right, stops, opacity)
                  : Paint::Vertical(box.top, box.bottom, stops, opacity);
}

// Draws from back to front: shadow, face, shine, then the edge, which covers the rims of all
// three. The order matters, since the shadow is the body moved down one pixel and only its lowest
// row may show. Callers that want a shadow leave room for it at the bottom.
void DrawGel(const Box& body, const Radii& radii, const Look& look, bool shadow, bool across)
{
    if (shadow)
        qdsmooth::FillRoundRect(body.Offset(0, 1), radii, Over(colors::kBlack, 0.12f * look.opacity));
    qdsmooth::FillRoundRect(body, radii, OverBack(GelPaint(body, look.gel, look.opacity, across)));
    if (look.gloss) {
        // The shine covers the lit half of the face, kept off the edge: for a body 20 high it runs
        // from 1 to 10 below the top. When the gel runs across, it is the left half instead.
        Box shine = across ? Box{body.left + 1, body.top + 2, body.left + body.Width() * 0.5f, body.bottom - 2}
                           : Box{body.left + 2, body.top + 1, body.right - 2, body.top + body.Height() * 0.5f};
        // One less than the body's radii, to follow the inner curve; square corners stay at 0
        // instead of going negative.
        Radii r{std::max(0.f, radii.topLeft - 1), std::max(0.f, radii.topRight - 1),
                std::max(0.f, radii.bottomRight - 1), std::max(0.f, radii.bottomLeft - 1)};
        // Plain white will do because the face under it was filled just before. It isn't scaled by
        // the opacity, as LookFor gives gloss only to looks with opacity 1.
        qdsmooth::FillRoundRect(shine, r, Paint::Solid(colors::kWhite, 0.35f));
    }
    qdsmooth::StrokeRoundRect(body, radii, 1, Over(look.edge, look.opacity));
}

namespace {

bool ValidRect(const Rect* r)
{
    // An empty rectangle passes; only a missing or inside-out one is refused.
    return r && r->right >= r->left && r->bottom >= r->top;
}

// An arrow; one standing on the background (not on a control's face) is drawn over the back
// colour.
void Triangle(const Box& b, ThemeArrowOrientation o, const RGBColor& c, float opacity = 1, bool onBackground = false)
{
    float mh = (b.left + b.right) / 2, mv = (b.top + b.bottom) / 2;
    std::vector<PointF> pts;
    switch (o) {
    case kThemeArrowDown: pts = {{b.left, b.top}, {b.right, b.top}, {mh, b.bottom}}; break;
    case kThemeArrowUp: pts = {{b.left, b.bottom}, {b.right, b.bottom}, {mh, b.top}}; break;
    case kThemeArrowLeft: pts = {{b.right, b.top}, {b.right, b.bottom}, {b.left, mv}}; break;
    // Any orientation but down, up and left points right.
    default: pts = {{b.left, b.top}, {b.left, b.bottom}, {b.right, mv}}; break;
    }
    Paint paint = Paint::Solid(c, opacity);
    qdsmooth::FillPolygon(pts, onBackground ? OverBack(paint) : paint);
}

// A box of the size centred in another.
Box Centred(const Box& in, float w, float h)
{
    // The result may fall on half pixels: a width of 7 centred in 0 to 20 runs from 6.5 to 13.5. A
    // size larger than the box sticks out evenly on both sides.
    float l = in.left + (in.Width() - w) / 2, t = in.top + (in.Height() - h) / 2;
    return {l, t, l + w, t + h};
}

// Crisp one-pixel lines of a rectangle's edges, blended.
void Edge(const Box& line, const RGBColor& c, float opacity)
{
    qdsmooth::FillRoundRect(line, 0, Over(c, opacity));
}

// The recessed well of a text field or list: a darker top edge, lighter sides and bottom, and a
// faint shadow inside along the top.
void Well(const Rect& r, ThemeDrawState state)
{
    Box b = Box::Of(r);
    // Inactive is tested first, so it gets 0.6 whatever IsDimmed says of it.
    float strength = state == kThemeStateInactive ? 0.6f : IsDimmed(state) ? 0.4f : 1.f;
    Edge({b.left, b.top, b.right, b.top + 1}, colors::kBlack, 0.52f * strength);
    // The sides start below the top line and the bottom line runs between the sides, so no corner
    // pixel is painted by two strips.
    Edge({b.left, b.top + 1, b.left + 1, b.bottom}, colors::kBlack, 0.32f * strength);
    Edge({b.right - 1, b.top + 1, b.right, b.bottom}, colors::kBlack, 0.32f * strength);
    Edge({b.left + 1, b.bottom - 1, b.right - 1, b.bottom}, colors::kBlack, 0.26f * strength);
    Edge({b.left + 1, b.top + 1, b.right - 1, b.top + 2}, colors::kBlack, 0.10f * strength);
}

void DrawPushButton(const Rect& r, ThemeButtonKind kind, const ThemeButtonDrawInfo& info)
{
    Box b = Box::Of(r);
    bool dim = IsDimmed(info.state);
    // A dimmed default button loses its blue, so it doesn't stand out in a window that can't use
    // it.
    bool isDefault = (info.adornment & kThemeAdornmentDefault) && !dim;
    bool pressed = info.state == kThemeStatePressed;  // any push button turns blue while held
    Look look = LookFor(info.state, isDefault || pressed ? Emphasis::on : Emphasis::none);
    if (kind == kThemeRoundButton || kind == kThemeLargeRoundButton) {
        float d = std::min(b.Width(), b.Height()) - 2;
        // The circle is 2 smaller than the rectangle and moved up by half a pixel, to leave room
        // for the shadow. In a 20 by 20 button it runs from 0.5 to 18.5 and its shadow ends at
        // 19.5.
        Box circle = Centred(b, d, d).Offset(0, -0.5f);
        DrawGel(circle, d / 2, look);
        if (info.adornment & kThemeAdornmentFocus)
            qdsmooth::StrokeOval(circle.Inset(-1), 2.5f, Over(colors::kFocus, 0.6f));
        return;
    }
    Box body{b.left + 1, b.top + 0.5f, b.right - 1, b.bottom - 1.5f};
    // Up to a body height of 22 the ends are full half circles; taller buttons keep a radius of
    // 11.
    float radius = std::min(body.Height() / 2, 11.f);
    DrawGel(body, radius, look);
    // The ring follows a line one pixel outside the body, and its radius grows by the same pixel
    // to stay parallel. What passes the rectangle is cut by the clip DrawThemeButton has set.
    if (info.adornment & kThemeAdornmentFocus)
        qdsmooth::StrokeRoundRect(body.Inset(-1), radius + 1, 2.5f, Over(colors::kFocus, 0.6f));
}

void DrawCheck(const Rect& r, ThemeButtonKind kind, const ThemeButtonDrawInfo& info)
{
    bool small = kind == kThemeSmallCheckBox || kind == kThemeSmallRadioButton;
    bool radio = kind == kThemeRadioButton || kind == kThemeSmallRadioButton;
    // The box is 14 pixels, or 12 for the small kinds, and shrinks with a smaller rectangle less
    // one pixel for the shadow. At 2 or less nothing is drawn.
    float s = std::min<float>(small ? 12 : 14, std::min(r.right - r.left, r.bottom - r.top) - 1);
    if (s <= 2)
        return;
    Box b = Box::Of(r);
    // Set at the left, where the rectangle starts, and centred in height on a whole pixel: 14 in a
    // rectangle 18 high gives floor(1.5) = 1 from the top. The bottom is filled in on the next
    // line.
    Box box{b.left + 0.5f, b.top + std::floor((b.Height() - s - 1) / 2), b.left + 0.5f + s, 0};
    box.bottom = box.top + s;
    bool marked = info.value == kThemeButtonOn || info.value == kThemeButtonMixed;
    Look look = LookFor(info.state, marked ? Emphasis::on : Emphasis::none);
    DrawGel(box, radio ? s / 2 : 3, look);
    if (!marked)
        return;
    const RGBColor& ink = look.mark;
    // Mixed is tested before the kind, so a mixed radio button shows the bar too.
    if (info.value == kThemeButtonMixed) {
        Box bar = Centred(box, s * 0.5f, 2);
        qdsmooth::FillRoundRect(bar, 1, Paint::Solid(ink, look.opacity));
    } else if (radio) {
        float d = s * 0.4f;
        qdsmooth::FillOval(Centred(box, d, d), Paint::Solid(ink, look.opacity));
    } else {
        // The tick is laid out on a grid of 14 and scaled to the box, so a 12-pixel box uses 12/14
        // of each distance and of the line's thickness.
        float u = s / 14;
        qdsmooth::StrokeLines({{box.left + 3.6f * u, box.top + 7.2f * u},
                               {box.left + 6.2f * u, box.top + 10.4f * u},
                               {box.left + 11.2f * u, box.top + 3.2f * u}},
                              2.1f * u, Paint::Solid(ink, look.opacity));
    }
}

// The up and down arrows of a pop-up menu's cap.
void DoubleArrow(const Box& cap, const RGBColor& c, float opacity)
{
    // Rounding the centre to half a pixel keeps the two arrows evenly smoothed for any width. Each
    // is 7 by 4, with a gap of 2 between them.
    float mh = std::round((cap.left + cap.right) / 2 * 2) / 2, mv = (cap.top + cap.bottom) / 2;
    Triangle({mh - 3.5f, mv - 5.f, mh + 3.5f, mv - 1.f}, kThemeArrowUp, c, opacity);
    Triangle({mh - 3.5f, mv + 1.f, mh + 3.5f, mv + 5.f}, kThemeArrowDown, c, opacity);
}

void DrawPopup(const Rect& r, const ThemeButtonDrawInfo& info)
{
    Box b = Box::Of(r);
    Box body{b.left + 0.5f, b.top + 0.5f, b.right - 0.5f, b.bottom - 1.5f};
    float radius = std::min(5.f, body.Height() / 2);
    Look look = LookFor(info.state, Emphasis::none);
    DrawGel(body, radius, look);
    bool dim = IsDimmed(info.state);
    // The cap is blue only while the button can be used; the rest of the face stays clear in the
    // same state.
    Look capLook = LookFor(info.state, dim ? Emphasis::none : Emphasis::on);
    // The cap takes the last 19 pixels, or the whole body when that is narrower. Only its right
    // corners are round, to match the body, and it has no shadow because the body has already
    // drawn one.
    Box cap{std::max(body.left, body.right - 19), body.top, body.right, body.bottom};
    DrawGel(cap, Radii(0, radius, radius, 0), capLook, false);
    DoubleArrow(cap, look.mark, look.opacity);
}

void DrawBevel(const Rect& r, ThemeButtonKind kind, const ThemeButtonDrawInfo& info)
{
    Box b = Box::Of(r);
    bool on = info.value == kThemeButtonOn;
    bool pressed = info.state == kThemeStatePressed;
    bool dim = IsDimmed(info.state);
    // A bevel button that is on looks held down, so it borrows the pressed look whatever its real
    // state.
    Look look = LookFor(pressed || on ? kThemeStatePressed : info.state, Emphasis::none);
    if (on && dim)
        look.gel = kGraphiteGel;
    // The borrowed look has full strength, so the edge and opacity of the real state are put back.
    // A button that is on and unavailable thus gets a graphite face, a pale edge and opacity 0.6.
    if (dim) {
        look.edge = LookFor(info.state, Emphasis::none).edge;
        look.opacity = LookFor(info.state, Emphasis::none).opacity;
    }
    look.gloss = false;
    float radius = kind == kThemeRoundedBevelButton ? 5.f : kind == kThemeLargeBevelButton ? 3.f : 2.f;
    // Fills the whole rectangle without shadow or shine, so bevel buttons can stand side by side
    // without gaps.
    DrawGel(b, radius, look, false);
    if (kind == kThemeLargeBevelButton)
        qdsmooth::StrokeRoundRect(b.Inset(1), radius - 1, 1, Paint::Solid(colors::kWhite, on ? 0.25f : 0.6f));
}

void DrawListHeader(const Rect& r, const ThemeButtonDrawInfo& info)
{
    Box b = Box::Of(r);
    bool on = info.value == kThemeButtonOn;
    bool dim = IsDimmed(info.state);
    Look look = LookFor(info.state == kThemeStatePressed ? kThemeStatePressed : info.state,
                        on && !dim ? Emphasis::on : Emphasis::none);
    // Square and without an outline, so that neighbouring headers join; only a line below and a
    // short divider at the right set them apart.
    qdsmooth::FillRoundRect(b, 0, OverBack(GelPaint(b, look.gel, look.opacity)));
    Edge({b.left, b.bottom - 1, b.right, b.bottom}, colors::kBlack, 0.35f * look.opacity);
    // The divider stops short of the top and bottom, so it reads as a mark between columns and not
    // as a border.
    Edge({b.right - 1, b.top + 2, b.right, b.bottom - 3}, colors::kBlack, 0.22f * look.opacity);
}

void DrawLittleArrows(const Rect& r, ThemeDrawState state)
{
    Box b = Box::Of(r);
    float w = std::min(b.Width() - 1, 13.f);
    Box body{b.left + (b.Width() - w) / 2, b.top + 0.5f, b.left + (b.Width() + w) / 2, b.bottom - 1.5f};
    float radius = std::min(6.f, w / 2);
    bool up = state == kThemeStatePressedUp, down = state == kThemeStatePressedDown;
    // With one half pressed, the whole is drawn as active and only that half is painted blue
    // afterwards. Passing the state on would darken both halves.
    ThemeDrawState base = up || down ? kThemeStateActive : state;
    Look look = LookFor(base, Emphasis::none);
    DrawGel(body, radius, look);
    // A whole-pixel middle where the two halves meet. In a rectangle 23 high the body runs from
    // 0.5 to 21.5 and the middle is 11.
    float mid = std::round((body.top + body.bottom) / 2);
    if (up || down) {
        Box half = up ? Box{body.left, body.top, body.right, mid} : Box{body.left, mid, body.right, body.bottom};
        Radii rr = up ? Radii(radius, radius, 0, 0) : Radii(0, 0, radius, radius);
        // Drawn on the face just filled, so it needs no blending with the back colour. Only the
        // outer corners are round, and a pixel is left at each side for the edge.
        qdsmooth::FillRoundRect(half.Inset(1, 0), rr, GelPaint(half, kPressedBlueGel));
    }
    Edge({body.left + 1, mid - 0.5f, body.right - 1, mid + 0.5f}, look.edge, 0.6f * look.opacity);
    float mh = (body.left + body.right) / 2;
    Triangle({mh - 3.5f, (body.top + mid) / 2 - 2, mh + 3.5f, (body.top + mid) / 2 + 2}, kThemeArrowUp,
             up ? colors::kWhite : look.mark, look.opacity);
    Triangle({mh - 3.5f, (mid + body.bottom) / 2 - 2, mh + 3.5f, (mid + body.bottom) / 2 + 2}, kThemeArrowDown,
             down ? colors::kWhite : look.mark, look.opacity);
}

void DrawDisclosure(const Rect& r, const ThemeButtonDrawInfo& info)
{
    Box b = Box::Of(r);
    float s = std::min({b.Width(), b.Height(), 12.f});
    Box t = Centred(b, s * 0.72f, s * 0.72f);
    // Inactive comes before the IsDimmed test, so that it keeps its own grey.
    RGBColor c = info.state == kThemeStatePressed ? Hex(0x1A1A1A)
                 : info.state == kThemeStateInactive ? Hex(0x8C8C8C)
                 : IsDimmed(info.state) ? Hex(0xC0C0C0) : Hex(0x555555);
    bool down = info.value == kThemeDisclosureDown;
    bool left = info.value == kThemeDisclosureLeft;
    if (down)
        Triangle({t.left, t.top + t.Height() * 0.15f, t.right, t.bottom - t.Height() * 0.15f}, kThemeArrowDown, c, 1, true);
    else
        Triangle({t.left + t.Width() * 0.15f, t.top, t.right - t.Width() * 0.15f, t.bottom},
                 left ? kThemeArrowLeft : kThemeArrowRight, c, 1, true);
}

}  // namespace
}  // namespace appearance

using namespace appearance;

OSStatus DrawThemeButton(const Rect* r, ThemeButtonKind kind, const ThemeButtonDrawInfo* info,
                         const ThemeButtonDrawInfo*, ThemeEraseUPP, ThemeButtonDrawUPP labelProc, UInt32 userData)
{
    if (!ValidRect(r) || !info)
        return paramErr;
    {
        // The clip is narrowed only inside these braces. The label is drawn after they close,
        // under the caller's own clip.
        Confined confine(*r);
        switch (kind) {
        case kThemeCheckBox:
        case kThemeSmallCheckBox:
        case kThemeRadioButton:
        case kThemeSmallRadioButton: DrawCheck(*r, kind, *info); break;
        case kThemeIncDecButton: DrawLittleArrows(*r, info->state); break;
        case kThemeDisclosureButton: DrawDisclosure(*r, *info); break;
        case kThemePopupButton: DrawPopup(*r, *info); break;
        case kThemeBevelButton:
        case kThemeSmallBevelButton:
        case kThemeLargeBevelButton:
        case kThemeRoundedBevelButton: DrawBevel(*r, kind, *info); break;
        case kThemeListHeaderButton: DrawListHeader(*r, *info); break;
        case kThemeArrowButton: {
            // An arrow button is a small bevel button with a down arrow on its face. The arrow
            // takes the colour of the real state, even when the face is drawn as pressed because
            // the value is on.
            DrawBevel(*r, kThemeSmallBevelButton, *info);
            Look look = LookFor(info->state, Emphasis::none);
            Triangle(Centred(Box::Of(*r), 7, 4), kThemeArrowDown, look.mark, look.opacity);
            break;
        }
        default: DrawPushButton(*r, kind, *info); break;  // push buttons and round buttons
        }
    }
    if (labelProc) {
        Rect content{};
        // The label gets the content rectangle for this kind and state, not the whole button, so
        // it keeps clear of caps, boxes and rounded ends.
        GetThemeButtonContentBounds(r, kind, info, &content);
        labelProc(&content, kind, info, userData, 32, true);
    }
    return noErr;
}

OSStatus DrawThemeEditTextFrame(const Rect* r, ThemeDrawState state)
{
    if (!ValidRect(r))
        return paramErr;
    Confined confine(*r);
    Well(*r, state);
    return noErr;
}

OSStatus DrawThemeListBoxFrame(const Rect* r, ThemeDrawState state)
{
    return DrawThemeEditTextFrame(r, state);
}

// The focus ring: a blue glow along the inside of the rectangle.
OSStatus DrawThemeFocusRect(const Rect* r, Boolean hasFocus)
{
    if (!ValidRect(r))
        return paramErr;
    if (!hasFocus)
        return noErr;
    Confined confine(*r);
    Box b = Box::Of(*r);
    qdsmooth::StrokeRoundRect(b, 3, 3, Over(colors::kFocus, 0.6f));
    qdsmooth::StrokeRoundRect(b.Inset(0.5f), 2.5f, 1.5f, Over(Hex(0x3D7EDB), 0.7f));
    return noErr;
}

// An image well: white, sunk by a darker top edge and a soft shadow inside it.
OSStatus DrawThemeGenericWell(const Rect* r, ThemeDrawState state, Boolean fillCenter)
{
    if (!ValidRect(r))
        return paramErr;
    Confined confine(*r);
    Box b = Box::Of(*r);
    float strength = state == kThemeStateInactive ? 0.6f : IsDimmed(state) ? 0.4f : 1.f;
    // The white goes in first, one pixel inside the rectangle, so that the frame and its shadow
    // come out on top of it. Without fillCenter, whatever is inside is left as it was.
    if (fillCenter)
        qdsmooth::FillRoundRect(b.Inset(1), 0, Paint::Solid(colors::kWhite));
    Well(*r, state);
    if (fillCenter) {  // over its own white: the shadow may be seen through
        qdsmooth::FillRoundRect({b.left + 1, b.top + 2, b.right - 1, b.top + 3}, 0, Paint::Solid(colors::kBlack, 0.05f * strength));
        qdsmooth::FillRoundRect({b.left + 1, b.top + 2, b.left + 2, b.bottom - 1}, 0, Paint::Solid(colors::kBlack, 0.06f * strength));
    }
    return noErr;
}

namespace appearance {
namespace {

float FrameStrength(ThemeDrawState state)
{
    // How strongly groups, panes and separators show: full when active, 0.7 when inactive and 0.45
    // when dimmed. It scales both the edges and the shading of the fill.
    return state == kThemeStateInactive ? 0.7f : IsDimmed(state) ? 0.45f : 1.f;
}

RGBColor Shaded(const RGBColor& behind, float amount)
{
    // Scales each channel towards black, so the amount must lie between 0 and 1. White at 0.045
    // goes from 65535 to 62586.
    auto m = [&](UInt16 v) { return UInt16(std::lround(v * (1 - amount))); };
    return {m(behind.red), m(behind.green), m(behind.blue)};
}

}  // namespace

// Panel fills with this very colour. Anything drawn on the panel through Over or OverBack blends
// with the port's back colour, so that must be set to this colour or the edges won't match.
RGBColor GroupFill(const RGBColor& behind, ThemeDrawState state) { return Shaded(behind, 0.045f * FrameStrength(state)); }
RGBColor TabPaneFill(const RGBColor& behind, ThemeDrawState state) { return Shaded(behind, 0.05f * FrameStrength(state)); }

}  // namespace appearance

namespace {

// A panel of a group box or a tab pane: its fill over what is behind, a rounded edge.
OSStatus Panel(const Rect* r, ThemeDrawState state, float radius, RGBColor (*fill)(const RGBColor&, ThemeDrawState),
               float edge, bool lit)
{
    if (!ValidRect(r))
        return paramErr;
    Confined confine(*r);
    Box b = Box::Of(*r);
    float strength = FrameStrength(state);
    // The back colour stands for what is behind the panel. The fill worked out from it is opaque,
    // so drawing a panel twice doesn't darken it, and the port's back colour itself is left alone.
    RGBColor back{};
    GetBackColor(&back);
    qdsmooth::FillRoundRect(b, radius, Paint::Solid(fill(back, state)));
    qdsmooth::StrokeRoundRect(b, radius, 1, Over(colors::kBlack, edge * strength));
    if (lit)
        qdsmooth::StrokeRoundRect(b.Inset(1).Offset(0, 0.5f), radius - 1, 1, Paint::Solid(colors::kWhite, 0.35f * strength));
    return noErr;
}

}  // namespace

OSStatus DrawThemePrimaryGroup(const Rect* r, ThemeDrawState state)
{
    return Panel(r, state, 5, GroupFill, 0.22f, true);
}

OSStatus DrawThemeSecondaryGroup(const Rect* r, ThemeDrawState state)
{
    if (!ValidRect(r))
        return paramErr;
    Confined confine(*r);
    float strength = FrameStrength(state);
    // A secondary group has no fill of its own: inside it the background stays as it was, and the
    // back colour needs no change.
    qdsmooth::StrokeRoundRect(Box::Of(*r), 4, 1, Over(colors::kBlack, 0.16f * strength));
    return noErr;
}

OSStatus DrawThemeSeparator(const Rect* r, ThemeDrawState state)
{
    if (!ValidRect(r))
        return paramErr;
    Confined confine(*r);
    Box b = Box::Of(*r);
    float strength = FrameStrength(state);
    // The longer side sets the direction, and a square counts as horizontal.
    if (b.Width() >= b.Height()) {
        // A dark line with a light one after it looks engraved. From 10 to 14 the dark line is at
        // 12 and the light one at 13; a rectangle one pixel thick keeps the dark line and the clip
        // cuts the other.
        float v = std::floor((b.top + b.bottom) / 2);
        Edge({b.left, v, b.right, v + 1}, colors::kBlack, 0.22f * strength);
        Edge({b.left, v + 1, b.right, v + 2}, colors::kWhite, 0.5f * strength);
    } else {
        float h = std::floor((b.left + b.right) / 2);
        Edge({h, b.top, h + 1, b.bottom}, colors::kBlack, 0.22f * strength);
        Edge({h + 1, b.top, h + 2, b.bottom}, colors::kWhite, 0.5f * strength);
    }
    return noErr;
}

OSStatus DrawThemePlacard(const Rect* r, ThemeDrawState state)
{
    if (!ValidRect(r))
        return paramErr;
    Confined confine(*r);
    Box b = Box::Of(*r);
    Look look = LookFor(state == kThemeStatePressed ? kThemeStatePressed : state, Emphasis::none);
    // Uses only two of the gel's colours, for an even slope without the crease of a button.
    qdsmooth::FillRoundRect(b, 0, OverBack(Paint::Vertical(b.top, b.bottom, {{0, look.gel.top}, {1, look.gel.lower}}, look.opacity)));
    qdsmooth::StrokeRoundRect(b, 0, 1, Over(look.edge, look.opacity));
    return noErr;
}

OSStatus DrawThemeWindowHeader(const Rect* r, ThemeDrawState state)
{
    return DrawThemePlacard(r, state);
}

OSStatus DrawThemePopupArrow(const Rect* r, ThemeArrowOrientation o, ThemePopupArrowSize size, ThemeDrawState state,
                             ThemeEraseUPP, UInt32)
{
    // The size is also the index into kLength below, so this check keeps the lookup inside its
    // four entries.
    if (!ValidRect(r) || o > kThemeArrowUp || size > kThemeArrow9pt)
        return paramErr;
    Confined confine(*r);
    static constexpr float kLength[] = {3, 5, 7, 9};
    float len = kLength[size];
    bool vertical = o == kThemeArrowDown || o == kThemeArrowUp;
    // The long side lies across the direction the arrow points. A 9-point down arrow is 9 wide and
    // 5 high.
    float w = vertical ? len : (len + 1) / 2, h = vertical ? (len + 1) / 2 : len;
    Palette p = PaletteFor(state);
    Triangle(Centred(Box::Of(*r), w, h), o, state == kThemeStatePressed ? Hex(0x2C5596) : p.text, 1, true);
    return noErr;
}

namespace appearance {

// Gives the place of the thumb for scroll bars and of the knob's slot for sliders, across the full
// thickness of the track.
Rect ThumbBounds(const ThemeTrackDrawInfo& d)
{
    const Rect& r = d.bounds;
    bool horizontal = (d.attributes & kThemeTrackHorizontal) || (r.right - r.left) > (r.bottom - r.top);
    SInt32 length = horizontal ? r.right - r.left : r.bottom - r.top;
    bool scroll = d.kind == kThemeScrollBar || d.kind == kThemeSmallScrollBar;
    // DrawScrollBar works out the same arrow length for itself, and the two must change together
    // or the thumb will run over the arrows. Each arrow takes 16 pixels, or half of a bar shorter
    // than 32, which leaves no room for a thumb.
    SInt32 arrows = scroll && !(d.attributes & kThemeTrackNoScrollBarArrows) ? std::min<SInt32>(16, length / 2) : 0;
    SInt32 thumb = std::min<SInt32>(16, std::max<SInt32>(0, length - 2 * arrows));
    // Taken in 64 bits, as the distance between two 32-bit limits can overflow 32, and so can the
    // product with the track length below.
    SInt64 span = SInt64(d.max) - d.min;
    SInt32 track = std::max<SInt32>(0, length - 2 * arrows - thumb);
    SInt64 at = span > 0 ? std::clamp<SInt64>(SInt64(d.value) - d.min, 0, span) : 0;
    // In a scroll bar 116 long, arrows and thumb of 16 leave a track of 68. A value of 50 between
    // 0 and 100 gives 16 + 34 = 50. Values out of range stop at the ends, and an empty range puts
    // the thumb at the start.
    SInt32 start = arrows + (span > 0 ? SInt32(track * at / span) : 0);
    if (horizontal)
        return Rect{r.top, SInt16(r.left + start), r.bottom, SInt16(r.left + start + thumb)};
    return Rect{SInt16(r.top + start), r.left, SInt16(r.top + start + thumb), r.right};
}

}  // namespace appearance

namespace {

// The part of a polygon inside a box.
std::vector<PointF> ClipToBox(std::vector<PointF> pts, const Box& box)
{
    // Cuts by one side of the box at a time, each pass working on what the last one left. Points
    // inside are kept, and a point is added wherever an edge of the polygon crosses the line. The
    // result may be empty.
    auto clip = [&](auto inside, auto cross) {
        std::vector<PointF> out;
        for (size_t i = 0; i < pts.size(); ++i) {
            PointF a = pts[i], b = pts[(i + 1) % pts.size()];
            bool ia = inside(a), ib = inside(b);
            if (ia)
                out.push_back(a);
            if (ia != ib)
                out.push_back(cross(a, b));
        }
        pts.swap(out);
    };
    auto atH = [](float h) {
        // Called only for an edge whose ends lie on different sides of the line, so the divisor
        // isn't zero. From (0, 0) to (10, 20), cut at h = 5, it gives (5, 10).
        return [h](PointF a, PointF b) { return PointF{h, a.v + (b.v - a.v) * (h - a.h) / (b.h - a.h)}; };
    };
    auto atV = [](float v) {
        return [v](PointF a, PointF b) { return PointF{a.h + (b.h - a.h) * (v - a.v) / (b.v - a.v), v}; };
    };
    clip([&](PointF p) { return p.h >= box.left; }, atH(box.left));
    clip([&](PointF p) { return p.h <= box.right; }, atH(box.right));
    clip([&](PointF p) { return p.v >= box.top; }, atV(box.top));
    clip([&](PointF p) { return p.v <= box.bottom; }, atV(box.bottom));
    return pts;
}

// Diagonal bands across a bar, moved along by the phase, kept inside it.
void Stripes(const Box& bar, int phase, const Paint& paint, float period = 16, float band = 7)
{
    float h = bar.Height();
    // Each band leans right by the bar's height, so the first must start that far before the left
    // end to fill the corner, with one more period for the phase. Phases a whole period apart look
    // the same: 20 and 4 both shift by 4, so the motion has no jump.
    for (float x = bar.left - h - period + float(phase % int(period)); x < bar.right + period; x += period) {
        auto part = ClipToBox({{x, bar.bottom}, {x + band, bar.bottom}, {x + band + h, bar.top}, {x + h, bar.top}}, bar);
        // Fewer than three points enclose no area; bands wholly outside the bar end up here.
        if (part.size() >= 3)
            qdsmooth::FillPolygon(part, paint);
    }
}

void DrawProgress(const ThemeTrackDrawInfo& d, ThemeDrawState state, bool horizontal)
{
    Box b = Box::Of(d.bounds);
    Box body{b.left + 0.5f, b.top + 0.5f, b.right - 0.5f, b.bottom - 1.5f};
    float radius = std::min(4.f, std::min(body.Width(), body.Height()) / 2);
    bool dim = IsDimmed(state);
    Look trough = LookFor(state, Emphasis::none);
    // A light line shows under the trough, since the trough then covers all but the lowest pixel
    // of this shape. It makes the bar look sunk where a button's dark shadow makes it look raised.
    qdsmooth::FillRoundRect(body.Offset(0, 1), radius, Over(colors::kWhite, 0.6f));
    qdsmooth::FillRoundRect(body, radius,
                            OverBack(Paint::Vertical(body.top, body.bottom,
                                                     {{0, Hex(0xCFCFCF)}, {0.3f, Hex(0xEDEDED)}, {1, Hex(0xFAFAFA)}},
                                                     trough.opacity)));
    Look fill = LookFor(state, Emphasis::on);
    bool indeterminate = d.kind == kThemeIndeterminateBar || d.kind == kThemeLargeIndeterminateBar;
    Box inner = body.Inset(1);
    if (indeterminate) {
        qdsmooth::FillRoundRect(inner, radius - 1, GelPaint(inner, dim ? kGraphiteGel : kBlueGel, fill.opacity));
        // An indeterminate bar is filled from end to end, and its bands are as wide as the gaps
        // between them. The caller makes them move by drawing again with another phase; value and
        // limits aren't used.
        Stripes(inner, d.trackInfo.progress.phase, GelPaint(inner, kClearGel, 0.8f * fill.opacity), 16, 8);
    } else {
        SInt64 span = SInt64(d.max) - d.min;
        SInt64 at = std::clamp<SInt64>(SInt64(d.value) - d.min, 0, std::max<SInt64>(span, 0));
        // For 50 between 0 and 200 the share is 0.25, which fills 25 of 100 pixels. An empty range
        // shows an empty bar instead of dividing by zero.
        float share = span > 0 ? float(at) / float(span) : 0;
        Box done = inner;
        if (horizontal)
            done.right = inner.left + inner.Width() * share;
        else
            done.top = inner.bottom - inner.Height() * share;
        if (share > 0) {
            qdsmooth::FillRoundRect(done, radius - 1, GelPaint(done, dim ? kGraphiteGel : kBlueGel, fill.opacity));
            if (!dim)
                Stripes(done, d.trackInfo.progress.phase, Paint::Solid(colors::kWhite, 0.16f));
        }
    }
    // Drawn last, to cover the rims of the trough and the fill.
    qdsmooth::StrokeRoundRect(body, radius, 1, Over(colors::kBlack, (dim ? 0.22f : 0.38f) * trough.opacity));
}

void ScrollArrow(const Box& box, ThemeArrowOrientation o, bool pressed, bool horizontal, const Look& look)
{
    // The look's gloss serves as the sign of a live control: inactive and unavailable looks have
    // none and get the flat face.
    Gel gel = pressed ? kPressedBlueGel : look.gloss ? kClearGel : kFlatGel;
    qdsmooth::FillRoundRect(box, 0, GelPaint(box, gel, look.opacity, !horizontal));
    // The dividing line goes on the side that faces the trough: the right side of a left arrow,
    // the left side of a right arrow, and likewise for up and down.
    Box edge = horizontal ? Box{o == kThemeArrowLeft ? box.right - 1 : box.left, box.top, o == kThemeArrowLeft ? box.right : box.left + 1, box.bottom}
                          : Box{box.left, o == kThemeArrowUp ? box.bottom - 1 : box.top, box.right, o == kThemeArrowUp ? box.bottom : box.top + 1};
    Edge(edge, colors::kBlack, 0.3f * look.opacity);
    bool vertical = o == kThemeArrowUp || o == kThemeArrowDown;
    Triangle(Centred(box, vertical ? 7 : 4, vertical ? 4 : 7), o, pressed ? colors::kWhite : look.mark, look.opacity);
}

void DrawScrollBar(const ThemeTrackDrawInfo& d, ThemeDrawState state, bool horizontal)
{
    Box b = Box::Of(d.bounds);
    Look look = LookFor(state, Emphasis::none);
    // The trough: sunk, darker along its edges.
    qdsmooth::FillRoundRect(b, 0, Paint{{{0, Hex(0xCDCDCD)}, {0.25f, Hex(0xE6E6E6)}, {0.7f, Hex(0xF2F2F2)}, {1, Hex(0xE4E4E4)}},
                                         horizontal ? b.top : b.left, horizontal ? b.bottom : b.right, !horizontal, 1});
    qdsmooth::StrokeRoundRect(b, 0, 1, Over(colors::kBlack, 0.3f * look.opacity));
    float length = horizontal ? b.Width() : b.Height();
    // Must give the same length as the arrows in ThumbBounds.
    float arrows = d.attributes & kThemeTrackNoScrollBarArrows ? 0 : std::min(16.f, std::floor(length / 2));
    UInt8 pressed = d.trackInfo.scrollbar.pressState;
    if (arrows > 0) {
        Box first = horizontal ? Box{b.left, b.top, b.left + arrows, b.bottom} : Box{b.left, b.top, b.right, b.top + arrows};
        Box last = horizontal ? Box{b.right - arrows, b.top, b.right, b.bottom} : Box{b.left, b.bottom - arrows, b.right, b.bottom};
        ScrollArrow(first.Inset(1), horizontal ? kThemeArrowLeft : kThemeArrowUp,
                    pressed & kThemeLeftOutsideArrowPressed, horizontal, look);
        ScrollArrow(last.Inset(1), horizontal ? kThemeArrowRight : kThemeArrowDown,
                    pressed & kThemeRightOutsideArrowPressed, horizontal, look);
    }
    SInt64 span = SInt64(d.max) - d.min;
    bool enabled = d.enableState == kThemeTrackActive || d.enableState == kThemeTrackInactive;
    // With nothing to scroll, no thumb asked for or the track disabled, the bar ends as a trough
    // with its arrows.
    if (span <= 0 || !(d.attributes & kThemeTrackShowThumb) || !enabled)
        return;
    // The thumb is 2.5 pixels thinner than the bar on either side and loses half a pixel at each
    // end, so the trough shows all round it.
    Box thumb = Box::Of(ThumbBounds(d)).Inset(horizontal ? 0.f : 2.5f, horizontal ? 2.5f : 0.f);
    if (horizontal)
        thumb = thumb.Inset(0.5f, 0);
    else
        thumb = thumb.Inset(0, 0.5f);
    Look thumbLook = LookFor(pressed & kThemeThumbPressed ? kThemeStatePressed : state, Emphasis::on);
    // This comes after the pressed look and replaces it: in an inactive window the thumb is clear
    // but still glossy, so it can be told from the flat arrows.
    if (state == kThemeStateInactive)
        thumbLook = LookFor(kThemeStateActive, Emphasis::none);
    DrawGel(thumb, std::min(thumb.Width(), thumb.Height()) / 2, thumbLook, false, !horizontal);
}

void DrawSlider(const ThemeTrackDrawInfo& d, ThemeDrawState state, bool horizontal)
{
    Box b = Box::Of(d.bounds);
    Look look = LookFor(state, Emphasis::none);
    float thickness = horizontal ? b.Height() : b.Width();
    float groove = std::min(5.f, thickness);
    // The groove stops 6 pixels short of both ends, so they stay hidden under the knob at its
    // limits. The 0 is a placeholder for the far edge, set just below.
    Box g = horizontal ? Box{b.left + 6, b.top + std::floor((thickness - groove) / 2), b.right - 6, 0}
                       : Box{b.left + std::floor((thickness - groove) / 2), b.top + 6, 0, b.bottom - 6};
    if (horizontal)
        g.bottom = g.top + groove;
    else
        g.right = g.left + groove;
    qdsmooth::FillRoundRect(g, groove / 2,
                            OverBack(Paint{{{0, Hex(0xA9A9A9)}, {1, Hex(0xE0E0E0)}}, horizontal ? g.top : g.left,
                                           horizontal ? g.bottom : g.right, !horizontal, look.opacity}));
    qdsmooth::StrokeRoundRect(g, groove / 2, 1, Over(colors::kBlack, 0.3f * look.opacity));
    SInt64 span = SInt64(d.max) - d.min;
    // Unlike a scroll bar's thumb, the knob goes missing only when the range is empty and the
    // thumb flag is off as well.
    if (span <= 0 && !(d.attributes & kThemeTrackShowThumb))
        return;
    Box slot = Box::Of(ThumbBounds(d));
    // The knob is a circle of up to 15 pixels centred in its 16-pixel slot. In a slider 16 thick
    // it runs from 0 to 15 after the half-pixel shift, which leaves the last row for the shadow.
    float k = std::min(15.f, thickness - 1);
    Box knob = Centred(slot, k, k).Offset(0, -0.5f);
    bool pressed = d.trackInfo.slider.pressState & kThemeThumbPressed;
    Look knobLook = LookFor(pressed ? kThemeStatePressed : state, state == kThemeStateInactive ? Emphasis::none : Emphasis::on);
    DrawGel(knob, k / 2, knobLook);
}

}  // namespace

// Turns the enable state and shape into what the three track painters need. Any enable state other
// than active and inactive is drawn as unavailable, and any kind that isn't a bar or slider as a
// scroll bar.
OSStatus DrawThemeTrack(const ThemeTrackDrawInfo* d, RgnHandle, ThemeEraseUPP, UInt32)
{
    if (!d || !ValidRect(&d->bounds))
        return paramErr;
    const Rect& r = d->bounds;
    Confined confine(r);
    ThemeDrawState state = d->enableState == kThemeTrackActive ? kThemeStateActive
                           : d->enableState == kThemeTrackInactive ? kThemeStateInactive : kThemeStateUnavailable;
    // A track that is wider than high, or square, counts as horizontal even without the attribute.
    bool horizontal = (d->attributes & kThemeTrackHorizontal) || (r.right - r.left) >= (r.bottom - r.top);
    // Too thin for the insets the painters take; it isn't an error, there is just nothing to draw.
    if (r.right - r.left < 2 || r.bottom - r.top < 2)
        return noErr;
    switch (d->kind) {
    case kThemeIndeterminateBar:
    case kThemeLargeIndeterminateBar:
    case kThemeProgressBar:
    case kThemeLargeProgressBar:
    case kThemeRelevanceBar: DrawProgress(*d, state, horizontal); break;
    case kThemeSlider:
    case kThemeSmallSlider: DrawSlider(*d, state, horizontal); break;
    default: DrawScrollBar(*d, state, horizontal); break;
    }
    return noErr;
}

OSStatus DrawThemeTab(const Rect* r, ThemeTabStyle style, ThemeTabDirection direction, ThemeTabTitleDrawUPP labelProc,
                      UInt32 userData)
{
    if (!ValidRect(r) || style > kThemeTabFrontUnavailable || direction > kThemeTabWest)
        return paramErr;
    {
        Confined confine(*r);
        ThemeDrawState state;
        switch (style) {
        case kThemeTabNonFrontPressed: state = kThemeStatePressed; break;
        case kThemeTabNonFrontInactive:
        case kThemeTabFrontInactive: state = kThemeStateInactive; break;
        case kThemeTabNonFrontUnavailable:
        case kThemeTabFrontUnavailable: state = kThemeStateUnavailable; break;
        default: state = kThemeStateActive; break;
        }
        // The front tab is the blue one, or graphite when it can't be used; the others stay clear.
        bool front = style == kThemeTabFront || style == kThemeTabFrontInactive || style == kThemeTabFrontUnavailable;
        Look look = LookFor(state, front ? Emphasis::on : Emphasis::none);
        if (front && state == kThemeStateUnavailable)
            look.gel = kGraphiteGel;
        Box b = Box::Of(*r);
        // Only the corners away from the pane are round: the top ones for a north tab, the right
        // ones for an east tab. The straight side meets the pane.
        Radii radii = direction == kThemeTabNorth   ? Radii(5, 5, 0, 0)
                      : direction == kThemeTabSouth ? Radii(0, 0, 5, 5)
                      : direction == kThemeTabEast  ? Radii(0, 5, 5, 0)
                                                    : Radii(5, 0, 0, 5);
        Box body = direction == kThemeTabNorth   ? Box{b.left, b.top + 0.5f, b.right, b.bottom}
                   : direction == kThemeTabSouth ? Box{b.left, b.top, b.right, b.bottom - 0.5f}
                                                 : b;
        // No shadow, as it would fall on the pane or the next tab. For tabs at the sides the gel
        // runs from left to right.
        DrawGel(body, radii, look, false, direction == kThemeTabEast || direction == kThemeTabWest);
    }
    if (labelProc)
        labelProc(r, style, direction, 32, true, userData);
    return noErr;
}

OSStatus DrawThemeTabPane(const Rect* r, ThemeDrawState state)
{
    // Slightly darker than a primary group in fill and edge, and without the pale inner line.
    return Panel(r, state, 4, TabPaneFill, 0.26f, false);
}
