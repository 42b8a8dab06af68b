// Window Manager, headless: windows with classes, attributes, groups and activation scopes, kept
// in one front-to-back list; each window draws into its own offscreen port and the screen shows
// the visible windows composited in order (UITestDriver.h).
#pragma once

#include "platform/alerts/DialogTypes.h"
#include "platform/events/CarbonEvents.h"
#include "platform/quickdraw/QuickDraw.h"

// Declares the interface a client uses to create, order, place, draw and track windows, all
// through opaque references whose layout stays out of the header. A client creates a window, shows
// it, then pumps events: FindWindow turns a mouse point into a part code and a window, and that
// code picks the tracking call to make next. Drawing goes through the window's port, and redraws
// are bracketed by BeginUpdate and EndUpdate. Groups are counted by retain and release, whereas a
// window lasts until DisposeWindow. Most calls that can fail return an OSStatus and hand their
// result back through a pointer.
struct OpaqueWindowPtr;
struct OpaqueWindowGroupRef;
using WindowRef = OpaqueWindowPtr*;
using WindowPtr = WindowRef;
using WindowGroupRef = OpaqueWindowGroupRef*;
using WindowClass = UInt32;
using WindowAttributes = UInt32;
using WindowGroupAttributes = UInt32;
using WindowActivationScope = UInt32;
using WindowRegionCode = UInt16;
using WindowPartCode = SInt16;
using WindowPositionMethod = UInt32;
using PropertyCreator = OSType;
using PropertyTag = OSType;

// The classes are plain numbers, not bits, so they must be compared for equality and never or-ed
// together: 1 | 2 gives 3, which is the modal class and not "either kind of alert".
enum : WindowClass {
    kAlertWindowClass = 1,
    kMovableAlertWindowClass = 2,
    kModalWindowClass = 3,
    kMovableModalWindowClass = 4,
    kFloatingWindowClass = 5,
    kDocumentWindowClass = 6,
    kUtilityWindowClass = 8,
    kHelpWindowClass = 10,
    kSheetWindowClass = 11,
    kToolbarWindowClass = 12,
    kPlainWindowClass = 13,
    kOverlayWindowClass = 14,
    kSheetAlertWindowClass = 15,
    kAltPlainWindowClass = 16,
    kSimpleWindowClass = 18,
    kDrawerWindowClass = 20,
    // Meant as the class argument of searches such as GetFrontWindowOfClass, where it matches
    // whatever class a window has; it is not a class to create a window with.
    kAllWindowClasses = 0xFFFFFFFF,
};

enum : WindowAttributes {
    kWindowNoAttributes = 0,
    kWindowCloseBoxAttribute = 1u << 0,
    kWindowHorizontalZoomAttribute = 1u << 1,
    kWindowVerticalZoomAttribute = 1u << 2,
    // Two bits, 2 | 4 = 6. A nonzero result of attributes & 6 shows only that one direction is
    // allowed; compare the masked value with 6 to know that both are.
    kWindowFullZoomAttribute = kWindowHorizontalZoomAttribute | kWindowVerticalZoomAttribute,
    kWindowCollapseBoxAttribute = 1u << 3,
    kWindowResizableAttribute = 1u << 4,
    kWindowSideTitlebarAttribute = 1u << 5,
    kWindowToolbarButtonAttribute = 1u << 6,
    kWindowMetalAttribute = 1u << 8,
    kWindowNoUpdatesAttribute = 1u << 16,
    kWindowNoActivatesAttribute = 1u << 17,
    kWindowOpaqueForEventsAttribute = 1u << 18,
    kWindowCompositingAttribute = 1u << 19,
    kWindowNoShadowAttribute = 1u << 21,
    kWindowHideOnSuspendAttribute = 1u << 24,
    kWindowStandardHandlerAttribute = 1u << 25,
    kWindowHideOnFullScreenAttribute = 1u << 26,
    kWindowInWindowMenuAttribute = 1u << 27,
    kWindowLiveResizeAttribute = 1u << 28,
    kWindowIgnoreClicksAttribute = 1u << 29,
    // The unsigned 1u matters here: a signed 1 << 31 is negative and would not convert to the
    // enum's unsigned underlying type without narrowing, which is an error in an enumerator.
    kWindowNoConstrainAttribute = 1u << 31,
    // Works out to 1 | 6 | 8 | 16 = 31, the low five bits. The standard handler is not among them,
    // so a caller who wants it adds that bit.
    kWindowStandardDocumentAttributes = kWindowCloseBoxAttribute | kWindowFullZoomAttribute |
                                        kWindowCollapseBoxAttribute | kWindowResizableAttribute,
    kWindowStandardFloatingAttributes = kWindowCloseBoxAttribute | kWindowCollapseBoxAttribute,
};

// Alternatives, not flags: a window holds one scope at a time.
enum : WindowActivationScope {
    kWindowActivationScopeNone = 0,
    kWindowActivationScopeIndependent = 1,
    kWindowActivationScopeAll = 2,
};

// Single bits that combine, unlike the activation scopes above, so test them with a mask.
enum : WindowGroupAttributes {
    kWindowGroupAttrSelectAsLayer = 1 << 0,
    kWindowGroupAttrMoveTogether = 1 << 1,
    kWindowGroupAttrLayerTogether = 1 << 2,
    kWindowGroupAttrSharedActivation = 1 << 3,
    kWindowGroupAttrHideOnCollapse = 1 << 4,
};

// FindWindow parts.
enum : WindowPartCode {
    // inNoWindow and inDesk are both 0, so a switch can have a case for only one of them, and a
    // result of 0 doesn't tell the two apart.
    inNoWindow = 0, inMenuBar = 1, inSysWindow = 2, inDesk = 0, inContent = 3, inDrag = 4,
    inGrow = 5, inGoAway = 6, inZoomIn = 7, inZoomOut = 8, inCollapseBox = 11, inProxyIcon = 12,
    inToolbarButton = 13, inStructure = 15,
};

enum : WindowRegionCode {
    kWindowTitleBarRgn = 0, kWindowTitleTextRgn = 1, kWindowCloseBoxRgn = 2, kWindowZoomBoxRgn = 3,
    kWindowDragRgn = 5, kWindowGrowRgn = 6, kWindowCollapseBoxRgn = 7, kWindowTitleProxyIconRgn = 8,
    kWindowStructureRgn = 32, kWindowContentRgn = 33, kWindowUpdateRgn = 34, kWindowOpaqueRgn = 35,
    kWindowGlobalPortRgn = 40,
};

// The same numbers as the matching WindowRegionCode values, under the Bounds names. These are 32
// bits wide, but the values fit the 16-bit code that GetWindowBounds takes.
enum : UInt32 { kWindowStructureRgnBounds = 32, kWindowContentRgnBounds = 33,
                kWindowGlobalPortRgnBounds = 40 };

// Window manager result codes.
enum : OSStatus {
    // Shares -5600 with errInvalidWindowRef, so the two names are interchangeable in a comparison
    // but can't both be cases of one switch.
    errInvalidWindowPtr = -5600,
    errInvalidWindowRef = -5600,
    errUnsupportedWindowAttributesForClass = -5601,
    errWindowDoesNotHaveProxy = -5602,
    errInvalidWindowProperty = -5603,
    errWindowPropertyNotFound = -5604,
    errUnrecognizedWindowClass = -5605,
    errCorruptWindowDescription = -5606,
    errUserWantsToDragWindow = -5607,
    errWindowsAlreadyInitialized = -5608,
    errFloatingWindowsNotInitialized = -5609,
    errWindowNotFound = -5610,
    errWindowDoesNotFitOnscreen = -5611,
    windowAttributeImmutableErr = -5612,
    windowAttributesConflictErr = -5613,
    windowManagerInternalErr = -5614,
    windowWrongStateErr = -5615,
    windowGroupInvalidErr = -5616,
    windowAppModalStateAlreadyExistsErr = -5617,
    windowNoAppModalStateErr = -5618,
};

// The height of a document window's title bar, and the window never placed.
enum : SInt16 { kWindowTitleBarHeight = 22 };
// A sentinel position far off any usual screen yet inside the 16-bit range of a coordinate, which
// ends at -32768. Compare both coordinates with it before treating a stored position as real.
constexpr Point kWindowNeverPlaced{-30000, -30000};

// Creation.
OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes,
                         const Rect* contentBounds, WindowRef* outWindow);
// The title is a Pascal string: its first byte is the length, so it holds at most 255 characters.
// There is no status here, so the returned reference is the caller's only sign of the outcome.
WindowRef NewCWindow(void* storage, const Rect* boundsRect, ConstStr255Param title, Boolean visible,
                     SInt16 procID, WindowRef behind, Boolean goAwayFlag, SInt32 refCon);
WindowRef NewWindow(void* storage, const Rect* boundsRect, ConstStr255Param title, Boolean visible,
                    SInt16 procID, WindowRef behind, Boolean goAwayFlag, SInt32 refCon);
WindowRef GetNewCWindow(SInt16 windowID, void* storage, WindowRef behind);
// The reference is dead afterwards, so drop stored copies. When disposing while walking the list,
// fetch GetNextWindow first, since the disposed window can no longer be asked for its successor.
void DisposeWindow(WindowRef window);
OSStatus CreateWindowFromResource(SInt16 resID, WindowRef* outWindow);

namespace platform::ui {
// A 'WIND' resource: bounds, procID, visible, goAway, refCon, title, then an optional position word.
struct WindowTemplate {
    // A Rect is ordered top, left, bottom, right: {200, 200, 380, 620} is 420 wide and 180 high.
    Rect bounds{};
    SInt16 procID = 0;
    bool visible = false;
    bool goAway = false;
    SInt32 refCon = 0;
    // Zeroed, so its length byte is 0 and the default title is a valid empty string.
    Str255 title{};
    UInt16 position = 0;  // 0 when the resource has none
};
// False for a missing or too short resource.
bool GetWindowTemplate(SInt16 windowID, WindowTemplate& out);
// Whether a window shown now reaches a person: a display is open, or the process asked for
// offscreen windows (CARBON_HEADLESS, the tests). Without either a window would wait unseen.
bool WindowsCanBeSeen();
}  // namespace platform::ui

// Class, attributes, kind, title, reference constant.
OSStatus GetWindowClass(WindowRef window, WindowClass* outClass);
OSStatus HIWindowChangeClass(WindowRef window, WindowClass newClass);
OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* outAttributes);
// Bits in neither mask keep their value. With attributes 9, setting 16 and clearing 8 gives 17.
OSStatus ChangeWindowAttributes(WindowRef window, WindowAttributes setTheseAttributes,
                                WindowAttributes clearTheseAttributes);
SInt16 GetWindowKind(WindowRef window);
void SetWindowKind(WindowRef window, SInt16 kind);
void SetWTitle(WindowRef window, ConstStr255Param title);
void GetWTitle(WindowRef window, Str255 title);
// The untyped pointer keeps CFString out of this header, at the price that the compiler accepts
// any pointer; pass a CFStringRef.
OSStatus SetWindowTitleWithCFString(WindowRef window, const void* cfString);

// The colour the window's content is cleared to: new and grown pixels take it and it is the
// port's back colour. Dialog, alert, sheet, floating and utility windows start with the theme's
// dialog background, the others with white.
OSStatus SetWindowContentColor(WindowRef window, const RGBColor* color);
OSStatus GetWindowContentColor(WindowRef window, RGBColor* color);
// The theme brush's colour as the content colour (Appearance.h's brushes).
OSStatus SetThemeWindowBackground(WindowRef window, SInt16 brush, Boolean update);
// The constant has 32 bits, too few for a pointer in a 64-bit process; attach such data with
// SetWindowProperty instead.
SInt32 GetWRefCon(WindowRef window);
void SetWRefCon(WindowRef window, SInt32 refCon);
Boolean IsValidWindowPtr(WindowRef window);

// Order, visibility, activation.
WindowRef FrontWindow();
WindowRef FrontNonFloatingWindow();
WindowRef GetFrontWindowOfClass(WindowClass inWindowClass, Boolean mustBeVisible);
// Continues a search begun with GetFrontWindowOfClass. Pass the same class and visibility flag at
// each step, and stop at null.
WindowRef GetNextWindowOfClass(WindowRef inWindow, WindowClass inWindowClass, Boolean mustBeVisible);
WindowRef GetWindowList();
WindowRef GetNextWindow(WindowRef window);
void ShowWindow(WindowRef window);
void HideWindow(WindowRef window);
void ShowHide(WindowRef window, Boolean showFlag);
Boolean IsWindowVisible(WindowRef window);
// Brings the window forward and activates it, whereas BringToFront changes only the order.
void SelectWindow(WindowRef window);
void BringToFront(WindowRef window);
void SendBehind(WindowRef window, WindowRef behindWindow);
OSStatus ActivateWindow(WindowRef window, Boolean activate);
Boolean IsWindowActive(WindowRef window);
Boolean IsWindowHilited(WindowRef window);
void HiliteWindow(WindowRef window, Boolean fHilite);
// The application's floating windows all hidden, and the ones hidden so shown again.
OSStatus HideFloatingWindows();
OSStatus ShowFloatingWindows();
Boolean AreFloatingWindowsVisible();
OSStatus SetWindowActivationScope(WindowRef window, WindowActivationScope scope);
OSStatus GetWindowActivationScope(WindowRef window, WindowActivationScope* scope);

// Groups.
OSStatus CreateWindowGroup(WindowGroupAttributes inAttributes, WindowGroupRef* outGroup);
// Balance each retain with one release. A created group starts with a count of 1; a retain makes
// it 2, and it then takes two releases to let it go.
OSStatus RetainWindowGroup(WindowGroupRef inGroup);
OSStatus ReleaseWindowGroup(WindowGroupRef inGroup);
ItemCount GetWindowGroupRetainCount(WindowGroupRef inGroup);
WindowGroupRef GetWindowGroupOfClass(WindowClass windowClass);
OSStatus GetWindowGroupAttributes(WindowGroupRef inGroup, WindowGroupAttributes* outAttributes);
OSStatus ChangeWindowGroupAttributes(WindowGroupRef inGroup, WindowGroupAttributes setTheseAttributes,
                                     WindowGroupAttributes clearTheseAttributes);
OSStatus SetWindowGroupParent(WindowGroupRef inGroup, WindowGroupRef inNewGroup);
WindowGroupRef GetWindowGroupParent(WindowGroupRef inGroup);
OSStatus SendWindowGroupBehind(WindowGroupRef inGroup, WindowGroupRef behindGroup);
OSStatus SetWindowGroup(WindowRef inWindow, WindowGroupRef inNewGroup);
WindowGroupRef GetWindowGroup(WindowRef inWindow);
WindowGroupRef GetRootWindowGroup();
OSStatus SetWindowGroupName(WindowGroupRef inGroup, const void* inName);
Boolean IsWindowContainedInGroup(WindowRef inWindow, WindowGroupRef inGroup);

// Geometry.
OSStatus GetWindowBounds(WindowRef window, WindowRegionCode regionCode, Rect* globalBounds);
// The region code says which rectangle is being given. With a 22-pixel title bar, a content top of
// 100 puts the structure's top at 78 or higher, so mixing up the codes shifts the window.
OSStatus SetWindowBounds(WindowRef window, WindowRegionCode regionCode, const Rect* globalBounds);
// The caller creates the region beforehand and disposes of it afterwards; the call only fills it
// in.
OSStatus GetWindowRegion(WindowRef window, WindowRegionCode inRegionCode, RgnHandle ioWinRgn);
Rect* GetWindowPortBounds(WindowRef window, Rect* bounds);
// Takes the horizontal coordinate first, while a Point stores the vertical one first. The position
// is that of the content's corner; MoveWindowStructure places the outer frame's corner instead.
void MoveWindow(WindowRef window, SInt16 hGlobal, SInt16 vGlobal, Boolean front);
OSStatus MoveWindowStructure(WindowRef window, SInt16 hGlobal, SInt16 vGlobal);
void SizeWindow(WindowRef window, SInt16 w, SInt16 h, Boolean fUpdate);
OSStatus RepositionWindow(WindowRef window, WindowRef parentWindow, WindowPositionMethod method);
OSStatus GetAvailableWindowPositioningBounds(GDHandle inDevice, Rect* outAvailableRect);
OSStatus GetWindowGreatestAreaDevice(WindowRef inWindow, WindowRegionCode inRegion,
                                     GDHandle* outGreatestDevice, Rect* outGreatestDeviceRect);

// Ports.
CGrafPtr GetWindowPort(WindowRef window);
WindowRef GetWindowFromPort(CGrafPtr port);
void SetPortWindowPort(WindowRef window);
EventTargetRef GetWindowEventTarget(WindowRef inWindow);

// Hit testing and tracking.
WindowPartCode FindWindow(Point thePoint, WindowRef* window);
// Follows the mouse until the button is released and returns true only if that happens inside the
// box. It doesn't close the window, which is left to the caller.
Boolean TrackGoAway(WindowRef window, Point thePt);
Boolean TrackBox(WindowRef window, Point thePt, WindowPartCode partCode);
// inZoomOut: to the standard state (the available screen, less the frame), remembering the
// content; inZoomIn: back to that content.
void ZoomWindow(WindowRef window, WindowPartCode partCode, Boolean front);
Boolean IsWindowInStandardState(WindowRef window, Point* inIdealSize, Rect* outIdealStandardState);
void DragWindow(WindowRef window, Point startPt, const Rect* boundsRect);
// The result packs the new height in the high word and the width in the low word: 300 wide by 200
// high is 200 * 65536 + 300 = 13107500. Zero means no change. bBox holds limits, not a place: top
// and left are the minimum height and width, bottom and right the maximum. Pass the two halves to
// SizeWindow to apply them.
SInt32 GrowWindow(WindowRef window, Point startPt, const Rect* bBox);
Boolean ResizeWindow(WindowRef window, Point startPoint, const Rect* sizeConstraints, Rect* newContentRect);

// Updates.
void BeginUpdate(WindowRef window);
// Pairs with BeginUpdate, which limits drawing to the area awaiting an update; without this call
// the window stays clipped to it.
void EndUpdate(WindowRef window);
// Adds to the area awaiting an update without drawing anything; ValidWindowRect takes area away
// again.
OSStatus InvalWindowRect(WindowRef window, const Rect* bounds);
OSStatus InvalWindowRgn(WindowRef window, RgnHandle region);
OSStatus ValidWindowRect(WindowRef window, const Rect* bounds);
OSStatus ValidWindowRgn(WindowRef window, RgnHandle region);
Boolean IsWindowUpdatePending(WindowRef window);
void DrawGrowIcon(WindowRef window);

// Properties.
OSStatus SetWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag,
                           UInt32 size, const void* buffer);
OSStatus GetWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag,
                           UInt32 bufferSize, UInt32* actualSize, void* buffer);
// Ask for the size first when a property's length varies, then give GetWindowProperty a buffer of
// that size. A property is found by creator and tag together, so both must match those it was set
// with.
OSStatus GetWindowPropertySize(WindowRef window, PropertyCreator creator, PropertyTag tag, UInt32* size);
OSStatus RemoveWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag);

// Window procIDs of NewCWindow.
enum : SInt16 {
    // Adding 8 gives the zooming variants: documentProc 0 becomes zoomDocProc 8, and noGrowDocProc
    // 4 becomes zoomNoGrow 12.
    documentProc = 0, dBoxProc = 1, plainDBox = 2, altDBoxProc = 3, noGrowDocProc = 4,
    movableDBoxProc = 5, zoomDocProc = 8, zoomNoGrow = 12, floatProc = 1985, floatGrowProc = 1987,
    kWindowDocumentProc = 1024, kWindowFloatProc = 1057,
};

// The menu bar: FindWindow answers inMenuBar above this line.
enum : SInt16 { kMenuBarHeight = 22 };
SInt16 GetMBarHeight();
// Passing 0 removes the highlight, which a client does once a chosen menu command has been carried
// out.
void HiliteMenu(SInt16 menuID);
