/*
 * Makes a push button, in code with a range of 0 to 1 starting at 0, and marks it as default on
 * request.
 */
#include "platform/powerplant/LPushButton.h"

#include "platform/powerplant/LStream.h"

LPushButton::LPushButton(const SPaneInfo& inPaneInfo, MessageT inValueMessage, ConstStringPtr inTitle,
                         SInt16 inKind, ResIDT inTextTraitsID, ClassIDT inImpID)
    : LControlPane(inPaneInfo, inImpID, inKind, inTitle, inTextTraitsID, inValueMessage, 0, 0, 1)
{
}

LPushButton::LPushButton(LStream* inStream, ClassIDT inImpID) : LControlPane(inStream, inImpID)
{
    Boolean isDefault = false;
    *inStream >> isDefault;
    if (isDefault)
        SetDefaultButton(true);
}

void LPushButton::SetDefaultButton(Boolean inDefault)
{
    // Set along with the control's own flag, since IsDefaultButton answers from this field without
    // asking the control.
    mIsDefault = inDefault;
    Boolean flag = inDefault;
    SetDataTag(0, 'dflt', sizeof flag, &flag);
    Refresh();
}
