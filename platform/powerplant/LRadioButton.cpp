/*
 * Turns the button on after a click and tells a radio group when its value becomes 1.
 */
#include "platform/powerplant/LRadioButton.h"

LRadioButton::LRadioButton(const SPaneInfo& inPaneInfo, MessageT inValueMessage, SInt32 inValue,
                           ConstStringPtr inTitle, ResIDT inTextTraitsID, ClassIDT inImpID, SInt16 inKind)
    : LControlPane(inPaneInfo, inImpID, inKind, inTitle, inTextTraitsID, inValueMessage, inValue, 0, 1)
{
}

void LRadioButton::SetValue(SInt32 inValue)
{
    const SInt32 before = GetValue();
    LControlPane::SetValue(inValue);
    // Sent only on a change to 1: setting 1 again or going back to 0 sends no msg_ControlClicked.
    if (before != GetValue() && GetValue() == 1)
        BroadcastMessage(msg_ControlClicked, static_cast<LControl*>(this));
}

void LRadioButton::HotSpotResult(SInt16)
{
    SetValue(1);
}

LRadioButton::LRadioButton(LStream* inStream, ClassIDT inImpID) : LControlPane(inStream, inImpID) {}
