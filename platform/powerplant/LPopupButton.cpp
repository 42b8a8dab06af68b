#include "platform/powerplant/LPopupButton.h"

#include "platform/powerplant/LControlImp.h"
#include "platform/powerplant/LStream.h"

LPopupButton::LPopupButton(const SPaneInfo& inPaneInfo, MessageT inValueMessage, ResIDT inMenuID,
                           ConstStringPtr inTitle, SInt32 inInitialItem, ResIDT inTextTraitsID, SInt16 inKind,
                           ClassIDT inImpID)
    : LControlPane(inPaneInfo, inImpID, inKind, inTitle, inTextTraitsID, inValueMessage),
      LMenuController(this)
{
    StopBroadcasting();
    SetMenuID(inMenuID);
    SetValue(inInitialItem);
    mControlImp->SetValue(mValue);
    StartBroadcasting();
}

LPopupButton::LPopupButton(LStream* inStream, ClassIDT inImpID)
    : LControlPane(inStream, inImpID), LMenuController(this)
{
    const SInt32 initialItem = mValue;
    ResIDT menuID = 0;
    *inStream >> menuID;
    StopBroadcasting();
    SetMenuID(menuID);
    SetValue(initialItem);
    mControlImp->SetValue(mValue);  // the control shows it even when the value stayed
    StartBroadcasting();
}

LPopupButton::~LPopupButton()
{
    // The control lets go of the menu before the controller disposes of it.
    MenuRef none = nullptr;
    SetDataTag(0, kControlPopupButtonMenuRefTag, sizeof none, &none);
}

void LPopupButton::MenuChanged()
{
    MenuRef menu = mMenuH;
    SetDataTag(0, kControlPopupButtonMenuRefTag, sizeof menu, &menu);
    // A menu swapped for another passes through none, which emptied the control's range: the
    // new menu shows the value the button keeps.
    if (menu && mControlImp)
        mControlImp->SetValue(mValue);
}

void LPopupButton::HotSpotResult(SInt16) {}
