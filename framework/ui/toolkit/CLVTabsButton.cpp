/*
 * Draws one tab and follows the mouse on it. The frame is split into a middle rectangle and two
 * end pieces, and the same split serves the painting and the hit region. Selection is the
 * control's value: a press only sets the pushed look, and a release on the tab sets the value to
 * 1, which is what the tab control listens for. DrawSelf leaves the face colour in the port for
 * the title code, so its steps depend on their order.
 */
#include "framework/ui/toolkit/CLVTabsButton.h"

#include "framework/ui/toolkit/ThemeTitle.h"
#include "framework/ui/toolkit/ULVDrawingUtils.h"
#include "platform/cf/CFString.h"
#include "platform/powerplant/LGWorld.h"
#include "platform/powerplant/UDrawingState.h"
#include "platform/powerplant/UTextTraits.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/IconServices.h"

#include <algorithm>
#include <cstring>

namespace {

// Distance of the icon from the tab's start; the title keeps the same distance from both ends.
constexpr SInt16 kIconInset = 11;
// Shift of the title when there is an icon: 16 pixels of icon and a gap of 4.
constexpr SInt16 kIconRoom = 20;

RGBColor HalfwayToLightGrey(RGBColor inColor)
{
    // The sum is taken in 32 bits because it can pass 0xFFFF: a full channel gives (0xFFFF +
    // 0xEEEE) / 2 = 0xF776, an empty one 0x7777.
    auto mix = [](UInt16 c) { return UInt16((UInt32(c) + 0xEEEE) / 2); };
    return RGBColor{mix(inColor.red), mix(inColor.green), mix(inColor.blue)};
}

const BitMap* CurrentPortBits()
{
    return GetPortBitMapForCopyBits(GetQDGlobalsThePort());
}

}  // namespace

CLVTabsButton::CLVTabsButton() = default;

CLVTabsButton::CLVTabsButton(const SPaneInfo& inPaneInfo, const SControlInfo& inControlInfo, ConstStr255Param inTitle,
                             Boolean inHiliteTitle, SInt16 inTextTraitsID, SInt16 inIconSuiteID,
                             Boolean inWantsLargeTab, Boolean inVertical, UInt32 inTitleMargin)
    : LControl(inPaneInfo, inControlInfo), mVertical(inVertical), mTitleMargin(inTitleMargin),
      mWantsLargeTab(inWantsLargeTab)
{
    // A Pascal string: the length byte is copied along with the characters it counts.
    if (inTitle)
        std::memcpy(mTitle, inTitle, size_t(inTitle[0]) + 1);
    mHiliteTitle = inHiliteTitle;
    mTextTraitsID = inTextTraitsID;
    // 0 and 32767 both stand for no icon. The size comes after the loading because
    // CalcIconSuiteSize does nothing without a suite.
    if (inIconSuiteID != 0 && inIconSuiteID != 32767) {
        SetIconResourceID(inIconSuiteID);
        CalcIconSuiteSize();
    }
}

CLVTabsButton::~CLVTabsButton() = default;

void CLVTabsButton::SetTabsColor(const RGBColor& inSelected, const RGBColor& inNormal)
{
    mSelectedColor = inSelected;
    mNormalColor = inNormal;
}

void CLVTabsButton::GetTabsColor(RGBColor& outSelected, RGBColor& outNormal) const
{
    outSelected = mSelectedColor;
    outNormal = mNormalColor;
}

StringPtr CLVTabsButton::GetDescriptor(Str255 outDescriptor) const { return GetTitle(outDescriptor); }

void CLVTabsButton::SetDescriptor(ConstStringPtr inDescriptor)
{
    SetTitle(inDescriptor);
    Refresh();
}

void CLVTabsButton::SetValue(SInt32 inValue)
{
    LControl::SetValue(inValue);
    // Draws at once instead of waiting for an update, so the change of face colour shows
    // immediately.
    Draw(nullptr);
}

LView* CLVTabsButton::GetTabsPanelSuperView() const
{
    LView* strip = GetSuperView();
    LView* control = strip ? strip->GetSuperView() : nullptr;
    return control ? control->GetSuperView() : nullptr;
}

// Geometry.

void CLVTabsButton::CalcLargeTabButtonRect(Rect& outRect) const
{
    CalcLocalFrameRect(outRect);
    if (mVertical) {
        outRect.top = SInt16(outRect.top + ULVDrawingUtils::PartHeight(kTabLargeTopEnd));
        outRect.bottom = SInt16(outRect.bottom - ULVDrawingUtils::PartHeight(kTabLargeBottomEnd));
    } else {
        outRect.left = SInt16(outRect.left + ULVDrawingUtils::PartWidth(kTabLargeLeftEnd));
        outRect.right = SInt16(outRect.right - ULVDrawingUtils::PartWidth(kTabLargeRightEnd));
    }
}

void CLVTabsButton::CalcSmallTabButtonRect(Rect&) const {}

void CLVTabsButton::CalcTabButtonRect(Rect& outRect) const
{
    // The frame is filled in first because the small version writes nothing, which leaves a small
    // tab with its whole frame as the middle.
    CalcLocalFrameRect(outRect);
    if (mWantsLargeTab)
        CalcLargeTabButtonRect(outRect);
    else
        CalcSmallTabButtonRect(outRect);
}

RgnHandle CLVTabsButton::CalcSmallTabButtonRegion() const { return nullptr; }

RgnHandle CLVTabsButton::CalcLargeTabButtonRegion() const
{
    Rect frame{}, middle{};
    CalcLocalFrameRect(frame);
    CalcTabButtonRect(middle);
    RgnHandle region = NewRgn();
    RectRgn(region, &middle);
    const ETabsParts first = mVertical ? kTabLargeTopEnd : kTabLargeLeftEnd;
    const ETabsParts last = mVertical ? kTabLargeBottomEnd : kTabLargeRightEnd;
    // Each mask belongs to this method: it is shifted into place, merged and disposed. The second
    // is placed by its own size from the frame's bottom right corner.
    RgnHandle end = ULVDrawingUtils::BuildPartsMask(first);
    OffsetRgn(end, frame.left, frame.top);
    UnionRgn(region, end, region);
    DisposeRgn(end);
    end = ULVDrawingUtils::BuildPartsMask(last);
    OffsetRgn(end, SInt16(frame.right - ULVDrawingUtils::PartWidth(last)),
              SInt16(frame.bottom - ULVDrawingUtils::PartHeight(last)));
    UnionRgn(region, end, region);
    DisposeRgn(end);
    return region;
}

RgnHandle CLVTabsButton::CalcTabButtonRegion() const
{
    return mWantsLargeTab ? CalcLargeTabButtonRegion() : CalcSmallTabButtonRegion();
}

void CLVTabsButton::CalcTitleRect(Rect& outRect)
{
    StTextState textState;
    // GetFontInfo measures the port's current font, so the traits must be set before it; textState
    // puts the old ones back.
    UTextTraits::SetPortTextTraits(mTextTraitsID);
    FontInfo info{};
    GetFontInfo(&info);
    const SInt16 lineHeight = SInt16(info.ascent + info.descent);
    Rect frame{};
    CalcLocalFrameRect(frame);
    outRect = frame;
    // A vertical tab's title is laid out upright, so the box is the frame on its side at the same
    // top left: a frame 20 wide and 100 high gives a box 100 wide and 20 high.
    if (mVertical)
        outRect = Rect{frame.top, frame.left, SInt16(frame.top + (frame.right - frame.left)),
                       SInt16(frame.left + (frame.bottom - frame.top))};
    // Adding the descent back keeps the line above it fixed for every font: on a large tab with a
    // descent of 3 the box ends 1 below the frame, and less the descent that is 2 above the
    // frame's bottom.
    outRect.bottom = SInt16(outRect.bottom - ((mWantsLargeTab ? 2 : 6) - info.descent));
    outRect.left = SInt16(outRect.left + mTitleMargin + kIconInset + (HasIconSuite() ? kIconRoom : 0));
    outRect.right = SInt16(outRect.right - (mTitleMargin + kIconInset));
    outRect.top = SInt16(outRect.bottom - lineHeight - 1);
}

void CLVTabsButton::CalcIconLocation(Point& outLocation)
{
    Rect frame{};
    CalcLocalFrameRect(frame);
    outLocation = Point{SInt16(frame.top + 3), SInt16(frame.left + kIconInset)};
}

void CLVTabsButton::CalcLocalIconRect(Rect& outRect)
{
    if (!HasIconSuite())
        return;
    Point at{};
    CalcIconLocation(at);
    // The width is 16 for both tab sizes; only the height follows the icon size, 16 or 12.
    outRect = Rect{at.v, at.h, SInt16(at.v + GetIconSize()), SInt16(at.h + 16)};
}

void CLVTabsButton::CalcIconSuiteSize()
{
    if (HasIconSuite())
        SetIconSize(mWantsLargeTab ? 16 : 12);
}

// Drawing.

RGBColor CLVTabsButton::CurrentFaceColor() const
{
    RGBColor colour = IsSelected() ? mSelectedColor : mNormalColor;
    // The pushed look starts from the normal colour, as HotSpotAction pushes only unselected tabs.
    // Channels stop at 0 instead of wrapping: 0xFFFF becomes 0xEEEE, 0x1000 becomes 0.
    if (mPushed) {
        auto darker = [](UInt16 c) { return UInt16(c > 0x1111 ? c - 0x1111 : 0); };
        colour = RGBColor{darker(mNormalColor.red), darker(mNormalColor.green), darker(mNormalColor.blue)};
    }
    // Dimming comes last so that it works on whichever colour was chosen above.
    if (!(IsEnabled() && IsActive()))
        colour = HalfwayToLightGrey(colour);
    return colour;
}

void CLVTabsButton::DrawSelf()
{
    StColorPenState savedState;
    PenNormal();
    Rect frame{};
    CalcLocalFrameRect(frame);
    if (auto* strip = dynamic_cast<CLVTabsButtonView*>(GetSuperView())) {
        // The erase uses the colours around the tab control, so the corners outside the curved
        // ends match the window.
        strip->ApplyForeAndBackColors();
        EraseRect(&frame);
        strip->DrawShadow(this);
        // DrawShadow moved the focus to the strip; without this the rest would be drawn with the
        // strip's focus.
        FocusDraw();
    }
    const RGBColor colour = CurrentFaceColor();
    if (mWantsLargeTab) {
        DrawLargeTabTLSlope(colour, srcCopy);
        DrawLargeTabBRSlope(colour, srcCopy);
    } else {
        DrawSmallTabLeftSlope();
        DrawSmallTabRightSlope();
    }
    // Set after the ends and kept until the title is drawn: DrawTabButtonTitle reads the fore
    // colour back as the tab's face colour.
    RGBForeColor(&colour);
    Rect middle{};
    CalcTabButtonRect(middle);
    PaintRect(&middle);
    if (HasIconSuite())
        DrawIconSuite();
    if (HasTitle())
        DrawTabButtonTitle();
}

void CLVTabsButton::DrawLargeTabTLSlope(const RGBColor& inColor, SInt16 inMode)
{
    const ETabsParts piece = mVertical ? kTabLargeTopEnd : kTabLargeLeftEnd;
    Rect frame{};
    CalcLocalFrameRect(frame);
    Rect at{frame.top, frame.left, SInt16(frame.top + ULVDrawingUtils::PartHeight(piece)),
            SInt16(frame.left + ULVDrawingUtils::PartWidth(piece))};
    // On a vertical tab the top piece is aligned with the frame's right edge instead of its left.
    if (mVertical) {
        at.right = frame.right;
        at.left = SInt16(frame.right - ULVDrawingUtils::PartWidth(piece));
    }
    ULVDrawingUtils::DrawParts(piece, inColor, CurrentPortBits(), at, inMode, nullptr);
}

void CLVTabsButton::DrawLargeTabBRSlope(const RGBColor& inColor, SInt16 inMode)
{
    const ETabsParts piece = mVertical ? kTabLargeBottomEnd : kTabLargeRightEnd;
    Rect frame{};
    CalcLocalFrameRect(frame);
    const Rect at{SInt16(frame.bottom - ULVDrawingUtils::PartHeight(piece)),
                  SInt16(frame.right - ULVDrawingUtils::PartWidth(piece)), frame.bottom, frame.right};
    ULVDrawingUtils::DrawParts(piece, inColor, CurrentPortBits(), at, inMode, nullptr);
}

void CLVTabsButton::DrawIconSuite()
{
    // The icon is plotted with normalised colours, and the saved state then brings back the face
    // colour that the title needs.
    StColorPenState savedState;
    StColorPenState::Normalize();
    Rect r{};
    CalcLocalIconRect(r);
    PlotIconSuite(&r, kAlignNone, IconTransformType(GetIconTransform()), GetIconSuiteH());
}

void CLVTabsButton::DrawTabButtonTitle()
{
    // Read before anything here changes the fore colour; the offscreen background is painted with
    // it.
    RGBColor tabColour{};
    GetForeColor(&tabColour);
    StTextState textState;
    StColorState colorState;
    UTextTraits::SetPortTextTraits(mTextTraitsID);
    Rect r{};
    CalcTitleRect(r);

    std::unique_ptr<LGWorld> turned;
    if (mVertical) {
        // The title is drawn upright offscreen and turned into place.
        turned = std::make_unique<LGWorld>(r, 32);
        // The turned title is copied opaquely, so its background must already be the face colour.
        // The new port also needs the text traits set again.
        turned->BeginDrawing();
        RGBForeColor(&tabColour);
        PaintRect(&r);
        UTextTraits::SetPortTextTraits(mTextTraitsID);
    }
    if (!IsSelected()) {
        RGBColor c{};
        GetForeColor(&c);
        // Blue is lowered less than red and green: 0xFFFF in all three gives 0xC4C4, 0xC4C4,
        // 0xCCCC.
        auto darker = [](UInt16 v, UInt16 by) { return UInt16(v > by ? v - by : 0); };
        c = RGBColor{darker(c.red, 0x3B3B), darker(c.green, 0x3B3B), darker(c.blue, 0x3333)};
        RGBForeColor(&c);
    }
    Str255 title{};
    GetDescriptor(title);
    DrawTitleInBox(title, r, HasIconSuite() ? teFlushLeft : teCenter);
    if (!mVertical)
        return;
    turned->EndDrawing();
    Rect frame{};
    CalcLocalFrameRect(frame);
    const SInt16 width = SInt16(r.right - r.left), height = SInt16(r.bottom - r.top);
    // The title's offset along the tab becomes its offset downwards. For a tab 100 high at top 40,
    // with no margin or icon, the box runs from 11 to 89, so the turned title covers 51 to 129.
    const Rect dest{SInt16(frame.top + r.left), frame.left, SInt16(frame.top + r.left + width),
                    SInt16(frame.left + height)};
    const Rect turnedBounds{0, 0, SInt16(dest.bottom - dest.top), SInt16(dest.right - dest.left)};
    LGWorld rotated(turnedBounds, 32);
    Rect source{};
    turned->GetBounds(source);
    ULVDrawingUtils::RotateBits(turned->GetPixMap(), rotated.GetPixMap(), source, turnedBounds);
    turned.reset();
    // CopyBits tints the image unless the fore colour is black and the back colour white.
    ForeColor(blackColor);
    BackColor(whiteColor);
    CopyBits(GetPortBitMapForCopyBits(rotated.GetMacGWorld()), CurrentPortBits(), &turnedBounds, &dest, srcCopy,
             nullptr);
}

// Tracking and states.

Boolean CLVTabsButton::PointIsInFrame(SInt32 inHorizPort, SInt32 inVertPort) const
{
    if (!LControl::PointIsInFrame(inHorizPort, inVertPort))
        return false;
    RgnHandle region = CalcTabButtonRegion();
    // A small tab has no region, so no point counts as inside it.
    if (!region)
        return false;
    // A Point takes the vertical part first, and the region is in local coordinates, hence the
    // conversion from the port's.
    Point local{SInt16(inVertPort), SInt16(inHorizPort)};
    PortToLocalPoint(local);
    const bool inside = PtInRgn(local, region);
    DisposeRgn(region);
    return inside;
}

void CLVTabsButton::HotSpotAction(SInt16, Boolean inCurrInside, Boolean inPrevInside)
{
    // Acts only when the mouse crosses the tab's edge; a selected tab never looks pushed.
    if (inCurrInside != inPrevInside)
        SetPushedState(inCurrInside && !IsSelected());
}

void CLVTabsButton::DoneTracking(SInt16, Boolean)
{
    const bool wasPushed = mPushed;
    // Cleared before SetValue, which draws at once and would otherwise still show the pushed
    // colour.
    mPushed = false;
    if (HasIconSuite())
        SetIconTransform(kTransformNone);
    // The release counts only if the tab was still pushed; HotSpotAction clears the flag when the
    // mouse leaves.
    if (wasPushed && !IsSelected())
        SetValue(1);
}

void CLVTabsButton::SetPushedState(Boolean inPushed)
{
    if (mPushed == inPushed)
        return;
    mPushed = inPushed;
    if (HasIconSuite())
        SetIconTransform(!IsEnabled() ? kTransformDisabled : mPushed ? kTransformSelected : kTransformNone);
    Draw(nullptr);
}

void CLVTabsButton::EnableSelf()
{
    // The icon stays dimmed until the tab is both enabled and active, so EnableSelf and
    // ActivateSelf each check the other condition and the later one lifts the dimming.
    if (!IsActive())
        return;
    SetIconTransform(kTransformNone);
    Draw(nullptr);
}

void CLVTabsButton::DisableSelf()
{
    if (!IsActive())
        return;
    SetIconTransform(kTransformDisabled);
    Draw(nullptr);
}

void CLVTabsButton::ActivateSelf()
{
    if (!IsEnabled())
        return;
    SetIconTransform(kTransformNone);
    Refresh();
}

void CLVTabsButton::DeactivateSelf()
{
    if (!IsEnabled())
        return;
    SetIconTransform(kTransformDisabled);
    Refresh();
}
