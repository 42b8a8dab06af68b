/*
 * Draws a titled panel: a tab with rounded top corners on a coloured strip, a white body, a
 * coloured bottom band and a soft shadow. DrawSelf joins the three regions from MakeRegions into
 * one outline, which serves as the shape of the shadow and as the clip for the plain rectangles
 * painted inside. The tab's width comes from the title measured in bold, so the outline and the
 * title text both depend on TabWidth and on the port's current font.
 */
#include "framework/ui/toolkit/CSimpleView.h"

#include "framework/ui/toolkit/StOffscreen.h"
#include "framework/ui/toolkit/UUI.h"
#include "platform/powerplant/LStream.h"
#include "platform/powerplant/UDrawingState.h"
#include "platform/powerplant/UGraphicUtils.h"
#include "platform/quickdraw/QuickDraw.h"

#include <cstring>

namespace {

// Room at the right and bottom for the shadow; it must cover the largest shadow offset in
// DrawSelf, which is 2.
constexpr SInt16 kShadowRoom = 2;
// 18 pixels of tab above a 6-pixel strip; MakeRegions and DrawTitle use these parts as plain
// numbers, so they change together.
constexpr SInt16 kTitleBand = 24;
constexpr SInt16 kBottomBand = 6;
constexpr SInt16 kTabMargin = 30;  // the title keeps this far from each end of its tab
constexpr RGBColor kBlack{0, 0, 0};
constexpr RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kFadeGrey{0xEEEE, 0xEEEE, 0xEEEE};
constexpr UInt16 kOuterShadow = 0x2222;
constexpr UInt16 kInnerShadow = 0x4444;
constexpr UInt16 kFade = 0x8888;

Rect R(SInt32 top, SInt32 left, SInt32 bottom, SInt32 right) { return Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)}; }

// Adds the rectangle, or the oval cut to a rectangle, to the region.
void AddRect(RgnHandle ioRgn, const Rect& inRect)
{
    RgnHandle part = NewRgn();
    RectRgn(part, &inRect);
    UnionRgn(ioRgn, part, ioRgn);
    DisposeRgn(part);
}

void AddOval(RgnHandle ioRgn, const Rect& inOval, const Rect* inCut = nullptr)
{
    RgnHandle part = NewRgn();
    // Between OpenRgn and CloseRgn the framed oval is recorded as an outline and not drawn.
    OpenRgn();
    FrameOval(&inOval);
    CloseRgn(part);
    if (inCut) {
        RgnHandle cut = NewRgn();
        RectRgn(cut, inCut);
        SectRgn(part, cut, part);
        DisposeRgn(cut);
    }
    UnionRgn(ioRgn, part, ioRgn);
    DisposeRgn(part);
}

void PaintIn(const Rect& inRect, const RGBColor& inColor)
{
    RGBForeColor(&inColor);
    PaintRect(&inRect);
}

} // namespace

CSimpleView::CSimpleView(LStream* inStream) : TRefreshOnLook<LView>(inStream)
{
    *inStream >> mColor.red >> mColor.green >> mColor.blue;
    inStream->ReadPString(mTitle);
}

CSimpleView::~CSimpleView() = default;

StringPtr CSimpleView::GetDescriptor(Str255 outDescriptor) const
{
    std::memcpy(outDescriptor, mTitle, size_t(mTitle[0]) + 1);
    return outDescriptor;
}

void CSimpleView::SetDescriptor(ConstStringPtr inDescriptor)
{
    // A null title clears the text. Nothing is redrawn here.
    mTitle[0] = inDescriptor ? inDescriptor[0] : 0;
    if (inDescriptor)
        std::memcpy(mTitle + 1, inDescriptor + 1, mTitle[0]);
}

void CSimpleView::ApplyForeAndBackColors() const
{
    RGBForeColor(&kBlack);
    RGBBackColor(&kWhite);
}

Rect CSimpleView::BoxFrame() const
{
    Rect frame{};
    CalcLocalFrameRect(frame);
    frame.right = SInt16(frame.right - kShadowRoom);
    frame.bottom = SInt16(frame.bottom - kShadowRoom);
    return frame;
}

SInt16 CSimpleView::TabWidth() const
{
    // Puts the port's text settings back on return, so callers must set bold again themselves.
    StTextState text;
    TextFace(bold);
    // The 60 is twice kTabMargin: a title 100 pixels wide gives a tab of 160, and DrawTitle gets
    // its 100 back as room.
    return SInt16(StringWidth(mTitle) + 60);
}

CSimpleView::Regions CSimpleView::MakeRegions() const
{
    const Rect f = BoxFrame();
    const SInt32 w = TabWidth();
    const SInt32 band = f.top + kTitleBand;  // the title band's bottom
    // The caller owns the three regions and must dispose of them. For a box 200 wide and 100 high
    // at the origin with a 160-pixel tab, the tab covers rows 0 to 18 and the strip rows 18 to 24.
    Regions r{NewRgn(), NewRgn(), NewRgn()};

    AddRect(r.title, R(band - 6, f.left, band, f.right - 4));                 // the strip
    AddRect(r.title, R(f.top + 10, f.left, band - 6, f.left + w));            // the tab's body
    AddRect(r.title, R(f.top, f.left + 10, f.top + 10, f.left + w - 10));     // the tab's top
    // Ovals 20 pixels across fill the corners left open beside the tab's top, rounding them with a
    // radius of 10.
    AddOval(r.title, R(f.top, f.left, f.top + 20, f.left + 20));
    AddOval(r.title, R(f.top, f.left + w - 20, f.top + 20, f.left + w));
    // Only the oval's part inside the strip's last 4 pixels is kept, which rounds the strip's
    // upper right corner.
    const Rect stripEnd = R(band - 6, f.right - 4, band, f.right);
    AddOval(r.title, R(band - 6, f.right - 8, band + 2, f.right), &stripEnd);

    AddRect(r.content, R(f.top + kTitleBand, f.left, f.bottom - kBottomBand, f.right));

    AddRect(r.bottom, R(f.bottom - 6, f.left + 4, f.bottom, f.right - 4));
    const Rect leftEnd = R(f.bottom - 6, f.left, f.bottom, f.left + 4);
    AddOval(r.bottom, R(f.bottom - 8, f.left, f.bottom, f.left + 8), &leftEnd);
    const Rect rightEnd = R(f.bottom - 6, f.right - 4, f.bottom, f.right);
    AddOval(r.bottom, R(f.bottom - 8, f.right - 8, f.bottom, f.right), &rightEnd);
    return r;
}

void CSimpleView::DrawSelf()
{
    Rect frame{};
    CalcLocalFrameRect(frame);
    const Rect f = BoxFrame();
    // Declared before the state savers, so it is destroyed after they have restored their
    // settings.
    StOffscreen offscreen(frame);
    StColorPenState penState;
    StTextState textState;

    Regions parts = MakeRegions();
    RgnHandle box = NewRgn();
    UnionRgn(parts.title, parts.content, box);
    UnionRgn(box, parts.bottom, box);
    const bool lively = IsEnabled() && IsActive();

    // Fills what the box does not cover: the area beside the tab, the rounded corners and the
    // shadow's room.
    UUI::EraseWithSuperColors(this, frame);
    if (lively) {
        RgnHandle shadow = NewRgn();
        // The outline shifted by 2 is blended first, then by 1, so the shadow is darker where they
        // overlap, close to the box.
        for (const auto& [by, weight] : {std::pair<SInt16, UInt16>{2, kOuterShadow}, {1, kInnerShadow}}) {
            CopyRgn(box, shadow);
            OffsetRgn(shadow, by, by);
            // Lives for one pass only; otherwise the second shadow would be clipped to the first
            // as well.
            StClipRgnState clip;
            clip.ClipToIntersection(shadow);
            UGraphicUtils::BlendGraphic(frame, weight, kBlack);
        }
        DisposeRgn(shadow);
    }
    {
        StClipRgnState clip;
        clip.ClipToIntersection(box);
        ApplyForeAndBackColors();
        // Erases to the white back colour just set, which leaves the body white between the two
        // painted bands.
        EraseRect(&frame);
        PaintIn(R(f.top, f.left, f.top + kTitleBand, f.right), mColor);
        DrawTitle(f);
        PaintIn(R(f.bottom - kBottomBand, f.left, f.bottom, f.right), mColor);
        // Comes last so that the fade also covers the title and bands of a disabled or inactive
        // panel.
        if (!lively)
            UGraphicUtils::BlendGraphic(frame, kFade, kFadeGrey);
    }
    DisposeRgn(box);
    DisposeRgn(parts.title);
    DisposeRgn(parts.content);
    DisposeRgn(parts.bottom);
}

void CSimpleView::DrawTitle(const Rect& inBox) const
{
    const SInt16 w = TabWidth();
    TextFace(bold);
    RGBForeColor(&kWhite);
    // Draws only the letters' own pixels, so the band's colour stays behind them.
    TextMode(srcOr);
    FontInfo info{};
    GetFontInfo(&info);
    const SInt16 room = SInt16(w - 2 * kTabMargin);
    if (room <= 0 || mTitle[0] == 0)
        return;
    // TruncString shortens its argument in place, so it works on a copy and the stored title stays
    // whole.
    Str255 shown;
    std::memcpy(shown, mTitle, size_t(mTitle[0]) + 1);
    TruncString(room, shown, truncEnd);
    const SInt16 width = StringWidth(shown);
    // On a baseline a descent above the tab's body end (18 pixels down), so descenders end there.
    MoveTo(SInt16(inBox.left + kTabMargin + (room - width) / 2), SInt16(inBox.top + 18 - info.descent));
    DrawString(shown);
}

