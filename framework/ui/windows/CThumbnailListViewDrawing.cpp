// How a thumbnail page draws itself: a grey ground, and for each thumbnail a light frame with
// rounded corners from the parts picture, a two-pixel soft shadow along its right and bottom
// edges, a blue band around the focused one, its image view and its numbered check box.
#include "framework/ui/windows/CThumbnailListView.h"

#include "framework/ui/main/CImageView.h"
#include "framework/ui/toolkit/ULVDrawingUtils.h"
#include "platform/powerplant/LCheckBox.h"
#include "platform/powerplant/UDrawingState.h"
#include "platform/powerplant/UGAColorRamp.h"
#include "platform/powerplant/UGraphicUtils.h"
#include "platform/quickdraw/QDDrawing.h"
#include "platform/quickdraw/QDPorts.h"

const RGBColor CThumbnailListView::sFrameColor{0xDDDD, 0xDDDD, 0xDDDD};
const RGBColor CThumbnailListView::sFocusColor{0x0000, 0x0000, 0xFFFF};

namespace {

constexpr SInt16 kGroundRamp = colorRamp_Gray5;
constexpr SInt16 kNearShadowRamp = colorRamp_Gray11;
constexpr SInt16 kFarShadowRamp = colorRamp_Gray12;
constexpr RGBColor kBlack{0, 0, 0};

SInt16 W(ETabsParts p) { return ULVDrawingUtils::PartWidth(p); }
SInt16 H(ETabsParts p) { return ULVDrawingUtils::PartHeight(p); }

// The white pattern and a colour as the port's background.
void SetBackground(const RGBColor& inColor)
{
    Pattern white;
    BackPat(GetQDGlobalsWhite(&white));
    RGBBackColor(&inColor);
}

// Keeps the current port's pixels from moving while parts are copied onto them.
class StPortPixelsLock {
public:
    StPortPixelsLock() : mPixels(GetPortPixMap(GetQDGlobalsThePort()))
    {
        if (mPixels) {
            mState = GetPixelsState(mPixels);
            LockPixels(mPixels);
        }
    }
    ~StPortPixelsLock()
    {
        if (mPixels)
            SetPixelsState(mPixels, mState);
    }
    StPortPixelsLock(const StPortPixelsLock&) = delete;
    StPortPixelsLock& operator=(const StPortPixelsLock&) = delete;

private:
    PixMapHandle mPixels;
    GWorldFlags mState = 0;
};

// A sub-pane shown and drawn at once, inside the page's drawing.
void ShowAndDraw(LPane* inPane)
{
    if (!inPane)
        return;
    if (!inPane->IsVisible())
        inPane->Show();
    inPane->Draw(nullptr);
}

} // namespace

void CThumbnailListView::ApplyForeAndBackColors() const
{
    RGBForeColor(&kBlack);
    SetBackground(sFrameColor);
}

void CThumbnailListView::DrawSelf()
{
    Rect frame{};
    CalcLocalFrameRect(frame);
    {
        StClipRgnState clip;
        RgnHandle frames = NewRgn();
        for (ArrayIndexT i = 1; i <= ArrayIndexT(mThumbnails.GetCount()); ++i) {
            if (!mThumbnails[i].view)
                continue;
            RgnHandle shape = CalcThumbnailFrameRegion(mThumbnails[i].frame);
            UnionRgn(frames, shape, frames);
            DisposeRgn(shape);
        }
        clip.ClipToDifference(frames);
        DisposeRgn(frames);
        const RGBColor ground = UGAColorRamp::GetColor(kGroundRamp);
        RGBForeColor(&ground);
        PaintRect(&frame);
    }
    mThumbnails.Lock();
    for (ArrayIndexT i = 1; i <= ArrayIndexT(mThumbnails.GetCount()); ++i)
        if (mThumbnails[i].view) {
            const SThumbnail cell = mThumbnails[i];
            DrawThumbnailFrame(cell);
        }
    mThumbnails.Unlock();
}

void CThumbnailListView::DrawThumbnailFrame(const SThumbnail& inCell)
{
    if (!inCell.view)
        return;
    StColorPenState savedState;
    StColorPenState::Normalize();
    const bool showFocus = inCell.focused && !sFocusOffMode;
    const RGBColor color = showFocus ? sFocusColor : sFrameColor;
    const Rect inset{SInt16(inCell.frame.top + 3), SInt16(inCell.frame.left + 5), SInt16(inCell.frame.bottom - 4),
                     SInt16(inCell.frame.right - 5)};
    const bool dimmed = !IsEnabled() || !IsActive();

    // The view and the box first: they draw themselves, and the frame keeps out of them.
    if (sCheckButtonOffMode) {
        if (inCell.checkBox && inCell.checkBox->IsVisible())
            inCell.checkBox->Hide();
    } else if (inCell.checkBox) {
        // The box draws its glyph and title only: the frame's colour goes behind them.
        const Rect box = FrameInPage(inCell.checkBox);
        ApplyForeAndBackColors();
        EraseRect(&box);
        ShowAndDraw(inCell.checkBox);
    }
    ShowAndDraw(inCell.view);
    FocusDraw();

    StPortPixelsLock pixels;
    StClipRgnState clip;
    if (!sCheckButtonOffMode && inCell.checkBox)
        clip.ClipToDifference(FrameInPage(inCell.checkBox));
    clip.ClipToDifference(FrameInPage(inCell.view));
    RgnHandle shape = CalcThumbnailFrameRegion(inCell.frame);
    RGBForeColor(&sFrameColor);
    PaintRgn(shape);

    // From here on only the frame's outer band and its shadow.
    Rect bounds{};
    GetRegionBounds(shape, &bounds);
    Rect inner = bounds;
    InsetRect(&inner, 3, 3);
    clip.ClipToDifference(inner);
    SetBackground(UGAColorRamp::GetColor(kGroundRamp));
    DrawFrameCorners(inset, color, dimmed);
    if (showFocus) {
        RGBForeColor(&sFocusColor);
        PaintRgn(shape);
    }
    if (!dimmed)
        DrawFrameShadow(inset, bounds);
    DisposeRgn(shape);
    ApplyForeAndBackColors();
}

void CThumbnailListView::DrawFrameCorners(const Rect& inInset, const RGBColor& inColor, bool inDimmed)
{
    struct Corner {
        ETabsParts part;
        ETabsParts shadow;
        bool right;
        bool bottom;
    };
    static constexpr Corner kCorners[] = {
        {kPanelTopLeft, kCornerCell, false, false},
        {kPanelTopRight, kShadowTopRight, true, false},
        {kPanelBottomLeft, kShadowBottomLeft, false, true},
        {kPanelBottomRight, kShadowBottomRight, true, true},
    };
    const BitMap* bits = GetPortBitMapForCopyBits(GetQDGlobalsThePort());
    for (const Corner& c : kCorners) {
        // The shadow piece's place at this corner, cleared to the ground; the corner piece at
        // its top left, the shadow (but at the top left) beyond it.
        const SInt16 left = c.right ? SInt16(inInset.right - W(c.shadow)) : inInset.left;
        const SInt16 top = c.bottom ? SInt16(inInset.bottom - H(c.shadow)) : inInset.top;
        const Rect place{top, left, SInt16(top + H(c.shadow)), SInt16(left + W(c.shadow))};
        EraseRect(&place);
        if (c.part == kPanelTopLeft || inDimmed) {
            const Rect piece{top, left, SInt16(top + H(c.part)), SInt16(left + W(c.part))};
            ULVDrawingUtils::DrawParts(c.part, inColor, bits, piece, srcCopy, nullptr);
        } else {
            ULVDrawingUtils::DrawPartsWithShadow(c.part, c.shadow, inColor, bits, place, srcCopy);
        }
    }
}

void CThumbnailListView::DrawFrameShadow(const Rect& inInset, const Rect& inShapeBounds)
{
    const SInt16 from = SInt16(inInset.left + W(kPanelTopLeft));
    const SInt16 to = SInt16(inInset.right - W(kShadowBottomRight));
    const SInt16 fromRow = SInt16(inInset.top + H(kPanelTopRight));
    const SInt16 toRow = SInt16(inInset.bottom - H(kShadowBottomLeft));
    const SInt16 ramps[] = {kNearShadowRamp, kFarShadowRamp};
    for (SInt16 step = 0; step < 2; ++step) {
        const RGBColor weight = UGAColorRamp::GetColor(ramps[step]);
        const SInt16 row = SInt16(inShapeBounds.bottom + step), column = SInt16(inShapeBounds.right + step);
        UGraphicUtils::BlendGraphic(Rect{row, from, SInt16(row + 1), to}, weight, kBlack);
        UGraphicUtils::BlendGraphic(Rect{fromRow, column, toRow, SInt16(column + 1)}, weight, kBlack);
    }
}
