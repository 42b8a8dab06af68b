/*
 * Drives a bevel button control through data tags for its content, graphic alignment and menu, and
 * turns a click into a value change or a broadcast. Both constructors end in SetUp, which hands
 * the control its content and alignment and finds the menu. HotSpotResult then looks at the menu
 * first and the behaviour second. The menu found in SetUp and its ownership flag decide what the
 * destructor releases.
 */
#include "platform/powerplant/LBevelButton.h"

#include "platform/powerplant/LStream.h"
#include "platform/ui/Menus.h"

LBevelButton::LBevelButton(const SPaneInfo& inPaneInfo, MessageT inValueMessage, SInt16 inBevelProc,
                           SInt16 inBehavior, const ControlButtonContentInfo& inContent, ResIDT inMenuID,
                           ResIDT inTextTraitsID, ConstStringPtr inTitle, SInt32 inInitialValue,
                           SInt16 inGraphicAlignment, ClassIDT inImpID)
    : LControlPane(inPaneInfo, inImpID, inBevelProc, inTitle, inTextTraitsID, inValueMessage, inInitialValue, 0, 1),
      mBehavior(inBehavior)
{
    SetUp(inContent, inMenuID, inGraphicAlignment);
}

LBevelButton::LBevelButton(LStream* inStream, ClassIDT inImpID) : LControlPane(inStream, inImpID)
{
    SInt16 contentType = 0, contentResID = 0, alignment = 0;
    ResIDT menuID = 0;
    *inStream >> mBehavior >> contentType >> contentResID >> menuID >> alignment;
    // An unknown behaviour number from the stream is taken as a push button.
    if (mBehavior != kControlBehaviorToggles && mBehavior != kControlBehaviorSticky)
        mBehavior = kControlBehaviorPushbutton;
    ControlButtonContentInfo content{contentType, {0}};
    content.u.resID = contentResID;
    if (contentType != kControlContentIconSuiteRes && contentType != kControlContentCIconRes &&
        contentType != kControlContentPictRes && contentType != kControlContentICONRes)
        content = ControlButtonContentInfo{kControlContentTextOnly, {0}};  // handles cannot come from a stream
    SetUp(content, menuID, alignment);
}

void LBevelButton::SetUp(const ControlButtonContentInfo& inContent, ResIDT inMenuID, SInt16 inGraphicAlignment)
{
    // Called from the constructors, so this class's SetContentInfo runs even when a subclass
    // overrides it.
    SetContentInfo(inContent);
    SetDataTag(0, kControlBevelButtonGraphicAlignTag, sizeof inGraphicAlignment, &inGraphicAlignment);
    if (inMenuID != 0) {
        // The menu list is searched first; a menu loaded by GetMenu is marked as owned, and if
        // both calls fail the button works without a menu.
        mMenu = GetMenuHandle(inMenuID);
        if (!mMenu) {
            mMenu = GetMenu(inMenuID);
            mOwnsMenu = mMenu != nullptr;
        }
        if (mMenu)
            SetDataTag(0, kControlBevelButtonMenuRefTag, sizeof mMenu, &mMenu);
    }
}

LBevelButton::~LBevelButton()
{
    if (mMenu) {
        // The control lets go of the menu before DisposeMenu, so it is not left with a freed
        // handle. A shared menu is unhooked too but not disposed.
        MenuRef none = nullptr;
        SetDataTag(0, kControlBevelButtonMenuRefTag, sizeof none, &none);
    }
    if (mOwnsMenu && mMenu)
        DisposeMenu(mMenu);
}

SInt16 LBevelButton::GetCurrentMenuItem() const
{
    SInt16 item = 0;
    GetDataTag(0, kControlBevelButtonMenuValueTag, sizeof item, &item);
    return item;
}

void LBevelButton::SetCurrentMenuItem(SInt16 inItem)
{
    SetDataTag(0, kControlBevelButtonMenuValueTag, sizeof inItem, &inItem);
}

void LBevelButton::SetContentInfo(const ControlButtonContentInfo& inContent)
{
    ControlButtonContentInfo content = inContent;
    SetDataTag(0, kControlBevelButtonContentTag, sizeof content, &content);
    Refresh();
}

void LBevelButton::GetContentInfo(ControlButtonContentInfo& outContent) const
{
    GetDataTag(0, kControlBevelButtonContentTag, sizeof outContent, &outContent);
}

void LBevelButton::HotSpotResult(SInt16)
{
    if (mMenu) {
        // Widened to 32 bits for the listeners; the pointer is to a local, so it is good only
        // during the broadcast.
        SInt32 item = GetCurrentMenuItem();
        if (mValueMessage != msg_Nothing)
            BroadcastMessage(mValueMessage, &item);
        return;
    }
    switch (mBehavior) {
    case kControlBehaviorToggles:
        SetValue(GetValue() ? 0 : 1);
        break;
    case kControlBehaviorSticky:
        // A click on a button that is already on changes nothing.
        if (GetValue() == 0)
            SetValue(1);
        break;
    default:
        BroadcastValueMessage();
        break;
    }
}
