// The menu part of a control that chooses from a menu (a pop-up button): the menu, whether the
// control owns it, and the current item, which is the control's value. After items are added
// or removed, SetMenuMinMax makes the control's range the items again.
#pragma once

#include "platform/powerplant/PPTypes.h"
#include "platform/ui/Menus.h"

class LControl;

class LMenuController {
public:
    explicit LMenuController(LControl* inControl);
    LMenuController(const LMenuController&) = delete;
    LMenuController& operator=(const LMenuController&) = delete;
    // Disposes an owned menu.
    virtual ~LMenuController();

    // Takes the menu of the id: the one in the menu list (shared), else one read from its
    // 'MENU' resource (owned), else a new empty menu of that id (owned).
    virtual void SetMenuID(ResIDT inMenuID);
    ResIDT GetMenuID() const { return mMenuID; }
    virtual void SetMacMenuH(MenuRef inMenu, Boolean inOwnsMenu = true);
    MenuRef GetMacMenuH() const { return mMenuH; }
    Boolean OwnsMenu() const { return mOwnsMenu; }
    // An owned menu becomes shared, or a shared one owned.
    void SetOwnsMenu(Boolean inOwnsMenu) { mOwnsMenu = inOwnsMenu; }

    SInt32 GetCurrentMenuItem() const;
    virtual void SetCurrentMenuItem(SInt32 inItem);
    SInt16 GetMenuItemCount() const;
    // The control's minimum becomes 1 and its maximum the item count.
    virtual void SetMenuMinMax();

    // Literal text unless metacharacters are to be read; answer the new item count.
    virtual SInt16 AppendMenu(ConstStringPtr inItemText, Boolean inIgnoreMetachars = true);
    virtual void InsertMenuItem(ConstStringPtr inItemText, SInt16 inAfterItem, Boolean inIgnoreMetachars = true);
    virtual void DeleteMenuItem(SInt16 inItem);
    virtual void DeleteAllMenuItems();
    virtual void SetMenuItemText(SInt16 inItem, ConstStringPtr inItemText);
    StringPtr GetMenuItemText(SInt16 inItem, Str255 outItemText) const;

    // An empty menu shared by every controller that shows nothing for a while.
    static MenuRef GetEmptyMenu();

protected:
    // The menu changed: a control showing it takes the new one.
    virtual void MenuChanged() {}

    LControl* mControl;
    MenuRef mMenuH = nullptr;
    ResIDT mMenuID = 0;
    Boolean mOwnsMenu = false;
};

// While it lives, the control shows the menu; the menu and the value it had come back after.
class StPopupMenuSetter {
public:
    StPopupMenuSetter(ControlRef inControl, MenuRef inMenu);
    ~StPopupMenuSetter();
    StPopupMenuSetter(const StPopupMenuSetter&) = delete;
    StPopupMenuSetter& operator=(const StPopupMenuSetter&) = delete;

private:
    ControlRef mControl;
    MenuRef mSavedMenu;
    SInt32 mSavedValue;
};
