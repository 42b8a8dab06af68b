#include "platform/powerplant/LPushButton.h"

LPushButton::LPushButton(const SPaneInfo& inPaneInfo, MessageT inValueMessage, ConstStringPtr inTitle,
                         SInt16 inKind, ResIDT inTextTraitsID, ClassIDT inImpID)
    : LControlPane(inPaneInfo, inImpID, inKind, inTitle, inTextTraitsID, inValueMessage, 0, 0, 1)
{
}

void LPushButton::SetDefaultButton(Boolean inDefault)
{
    mIsDefault = inDefault;
    Boolean flag = inDefault;
    SetDataTag(0, 'dflt', sizeof flag, &flag);
    Refresh();
}
