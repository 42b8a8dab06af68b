/*
 * Turns a value into a handle position and a mouse position back into a value through shared
 * helpers, so drawing, hit testing and dragging use the same track geometry. The stream supplies
 * range and value, then FinishCreateSelf fetches the icon that clicks test against. SetValue
 * stores and redraws without broadcasting, so ClickSelf sends the message itself.
 */
#include "framework/ui/windows/CLVSlider.h"

#include "framework/ui/windows/HandleView.h"
#include "platform/powerplant/LStream.h"

#include <algorithm>
#include <cstdint>

using namespace handletrack;

CLVSlider::CLVSlider(LStream* inStream) : CHandleView(inStream)
{
    *inStream >> mMinimum >> mMaximum >> mValue;
}

void CLVSlider::FinishCreateSelf() { mHandle = RequireIcon(kHandleIconID); }

SInt32 CLVSlider::Count() const
{
    // Worked out in 64 bits so that neither the difference nor the +1 can overflow: 0 to 255 gives
    // 256, and 10 to 5 gives -4, clamped to 0.
    return SInt32(std::clamp<int64_t>(int64_t(mMaximum) - mMinimum + 1, 0, INT32_MAX));
}

SInt32 CLVSlider::PositionOf(SInt32 inValue) const
{
    return PositionOfValue(FrameWidth(), inValue, mMinimum, Count());
}

SInt32 CLVSlider::ValueAt(SInt32 inX) const
{
    return ValueAtPosition(FrameWidth(), inX, mMinimum, Count(), mMaximum);
}

Rect CLVSlider::HandleIconRect(bool inForHitTest) const
{
    const Rect frame = LocalFrame(*this);
    // A value outside the range still keeps its handle on the track.
    const SInt32 width = FrameWidth();
    const SInt32 x = std::clamp<SInt32>(PositionOf(mValue), kTrackInset, std::max<SInt32>(kTrackInset, width - kTrackInset));
    // With the frame at 0 and x at 20, left is 12 and right 27; both returns below span 16 pixels.
    const SInt32 left = frame.left + x - 8, right = frame.left + x + 7;
    if (inForHitTest || right + 1 <= frame.right)
        return IconRect(frame, left, right + 1);
    return IconRect(frame, left - 1, right);
}

void CLVSlider::SetValue(SInt32 inValue)
{
    mValue = inValue;
    DrawNow(*this);
    LView::OutOfFocus(nullptr);
}

void CLVSlider::ClickSelf(const SMouseDownEvent& inMouseDown)
{
    const Point down = inMouseDown.whereLocal;
    const Rect hit = HandleIconRect(true);
    if (!mHandle || !PtInIconRef(&down, &hit, kAlignTop, kIconServicesNormalUsageFlag, mHandle)) {
        SetValue(ValueAt(down.h - LocalFrame(*this).left));
        BroadcastMessage(GetPaneID(), &mValue);
    }
    mTracking = true;
    const Point last = TrackDrag(*this, down, [this](Point local) {
        mValue = ValueAt(local.h - LocalFrame(*this).left);
        BroadcastMessage(GetPaneID(), &mValue);
        DrawNow(*this);
    });
    // The end is compared with the press, so a drag back to its starting column sends no null.
    if (last.h != down.h)
        BroadcastMessage(GetPaneID(), nullptr);
    mTracking = false;
}

void CLVSlider::DrawSelf()
{
    const SHandleIcon handle{mHandle, HandleIconRect(false)};
    DrawIcons(&handle, 1);
}
