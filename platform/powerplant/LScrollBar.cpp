/*
 * Tells listeners about held arrows and track parts through msg_ScrollAction, without changing the
 * bar's value itself.
 */
#include "platform/powerplant/LScrollBar.h"

LScrollBar::LScrollBar(const SPaneInfo& inPaneInfo, MessageT inValueMessage, SInt32 inValue, SInt32 inMinValue,
                       SInt32 inMaxValue, SInt16 inKind, ClassIDT inImpID)
    : LControlPane(inPaneInfo, inImpID, inKind, nullptr, 0, inValueMessage, inValue, inMinValue, inMaxValue)
{
}

void LScrollBar::DoTrackAction(SInt16 inHotSpot, SInt32 inValue)
{
    if (inHotSpot == kControlIndicatorPart)
        return;  // the value message already told
    // The message lives on the stack, so a listener must take what it needs before
    // BroadcastMessage returns.
    SScrollMessage message{this, inHotSpot, inValue};
    BroadcastMessage(msg_ScrollAction, &message);
}

void LScrollBar::HotSpotResult(SInt16) {}

LScrollBar::LScrollBar(LStream* inStream, ClassIDT inImpID) : LControlPane(inStream, inImpID) {}
