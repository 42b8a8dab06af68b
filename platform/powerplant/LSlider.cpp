/*
 * Pages the slider's value while the track is held; other parts are left alone.
 */
#include "platform/powerplant/LSlider.h"

#include <algorithm>

LSlider::LSlider(const SPaneInfo& inPaneInfo, MessageT inValueMessage, SInt32 inValue, SInt32 inMinValue,
                 SInt32 inMaxValue, SInt16 inKind, ClassIDT inImpID)
    : LControlPane(inPaneInfo, inImpID, inKind, nullptr, 0, inValueMessage, inValue, inMinValue, inMaxValue)
{
}

void LSlider::DoTrackAction(SInt16 inHotSpot, SInt32)
{
    // A range of 0 to 255 moves by 25; 0 to 5 would divide down to 0, so the step is at least 1.
    const SInt32 page = std::max<SInt32>((mMaxValue - mMinValue) / 10, 1);
    if (inHotSpot == kControlPageUpPart)
        IncrementValue(-page);
    else if (inHotSpot == kControlPageDownPart)
        IncrementValue(page);
}

void LSlider::HotSpotResult(SInt16) {}

LSlider::LSlider(LStream* inStream, ClassIDT inImpID) : LControlPane(inStream, inImpID) {}
