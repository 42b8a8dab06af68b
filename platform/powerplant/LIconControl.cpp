/*
 * Feeds an icon control its content through tagged control data: both constructors, from
 * parameters or from a stream, end in one helper that sends the icon suite id.
 */
#include "platform/powerplant/LIconControl.h"

#include "platform/powerplant/LControlImp.h"
#include "platform/powerplant/LStream.h"

LIconControl::LIconControl(const SPaneInfo& inPaneInfo, MessageT inValueMessage, SInt16 inControlKind,
                           ResIDT inIconID, ClassIDT inImpID)
    : LControlPane(inPaneInfo, inImpID, inControlKind, nullptr, 0, inValueMessage, 0, 0, 0)
{
    SetIconSuiteID(inControlKind, inIconID);
}

LIconControl::LIconControl(LStream* inStream, ClassIDT inImpID) : LControlPane(inStream, inImpID)
{
    ResIDT iconID = 0;
    *inStream >> iconID;
    // The base constructor has read its data by now, so the control kind is known and the icon id
    // is next in the stream.
    SetIconSuiteID(mControlImp->GetControlKind(), iconID);
}

void LIconControl::SetIconSuiteID(SInt16 inControlKind, ResIDT inIconID)
{
    // With an id of 0 or any other kind no tag is sent, and the content is left to be set later.
    if (inIconID != 0 && (inControlKind == kControlIconSuiteProc || inControlKind == kControlIconSuiteNoTrackProc)) {
        ControlButtonContentInfo content{kControlContentIconSuiteRes, {0}};
        content.u.resID = inIconID;
        SetDataTag(0, kControlIconContentTag, sizeof content, &content);
    }
}

void LIconControl::SetIconAlignment(SInt16 inAlignment)
{
    SetDataTag(0, kControlIconAlignmentTag, sizeof inAlignment, &inAlignment);
    Refresh();
}
