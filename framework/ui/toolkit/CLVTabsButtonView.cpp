/*
 * Paints the strip behind the tabs and the shadows to their right. DrawSelf first collects the
 * tabs, then erases the strip with the colours around the tab control, draws each shadow and, for
 * vertical tabs, continues the edge line below the lowest one. A tab also calls DrawShadow from
 * its own drawing, so that method sets its own focus and colours and can be repeated on the same
 * pixels.
 */
#include "framework/ui/toolkit/CLVTabsButton.h"

#include "framework/ui/toolkit/ULVDrawingUtils.h"
#include "platform/powerplant/TArrayIterator.h"
#include "platform/powerplant/UDrawingState.h"
#include "platform/powerplant/UGraphicUtils.h"

#include <algorithm>
#include <vector>

namespace {

constexpr RGBColor kBlack{0, 0, 0};
// Strength of the pixel line next to the shape; the line outside it gets half as much.
constexpr UInt16 kShadowNear = 0x4444;
constexpr UInt16 kShadowFar = 0x2222;

const BitMap* CurrentPortBits() { return GetPortBitMapForCopyBits(GetQDGlobalsThePort()); }

// A rectangle of the piece's size with its right edge and top (or bottom) given.
Rect PieceAtRight(ETabsParts inPiece, SInt16 inRight, SInt16 inTop)
{
    return Rect{inTop, SInt16(inRight - ULVDrawingUtils::PartWidth(inPiece)),
                SInt16(inTop + ULVDrawingUtils::PartHeight(inPiece)), inRight};
}

}  // namespace

CLVTabsButtonView::CLVTabsButtonView(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo)
    : LView(inPaneInfo, inViewInfo)
{
}

void CLVTabsButtonView::ApplyForeAndBackColors() const
{
    // The strip's superview is the tab control, so the colours come from one level further out;
    // without such a view the strip uses its own.
    LView* control = GetSuperView();
    LView* around = control ? control->GetSuperView() : nullptr;
    if (around)
        around->ApplyForeAndBackColors();
    else
        LView::ApplyForeAndBackColors();
}

void CLVTabsButtonView::DrawShadow(CLVTabsButton* inButton)
{
    if (!inButton)
        return;
    StColorState colorState;
    StPenState penState;
    StColorPenState::Normalize();
    // The caller may be a tab that is drawing itself, so the focus has to move to the strip. It
    // stays there, even on the early return below, and the caller must focus itself again.
    FocusDraw();
    ApplyForeAndBackColors();
    Rect b{};  // a sub-pane's local coordinates are the strip's
    inButton->CalcLocalFrameRect(b);
    if (!(inButton->IsActive() && inButton->IsEnabled()))
        return;

    // The shadow never covers the next tab, nor the tab's own shape.
    RgnHandle shadowClip = NewRgn();
    GetClip(shadowClip);
    const TArray<LPane*>& subPanes = GetSubPanes();
    const ArrayIndexT index = subPanes.FetchIndexOf(static_cast<LPane*>(inButton));
    LPane* next = nullptr;
    // Indexes start at 1 and 0 means not found. The shadow reaches 2 pixels past this tab, which
    // is where the next one begins, so that frame is cut out of the clip.
    if (index > 0 && subPanes.FetchItemAt(index + 1, next) && dynamic_cast<CLVTabsButton*>(next)) {
        Rect nextFrame{};
        next->CalcLocalFrameRect(nextFrame);
        RgnHandle cut = NewRgn();
        RectRgn(cut, &nextFrame);
        DiffRgn(shadowClip, cut, shadowClip);
        DisposeRgn(cut);
    }
    // Null for a small tab, which then has nothing to cut out.
    if (RgnHandle own = inButton->CalcTabButtonRegion()) {
        DiffRgn(shadowClip, own, shadowClip);
        DisposeRgn(own);
    }

    if (!inButton->IsVertical()) {
        const Rect at = PieceAtRight(kTabShadowRight, SInt16(b.right + 2), b.top);
        ULVDrawingUtils::DrawParts(kTabShadowRight, kBlack, CurrentPortBits(), at, srcCopy, shadowClip);
        DisposeRgn(shadowClip);
        return;
    }
    {
        // The clip covers only the two corner pieces, and the block restores the old one before
        // the region is disposed.
        StClipRgnState clip(shadowClip);
        const Rect top = PieceAtRight(kTabShadowTopRight, SInt16(b.right + 2), b.top);
        EraseRect(&top);
        ULVDrawingUtils::DrawParts(kTabShadowTopRight, kBlack, CurrentPortBits(), top, srcCopy, nullptr);
        const Rect bottom = PieceAtRight(kTabShadowBottomRight, SInt16(b.right + 2),
                                         SInt16(b.bottom + 2 - ULVDrawingUtils::PartHeight(kTabShadowBottomRight)));
        EraseRect(&bottom);
        ULVDrawingUtils::DrawParts(kTabShadowBottomRight, kBlack, CurrentPortBits(), bottom, srcCopy, nullptr);
    }
    DisposeRgn(shadowClip);
    // Fills the gap between the corner pieces exactly: it ends at bottom + 2 less the lower
    // piece's height, which is where that piece starts.
    Rect line{SInt16(b.top + ULVDrawingUtils::PartHeight(kTabShadowTopRight)), b.right,
              SInt16(b.bottom - ULVDrawingUtils::PartHeight(kTabShadowBottomRight) + 2), SInt16(b.right + 1)};
    // Blending adds to what is already there, so each line is erased first; otherwise every redraw
    // of the tab would darken it.
    EraseRect(&line);
    UGraphicUtils::BlendGraphic(line, kShadowNear, kBlack);
    OffsetRect(&line, 1, 0);
    EraseRect(&line);
    UGraphicUtils::BlendGraphic(line, kShadowFar, kBlack);
}

void CLVTabsButtonView::DrawSelf()
{
    StPenState penState;
    PenNormal();
    Rect frame{};
    CalcLocalFrameRect(frame);
    Rect last{};
    bool vertical = false, any = false;
    SInt16 lowest = 0;
    std::vector<CLVTabsButton*> buttons;
    TArrayIterator<LPane*> iterator(GetSubPanes());
    LPane* pane = nullptr;
    while (iterator.Next(pane)) {
        auto* button = dynamic_cast<CLVTabsButton*>(pane);
        if (!button)
            continue;
        button->CalcLocalFrameRect(last);
        any = true;
        vertical = button->IsVertical();
        if (vertical)
            lowest = std::max(lowest, last.bottom);
        buttons.push_back(button);
    }
    ApplyForeAndBackColors();
    EraseRect(&frame);
    for (CLVTabsButton* button : buttons)
        DrawShadow(button);
    FocusDraw();
    // Dimmed strips get no edge line, just as dimmed tabs get no shadow.
    if (!(any && vertical && IsEnabled() && IsActive()))
        return;
    // With the lowest tab ending at 120 and the strip at 200, this is a row 2 pixels wide at 120;
    // the two lines after it run from 121 to 200, the second fainter.
    UGraphicUtils::BlendGraphic(Rect{lowest, last.left, SInt16(lowest + 1), SInt16(last.left + 2)}, kShadowNear,
                                kBlack);
    Rect line{SInt16(lowest + 1), frame.left, frame.bottom, SInt16(frame.left + 1)};
    UGraphicUtils::BlendGraphic(line, kShadowNear, kBlack);
    OffsetRect(&line, 1, 0);
    UGraphicUtils::BlendGraphic(line, kShadowFar, kBlack);
}
