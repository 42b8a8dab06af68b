// What the window, control and menu sources share: the records behind the opaque references
// and the window list. Nothing outside platform/ui includes this.
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TextEdit.h"
#include "platform/ui/Windows.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct OpaqueWindowGroupRef {
    static constexpr uint32_t kMagic = 0x57475250;  // 'WGRP'
    uint32_t magic = kMagic;
    WindowGroupAttributes attributes = 0;
    WindowGroupRef parent = nullptr;
    // Members front to back: child groups and windows, interleaved.
    struct Member {
        WindowGroupRef group = nullptr;
        WindowRef window = nullptr;
    };
    std::vector<Member> members;
    ItemCount retainCount = 1;
    WindowClass standardClass = 0;  // non-zero for the standard group of a class
    std::string name;
};

struct OpaqueWindowPtr {
    static constexpr uint32_t kMagic = 0x57494E44;  // 'WIND'
    uint32_t magic = kMagic;
    WindowClass windowClass = kDocumentWindowClass;
    WindowAttributes attributes = 0;
    WindowActivationScope scope = kWindowActivationScopeAll;
    SInt16 kind = 8;  // userKind
    SInt32 refCon = 0;
    Str255 title{};
    bool visible = false;
    bool active = false;
    bool hilited = false;
    bool updatePosted = false;
    int updateDepth = 0;
    Rect content{};                       // global
    RGBColor contentColor{0xFFFF, 0xFFFF, 0xFFFF};
    CGrafPtr port = nullptr;              // content, local coordinates from (0,0)
    GWorldPtr backing = nullptr;          // the port's pixels, the content's size
    RgnHandle updateRgn = nullptr;        // global
    RgnHandle savedVis = nullptr;         // the visible region outside BeginUpdate/EndUpdate
    WindowGroupRef group = nullptr;
    EventTargetRef target = nullptr;
    EventHandlerRef standardHandler = nullptr;
    EventHandlerRef basicHandler = nullptr;
    Rect userState{};                     // the content before ZoomWindow went to the standard state
    ControlRef root = nullptr;
    ControlRef focus = nullptr;
    std::map<std::pair<OSType, OSType>, std::vector<UInt8>> properties;
};

struct OpaqueControlRef {
    static constexpr uint32_t kMagic = 0x434E544C;  // 'CNTL'
    uint32_t magic = kMagic;
    WindowRef window = nullptr;
    ControlRef parent = nullptr;
    std::vector<ControlRef> children;
    ControlKind kind{kControlKindSignatureApple, kControlKindUserPane};
    SInt16 procID = 0;
    Rect bounds{};  // window-local
    Str255 title{};
    SInt32 value = 0, minimum = 0, maximum = 0, viewSize = 0;
    SInt32 refCon = 0;
    bool visible = true;
    bool enabled = true;   // EnableControl/DisableControl
    bool active = true;    // ActivateControl/DeactivateControl
    bool autoToggle = false;
    ControlPartCode hilite = kControlNoPart;
    ControlActionUPP action = nullptr;
    EventTargetRef target = nullptr;
    ControlID id{0, 0};
    ControlFontStyleRec fontStyle{};
    // Kind-specific state.
    MenuRef menu = nullptr;        // popup buttons and bevel buttons with menus
    bool ownsMenu = false;
    SInt16 menuID = 0;
    SInt16 menuValue = 0;
    TEHandle te = nullptr;         // edit text
    bool password = false;
    struct Tab {
        std::vector<UInt8> name;   // Pascal string
        SInt16 iconSuiteID = 0;
        bool enabled = true;
    };
    std::vector<Tab> tabs;
    ControlButtonContentInfo content{kControlContentTextOnly, {0}};
    SInt16 graphicAlignment = 0;
    bool indeterminate = false;
    bool animating = true;
    bool locked = false;
    bool checkCurrent = true;
    SInt32 increment = 0;
    SInt16 transform = 0;
    ControlUserPaneDrawUPP drawProc = nullptr;
    ControlKeyFilterUPP keyFilter = nullptr;
    std::map<std::pair<ControlPartCode, ResType>, std::vector<UInt8>> extraData;
};

struct OpaqueMenuRef {
    static constexpr uint32_t kMagic = 0x4D454E55;  // 'MENU'
    uint32_t magic = kMagic;
    MenuID id = 0;
    std::vector<UInt8> title;  // Pascal string
    struct Item {
        std::vector<UInt8> text;  // Pascal string
        CharParameter mark = 0;
        CharParameter cmdKey = 0;
        Style style = 0;
        URefCon refCon = 0;
        MenuCommand command = 0;
        bool enabled = true;
        bool separator = false;
        MenuID submenuID = 0;
        MenuRef submenu = nullptr;
        SInt16 iconID = 0;
    };
    std::vector<Item> items;
    bool enabled = true;
    ItemCount retainCount = 1;
    bool inserted = false;
    bool hierarchical = false;
    UInt32 refCon = 0;
    EventTargetRef target = nullptr;
};

namespace ui {

// The window list, front to back, as the groups order it.
std::vector<WindowRef> WindowList();
bool IsWindow(WindowRef w);
bool IsControl(ControlRef c);
bool IsMenu(MenuRef m);
std::vector<MenuRef> MenuBarMenus();
void DisposeAllMenus();

// Groups (WindowGroups.cpp).
bool IsGroup(WindowGroupRef g);
WindowGroupRef StandardGroup(WindowClass c);
void AddWindowToGroup(WindowRef w, WindowGroupRef group, bool front);
void RemoveWindowFromGroup(WindowRef w);
void MoveWindowBehind(WindowRef w, WindowRef behind);
void MoveWindowToFront(WindowRef w);

// The frame each class draws around the content (WindowFrames.cpp).
struct FrameInsets {
    SInt16 top, left, bottom, right;
};
FrameInsets Insets(WindowClass c);
Rect StructureBounds(WindowRef w);          // global
Rect TitleBarBounds(WindowRef w);           // global; empty without a title bar
Rect CloseBoxBounds(WindowRef w);
Rect CollapseBoxBounds(WindowRef w);
Rect ZoomBoxBounds(WindowRef w);
Rect GrowBoxBounds(WindowRef w);
WindowPartCode HitPart(WindowRef w, Point global);
void DrawFrame(WindowRef w, bool closePressed);  // into the current port, global coordinates
// The window's frame and content as the screen shows them, in a new offscreen world of the
// structure's bounds (global); null when memory runs out. The caller disposes of it.
GWorldPtr StructureImage(WindowRef w);
// The same into the current port at the window's global place.
void DrawStructure(WindowRef w);

// An open menu (MenuDrawing.cpp): where its items lie when its top left is at a point, the item
// at a point (0 for none or one that cannot be chosen), its drawing into the current port, and
// the person's choice from it on a desktop (menu id in the high word, item in the low; 0 none).
struct MenuLayout {
    Rect box;
    SInt16 lineHeight;
};
MenuLayout LayOutMenu(MenuRef m, Point topLeft);
MenuItemIndex MenuItemAt(MenuRef m, const MenuLayout& layout, Point p);
void DrawMenu(MenuRef m, Point topLeft, MenuItemIndex highlighted);
SInt32 TrackPopUpMenu(MenuRef m, Point topLeft, MenuItemIndex current);

// Events about a window, posted for its target (a classic form comes back from WaitNextEvent
// when no handler takes them).
void PostWindowEvent(WindowRef w, UInt32 kind);
bool IsKnownClass(WindowClass c);

// The state a control draws in, from its enabled, active and hilite state and its window's.
UInt32 DrawStateOf(ControlRef c, ControlPartCode part);
// An edit text field's text stands this far inside its bounds: clear of the well's edge and of
// the focus ring drawn along the inside of the bounds, with room to breathe.
constexpr SInt16 kEditTextPadH = 5, kEditTextPadV = 3;
Rect TabBounds(ControlRef c, size_t index);  // window-local
Rect TabContentRect(ControlRef c);

// Called when a window goes away, so the controls of the family drop what they keep.
void DisposeControlsOfWindow(WindowRef w);
// Help content kept for a control or window goes with it (HelpTags.cpp).
void ForgetHelpContent(void* object);
// Draws the window's controls into its port (outside an update too).
void DrawWindowControls(WindowRef w);

// Sets the port to the window's port for the life of the object.
class PortSetter {
public:
    explicit PortSetter(CGrafPtr port) { GetPort(&saved_); SetPort(port); }
    ~PortSetter() { SetPort(saved_); }
    PortSetter(const PortSetter&) = delete;
    PortSetter& operator=(const PortSetter&) = delete;
private:
    GrafPtr saved_ = nullptr;
};

// The default tracking and drawing as the bottom handler of the control's target (made with it).
void InstallBasicControlHandler(ControlRef c);
// The Control Manager's own drawing of a control, clipped to its bounds.
void DrawControlDefault(ControlRef c);
}  // namespace ui
