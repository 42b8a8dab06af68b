/*
 * Ties a menu to a control whose value is the chosen item. SetMenuID finds or makes a menu and
 * hands it to SetMacMenuH, the place where the handle is swapped, an owned predecessor disposed
 * and the control's range set. The item calls edit the menu but leave the range alone, so
 * SetMenuMinMax has to follow when their number changes. StPopupMenuSetter works apart from this,
 * directly on a control.
 */
#include "platform/powerplant/LMenuController.h"

#include "platform/powerplant/LControl.h"
#include "platform/powerplant/UException.h"

LMenuController::LMenuController(LControl* inControl) : mControl(inControl) {}

LMenuController::~LMenuController()
{
    if (mOwnsMenu && mMenuH)
        DisposeMenu(mMenuH);
}

void LMenuController::SetMenuID(ResIDT inMenuID)
{
    MenuRef menu = GetMenuHandle(inMenuID);
    Boolean owns = false;
    if (!menu) {
        menu = GetMenu(inMenuID);
        if (!menu) {
            static const unsigned char kNoTitle[1] = {0};
            menu = NewMenu(inMenuID, kNoTitle);
        }
        ThrowIfNil_(menu);
        owns = true;
    }
    SetMacMenuH(menu, owns);
    // Set once more because SetMacMenuH took the id from the menu itself; the controller reports
    // the id that was asked for.
    mMenuID = inMenuID;
}

void LMenuController::SetMacMenuH(MenuRef inMenu, Boolean inOwnsMenu)
{
    // The handle is cleared and MenuChanged called before the disposal, so a control showing the
    // old menu can let go of it while it is still valid. Passing the same menu again skips this
    // and only updates the ownership.
    if (inMenu != mMenuH && mOwnsMenu && mMenuH) {
        MenuRef old = mMenuH;
        mMenuH = nullptr;
        MenuChanged();
        DisposeMenu(old);
    }
    mMenuH = inMenu;
    mOwnsMenu = inOwnsMenu && inMenu;
    mMenuID = inMenu ? ::GetMenuID(inMenu) : 0;
    MenuChanged();
    SetMenuMinMax();
}

SInt32 LMenuController::GetCurrentMenuItem() const
{
    return mControl->GetValue();
}

void LMenuController::SetCurrentMenuItem(SInt32 inItem)
{
    mControl->SetValue(inItem);
}

SInt16 LMenuController::GetMenuItemCount() const
{
    return mMenuH ? SInt16(CountMenuItems(mMenuH)) : 0;
}

void LMenuController::SetMenuMinMax()
{
    const SInt16 count = GetMenuItemCount();
    // The maximum is raised first, so that going from 0 to 5 items the minimum of 1 never stands
    // above it. An empty menu gives the range 0 to 0.
    mControl->SetMaxValue(count);
    mControl->SetMinValue(count > 0 ? 1 : 0);
}

SInt16 LMenuController::AppendMenu(ConstStringPtr inItemText, Boolean inIgnoreMetachars)
{
    if (!mMenuH)
        return 0;
    if (inIgnoreMetachars)
        AppendMenuItemText(mMenuH, inItemText);
    else
        ::AppendMenu(mMenuH, inItemText);
    // Counted afresh, since with metacharacters one string can hold several items.
    return GetMenuItemCount();
}

void LMenuController::InsertMenuItem(ConstStringPtr inItemText, SInt16 inAfterItem, Boolean inIgnoreMetachars)
{
    if (!mMenuH)
        return;
    // An inAfterItem of 0 puts the item before the first one.
    if (inIgnoreMetachars)
        InsertMenuItemText(mMenuH, inItemText, MenuItemIndex(inAfterItem));
    else
        ::InsertMenuItem(mMenuH, inItemText, MenuItemIndex(inAfterItem));
}

void LMenuController::DeleteMenuItem(SInt16 inItem)
{
    if (mMenuH && inItem >= 1 && inItem <= GetMenuItemCount())
        ::DeleteMenuItem(mMenuH, MenuItemIndex(inItem));
}

void LMenuController::DeleteAllMenuItems()
{
    if (mMenuH && GetMenuItemCount() > 0)
        DeleteMenuItems(mMenuH, 1, ItemCount(GetMenuItemCount()));
}

void LMenuController::SetMenuItemText(SInt16 inItem, ConstStringPtr inItemText)
{
    if (mMenuH && inItem >= 1 && inItem <= GetMenuItemCount())
        ::SetMenuItemText(mMenuH, MenuItemIndex(inItem), inItemText);
}

StringPtr LMenuController::GetMenuItemText(SInt16 inItem, Str255 outItemText) const
{
    // No menu or an index out of range thus leaves an empty string.
    outItemText[0] = 0;
    if (mMenuH && inItem >= 1 && inItem <= GetMenuItemCount())
        ::GetMenuItemText(mMenuH, MenuItemIndex(inItem), outItemText);
    return outItemText;
}

MenuRef LMenuController::GetEmptyMenu()
{
    // Made at first use and again if it was disposed meanwhile. Pass it to SetMacMenuH with
    // inOwnsMenu false, or that controller disposes the menu the others share.
    static MenuRef empty = nullptr;
    if (!empty || !IsValidMenu(empty)) {
        static const unsigned char kNoTitle[1] = {0};
        empty = NewMenu(0, kNoTitle);
    }
    return empty;
}

StPopupMenuSetter::StPopupMenuSetter(ControlRef inControl, MenuRef inMenu)
    : mControl(inControl), mSavedMenu(GetControlPopupMenuHandle(inControl)),
      mSavedValue(GetControl32BitValue(inControl))
{
    // The initializers have saved the old menu and value by now.
    SetControlPopupMenuHandle(inControl, inMenu);
}

StPopupMenuSetter::~StPopupMenuSetter()
{
    // The menu goes back before the value, so the value is set with its own menu in place.
    SetControlPopupMenuHandle(mControl, mSavedMenu);
    SetControl32BitValue(mControl, mSavedValue);
}
