/*
 * Keeps a value between two limits, broadcasts its changes and turns mouse presses into completed
 * clicks. ClickSelf finds the hot spot, TrackHotSpot follows the mouse, and HotSpotResult runs
 * only if the release was inside. Value changes pass through SetValue, which clamps and then
 * broadcasts, so the limits must be in order before it is called.
 */
#include "platform/powerplant/LControl.h"

#include "platform/powerplant/LStream.h"
#include "platform/powerplant/UException.h"

#include <algorithm>
#include "platform/ui/Controls.h"
#include "platform/ui/MouseTracking.h"

LControl::LControl() = default;

LControl::LControl(const SPaneInfo& inPaneInfo, MessageT inValueMessage, SInt32 inValue, SInt32 inMinValue,
                   SInt32 inMaxValue)
    : LPane(inPaneInfo), mValueMessage(inValueMessage), mValue(inValue), mMinValue(inMinValue),
      mMaxValue(inMaxValue)
{
    // Reversed limits collapse onto the minimum: 10 and 5 become 10 and 10. The starting value is
    // clamped without a broadcast.
    mMaxValue = std::max(mMaxValue, mMinValue);
    mValue = InRange(mValue);
}

LControl::LControl(const SPaneInfo& inPaneInfo, const SControlInfo& inControlInfo)
    : LControl(inPaneInfo, inControlInfo.valueMessage, inControlInfo.value, inControlInfo.minValue,
               inControlInfo.maxValue)
{
}

LControl::LControl(LStream* inStream) : LPane(inStream)
{
    SControlInfo info{};
    ReadControlInfo(inStream, info);
    mValueMessage = info.valueMessage;
    mMinValue = info.minValue;
    mMaxValue = std::max(info.maxValue, info.minValue);
    mValue = InRange(info.value);
}

void LControl::ReadControlInfo(LStream* inStream, SControlInfo& outControlInfo)
{
    *inStream >> outControlInfo.valueMessage >> outControlInfo.value >> outControlInfo.minValue >>
        outControlInfo.maxValue;
}

void LControl::SetValue(SInt32 inValue)
{
    // Clamping comes before the comparison, so asking for 15 when the value already stands at a
    // maximum of 10 broadcasts nothing.
    inValue = InRange(inValue);
    if (inValue == mValue)
        return;
    mValue = inValue;
    BroadcastValueMessage();
}

void LControl::IncrementValue(SInt32 inIncrement)
{
    SetValue(mValue + inIncrement);
}

void LControl::SetMinValue(SInt32 inMinValue)
{
    // A minimum above the maximum pulls the maximum up. With a range of 0 to 10 and value 4, a
    // minimum of 12 makes all three 12, and SetValue broadcasts the move.
    mMinValue = inMinValue;
    if (mMaxValue < mMinValue)
        mMaxValue = mMinValue;
    if (mValue < mMinValue)
        SetValue(mMinValue);
}

void LControl::SetMaxValue(SInt32 inMaxValue)
{
    mMaxValue = inMaxValue;
    if (mMinValue > mMaxValue)
        mMinValue = mMaxValue;
    if (mValue > mMaxValue)
        SetValue(mMaxValue);
}

void LControl::SetDataTag(SInt16, FourCharCode, Size, void*)
{
    Throw_(errDataNotSupported);
}

void LControl::GetDataTag(SInt16, FourCharCode, Size, void*, Size*) const
{
    Throw_(errDataNotSupported);
}

SInt16 LControl::FindHotSpot(Point inPoint) const
{
    return PointInHotSpot(inPoint, 1) ? 1 : 0;
}

Boolean LControl::PointInHotSpot(Point inPoint, SInt16) const
{
    // PointIsInFrame wants port coordinates, so a copy of the local point is converted.
    Point port = inPoint;
    LocalToPortPoint(port);
    return PointIsInFrame(port.h, port.v);
}

Boolean LControl::TrackHotSpot(SInt16 inHotSpot, Point inPoint, SInt16)
{
    Boolean inside = PointInHotSpot(inPoint, inHotSpot);
    HotSpotAction(inHotSpot, inside, false);
    ui::TrackMouse([&](Point global) {
        Point p = global;
        GlobalToPortPoint(p);
        PortToLocalPoint(p);
        Boolean now = PointInHotSpot(p, inHotSpot);
        // This runs for each point reported, crossing or not, so an override must compare the two
        // states to notice one.
        HotSpotAction(inHotSpot, now, inside);
        inside = now;
    });
    DoneTracking(inHotSpot, inside);
    return inside;
}

void LControl::HotSpotAction(SInt16, Boolean, Boolean) {}

void LControl::DoneTracking(SInt16, Boolean) {}

void LControl::DoTrackAction(SInt16, SInt32) {}

void LControl::HotSpotResult(SInt16)
{
    BroadcastValueMessage();
}

void LControl::SimulateHotSpotClick(SInt16 inHotSpot)
{
    if (!IsEnabled())
        return;
    // The spot is shown entered and then left, so an override that highlights it also restores it.
    // DoneTracking is not called.
    HotSpotAction(inHotSpot, true, false);
    HotSpotAction(inHotSpot, false, true);
    HotSpotResult(inHotSpot);
}

void LControl::BroadcastValueMessage()
{
    if (mValueMessage == msg_Nothing)
        return;
    // Listeners get the address of a copy: writing to it does not change the control, and it is
    // gone once this returns.
    SInt32 value = mValue;
    BroadcastMessage(mValueMessage, &value);
}

void LControl::ClickSelf(const SMouseDownEvent& inMouseDown)
{
    SInt16 hotSpot = FindHotSpot(inMouseDown.whereLocal);
    if (hotSpot <= 0)
        return;
    FocusDraw();
    if (TrackHotSpot(hotSpot, inMouseDown.whereLocal, SInt16(inMouseDown.macEvent.modifiers)))
        HotSpotResult(hotSpot);
}
