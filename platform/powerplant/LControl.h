// A pane with a value between a minimum and a maximum that tells its listeners when the value
// changes (its value message, with a pointer to the new value), and that tracks the mouse in its
// hot spots: FindHotSpot names the spot a click hits (0 none), TrackHotSpot follows the mouse
// until the release, telling HotSpotAction each time it goes in or out, and a release inside
// ends in HotSpotResult.
#pragma once

#include "platform/powerplant/LBroadcaster.h"
#include "platform/powerplant/LPane.h"

struct SControlInfo {
    MessageT valueMessage;
    SInt32 value;
    SInt32 minValue;
    SInt32 maxValue;
};

class LControl : public LPane, public LBroadcaster {
public:
    static constexpr ClassIDT class_ID = 'cntl';

    LControl();
    LControl(const SPaneInfo& inPaneInfo, MessageT inValueMessage, SInt32 inValue, SInt32 inMinValue,
             SInt32 inMaxValue);
    LControl(const SPaneInfo& inPaneInfo, const SControlInfo& inControlInfo);
    // The pane's data, then the value message, value, minimum and maximum (32-bit each).
    explicit LControl(LStream* inStream);
    static void ReadControlInfo(LStream* inStream, SControlInfo& outControlInfo);

    virtual MessageT GetValueMessage() const { return mValueMessage; }
    virtual void SetValueMessage(MessageT inMessage) { mValueMessage = inMessage; }
    SInt32 GetValue() const override { return mValue; }
    // Kept within the minimum and the maximum; a change is broadcast.
    void SetValue(SInt32 inValue) override;
    virtual void IncrementValue(SInt32 inIncrement);
    virtual SInt32 GetMinValue() const { return mMinValue; }
    virtual void SetMinValue(SInt32 inMinValue);
    virtual SInt32 GetMaxValue() const { return mMaxValue; }
    virtual void SetMaxValue(SInt32 inMaxValue);

    // Appearance data of the control's parts; the base knows none (errDataNotSupported).
    virtual void SetDataTag(SInt16 inPartCode, FourCharCode inTag, Size inDataSize, void* inDataPtr);
    virtual void GetDataTag(SInt16 inPartCode, FourCharCode inTag, Size inBufferSize, void* inBuffer,
                            Size* outDataSize = nullptr) const;

    // The hot spot under a local point; the base has one, the frame (1).
    virtual SInt16 FindHotSpot(Point inPoint) const;
    virtual Boolean PointInHotSpot(Point inPoint, SInt16 inHotSpot) const;
    // Follows the mouse from a press at the local point until the release; true when it ended
    // inside the hot spot.
    virtual Boolean TrackHotSpot(SInt16 inHotSpot, Point inPoint, SInt16 inModifiers);
    virtual void HotSpotAction(SInt16 inHotSpot, Boolean inCurrInside, Boolean inPrevInside);
    virtual void DoneTracking(SInt16 inHotSpot, Boolean inGoodTrack);
    // A repeating part held down (arrows, pages) or a thumb moved to a value.
    virtual void DoTrackAction(SInt16 inHotSpot, SInt32 inValue);
    // What a completed click does; the base broadcasts the value message.
    virtual void HotSpotResult(SInt16 inHotSpot);
    // A click from code: pressed, released inside and completed, when the control is enabled.
    virtual void SimulateHotSpotClick(SInt16 inHotSpot);
    // The value message with a pointer to the value, unless the message is msg_Nothing.
    virtual void BroadcastValueMessage();

protected:
    void ClickSelf(const SMouseDownEvent& inMouseDown) override;
    SInt32 InRange(SInt32 inValue) const
    {
        return inValue < mMinValue ? mMinValue : inValue > mMaxValue ? mMaxValue : inValue;
    }

    MessageT mValueMessage = msg_Nothing;
    SInt32 mValue = 0;
    SInt32 mMinValue = 0;
    SInt32 mMaxValue = 0;
};
