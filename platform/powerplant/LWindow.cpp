/*
 * Joins a Window Manager window to a tree of panes and a place in the chain of command. A
 * constructor turns attribute bits into a window class, makes the Mac window hidden and stores the
 * object's address in it as a property, which is how a WindowRef leads back to its object. Clicks,
 * updates and cursor changes come in here, are turned from global or port coordinates into pane
 * coordinates and go on to the LView part. When the window's size changes, the Mac window goes
 * first and SyncFrameToContent makes the pane frame follow.
 */
#include "platform/powerplant/LWindow.h"

#include "platform/powerplant/LStream.h"
#include "platform/powerplant/UCursor.h"
#include "platform/powerplant/UDesktop.h"
#include "platform/powerplant/UException.h"
#include "platform/powerplant/UReanimator.h"

#include <cstdint>

namespace {

// The window property that leads from a Window Manager window to its object.
constexpr PropertyCreator kPropertyCreator = 'PPlb';
constexpr PropertyTag kPropertyTag = 'LWin';

// The tests run in order, so modal wins over floating when both bits are set. The title bar bit
// then picks the variant: modal with a title bar is movable, and neither layer bit with no title
// bar gives a plain window. A floating window ignores the title bar bit.
WindowClass ClassFor(UInt32 inAttributes)
{
    if (inAttributes & windAttr_Modal)
        return (inAttributes & windAttr_TitleBar) ? kMovableModalWindowClass : kModalWindowClass;
    if (inAttributes & windAttr_Floating)
        return kFloatingWindowClass;
    return (inAttributes & windAttr_TitleBar) ? kDocumentWindowClass : kPlainWindowClass;
}

WindowAttributes MacAttributesFor(UInt32 inAttributes)
{
    WindowAttributes a = 0;
    if (inAttributes & windAttr_CloseBox)
        a |= kWindowCloseBoxAttribute;
    // Either bit asks for the same Mac attribute, so a size box alone already makes the Mac window
    // resizable.
    if (inAttributes & (windAttr_Resizable | windAttr_SizeBox))
        a |= kWindowResizableAttribute;
    if (inAttributes & windAttr_Zoomable)
        a |= kWindowFullZoomAttribute;
    if (inAttributes & windAttr_Collapsible)
        a |= kWindowCollapseBoxAttribute;
    if (inAttributes & windAttr_LiveResize)
        a |= kWindowLiveResizeAttribute;
    return a;
}

// Reverse of ClassFor as far as the layer goes. It also sorts classes ClassFor does not produce,
// such as sheets and alerts, because a constructor may be handed a WindowClass directly.
UInt32 LayerFor(WindowClass inClass)
{
    switch (inClass) {
    case kAlertWindowClass:
    case kMovableAlertWindowClass:
    case kModalWindowClass:
    case kMovableModalWindowClass:
    case kSheetWindowClass:
    case kSheetAlertWindowClass:
        return windAttr_Modal;
    case kFloatingWindowClass:
    case kUtilityWindowClass:
    case kToolbarWindowClass:
        return windAttr_Floating;
    default:
        return windAttr_Regular;
    }
}

// Describes a hidden, enabled pane the size of the bounds; only the size is taken, not the
// position on screen. Sizes are cut to 16 bits, so bounds wider or higher than 32767 do not fit.
SPaneInfo WindowPaneInfo(const Rect& inBounds)
{
    SPaneInfo info{};
    info.paneID = PaneIDT_Unspecified;
    info.width = SInt16(inBounds.right - inBounds.left);
    info.height = SInt16(inBounds.bottom - inBounds.top);
    info.visible = false;
    info.enabled = true;
    info.bindings = {true, true, true, true};
    return info;
}

// The image starts exactly as large as the content and unscrolled, the zeroed fields giving scroll
// position (0, 0) and no reconciling.
SViewInfo WindowViewInfo(const Rect& inBounds)
{
    SViewInfo info{};
    info.imageSize = {inBounds.right - inBounds.left, inBounds.bottom - inBounds.top};
    info.scrollUnit = {1, 1};
    return info;
}

// Maps the layer number of a stream to its attribute bit. An unknown number throws paramErr, so
// damaged window data stops the constructor before a Mac window exists.
UInt32 LayerAttribute(SInt16 inLayer)
{
    switch (inLayer) {
    case windLayer_Modal:
        return windAttr_Modal;
    case windLayer_Floating:
        return windAttr_Floating;
    case windLayer_Regular:
        return windAttr_Regular;
    default:
        Throw_(paramErr);
    }
}

// The 'WIND' resource the stream names; a window needs bounds the right way up.
platform::ui::WindowTemplate ReadWIND(ResIDT inID)
{
    platform::ui::WindowTemplate wind;
    if (!platform::ui::GetWindowTemplate(inID, wind))
        Throw_(resNotFound);
    // Only reversed edges are refused; empty bounds, such as top equal to bottom, pass.
    if (wind.bounds.bottom < wind.bounds.top || wind.bounds.right < wind.bounds.left)
        Throw_(paramErr);
    return wind;
}

}  // namespace

LWindow::LWindow(LCommander* inSuperCommander, const Rect& inGlobalBounds, ConstStringPtr inTitle,
                 UInt32 inAttributes)
    : LWindow(inSuperCommander, ClassFor(inAttributes), MacAttributesFor(inAttributes),
              inGlobalBounds, inTitle, inAttributes)
{
}

LWindow::LWindow(LCommander* inSuperCommander, WindowClass inClass, WindowAttributes inMacAttributes,
                 const Rect& inGlobalBounds, ConstStringPtr inTitle, UInt32 inAttributes)
    : LView(WindowPaneInfo(inGlobalBounds), WindowViewInfo(inGlobalBounds)),
      LCommander(inSuperCommander ? inSuperCommander : LCommander::GetDefaultCommander())
{
    // The layer follows the class the window really has.
    m_attributes = (inAttributes & ~UInt32(windAttr_Layers)) | LayerFor(inClass);
    // Bits are only added here, so that code asking HasAttribute, such as ObeyCommand for
    // cmd_Close and ResizeFrameBy, agrees with a Mac window made from explicit Mac attributes.
    if (inMacAttributes & kWindowCloseBoxAttribute)
        m_attributes |= windAttr_CloseBox;
    if (inMacAttributes & kWindowResizableAttribute)
        m_attributes |= windAttr_Resizable;
    MakeMacWindow(inClass, inMacAttributes, inGlobalBounds, inTitle);
    InitWindowState();
}

// Builds the window from two sources: the stream gives layer, attributes and size limits, and the
// 'WIND' resource it names gives bounds, title, close box and visibility. The super commander is
// the current default, which CreateWindow sets just before reading.
LWindow::LWindow(LStream* inStream) : LCommander(LCommander::GetDefaultCommander())
{
    SWindowInfo info{};
    ReadWindowInfo(inStream, info);
    // The layer field of the stream replaces whatever layer bits its attributes carry.
    UInt32 attributes = (info.attributes & ~UInt32(windAttr_Layers)) | LayerAttribute(info.layer);
    const platform::ui::WindowTemplate wind = ReadWIND(info.WINDid);
    // Must come before MacAttributesFor below, or the Mac window would be made without its close
    // box.
    if (wind.goAway)
        attributes |= windAttr_CloseBox;
    const WindowClass windowClass = ClassFor(attributes);
    m_attributes = (attributes & ~UInt32(windAttr_Layers)) | LayerFor(windowClass);

    const SPaneInfo paneInfo = WindowPaneInfo(wind.bounds);
    // The pane ID is the 'WIND' ID, which is what FindWindowByID compares.
    SetPaneID(info.WINDid);
    SetUserCon(info.userCon);
    SetFrameSizeRaw(paneInfo.width, paneInfo.height);
    SetFrameBinding(paneInfo.bindings);
    InitView(WindowViewInfo(wind.bounds));
    // Rect order is top, left, bottom, right, so heights and widths alternate: minimum 100 wide by
    // 50 high and maximum 600 by 400 is stored as {50, 100, 400, 600}.
    m_minMaxSize = Rect{info.minimumHeight, info.minimumWidth, info.maximumHeight, info.maximumWidth};
    m_standardSize = info.standardSize;
    // Only noted here. CreateWindow shows the window after FinishCreate, so it does not appear
    // half built.
    m_visibleWhenMade = wind.visible;

    MakeMacWindow(windowClass, MacAttributesFor(m_attributes), wind.bounds, wind.title);
    if (wind.position)
        RepositionWindow(m_macWindow, nullptr, wind.position);
    InitWindowState();
}

// The fields are read in the order they lie in the stream, width before height; changing the order
// of the chain would misread the fields after it.
void LWindow::ReadWindowInfo(LStream* inStream, SWindowInfo& outWindowInfo)
{
    ThrowIfNil_(inStream);
    *inStream >> outWindowInfo.WINDid >> outWindowInfo.layer >> outWindowInfo.attributes >>
        outWindowInfo.minimumWidth >> outWindowInfo.minimumHeight >> outWindowInfo.maximumWidth >>
        outWindowInfo.maximumHeight >> outWindowInfo.standardSize.width >>
        outWindowInfo.standardSize.height >> outWindowInfo.userCon;
}

// Runs last in construction and sets the pane states directly, without going through Show or
// Enable, which would reach the Mac window or the sub-panes.
void LWindow::InitWindowState()
{
    m_visible = triState_Off;
    m_active = triState_Latent;
    m_enabled = HasAttribute(windAttr_Enabled) ? triState_On : triState_Off;
}

void LWindow::MakeMacWindow(WindowClass inClass, WindowAttributes inMacAttributes, const Rect& inBounds,
                            ConstStringPtr inTitle)
{
    ThrowIfOSErr_(CreateNewWindow(inClass, inMacAttributes, &inBounds, &m_macWindow));
    ThrowIfNil_(m_macWindow);
    uintptr_t self = reinterpret_cast<uintptr_t>(this);
    // The property holds the address itself, so the object must not move or be copied while the
    // window lives. The size given here is the one FetchWindowObject checks.
    OSStatus err = SetWindowProperty(m_macWindow, kPropertyCreator, kPropertyTag, sizeof self, &self);
    if (err != noErr) {
        // The destructor does not run for an object whose constructor throws, so the Mac window
        // has to be disposed of here.
        DisposeWindow(m_macWindow);
        m_macWindow = nullptr;
        Throw_(err);
    }
    SetWindowKind(m_macWindow, PP_Window_Kind);
    if (inTitle)
        SetWTitle(m_macWindow, inTitle);
}

LWindow::~LWindow()
{
    // The panes go while the commander part still stands: commanders among them take
    // themselves out of the chain, so the commander part does not delete them a second time.
    DeleteAllSubPanes();
    if (m_macWindow) {
        // The property goes first, so that from here on FetchWindowObject no longer finds the
        // object being destroyed.
        RemoveWindowProperty(m_macWindow, kPropertyCreator, kPropertyTag);
        DisposeWindow(m_macWindow);
        m_macWindow = nullptr;
    }
    // By now the Mac window is gone and m_macWindow is nil; the desktop gets the pointer only to
    // forget the window by.
    UDesktop::WindowIsRemoved(this);
}

// Reads a 'PPob' of the same ID as the window, finishes it and shows it if its 'WIND' says so. The
// caller gets a complete window or an exception.
LWindow* LWindow::CreateWindow(ResIDT inWindowID, LCommander* inSuperCommander)
{
    LWindow* window = nullptr;
    {
        StReanimatorDefaults keepDefaults;
        // The stream constructor has no commander argument and picks up this default; nil stands
        // for the top commander.
        LCommander::SetDefaultCommander(inSuperCommander ? inSuperCommander : LCommander::GetTopCommander());
        LPane::SetDefaultView(nullptr);
        LAttachable::SetDefaultAttachable(nullptr);
        window = UReanimator::ReadObjects<LWindow>(ResType_PPob, inWindowID);
    }
    ThrowIfNil_(window);
    try {
        window->FinishCreate();
        if (window->GetVisibleWhenMade())
            window->Show();
    } catch (...) {
        // Deleting also disposes of the Mac window and the sub-panes, so a failure in FinishCreate
        // or Show leaves no half-made window behind.
        delete window;
        throw;
    }
    return window;
}

LWindow* LWindow::FetchWindowObject(WindowRef inWindow)
{
    // Known by the object it carries, not by its kind: owners give their windows kinds of their own.
    if (!inWindow || !IsValidWindowPtr(inWindow))
        return nullptr;
    uintptr_t self = 0;
    UInt32 size = 0;
    // Fails for windows made by other code, which carry no such property; callers must expect nil
    // for them.
    if (GetWindowProperty(inWindow, kPropertyCreator, kPropertyTag, sizeof self, &size, &self) != noErr ||
        size != sizeof self)
        return nullptr;
    return reinterpret_cast<LWindow*>(self);
}

// Walks the window list from front to back, hidden windows included, so of several windows with
// one ID the frontmost is found.
LWindow* LWindow::FindWindowByID(PaneIDT inWindowID)
{
    for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w))
        if (LWindow* obj = FetchWindowObject(w); obj && obj->GetPaneID() == inWindowID)
            return obj;
    return nullptr;
}

CGrafPtr LWindow::GetMacPort() const
{
    return m_macWindow ? GetWindowPort(m_macWindow) : nullptr;
}

WindowClass LWindow::GetWindowClassOf() const
{
    // Stays 0 if the Window Manager call fails.
    WindowClass c = 0;
    GetWindowClass(m_macWindow, &c);
    return c;
}

StringPtr LWindow::GetDescriptor(Str255 outDescriptor) const
{
    GetWTitle(m_macWindow, outDescriptor);
    return outDescriptor;
}

void LWindow::SetDescriptor(ConstStringPtr inDescriptor)
{
    SetWTitle(m_macWindow, inDescriptor);
}

// Visibility and activation ------------------------------------------------------------------

void LWindow::Show()
{
    if (IsVisible())
        return;
    // The Mac window is shown before the panes and Hide goes the other way round, so the panes
    // count as visible only while the Mac window is showing. The early return keeps the desktop
    // from being told twice.
    ShowWindow(m_macWindow);
    LView::Show();
    UDesktop::ShowDeskWindow(this);
}

void LWindow::Hide()
{
    if (!IsVisible())
        return;
    LView::Hide();
    HideWindow(m_macWindow);
    UDesktop::HideDeskWindow(this);
}

void LWindow::Select()
{
    UDesktop::SelectDeskWindow(this);
}

void LWindow::Activate()
{
    // A hidden window is never made active; activating twice does nothing.
    if (IsActive() || !IsVisible())
        return;
    LView::Activate();
}

void LWindow::Deactivate()
{
    if (!IsActive())
        return;
    LView::Deactivate();
}

void LWindow::ActivateSelf()
{
    if (HasAttribute(windAttr_Targetable))
        RestoreTarget();
}

void LWindow::DeactivateSelf()
{
    // Hands the target up to the super commander, so that keystrokes do not keep going to an
    // inactive window. ActivateSelf is the counterpart that brings the target back.
    if (IsOnDuty() && GetSuperCommander())
        SwitchTarget(GetSuperCommander());
}

void LWindow::Enable()
{
    // The attribute is kept in step with the pane state, as InitWindowState takes the initial
    // state from it.
    SetAttribute(windAttr_Enabled);
    LView::Enable();
}

void LWindow::Disable()
{
    ClearAttribute(windAttr_Enabled);
    LView::Disable();
}

// The super commander can refuse the removal; a window without one closes at once. The object may
// be gone on return, so callers must not touch its members afterwards.
void LWindow::AttemptClose()
{
    LCommander* super = GetSuperCommander();
    if (!super || super->AllowSubRemoval(this))
        DoClose();
}

void LWindow::DoClose()
{
    // Requires a window made with new.
    delete this;
}

Boolean LWindow::ObeyCommand(CommandT inCommand, void* ioParam)
{
    if (inCommand == cmd_Close && HasAttribute(windAttr_CloseBox)) {
        // Nothing but the constant may be returned after this call, as it may have deleted the
        // window.
        AttemptClose();
        return true;
    }
    return LCommander::ObeyCommand(inCommand, ioParam);
}

void LWindow::FindCommandStatus(CommandT inCommand, Boolean& outEnabled, Boolean& outUsesMark,
                                UInt16& outMark, Str255 outName)
{
    if (inCommand == cmd_Close) {
        // Enabled under the same condition ObeyCommand tests. The mark and the name are left as
        // the caller set them.
        outEnabled = HasAttribute(windAttr_CloseBox);
        outUsesMark = false;
        return;
    }
    LCommander::FindCommandStatus(inCommand, outEnabled, outUsesMark, outMark, outName);
}

// Geometry -----------------------------------------------------------------------------------

void LWindow::GetGlobalBounds(Rect& outBounds) const
{
    outBounds = Rect{0, 0, 0, 0};
    GetWindowBounds(m_macWindow, kWindowContentRgn, &outBounds);
}

// Makes the pane frame match the Mac window's content after the window has changed size; nothing
// happens when the size is the same. Every resizing path here ends in this method.
void LWindow::SyncFrameToContent()
{
    Rect content;
    GetGlobalBounds(content);
    SDimension16 frame;
    GetFrameSize(frame);
    SInt16 w = SInt16(content.right - content.left);
    SInt16 h = SInt16(content.bottom - content.top);
    if (w != frame.width || h != frame.height) {
        // Lets ResizeFrameBy through for a window without windAttr_Resizable, whose frame must
        // still follow when the program itself sets the size.
        m_syncingFrame = true;
        ResizeFrameTo(w, h, false);
        m_syncingFrame = false;
        SDimension32 image;
        GetImageSize(image);
        // A window's image is at least its content.
        if (image.width < w || image.height < h)
            ResizeImageTo(image.width < w ? w : image.width, image.height < h ? h : image.height, false);
        // The steps above draw nothing by themselves, so one refresh covers them all. The image
        // only grows: content 400 by 300 with an image of 500 by 200 gives an image of 500 by 300.
        Refresh();
    }
}

void LWindow::ResizeFrameBy(SInt16 inWidthDelta, SInt16 inHeightDelta, Boolean inRefresh)
{
    if (m_syncingFrame || HasAttribute(windAttr_Resizable))
        LView::ResizeFrameBy(inWidthDelta, inHeightDelta, inRefresh);
}

void LWindow::DoSetBounds(const Rect& inGlobalBounds)
{
    SetWindowBounds(m_macWindow, kWindowContentRgn, &inGlobalBounds);
    SyncFrameToContent();
}

void LWindow::MoveWindowTo(SInt16 inHoriz, SInt16 inVert)
{
    // The final false leaves the window's place in the front-to-back order alone. The size does
    // not change, so no sync is needed.
    MoveWindow(m_macWindow, inHoriz, inVert, false);
}

void LWindow::ResizeWindowTo(SInt16 inWidth, SInt16 inHeight)
{
    SizeWindow(m_macWindow, inWidth, inHeight, true);
    SyncFrameToContent();
}

void LWindow::ResizeWindowBy(SInt16 inWidthDelta, SInt16 inHeightDelta)
{
    // Works from the pane frame, which stands for the content size because SyncFrameToContent
    // keeps the two equal.
    SDimension16 frame;
    GetFrameSize(frame);
    ResizeWindowTo(SInt16(frame.width + inWidthDelta), SInt16(frame.height + inHeightDelta));
}

// Events -------------------------------------------------------------------------------------

void LWindow::HandleClick(const EventRecord& inMacEvent, SInt16 inPart)
{
    switch (inPart) {
    case inContent:
        // Floating windows take the click directly, without being selected first.
        if (!IsActive() && !HasAttribute(windAttr_Floating)) {
            // The first click only brings the window forward unless it asks for it.
            Select();
            if (!HasAttribute(windAttr_GetSelectClick))
                return;
        }
        if (IsEnabled())
            ClickInContent(inMacEvent);
        break;
    case inDrag:
    case inProxyIcon:
        ClickInTitleBar(inMacEvent, inPart);
        break;
    case inGoAway:
        ClickInGoAway(inMacEvent);
        break;
    case inZoomIn:
    case inZoomOut:
        ClickInZoom(inMacEvent, inPart);
        break;
    case inGrow:
        ClickInGrow(inMacEvent);
        break;
    default:
        break;
    }
}

void LWindow::ClickInTitleBar(const EventRecord& inMacEvent, SInt16 inPart)
{
    // A click on the proxy icon also arrives here and is ignored; a subclass can override this
    // method to handle it.
    if (inPart == inDrag)
        ClickInDrag(inMacEvent);
}

void LWindow::ClickInDrag(const EventRecord& inMacEvent)
{
    DragWindow(m_macWindow, inMacEvent.where, nullptr);
    if (!IsActive())
        Select();
}

void LWindow::ClickInGoAway(const EventRecord& inMacEvent)
{
    // Goes through the command chain rather than closing directly, so that a commander can handle
    // cmd_Close its own way. The window may be deleted when this returns.
    if (TrackGoAway(m_macWindow, inMacEvent.where))
        ProcessCommand(cmd_Close);
}

void LWindow::ClickInZoom(const EventRecord& inMacEvent, SInt16 inZoomDirection)
{
    if (!TrackBox(m_macWindow, inMacEvent.where, inZoomDirection))
        return;
    Rect standard;
    // The direction from the click serves only for tracking. What counts is whether the window
    // fills its standard bounds now: if so it goes back to the user's bounds, otherwise to the
    // standard ones.
    DoSetZoom(!CalcStandardBounds(standard));
}

void LWindow::ClickInGrow(const EventRecord& inMacEvent)
{
    // The size limits are kept as GrowWindow takes them (left/top the minimum width/height).
    Rect newContent;
    if (ResizeWindow(m_macWindow, inMacEvent.where, &m_minMaxSize, &newContent))
        SyncFrameToContent();
}

// Uses the screen holding most of the window, and returns true when the content already has the
// standard bounds.
Boolean LWindow::CalcStandardBounds(Rect& outStdBounds) const
{
    Rect screen{};
    GDHandle device = nullptr;
    if (GetWindowGreatestAreaDevice(m_macWindow, kWindowContentRgn, &device, nullptr) != noErr ||
        GetAvailableWindowPositioningBounds(device, &screen) != noErr)
        GetAvailableWindowPositioningBounds(nullptr, &screen);
    CalcStandardBoundsForScreen(screen, outStdBounds);
    Rect content;
    GetGlobalBounds(content);
    return EqualRect(&content, &outStdBounds);
}

void LWindow::CalcStandardBoundsForScreen(const Rect& inScreenBounds, Rect& outStdBounds) const
{
    Rect content{}, structure{};
    GetWindowBounds(m_macWindow, kWindowContentRgn, &content);
    GetWindowBounds(m_macWindow, kWindowStructureRgn, &structure);
    // The content may use the screen less the window's frame around it.
    Rect room = inScreenBounds;
    // Takes off the thickness of the window's frame on each side. With a title bar of 22 pixels, a
    // screen top of 40 gives a content top of 62.
    room.left = SInt16(room.left + (content.left - structure.left));
    room.top = SInt16(room.top + (content.top - structure.top));
    room.right = SInt16(room.right - (structure.right - content.right));
    room.bottom = SInt16(room.bottom - (structure.bottom - content.bottom));
    // The minimum is applied last and so wins over both room and maximum: want 800, limits 300 to
    // 600 and room 700 give 600, while room 200 gives 300.
    auto fit = [](SInt32 want, SInt32 lo, SInt32 hi, SInt32 room) {
        SInt32 v = want < room ? want : room;
        if (v > hi)
            v = hi;
        return v < lo ? lo : v;
    };
    const SInt32 width = fit(m_standardSize.width, m_minMaxSize.left, m_minMaxSize.right, room.right - room.left);
    const SInt32 height = fit(m_standardSize.height, m_minMaxSize.top, m_minMaxSize.bottom, room.bottom - room.top);
    // Keep the top left where it is unless the window would leave the room.
    auto place = [](SInt32 at, SInt32 size, SInt32 lo, SInt32 hi) {
        if (at + size > hi)
            at = hi - size;
        return at < lo ? lo : at;
    };
    const SInt32 left = place(content.left, width, room.left, room.right);
    const SInt32 top = place(content.top, height, room.top, room.bottom);
    outStdBounds = Rect{SInt16(top), SInt16(left), SInt16(top + height), SInt16(left + width)};
}

void LWindow::DoSetZoom(Boolean inZoomToStdState)
{
    Rect target;
    if (inZoomToStdState) {
        CalcStandardBounds(target);
        // Must be saved before DoSetBounds moves the window. Zooming to the standard state twice
        // would save the standard bounds as the user's.
        GetGlobalBounds(m_userBounds);
    } else {
        if (EmptyRect(&m_userBounds))
            return;  // never zoomed: nothing to go back to
        target = m_userBounds;
    }
    DoSetBounds(target);
}

void LWindow::AdjustCursor(Point inPortPt, SInt16 inPart, const EventRecord& inMacEvent, RgnHandle outMouseRgn)
{
    if (inPart == inContent)
        AdjustContentMouse(inPortPt, inMacEvent, outMouseRgn);
    else
        UCursor::SetArrow();
}

void LWindow::AdjustContentMouse(Point inPortPt, const EventRecord& inMacEvent, RgnHandle outMouseRgn)
{
    LView::AdjustMouse(inPortPt, inMacEvent, outMouseRgn);
}

void LWindow::DrawSizeBox()
{
    DrawGrowIcon(m_macWindow);
}

void LWindow::Suspend()
{
    if (IsVisible() && HasAttribute(windAttr_HideOnSuspend)) {
        // Noted before hiding, so that Resume brings back just these windows and leaves those
        // hidden for other reasons alone.
        UDesktop::NoteHiddenOnSuspend(this);
        Hide();
    }
}

void LWindow::Resume()
{
    if (UDesktop::WasHiddenOnSuspend(this))
        Show();
}

void LWindow::ClickInContent(const EventRecord& inMacEvent)
{
    SMouseDownEvent down{};
    down.macEvent = inMacEvent;
    // The event gives a global point. It becomes a port point first and a local image point from
    // that, and both are kept for the panes.
    down.wherePort = inMacEvent.where;
    GlobalToPortPoint(down.wherePort);
    down.whereLocal = down.wherePort;
    PortToLocalPoint(down.whereLocal);
    down.delaySelect = false;
    Click(down);
}

void LWindow::UpdatePort()
{
    GrafPtr savePort = nullptr;
    GetPort(&savePort);
    SetPort(GetMacPort());
    // BeginUpdate and EndUpdate swap the port's visible region, so both must run at the same
    // origin. Draw moves the origin as it focuses panes, hence the second reset before EndUpdate.
    SetOrigin(0, 0);
    BeginUpdate(m_macWindow);
    Draw(nullptr);
    // The visible region comes back in the coordinates it was saved in: origin (0, 0).
    SetPort(GetMacPort());
    SetOrigin(0, 0);
    EndUpdate(m_macWindow);
    // Leaves the port as the Window Manager and the controls expect it.
    Rect all;
    GetPortBounds(GetMacPort(), &all);
    ClipRect(&all);
    // Origin and clip were changed behind the focused view's back, so the remembered focus is
    // dropped and the next FocusDraw sets the port up anew.
    OutOfFocus(nullptr);
    if (savePort)
        SetPort(savePort);
}

void LWindow::ApplyForeAndBackColors() const
{
    RGBColor fore{0, 0, 0}, back{0xFFFF, 0xFFFF, 0xFFFF};
    GetForeAndBackColors(&fore, &back);
    RGBForeColor(&fore);
    RGBBackColor(&back);
}

void LWindow::GetForeAndBackColors(RGBColor* outForeColor, RGBColor* outBackColor) const
{
    // Without colours of its own, the window uses black on the Window Manager's content colour, or
    // white if that cannot be had. On that path either pointer may be nil.
    if (HasOwnColors() || !m_macWindow) {
        LView::GetForeAndBackColors(outForeColor, outBackColor);
        return;
    }
    if (outForeColor)
        *outForeColor = RGBColor{0, 0, 0};
    if (outBackColor && GetWindowContentColor(m_macWindow, outBackColor) != noErr)
        *outBackColor = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
}

void LWindow::DrawSelf()
{
    if (HasAttribute(windAttr_EraseOnUpdate)) {
        Rect frame;
        CalcLocalFrameRect(frame);
        EraseRect(&frame);
    }
    // Comes after the erase, which would otherwise wipe the size box out.
    if (HasAttribute(windAttr_SizeBox))
        DrawSizeBox();
}
