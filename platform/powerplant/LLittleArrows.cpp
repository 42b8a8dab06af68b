/*
 * Steps the control's value up or down by one from the part being tracked.
 */
#include "platform/powerplant/LLittleArrows.h"

LLittleArrows::LLittleArrows(const SPaneInfo& inPaneInfo, MessageT inValueMessage, SInt32 inValue,
                             SInt32 inMinValue, SInt32 inMaxValue, ClassIDT inImpID)
    : LControlPane(inPaneInfo, inImpID, kControlLittleArrowsProc, nullptr, 0, inValueMessage, inValue, inMinValue,
                   inMaxValue)
{
}

// Parts other than the two arrows change nothing, and the step is relative to the control's
// present value, so the value passed in is unused.
void LLittleArrows::DoTrackAction(SInt16 inHotSpot, SInt32)
{
    if (inHotSpot == kControlUpButtonPart)
        IncrementValue(1);
    else if (inHotSpot == kControlDownButtonPart)
        IncrementValue(-1);
}

// The steps were taken in DoTrackAction already.
void LLittleArrows::HotSpotResult(SInt16) {}

LLittleArrows::LLittleArrows(LStream* inStream, ClassIDT inImpID) : LControlPane(inStream, inImpID) {}
