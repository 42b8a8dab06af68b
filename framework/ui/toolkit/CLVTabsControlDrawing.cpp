// The tab control's panel: bands in the panel colour, corners from the parts picture with their
// shadows, the shadows along the right and bottom edges, and the interior in the content colour.
#include "framework/ui/toolkit/CLVTabsControl.h"

#include "framework/ui/toolkit/CLVTabsButton.h"
#include "framework/ui/toolkit/ULVDrawingUtils.h"
#include "platform/powerplant/LAMControlImp.h"
#include "platform/powerplant/LControlPane.h"
#include "platform/powerplant/TArrayIterator.h"
#include "platform/powerplant/UDrawingState.h"
#include "platform/powerplant/UGraphicUtils.h"
#include "platform/ui/Controls.h"

namespace {

// The near value shades the first pixel line outside the panel, the far value the second one.
constexpr RGBColor kBlack{0, 0, 0};
constexpr UInt16 kShadowNear = 0x4444;
constexpr UInt16 kShadowFar = 0x2222;

const BitMap* CurrentPortBits() { return GetPortBitMapForCopyBits(GetQDGlobalsThePort()); }

// A pane's frame in the coordinates of the control (a view's own local frame is in its image).
Rect FrameIn(LPane* inControl, LPane* inPane)
{
    // A pane and the control share only the port as common ground, so the frame goes to port
    // coordinates first and from there into the control's own.
    Rect r{};
    inPane->CalcPortFrameRect(r);
    return inControl->PortToLocalRect(r);
}

// Averages each channel with 0xEEEE, so every colour moves halfway to a light grey: 0xDDDD becomes
// 0xE665, and black becomes 0x7777. The sum is taken in 32 bits because two channels together can
// pass 0xFFFF.
RGBColor Dimmed(const RGBColor& inColor)
{
    auto mix = [](UInt16 c) { return UInt16((UInt32(c) + 0xEEEE) / 2); };
    return RGBColor{mix(inColor.red), mix(inColor.green), mix(inColor.blue)};
}

// A panel corner: plain when dimmed, else with its shadow in a rectangle grown to hold it.
void DrawCorner(ETabsParts inPiece, ETabsParts inShadow, bool inDimmed, const RGBColor& inColor, Rect inRect,
                SInt16 inGrowRight, SInt16 inGrowBottom, SInt16 inMode)
{
    const BitMap* bits = CurrentPortBits();
    if (inDimmed) {
        ULVDrawingUtils::DrawParts(inPiece, inColor, bits, inRect, inMode, nullptr);
        return;
    }
    // The rectangle came by value, so growing it leaves the caller's copy alone. Only the shadowed
    // variant needs the extra pixels, and the dimmed corner keeps the panel's exact bounds.
    inRect.right = SInt16(inRect.right + inGrowRight);
    inRect.bottom = SInt16(inRect.bottom + inGrowBottom);
    ULVDrawingUtils::DrawPartsWithShadow(inPiece, inShadow, inColor, bits, inRect, inMode);
}

}  // namespace

// Works from the outside in: background around the panel, frame of bands and corners, edge
// shadows, and last the interior. Each stage leaves its own clip or pen state behind, which is why
// PenNormal is called again in between.
void CLVTabsControlImp::DrawSelf()
{
    StColorPenState savedState;
    PenNormal();
    Rect frame{}, panel{};
    mControlPane->CalcLocalFrameRect(frame);
    CalcLocalTabPanelRect(panel);
    const auto w = [](ETabsParts p) { return ULVDrawingUtils::PartWidth(p); };
    const auto h = [](ETabsParts p) { return ULVDrawingUtils::PartHeight(p); };
    // The interior is what the bands leave free. A horizontal control has bands at top and bottom,
    // so with corners 8 high a panel from 20 to 200 keeps 28 to 192; a vertical one loses its left
    // and right sides instead.
    Rect interior = panel;
    if (IsVertical()) {
        interior.left = SInt16(interior.left + w(kPanelTopLeft));
        interior.right = SInt16(interior.right - w(kPanelTopRight));
    } else {
        interior.top = SInt16(interior.top + h(kPanelTopLeft));
        interior.bottom = SInt16(interior.bottom - h(kPanelBottomLeft));
    }

    // Around the panel: the colours of the view behind the tabs.
    {
        // The clip lasts only for this block and must be gone before the panel is drawn. It spares
        // the interior, which is filled at the end, and the strip, which lies in front of this
        // background.
        StClipRgnState clip;
        clip.ClipToDifference(interior);
        if (mTabButtonView) {
            clip.ClipToDifference(FrameIn(mControlPane, mTabButtonView));
            // EraseRect fills with the port's current back colour, so the strip's colours have to
            // be set before it.
            mTabButtonView->ApplyForeAndBackColors();
        }
        EraseRect(&frame);
    }

    const bool live = IsEnabledAndActive();
    // A disabled or inactive control gets the lightened colour and no shadows, neither here nor in
    // DrawCorner, which makes the same test through its callers.
    if (!live) {
        DrawColorTabPanel(Dimmed(mPanelColor), srcCopy);
    } else {
        DrawColorTabPanel(mPanelColor, srcCopy);
        PenNormal();
        Rect shadow = panel;
        if (IsVertical()) {
            const SInt16 count = GetTabButtonCount();
            if (count > 0) {
                // Tab indexes start at 1, so the count is the index of the last tab. Its bottom is
                // where the panel's right edge becomes free: if that is 120, a patch two pixels
                // wide shades row 120 and the edge shadow starts at 121. Without tabs the shadow
                // starts at the panel's top.
                const Rect b = FrameIn(mControlPane, GetTabButtonByIndex(count));
                UGraphicUtils::BlendGraphic(Rect{b.bottom, b.left, SInt16(b.bottom + 1), SInt16(b.left + 2)},
                                            kShadowNear, kBlack);
                shadow.top = SInt16(b.bottom + 1);
            }
        } else {
            shadow.top = SInt16(shadow.top + h(kPanelTopRight));
        }
        // Stops above the bottom right corner, whose part brings its own shadow; overlapping the
        // two would blend the same pixels twice.
        shadow.bottom = SInt16(shadow.bottom - h(kPanelBottomRight));
        // A rectangle's right side lies outside it, so panel.right is the first column beyond the
        // panel. The second, fainter or stronger by its own value, is the same strip moved one
        // pixel over.
        shadow.left = panel.right;
        shadow.right = SInt16(panel.right + 1);
        UGraphicUtils::BlendGraphic(shadow, kShadowNear, kBlack);
        OffsetRect(&shadow, 1, 0);
        UGraphicUtils::BlendGraphic(shadow, kShadowFar, kBlack);
        if (!(mOptions & option_NoBottomShadow)) {
            Rect bottom{panel.bottom, SInt16(panel.left + w(kPanelBottomLeft)), SInt16(panel.bottom + 1),
                        SInt16(panel.right - w(kPanelBottomRight))};
            UGraphicUtils::BlendGraphic(bottom, kShadowNear, kBlack);
            OffsetRect(&bottom, 0, 1);
            UGraphicUtils::BlendGraphic(bottom, kShadowFar, kBlack);
        }
    }

    // The interior, leaving out the other panes that lie on the control.
    PenNormal();
    // This clip stays in force until the method returns, so the final erase cannot wipe out
    // siblings that were already drawn.
    StClipRgnState clip;
    if (LView* around = mControlPane->GetSuperView()) {
        TArrayIterator<LPane*> iterator(around->GetSubPanes());
        LPane* pane = nullptr;
        while (iterator.Next(pane)) {
            if (pane == mControlPane || !pane->IsVisible())
                continue;
            auto* controlPane = dynamic_cast<LControlPane*>(pane);
            auto* imp = controlPane ? dynamic_cast<LAMControlImp*>(controlPane->GetControlImp()) : nullptr;
            // A system control can draw beyond its pane's frame, so its structure region is cut
            // out instead. The region belongs to this loop and is disposed of once the clip has
            // used it.
            if (imp && imp->GetMacControl()) {
                RgnHandle structure = NewRgn();
                GetControlRegion(imp->GetMacControl(), kControlStructureMetaPart, structure);
                clip.ClipToDifference(structure);
                DisposeRgn(structure);
            } else {
                clip.ClipToDifference(FrameIn(mControlPane, pane));
            }
        }
    }
    ApplyForeAndBackColors();
    EraseRect(&interior);
}

void CLVTabsControlImp::DrawColorTabPanel(const RGBColor& inColor, SInt16 inMode)
{
    if (IsVertical())
        DrawEastTabPanel(inColor, inMode);
    else
        DrawNorthTabPanel(inColor, inMode);
}

void CLVTabsControlImp::DrawNorthTabPanel(const RGBColor& inColor, SInt16 inMode)
{
    Rect p{};
    CalcLocalTabPanelRect(p);
    // The width of a corner part serves as its height too, so the corners are laid out as squares.
    const SInt16 a = ULVDrawingUtils::PartWidth(kPanelTopLeft), c = ULVDrawingUtils::PartWidth(kPanelBottomLeft);
    const bool dimmed = !IsEnabledAndActive();
    const bool noTabs = GetTabButtonCount() == 0;
    const BitMap* bits = CurrentPortBits();
    RGBForeColor(&inColor);
    // With tabs, the top band begins at the very left edge and the corner there is square. Without
    // tabs it leaves room for the top left part drawn below: with a of 8 and p.left of 0, the band
    // starts at 8 rather than 0.
    Rect band{p.top, SInt16(p.left + (noTabs ? a : 0)), SInt16(p.top + a), SInt16(p.right - a)};
    PaintRect(&band);
    band = Rect{SInt16(p.bottom - c), SInt16(p.left + c), p.bottom, SInt16(p.right - c)};
    PaintRect(&band);
    if (noTabs)
        ULVDrawingUtils::DrawParts(kPanelTopLeft, inColor, bits, Rect{p.top, p.left, SInt16(p.top + a), SInt16(p.left + a)},
                                   inMode, nullptr);
    // The growth follows the side the shadow falls on: right only here, right and down for the
    // bottom right corner, down only for the bottom left. Two pixels match the near and far lines
    // of DrawSelf.
    DrawCorner(kPanelTopRight, kShadowTopRight, dimmed, inColor, Rect{p.top, SInt16(p.right - a), SInt16(p.top + a), p.right},
               2, 0, inMode);
    DrawCorner(kPanelBottomRight, kShadowBottomRight, dimmed, inColor,
               Rect{SInt16(p.bottom - c), SInt16(p.right - c), p.bottom, p.right}, 2, 2, inMode);
    DrawCorner(kPanelBottomLeft, kShadowBottomLeft, dimmed, inColor,
               Rect{SInt16(p.bottom - c), p.left, p.bottom, SInt16(p.left + c)}, 0, 2, inMode);
}

void CLVTabsControlImp::DrawEastTabPanel(const RGBColor& inColor, SInt16 inMode)
{
    Rect p{};
    CalcLocalTabPanelRect(p);
    const SInt16 a = ULVDrawingUtils::PartWidth(kPanelTopLeft), c = ULVDrawingUtils::PartWidth(kPanelBottomLeft);
    const bool dimmed = !IsEnabledAndActive();
    const BitMap* bits = CurrentPortBits();
    RGBForeColor(&inColor);
    // Runs up to the panel's top with no corner part there, because the tabs sit on this side. Top
    // and bottom between the side bands need no paint, as the interior erased in DrawSelf spans
    // the full height.
    Rect band{p.top, SInt16(p.right - a), SInt16(p.bottom - a), p.right};
    PaintRect(&band);
    band = Rect{SInt16(p.top + c), p.left, SInt16(p.bottom - c), SInt16(p.left + c)};
    PaintRect(&band);
    ULVDrawingUtils::DrawParts(kPanelTopLeft, inColor, bits, Rect{p.top, p.left, SInt16(p.top + c), SInt16(p.left + c)},
                               inMode, nullptr);
    DrawCorner(kPanelBottomRight, kShadowBottomRight, dimmed, inColor,
               Rect{SInt16(p.bottom - a), SInt16(p.right - a), p.bottom, p.right}, 2, 2, inMode);
    DrawCorner(kPanelBottomLeft, kShadowBottomLeft, dimmed, inColor,
               Rect{SInt16(p.bottom - c), p.left, p.bottom, SInt16(p.left + c)}, 0, 2, inMode);
}
