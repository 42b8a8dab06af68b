#include "platform/powerplant/LPopupButton.h"

LPopupButton::LPopupButton(const SPaneInfo& inPaneInfo, MessageT inValueMessage, ResIDT inMenuID,
                           ConstStringPtr inTitle, SInt32 inInitialItem, ResIDT inTextTraitsID, SInt16 inKind,
                           ClassIDT inImpID)
    : LControlPane(inPaneInfo, inImpID, inKind, inTitle, inTextTraitsID, inValueMessage),
      LMenuController(this)
{
    StopBroadcasting();
    SetMenuID(inMenuID);
    SetValue(inInitialItem);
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
}

void LPopupButton::HotSpotResult(SInt16) {}
