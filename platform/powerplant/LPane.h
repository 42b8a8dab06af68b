// A rectangular area of a window: an id, a frame in its super view's image, visibility,
// activity and enabling that follow the super view (a pane is shown only while its super view
// is), frame bindings to the super view's edges, drawing, clicks and a refresh of its area.
// Frame locations are kept in port coordinates (32-bit), so a super view's scrolling moves them.
#pragma once

#include "platform/events/MacEvents.h"
#include "platform/powerplant/LAttachable.h"
#include "platform/powerplant/PPTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Windows.h"

class LView;
class LStream;

constexpr PaneIDT PaneIDT_Undefined = -1;
constexpr PaneIDT PaneIDT_Unspecified = -2;

struct SPoint32 {
    SInt32 h;
    SInt32 v;
};
struct SDimension16 {
    SInt16 width;
    SInt16 height;
};
struct SDimension32 {
    SInt32 width;
    SInt32 height;
};
struct SBooleanRect {
    Boolean left;
    Boolean top;
    Boolean right;
    Boolean bottom;
};

// How a pane is made in code; left and top are in the super view's image coordinates.
// In a stream: id (32-bit), width, height (16-bit), visible, enabled, the four bindings (a byte
// each), left, top, user constant and super view (32-bit each; -1 the default view, 0 none).
// In memory the user constant is as wide as a pointer: windows keep views and menus in it.
struct SPaneInfo {
    PaneIDT paneID;
    SInt16 width;
    SInt16 height;
    Boolean visible;
    Boolean enabled;
    SBooleanRect bindings;
    SInt32 left;
    SInt32 top;
    intptr_t userCon;
    LView* superView;
};

// The click a pane receives: the event, and the point in port and in local coordinates.
struct SMouseDownEvent {
    EventRecord macEvent;
    Point wherePort;
    Point whereLocal;
    Boolean delaySelect;
};

// The super view a stream names: the default view (the view being built), or none.
constexpr SInt32 superView_Default = -1;
constexpr SInt32 superView_None = 0;

class LPane : public virtual LAttachable {
public:
    static constexpr ClassIDT class_ID = 'pane';

    LPane();
    explicit LPane(const SPaneInfo& inPaneInfo);
    // Reads SPaneInfo; a super view other than the default or none throws paramErr.
    explicit LPane(LStream* inStream);
    static void ReadPaneInfo(LStream* inStream, SPaneInfo& outPaneInfo);
    LPane(const LPane&) = delete;
    LPane& operator=(const LPane&) = delete;
    // Leaves the super view.
    ~LPane() override;

    virtual PaneIDT GetPaneID() const { return m_paneID; }
    virtual void SetPaneID(PaneIDT inPaneID) { m_paneID = inPaneID; }
    virtual intptr_t GetUserCon() const { return m_userCon; }
    virtual void SetUserCon(intptr_t inUserCon) { m_userCon = inUserCon; }
    // The pane itself when the id is its own, else nil (views search their sub-panes).
    virtual LPane* FindPaneByID(PaneIDT inPaneID);

    virtual StringPtr GetDescriptor(Str255 outDescriptor) const;
    virtual void SetDescriptor(ConstStringPtr inDescriptor);
    virtual SInt32 GetValue() const { return 0; }
    virtual void SetValue(SInt32) {}

    LView* GetSuperView() const { return m_superView; }
    virtual void PutInside(LView* inView, Boolean inOrient = true);
    virtual CGrafPtr GetMacPort() const;
    virtual WindowRef GetMacWindow() const;

    // Frame.
    virtual void GetFrameSize(SDimension16& outSize) const { outSize = m_frameSize; }
    virtual void GetFrameLocation(SPoint32& outLocation) const { outLocation = m_frameLocation; }
    virtual void GetFrameBinding(SBooleanRect& outBindings) const { outBindings = m_frameBinding; }
    virtual void SetFrameBinding(const SBooleanRect& inBindings) { m_frameBinding = inBindings; }
    // The frame in port coordinates (false when it lies beyond 16-bit room).
    virtual Boolean CalcPortFrameRect(Rect& outRect) const;
    // The frame in the super view's local coordinates (its image).
    virtual Boolean CalcLocalFrameRect(Rect& outRect) const;
    // The part of the frame its super views leave visible, in port coordinates.
    virtual Boolean CalcPortExposedRect(Rect& outRect, bool inOKIfHidden = false) const;
    virtual void ResizeFrameTo(SInt16 inWidth, SInt16 inHeight, Boolean inRefresh);
    virtual void ResizeFrameBy(SInt16 inWidthDelta, SInt16 inHeightDelta, Boolean inRefresh);
    virtual void MoveBy(SInt32 inHorizDelta, SInt32 inVertDelta, Boolean inRefresh);
    virtual void PlaceInSuperFrameAt(SInt32 inHoriz, SInt32 inVert, Boolean inRefresh);
    virtual void PlaceInSuperImageAt(SInt32 inHoriz, SInt32 inVert, Boolean inRefresh);
    // The super view changed size (bindings apply) or scrolled (the frame moves with it).
    virtual void AdaptToSuperFrameSize(SInt32 inSurrWidthDelta, SInt32 inSurrHeightDelta,
                                       Boolean inRefresh);
    virtual void AdaptToSuperScroll(SInt32 inHorizScroll, SInt32 inVertScroll);
    virtual Boolean PointIsInFrame(SInt32 inHorizPort, SInt32 inVertPort) const;
    // A visible pane whose frame contains the port point.
    virtual Boolean Contains(SInt32 inHorizPort, SInt32 inVertPort) const;

    // Coordinates.
    virtual void PortToLocalPoint(Point& ioPoint) const;
    virtual void LocalToPortPoint(Point& ioPoint) const;
    // A rectangle in local coordinates, in port coordinates, and back.
    Rect LocalToPortRect(const Rect& inLocal) const;
    Rect PortToLocalRect(const Rect& inPort) const;
    void GlobalToPortPoint(Point& ioPoint) const;
    void PortToGlobalPoint(Point& ioPoint) const;

    // States: each is on only while the pane's own flag and its super view's state are on;
    // a pane whose own flag is on under a super that is off is latent.
    Boolean IsVisible() const { return m_visible == triState_On; }
    Boolean IsActive() const { return m_active == triState_On; }
    Boolean IsEnabled() const { return m_enabled == triState_On; }
    ETriState GetVisibleState() const { return m_visible; }
    ETriState GetActiveState() const { return m_active; }
    ETriState GetEnabledState() const { return m_enabled; }
    virtual void Show();
    virtual void Hide();
    virtual void Activate();
    virtual void Deactivate();
    virtual void Enable();
    virtual void Disable();
    virtual void SuperShow();
    virtual void SuperHide();
    virtual void SuperActivate();
    virtual void SuperDeactivate();
    virtual void SuperEnable();
    virtual void SuperDisable();

    // Drawing: focus sets the port, origin and clip of the super view.
    virtual Boolean FocusDraw(LPane* inSubPane = nullptr);
    virtual Boolean FocusExposed(Boolean inAlwaysFocus = false);
    // Draws when visible and the frame meets the region (port coordinates; nil is everything).
    virtual void Draw(RgnHandle inSuperDrawRgn);
    virtual void Refresh();
    virtual void DontRefresh(Boolean inOKIfHidden = false);
    // A part of the pane, in its local coordinates, to be drawn again at the next update
    // (only what its super views leave exposed). A nil region is the whole pane.
    virtual void RefreshRect(const Rect& inRect);
    virtual void RefreshRgn(RgnHandle inRegionH);
    // The update region of the pane's window, in port coordinates.
    void InvalPortRect(const Rect& inRect) const;
    void InvalPortRgn(RgnHandle inRegionH) const;
    void ValidPortRect(const Rect& inRect) const;
    void ValidPortRgn(RgnHandle inRegionH) const;
    virtual void ApplyForeAndBackColors() const;
    virtual void SetForeAndBackColors(const RGBColor* inForeColor, const RGBColor* inBackColor);
    virtual void GetForeAndBackColors(RGBColor* outForeColor, RGBColor* outBackColor) const;

    // The cursor for the mouse at a port point over the pane: attachments see
    // msg_AdjustCursor first; then AdjustMouseSelf, whose base sets the arrow. outMouseRgn,
    // when given, may be set to where the cursor stays the same (port coordinates).
    virtual void AdjustMouse(Point inPortPt, const EventRecord& inMacEvent, RgnHandle outMouseRgn);

    // Clicks: attachments see msg_Click first; a disabled pane takes no click.
    virtual void Click(SMouseDownEvent& inMouseDown);
    // The sub-pane the port point hits (panes have none).
    virtual LPane* FindSubPaneHitBy(SInt32 inHorizPort, SInt32 inVertPort) const;
    virtual LPane* FindDeepSubPaneContaining(SInt32 inHorizPort, SInt32 inVertPort) const;

    // Called once the pane and everything inside it are made: sub-panes first, then
    // FinishCreateSelf, then the attachments see msg_FinishCreate.
    virtual void FinishCreate();

    // The view that panes made from a stream go into when they name the default.
    static LView* GetDefaultView() { return sDefaultView; }
    static void SetDefaultView(LView* inView) { sDefaultView = inView; }

    static LPane* GetLastPaneClicked() { return sLastPaneClicked; }
    static SInt16 GetClickCount() { return sClickCount; }
    static void ResetClickCount() { sClickCount = 0; sLastPaneClicked = nullptr; }

protected:
    bool HasOwnColors() const { return m_hasColors; }  // SetForeAndBackColors was called
    virtual void FinishCreateSelf() {}
    virtual void DrawSelf() {}
    virtual void ClickSelf(const SMouseDownEvent&) {}
    virtual void AdjustMouseSelf(Point inPortPt, const EventRecord& inMacEvent, RgnHandle outMouseRgn);
    virtual void ShowSelf() {}
    virtual void HideSelf() {}
    virtual void ActivateSelf() {}
    virtual void DeactivateSelf() {}
    virtual void EnableSelf() {}
    virtual void DisableSelf() {}
    // The frame in port coordinates without the 16-bit check.
    void PortFrame32(SInt32& outLeft, SInt32& outTop, SInt32& outRight, SInt32& outBottom) const;
    void SetFrameLocationRaw(SInt32 inH, SInt32 inV) { m_frameLocation = {inH, inV}; }
    void SetFrameSizeRaw(SInt16 inW, SInt16 inH) { m_frameSize = {inW, inH}; }
    // Whether this pane would be shown/active/enabled if the super view were.
    // A window, which has no super view, answers for itself.
    virtual Boolean SuperVisible() const;
    virtual Boolean SuperActive() const;
    virtual Boolean SuperEnabled() const;

    ETriState m_visible = triState_Off;
    ETriState m_active = triState_Off;
    ETriState m_enabled = triState_Off;

private:
    friend class LView;
    void ClearSuperView() { m_superView = nullptr; }
    // Out of the super view through its RemoveSubPane.
    void LeaveSuperView();
    void InitPane(const SPaneInfo& inPaneInfo);

    PaneIDT m_paneID = PaneIDT_Unspecified;
    SDimension16 m_frameSize{0, 0};
    SPoint32 m_frameLocation{0, 0};
    SBooleanRect m_frameBinding{false, false, false, false};
    intptr_t m_userCon = 0;
    LView* m_superView = nullptr;
    bool m_leaving = false;  // inside the super view's RemoveSubPane
    bool m_hasColors = false;
    RGBColor m_foreColor{0, 0, 0};
    RGBColor m_backColor{0xFFFF, 0xFFFF, 0xFFFF};

    static LView* sDefaultView;
    static LPane* sLastPaneClicked;
    static SInt16 sClickCount;
    static UInt32 sWhenLastClicked;
    static Point sWhereLastClicked;
};
