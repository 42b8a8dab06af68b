/*
 * Lets the user drag three markers along a 0 to 255 scale and tells listeners of the moves. A
 * click picks a marker by its icon, and each tracked position becomes a level that is kept clear
 * of the neighbouring markers, stored and broadcast. Moving an end places the middle marker again
 * from the ratio (highlight - shadow) / (midtone - shadow); dragging the middle one replaces that
 * ratio.
 */
#include "framework/ui/windows/CHistControl.h"

#include "framework/ui/windows/HandleView.h"

#include <algorithm>
#include <cmath>

using namespace handletrack;

namespace {

constexpr SInt32 kLevels = 256;

UInt8 ToByte(int level) { return UInt8(std::clamp(level, 0, 255)); }

// Within [low, high]: below low gives low, else above high gives high (when the two cross, a
// value on low is still above high).
int Between(int value, int low, int high)
{
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}

}  // namespace

CHistControl::CHistControl(LStream* inStream) : CHandleView(inStream) {}

void CHistControl::FinishCreateSelf()
{
    mIcons[0] = RequireIcon(kShadowIconID);
    mIcons[1] = RequireIcon(kMidtoneIconID);
    mIcons[2] = RequireIcon(kHighlightIconID);
}

SInt32 CHistControl::PositionOf(SInt32 inLevel) const { return PositionOfValue(FrameWidth(), inLevel, 0, kLevels); }

SInt32 CHistControl::LevelAt(SInt32 inX) const { return ValueAtPosition(FrameWidth(), inX, 0, kLevels, kLevels - 1); }

Rect CHistControl::HandleIconRect(EHandle inHandle) const
{
    const UInt8 level = inHandle == handle_Shadow ? mShadow : inHandle == handle_Midtone ? mMidtone : mHighlight;
    const Rect frame = LocalFrame(*this);
    const SInt32 x = frame.left + PositionOf(level);
    // From 7 left of the position to 9 right of it, 16 across: x = 100 gives 93 to 109.
    return IconRect(frame, x - 7, x + 8 + 1);
}

// The ratio changes only when both differences are positive, so it stays above zero and
// FollowMidtone can divide by it.
void CHistControl::SetMidtone(UInt8 inMidtone, bool inRecalc)
{
    mMidtone = inMidtone;
    // A midtone on the shadow, or ends that meet, give no ratio: the last one stays.
    if (inRecalc && mMidtone > mShadow && mHighlight > mShadow)
        mRatio = double(mHighlight - mShadow) / double(mMidtone - mShadow);
    Refresh();
}

// Adding 0.5 before truncating rounds to the nearest level. With the initial ratio 256 / 129,
// highlight 255 and the shadow moved to 55, 200 / ratio is 100.78, so the midtone lands on 101 +
// 55 = 156. The ratio is not taken again, as repeated rounding would make it drift.
void CHistControl::FollowMidtone()
{
    int mid = mShadow;
    if (mHighlight != mShadow)
        mid = int(std::trunc(0.5 + double(mHighlight - mShadow) / mRatio)) + mShadow;
    mid = Between(mid, mShadow + kMidtoneGap, mHighlight - kMidtoneGap);
    SetMidtone(ToByte(mid), false);
    BroadcastMessage(msg_MidtoneChanged, &mMidtone);
}

void CHistControl::SetShadow(UInt8 inShadow, bool inFollow)
{
    mShadow = inShadow;
    if (inFollow)
        FollowMidtone();
    Refresh();
}

void CHistControl::SetHighlight(UInt8 inHighlight, bool inFollow)
{
    mHighlight = inHighlight;
    if (inFollow)
        FollowMidtone();
    Refresh();
}

CHistControl::EHandle CHistControl::HandleAt(Point inLocal) const
{
    // Where icons overlap the first match wins. Handles count from 1, the icon array from 0.
    for (EHandle handle : {handle_Highlight, handle_Midtone, handle_Shadow}) {
        const Rect r = HandleIconRect(handle);
        IconRef icon = mIcons[handle - 1];
        if (icon && PtInIconRef(&inLocal, &r, kAlignTop, kIconServicesNormalUsageFlag, icon))
            return handle;
    }
    return handle_None;
}

void CHistControl::MoveTracked(SInt32 inLevel)
{
    switch (mTracked) {
    case handle_Midtone:
        SetMidtone(ToByte(Between(inLevel, mShadow + kMidtoneGap, mHighlight - kMidtoneGap)), true);
        BroadcastMessage(msg_MidtoneChanged, &mMidtone);
        break;
    case handle_Highlight:
        // The ends stop 10 apart: shadow 100 and a dragged level of 90 give 110. The midtone's
        // message goes out first, from FollowMidtone.
        SetHighlight(ToByte(inLevel < mShadow + kEndsGap ? mShadow + kEndsGap : inLevel), true);
        BroadcastMessage(msg_HighlightChanged, &mHighlight);
        break;
    case handle_Shadow:
        SetShadow(ToByte(inLevel > mHighlight - kEndsGap ? mHighlight - kEndsGap : inLevel), true);
        BroadcastMessage(msg_ShadowChanged, &mShadow);
        break;
    case handle_None:
        break;
    }
}

void CHistControl::ClickSelf(const SMouseDownEvent& inMouseDown)
{
    const Point down = inMouseDown.whereLocal;
    mTracked = HandleAt(down);
    if (mTracked == handle_None)
        return;
    const SInt16 left = LocalFrame(*this).left;
    const Point last = TrackDrag(*this, down, [&](Point local) {
        MoveTracked(LevelAt(local.h - left));
        DrawNow(*this);
    });
    if (last.h != down.h)
        BroadcastMessage(msg_HandleReleased, nullptr);
    // Cleared after the release message, so a listener can still ask which handle was dragged.
    mTracked = handle_None;
}

void CHistControl::DrawSelf()
{
    const SHandleIcon handles[] = {{mIcons[0], HandleIconRect(handle_Shadow)},
                                   {mIcons[1], HandleIconRect(handle_Midtone)},
                                   {mIcons[2], HandleIconRect(handle_Highlight)}};
    DrawIcons(handles, 3);
}
