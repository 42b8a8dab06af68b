/*
 * Gives a control pane the range 0 to 2 and turns each completed click into a new value.
 */
#include "platform/powerplant/LCheckBox.h"

LCheckBox::LCheckBox(const SPaneInfo& inPaneInfo, MessageT inValueMessage, SInt32 inValue, ConstStringPtr inTitle,
                     ResIDT inTextTraitsID, ClassIDT inImpID, SInt16 inKind)
    : LControlPane(inPaneInfo, inImpID, inKind, inTitle, inTextTraitsID, inValueMessage, inValue, 0, 2)
{
}

void LCheckBox::HotSpotResult(SInt16)
{
    // Mixed counts as not on, so 2 becomes 1.
    SetValue(GetValue() == 1 ? 0 : 1);
}

LCheckBox::LCheckBox(LStream* inStream, ClassIDT inImpID) : LControlPane(inStream, inImpID) {}
