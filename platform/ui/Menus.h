// Menu Manager, headless: menus with items (text, marks, command keys, styles, reference
// constants, enabled state), the menu list, and popup and contextual menus whose choice a test
// scripts (UITestDriver.h).
#pragma once

#include "platform/ui/Controls.h"
#include "platform/core/RefCon.h"

using MenuID = SInt16;
using MenuItemIndex = UInt16;
using MenuCommand = UInt32;
using CharParameter = SInt16;
using MenuAttributes = UInt32;
using MenuItemAttributes = UInt32;
using MenuHandle = MenuRef;

// Mark values for SetItemMark. noMark is 0, which is also what GetItemMark gives for an item that
// does not exist.
enum : CharParameter { noMark = 0, checkMark = 0x12, diamondMark = 0x13, commandMark = 0x11 };
// hMenuCmd in an item's key byte says that its mark byte is a submenu id. kInsertHierarchicalMenu
// is passed to InsertMenu as beforeID and puts the menu outside the bar.
enum : SInt16 { hMenuCmd = 0x1B, hierMenu = -1, kInsertHierarchicalMenu = -1 };
// ChangeMenuItemAttributes and GetMenuItemAttributes work with the disabled and separator bits.
enum : MenuItemAttributes {
    kMenuItemAttrDisabled = 1 << 0, kMenuItemAttrIconDisabled = 1 << 1,
    kMenuItemAttrSubmenuParentChoosable = 1 << 2, kMenuItemAttrDynamic = 1 << 3,
    kMenuItemAttrNotPreviousAlternate = 1 << 4, kMenuItemAttrHidden = 1 << 5,
    kMenuItemAttrSeparator = 1 << 6, kMenuItemAttrSectionHeader = 1 << 7,
    kMenuItemAttrIgnoreMeta = 1 << 8,
};

// Contextual menus.
enum : UInt32 {
    kCMHelpItemNoHelp = 0, kCMHelpItemAppleGuide = 1, kCMHelpItemOtherHelp = 2,
    // ContextualMenuSelect reports one of the first two in its outUserSelectionType.
    kCMNothingSelected = 0, kCMMenuItemSelected = 1, kCMShowHelpSelected = 3,
};

enum : OSStatus {
    menuPropertyInvalidErr = -5603, menuPropertyNotFoundErr = -5604, menuNotFoundErr = -5620,
    menuUsesSystemDefErr = -5621, menuItemNotFoundErr = -5622, menuInvalidErr = -5623,
};

// The caller disposes of the new menu with DisposeMenu or ReleaseMenu. A null title is taken as
// empty.
MenuRef NewMenu(MenuID menuID, ConstStr255Param menuTitle);
OSStatus CreateNewMenu(MenuID inMenuID, MenuAttributes inMenuAttributes, MenuRef* outMenuRef);
// Null if the resource can't be had or is too short for its header and title; an item cut off at
// the end is left out.
MenuRef GetMenu(SInt16 resourceID);  // from a 'MENU' resource
void DisposeMenu(MenuRef theMenu);
OSStatus RetainMenu(MenuRef inMenu);
OSStatus ReleaseMenu(MenuRef inMenu);
// 0 for a handle that is not a live menu.
ItemCount GetMenuRetainCount(MenuRef inMenu);
MenuID GetMenuID(MenuRef menu);
void SetMenuID(MenuRef menu, MenuID menuID);
// The buffer must hold a full Str255, as up to 256 bytes are written. Returns title itself, or
// null if title is null.
StringPtr GetMenuTitle(MenuRef menu, Str255 title);
OSStatus SetMenuTitle(MenuRef menu, ConstStr255Param title);
Boolean IsValidMenu(MenuRef inMenu);

// Items. AppendMenu and InsertMenuItem read the metacharacters ; ^ ! < / ( of the text;
// AppendMenuItemText, InsertMenuItemText and SetMenuItemText take the text as it stands.
void AppendMenu(MenuRef menu, ConstStr255Param data);
// An afterItem of 0 inserts at the top, and one beyond the last item appends.
void InsertMenuItem(MenuRef theMenu, ConstStr255Param itemString, MenuItemIndex afterItem);
OSStatus AppendMenuItemText(MenuRef menu, ConstStr255Param inString);
OSStatus InsertMenuItemText(MenuRef menu, ConstStr255Param inString, MenuItemIndex afterItem);
void DeleteMenuItem(MenuRef theMenu, MenuItemIndex item);
// A count that runs past the end removes what is there; a firstItem out of range is an error and
// removes nothing.
OSStatus DeleteMenuItems(MenuRef theMenu, MenuItemIndex firstItem, ItemCount numItems);
UInt16 CountMenuItems(MenuRef theMenu);
SInt16 CountMItems(MenuRef theMenu);
void SetMenuItemText(MenuRef theMenu, MenuItemIndex item, ConstStr255Param itemString);
// Gives an empty string if the item does not exist. The buffer must be a full Str255.
void GetMenuItemText(MenuRef theMenu, MenuItemIndex item, Str255 itemString);
void SetItemMark(MenuRef theMenu, MenuItemIndex item, CharParameter markChar);
void GetItemMark(MenuRef theMenu, MenuItemIndex item, CharParameter* markChar);
void CheckMenuItem(MenuRef theMenu, MenuItemIndex item, Boolean checked);
void CheckItem(MenuRef theMenu, MenuItemIndex item, Boolean checked);
void SetItemCmd(MenuRef theMenu, MenuItemIndex item, CharParameter cmdChar);
void GetItemCmd(MenuRef theMenu, MenuItemIndex item, CharParameter* cmdChar);
void SetItemStyle(MenuRef theMenu, MenuItemIndex item, StyleParameter chStyle);
void GetItemStyle(MenuRef theMenu, MenuItemIndex item, Style* chStyle);
OSErr SetMenuItemRefCon(MenuRef menu, MenuItemIndex item, URefCon refCon);
OSErr GetMenuItemRefCon(MenuRef menu, MenuItemIndex item, URefCon* refCon);
OSStatus SetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand commandID);
OSStatus GetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand* outCommandID);
// itemIndex picks the nth match, starting at 1. Either output may be null.
OSStatus GetIndMenuItemWithCommandID(MenuRef menu, MenuCommand commandID, UInt32 itemIndex,
                                     MenuRef* outMenu, MenuItemIndex* outIndex);
// The id is resolved when the submenu is needed, so that menu may be inserted later.
OSErr SetMenuItemHierarchicalID(MenuRef menu, MenuItemIndex item, MenuID hierID);
OSErr GetMenuItemHierarchicalID(MenuRef menu, MenuItemIndex item, MenuID* outHierID);
OSStatus SetMenuItemHierarchicalMenu(MenuRef menu, MenuItemIndex item, MenuRef hierMenu);
// noErr with a null menu means that the item exists but no submenu was found.
OSStatus GetMenuItemHierarchicalMenu(MenuRef menu, MenuItemIndex item, MenuRef* outHierMenu);
OSStatus ChangeMenuItemAttributes(MenuRef menu, MenuItemIndex item, MenuItemAttributes setTheseAttributes,
                                  MenuItemAttributes clearTheseAttributes);
OSStatus GetMenuItemAttributes(MenuRef menu, MenuItemIndex item, MenuItemAttributes* outAttributes);
// Pass item 0 to enable or disable the menu as a whole.
void EnableMenuItem(MenuRef theMenu, MenuItemIndex item);
void DisableMenuItem(MenuRef theMenu, MenuItemIndex item);
Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item);
void EnableItem(MenuRef theMenu, MenuItemIndex item);
void DisableItem(MenuRef theMenu, MenuItemIndex item);

// The menu list (menu bar and hierarchical menus).
void InsertMenu(MenuRef theMenu, MenuID beforeID);
void DeleteMenu(MenuID menuID);
// Empties both the bar and the hierarchical menus; the menus themselves stay allocated.
void ClearMenuBar();
// Finds menus in the menu list, not ones that were merely created.
MenuRef GetMenuHandle(MenuID menuID);
MenuRef GetMenuRef(MenuID menuID);
void DrawMenuBar();
void InvalMenuBar();
void FlashMenuBar(MenuID menuID);

// Choosing: the scripted choice of UITestDriver.h answers these; with none queued, nothing is
// chosen (0). The result is (menu id << 16) | item.
SInt32 PopUpMenuSelect(MenuRef menu, SInt16 top, SInt16 left, MenuItemIndex popUpItem);
// Uses up one queued choice per call, even when that choice fits no menu; a successful one also
// sets the highlighted menu.
SInt32 MenuSelect(Point startPt);
// Sends Command keys to MenuKey and mouse-down events to MenuSelect; other events, and a null
// event, give 0.
SInt32 MenuEvent(const EventRecord* inEvent);
// Works from the command keys of the menus in the bar and does not touch the scripted choices.
SInt32 MenuKey(CharParameter ch);
// Returns userCanceledErr when nothing is chosen, so callers must tell that apart from a real
// failure. The three output pointers may be null.
OSStatus ContextualMenuSelect(MenuRef inMenu, Point inGlobalLocation, Boolean inReserved,
                              UInt32 inHelpType, ConstStr255Param inHelpItemString,
                              const void* inSelection, UInt32* outUserSelectionType,
                              MenuID* outMenuID, MenuItemIndex* outMenuItem);
// True for a mouse-down with the Control key held; a null event gives false.
Boolean IsShowContextualMenuClick(const EventRecord* inEvent);
OSStatus InitContextualMenus();
