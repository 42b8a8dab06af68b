// The test driver: scripted mouse and keyboard input aimed at windows and controls, pumping the
// event loop, scripted menu choices, and screenshots of the whole screen (the visible windows
// composited in order over the desktop, with the menu bar) as PNG.
#pragma once

#include "platform/ui/Menus.h"

#include <string>
#include <vector>

namespace uitest {

// Menus: each popup, contextual or menu-bar choice takes the next queued answer. An answer
// naming an item that is missing, disabled or a separator chooses nothing.
struct MenuChoice {
    MenuID menuID;        // the menu shown, or one of its submenus; 0 dismisses
    MenuItemIndex item;
    std::string text;     // when set, the item with this text
};
struct MenuShown {
    MenuID menuID;
    Point where;  // global top left
};
void QueueMenuChoice(MenuID menuID, MenuItemIndex item);
void QueueMenuChoiceByText(MenuID menuID, const std::string& text);
void QueueMenuDismissal();
std::vector<MenuShown> MenusShown();
void ResetMenus();

// Coordinates.
Point GlobalPoint(WindowRef window, Point local);
Point ControlCenter(ControlRef control);  // global
Point TitleBarPoint(WindowRef window);     // global, a spot of the title bar away from its boxes

// Input: posted into the event queue; nothing happens until the events are pumped or a
// tracking loop takes them.
void Click(Point global, UInt32 modifiers = 0, UInt32 clickCount = 1);
void Drag(Point from, Point to, int steps = 4, UInt32 modifiers = 0);
void PressKey(UInt8 charCode, UInt32 keyCode, UInt32 modifiers = 0);
void Type(const std::string& text, UInt32 modifiers = 0);
UInt32 KeyCodeFor(UInt8 charCode);

// Delivers every queued event to the event dispatcher target; answers how many were taken
// by a handler. Events no handler takes are dropped, unless the class library's dispatcher takes
// them as classic events (platform/events/ClassicDispatch.h).
int PumpEvents();

// Screen.
void CompositeScreen();
OSErr WriteScreenPNG(const std::string& path);
std::vector<UInt8> ScreenRGB(int* width, int* height);
// One window, frame and content, as the screen shows it.
OSErr WriteWindowPNG(WindowRef window, const std::string& path);
// Draws a menu open at a place of the screen in the next screenshots (null clears it).
void ShowMenuOnScreen(MenuRef menu, Point topLeft);
// Draws the current cursor at the mouse in the next screenshots (theme cursors as the arrow).
void ShowCursorOnScreen(bool show);

// Disposes every window and menu the tests made and clears every script and record of the
// window, menu, help and file-chooser families.
void Reset();

}  // namespace uitest
