// A window of the class library: a view whose frame is the window's content and a commander in
// the chain below its super commander. The Window Manager window is made with the object and
// disposed with it; the object is found again from the window by a window property. Which
// windows are active is kept by UDesktop (the top regular window, or the top modal one, and the
// floating windows).
//
// From a stream, the window reads SWindowInfo and makes its Window Manager window from the
// 'WIND' resource it names (content bounds, title, close box, visibility after creation).
#pragma once

#include "platform/powerplant/LCommander.h"
#include "platform/powerplant/LView.h"
#include "platform/ui/Windows.h"

// The class library's window attributes.
enum : UInt32 {
    windAttr_Modal = 0x80000000,
    windAttr_Floating = 0x40000000,
    windAttr_Regular = 0x20000000,
    windAttr_DelaySelect = 0x10000000,
    windAttr_HideOnSuspend = 0x08000000,
    windAttr_Targetable = 0x04000000,
    windAttr_Enabled = 0x02000000,
    windAttr_GetSelectClick = 0x01000000,
    windAttr_CloseBox = 0x00800000,
    windAttr_TitleBar = 0x00400000,
    windAttr_Resizable = 0x00200000,
    windAttr_SizeBox = 0x00100000,
    windAttr_Zoomable = 0x00080000,
    windAttr_EraseOnUpdate = 0x00040000,
    windAttr_Collapsible = 0x00020000,
    windAttr_LiveResize = 0x00010000,
    windAttr_Layers = windAttr_Modal | windAttr_Floating | windAttr_Regular,
};

// The layer a window's stream names.
enum : SInt16 { windLayer_Modal = 0, windLayer_Floating = 1, windLayer_Regular = 2 };

// In a stream: 'WIND' id, layer (16-bit), attributes (32-bit), minimum width and height,
// maximum width and height, standard width and height (16-bit each), user constant (32-bit).
struct SWindowInfo {
    ResIDT WINDid;
    SInt16 layer;
    UInt32 attributes;
    SInt16 minimumWidth;
    SInt16 minimumHeight;
    SInt16 maximumWidth;
    SInt16 maximumHeight;
    SDimension16 standardSize;
    SInt32 userCon;
};

// The window kind the class library's windows carry.
constexpr SInt16 PP_Window_Kind = 2000;

class LWindow : public LView, public LCommander {
public:
    static constexpr ClassIDT class_ID = 'wind';

    // A window of the class the attributes name (modal, floating or regular) with its content
    // at the global rectangle, hidden, in the chain below inSuperCommander.
    LWindow(LCommander* inSuperCommander, const Rect& inGlobalBounds, ConstStringPtr inTitle,
            UInt32 inAttributes);
    // The same with the Window Manager class and attributes given.
    LWindow(LCommander* inSuperCommander, WindowClass inClass, WindowAttributes inMacAttributes,
            const Rect& inGlobalBounds, ConstStringPtr inTitle, UInt32 inAttributes);
    // Reads SWindowInfo and makes the window from its 'WIND' resource, hidden, in the chain
    // below the default commander. The pane id is the 'WIND' id. A missing or short 'WIND'
    // throws resNotFound, upside-down bounds or an unknown layer paramErr.
    explicit LWindow(LStream* inStream);
    static void ReadWindowInfo(LStream* inStream, SWindowInfo& outWindowInfo);
    // Deletes the panes first (commanders among them leave the chain with them), then the
    // Window Manager window.
    ~LWindow() override;

    // The window of the 'PPob' resource, below inSuperCommander (the top commander when nil),
    // finished (FinishCreate) and shown when its 'WIND' asks for it. A resource that makes no
    // window throws err_NilPointer; on any error nothing made is left.
    static LWindow* CreateWindow(ResIDT inWindowID, LCommander* inSuperCommander);

    static LWindow* FetchWindowObject(WindowRef inWindow);
    // The first window in the window list with the pane id.
    static LWindow* FindWindowByID(PaneIDT inWindowID);

    WindowRef GetMacWindow() const override { return m_macWindow; }
    CGrafPtr GetMacPort() const override;
    // Without colours of its own, a window draws black on its Mac window's content colour (the
    // theme's dialog background for dialog classes).
    void ApplyForeAndBackColors() const override;
    void GetForeAndBackColors(RGBColor* outForeColor, RGBColor* outBackColor) const override;
    WindowClass GetWindowClassOf() const;
    SInt16 GetWindowKindOf() const { return GetWindowKind(m_macWindow); }

    Boolean HasAttribute(UInt32 inAttribute) const { return (m_attributes & inAttribute) == inAttribute; }
    UInt32 GetAttributes() const { return m_attributes; }
    void SetAttribute(UInt32 inAttribute) { m_attributes |= inAttribute; }
    void ClearAttribute(UInt32 inAttribute) { m_attributes &= ~inAttribute; }

    // Width and height limits: left/top the minimum, right/bottom the maximum.
    void GetMinMaxSize(Rect& outRect) const { outRect = m_minMaxSize; }
    void SetMinMaxSize(const Rect& inRect) { m_minMaxSize = inRect; }
    void GetStandardSize(SDimension16& outSize) const { outSize = m_standardSize; }
    void SetStandardSize(const SDimension16& inSize) { m_standardSize = inSize; }
    // Whether the 'WIND' resource asked for the window to be shown once made.
    Boolean GetVisibleWhenMade() const { return m_visibleWhenMade; }

    StringPtr GetDescriptor(Str255 outDescriptor) const override;
    void SetDescriptor(ConstStringPtr inDescriptor) override;

    // Show, hide and select go through UDesktop, which keeps activation right.
    void Show() override;
    void Hide() override;
    virtual void Select();
    void Activate() override;
    void Deactivate() override;
    void Enable() override;
    void Disable() override;
    // Asks the super commander whether the window may go (AllowSubRemoval) and closes it.
    virtual void AttemptClose();
    virtual void DoClose();

    // Geometry in global coordinates of the content.
    virtual void GetGlobalBounds(Rect& outBounds) const;
    virtual void DoSetBounds(const Rect& inGlobalBounds);
    virtual void MoveWindowTo(SInt16 inHoriz, SInt16 inVert);
    virtual void ResizeWindowTo(SInt16 inWidth, SInt16 inHeight);
    virtual void ResizeWindowBy(SInt16 inWidthDelta, SInt16 inHeightDelta);
    // The frame follows the content; asked for directly, it changes only while the window is
    // resizable.
    void ResizeFrameBy(SInt16 inWidthDelta, SInt16 inHeightDelta, Boolean inRefresh) override;

    // A mouse-down in the part FindWindow gave: content, drag (through the title bar), close
    // box, zoom box and grow box each have their own function.
    virtual void HandleClick(const EventRecord& inMacEvent, SInt16 inPart);
    virtual void ClickInContent(const EventRecord& inMacEvent);
    // The title bar's parts (the drag region); the base drags.
    virtual void ClickInTitleBar(const EventRecord& inMacEvent, SInt16 inPart);
    // Drags the window and selects it when it was not active.
    virtual void ClickInDrag(const EventRecord& inMacEvent);
    // Tracks the close box; released inside, the window gets cmd_Close.
    virtual void ClickInGoAway(const EventRecord& inMacEvent);
    // Tracks the zoom box; released inside, the window goes to its standard bounds, or back to
    // the bounds it had before when it is there already.
    virtual void ClickInZoom(const EventRecord& inMacEvent, SInt16 inZoomDirection);
    // Tracks a resize within the size limits.
    virtual void ClickInGrow(const EventRecord& inMacEvent);

    // The content bounds the zoom box gives on the screen the window lies most on; true when
    // the window has them now.
    virtual Boolean CalcStandardBounds(Rect& outStdBounds) const;
    // The standard size (cut to the screen and the size limits) placed so that the window
    // moves the least to lie on the screen's available bounds.
    virtual void CalcStandardBoundsForScreen(const Rect& inScreenBounds, Rect& outStdBounds) const;
    // To the standard bounds (remembering the user's), or back to the user's.
    virtual void DoSetZoom(Boolean inZoomToStdState);

    // The cursor over the window: the content's panes decide (AdjustContentMouse), the frame
    // shows the arrow.
    virtual void AdjustCursor(Point inPortPt, SInt16 inPart, const EventRecord& inMacEvent, RgnHandle outMouseRgn);
    virtual void AdjustContentMouse(Point inPortPt, const EventRecord& inMacEvent, RgnHandle outMouseRgn);
    // Draws the grow box; a window with windAttr_SizeBox draws it after its content.
    virtual void DrawSizeBox();

    // The application goes to the background or comes back: a window with
    // windAttr_HideOnSuspend is hidden and shown again.
    virtual void Suspend();
    virtual void Resume();
    // Draws what the update region needs between BeginUpdate and EndUpdate.
    virtual void UpdatePort();

    Boolean ObeyCommand(CommandT inCommand, void* ioParam = nullptr) override;
    void FindCommandStatus(CommandT inCommand, Boolean& outEnabled, Boolean& outUsesMark,
                           UInt16& outMark, Str255 outName) override;

protected:
    void DrawSelf() override;
    void ActivateSelf() override;
    void DeactivateSelf() override;
    Boolean SuperVisible() const override { return true; }
    Boolean SuperActive() const override { return true; }
    Boolean SuperEnabled() const override { return true; }

private:
    void MakeMacWindow(WindowClass inClass, WindowAttributes inMacAttributes, const Rect& inBounds,
                       ConstStringPtr inTitle);
    void SyncFrameToContent();

    void InitWindowState();

    WindowRef m_macWindow = nullptr;
    UInt32 m_attributes = 0;
    bool m_syncingFrame = false;
    Rect m_minMaxSize{0, 0, 32767, 32767};
    SDimension16 m_standardSize{32767, 32767};
    Boolean m_visibleWhenMade = false;
    Rect m_userBounds{0, 0, 0, 0};  // the bounds before the zoom box's standard state
};
