/*
 * Implements the basic pane: a frame in 32-bit port coordinates, linked into a super view. Because
 * the location is absolute, each scroll or move of the surroundings has to be passed on to the
 * pane. Visible, active and enabled are each off, latent (wanted, but held back by the super view)
 * or on, and the Self hooks run only on the way into or out of on. PutInside and LeaveSuperView
 * keep both ends of the link in step. Drawing, clicks and cursor changes go past the attachments
 * first, which can keep them from the pane.
 */
#include "platform/powerplant/LPane.h"

#include "platform/powerplant/LStream.h"
#include "platform/powerplant/LView.h"
#include "platform/powerplant/UCursor.h"
#include "platform/powerplant/UException.h"
#include "platform/ui/Windows.h"

#include <cstdlib>
#include <limits>

// Panes read from a stream with the superView_Default marker go into this view.
LView* LPane::sDefaultView = nullptr;
// The click state is shared by all panes, so a click on another pane ends a series.
LPane* LPane::sLastPaneClicked = nullptr;
SInt16 LPane::sClickCount = 0;
UInt32 LPane::sWhenLastClicked = 0;
Point LPane::sWhereLastClicked{0, 0};

namespace {

bool Fits16(SInt32 v)
{
    return v >= std::numeric_limits<SInt16>::min() && v <= std::numeric_limits<SInt16>::max();
}

// The state a pane's own flag gives under a super whose state is inSuperOn.
ETriState Under(bool inOwnOn, bool inSuperOn)
{
    return !inOwnOn ? triState_Off : inSuperOn ? triState_On : triState_Latent;
}

}  // namespace

LPane::LPane() = default;

LPane::LPane(const SPaneInfo& inPaneInfo)
{
    InitPane(inPaneInfo);
}

LPane::LPane(LStream* inStream)
{
    SPaneInfo info{};
    ReadPaneInfo(inStream, info);
    InitPane(info);
}

void LPane::ReadPaneInfo(LStream* inStream, SPaneInfo& outPaneInfo)
{
    ThrowIfNil_(inStream);
    // The order of the reads below is the stream format. The super view is read as a 32-bit
    // marker, as its field is a pointer.
    SInt32 superView = 0;
    SInt32 userCon = 0;
    *inStream >> outPaneInfo.paneID >> outPaneInfo.width >> outPaneInfo.height >>
        outPaneInfo.visible >> outPaneInfo.enabled >> outPaneInfo.bindings.left >>
        outPaneInfo.bindings.top >> outPaneInfo.bindings.right >> outPaneInfo.bindings.bottom >>
        outPaneInfo.left >> outPaneInfo.top >> userCon >> superView;
    outPaneInfo.userCon = userCon;
    // A stream cannot hold a pointer: anything but the two markers is damage.
    if (superView == superView_Default)
        outPaneInfo.superView = sDefaultView;
    else if (superView == superView_None)
        outPaneInfo.superView = nullptr;
    else
        Throw_(paramErr);
}

void LPane::InitPane(const SPaneInfo& inPaneInfo)
{
    m_paneID = inPaneInfo.paneID;
    m_frameSize = {inPaneInfo.width, inPaneInfo.height};
    m_frameBinding = inPaneInfo.bindings;
    m_userCon = inPaneInfo.userCon;
    // Sizes never go below 0, here or in ResizeFrameBy, so right is not left of left and bottom
    // not above top.
    if (m_frameSize.width < 0)
        m_frameSize.width = 0;
    if (m_frameSize.height < 0)
        m_frameSize.height = 0;
    // Wanted states start latent; PutInside raises them to on when the super view is on. Called
    // from a constructor, the hooks reached that way are not yet a subclass's overrides.
    m_visible = inPaneInfo.visible ? triState_Latent : triState_Off;
    m_enabled = inPaneInfo.enabled ? triState_Latent : triState_Off;
    m_active = triState_Latent;
    if (inPaneInfo.superView) {
        // The pane has to be inside first, since the position is counted from the image of the
        // super view. Without one it is taken as port coordinates.
        PutInside(inPaneInfo.superView, false);
        PlaceInSuperImageAt(inPaneInfo.left, inPaneInfo.top, false);
    } else {
        m_frameLocation = {inPaneInfo.left, inPaneInfo.top};
    }
}

LPane::~LPane()
{
    // Otherwise a new pane made at the same address could carry on this one's click count.
    if (sLastPaneClicked == this)
        sLastPaneClicked = nullptr;

    // The view hears of it (a scroller forgets its bars, a multi-panel view its panels).
    LeaveSuperView();
}

LPane* LPane::FindPaneByID(PaneIDT inPaneID)
{
    return inPaneID == m_paneID ? this : nullptr;
}

// A plain pane has no text: this gives an empty string, and SetDescriptor ignores what it gets.
StringPtr LPane::GetDescriptor(Str255 outDescriptor) const
{
    outDescriptor[0] = 0;
    return outDescriptor;
}

void LPane::SetDescriptor(ConstStringPtr) {}

void LPane::PutInside(LView* inView, Boolean inOrient)
{
    // Putting a pane where it already is changes nothing, not even its orientation.
    if (inView == m_superView)
        return;
    if (m_leaving) {
        // The view's RemoveSubPane came back here: this is the taking out itself; the caller
        // of LeaveSuperView sees to the rest.
        m_superView->m_subPanes.Remove(this);
        m_superView = nullptr;
        return;
    }
    // Keeps the place in the image when moved to another view.
    SPoint32 inImage = m_frameLocation;
    if (m_superView) {
        SPoint32 img;
        m_superView->GetImageLocation(img);
        // Worked out while the old super view is still known. With its image at 50 and the pane at
        // 80 the place is 30, and in a new image at -20 the pane lands at 10. A pane without a
        // super view has its location taken as the place itself.
        inImage = {m_frameLocation.h - img.h, m_frameLocation.v - img.v};
        LeaveSuperView();
    }
    m_superView = inView;
    if (inView) {
        inView->m_subPanes.AddItem(this);
        SPoint32 img;
        inView->GetImageLocation(img);
        m_frameLocation = {img.h + inImage.h, img.v + inImage.v};
        if (inOrient)
            inView->OrientSubPane(this);
    }
    // The states follow the new super view.
    if (m_visible != triState_Off)
        (SuperVisible() ? SuperShow() : SuperHide());
    // A pane turned off by its own flag is skipped and stays off. The active state has no such
    // test: deactivation only makes it latent, so it follows the super view each time.
    if (m_enabled != triState_Off)
        (SuperEnabled() ? SuperEnable() : SuperDisable());
    (SuperActive() ? SuperActivate() : SuperDeactivate());
}

void LPane::LeaveSuperView()
{
    // Afterwards the pane has no super view and is out of the sub-pane list, even if an override
    // of RemoveSubPane did not do it. The states are left to the caller.
    LView* view = m_superView;
    if (!view)
        return;
    // Tells PutInside that a call coming back from RemoveSubPane is part of this removal; without
    // the flag the two would call each other again and again.
    m_leaving = true;
    view->RemoveSubPane(this);
    m_leaving = false;
    // A view whose RemoveSubPane did not reach the base still loses the pane.
    if (m_superView == view) {
        view->m_subPanes.Remove(this);
        m_superView = nullptr;
    }
}

CGrafPtr LPane::GetMacPort() const
{
    // The request climbs the super views, and one on the way may answer with another port, as
    // LOffscreenView does. A pane outside a view has neither port nor window.
    return m_superView ? m_superView->GetMacPort() : nullptr;
}

WindowRef LPane::GetMacWindow() const
{
    return m_superView ? m_superView->GetMacWindow() : nullptr;
}

// Frame --------------------------------------------------------------------------------------

void LPane::PortFrame32(SInt32& outLeft, SInt32& outTop, SInt32& outRight, SInt32& outBottom) const
{
    // The edges are 32-bit, so a pane in a long scrolled image can lie far outside the range of a
    // Rect.
    outLeft = m_frameLocation.h;
    outTop = m_frameLocation.v;
    outRight = outLeft + m_frameSize.width;
    outBottom = outTop + m_frameSize.height;
}

Boolean LPane::CalcPortFrameRect(Rect& outRect) const
{
    SInt32 l, t, r, b;
    PortFrame32(l, t, r, b);
    // The answer is false when an edge does not fit in 16 bits. The rectangle is still usable, as
    // edges are clamped and not wrapped: a right edge of 40000 becomes 32767.
    bool ok = Fits16(l) && Fits16(t) && Fits16(r) && Fits16(b);
    auto clamp = [](SInt32 v) {
        return SInt16(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
    };
    outRect = Rect{clamp(t), clamp(l), clamp(b), clamp(r)};
    return ok;
}

Boolean LPane::CalcLocalFrameRect(Rect& outRect) const
{
    // The answer and the clamping concern the port frame; the shift to local coordinates comes
    // after.
    Boolean ok = CalcPortFrameRect(outRect);
    outRect = PortToLocalRect(outRect);
    return ok;
}

Boolean LPane::CalcPortExposedRect(Rect& outRect, bool inOKIfHidden) const
{
    // The answer is not needed here, because the clamped frame can still be cut to the revealed
    // part. Every path that answers false for a hidden or covered pane also empties the rectangle.
    CalcPortFrameRect(outRect);
    if (!inOKIfHidden && !IsVisible()) {
        outRect = Rect{0, 0, 0, 0};
        return false;
    }
    if (m_superView) {
        Rect revealed;
        if (!m_superView->GetRevealedRect(revealed) || !SectRect(&outRect, &revealed, &outRect)) {
            outRect = Rect{0, 0, 0, 0};
            return false;
        }
    }
    // A frame without width or height counts as not exposed, also for a pane with no super view to
    // cut it.
    return outRect.right > outRect.left && outRect.bottom > outRect.top;
}

void LPane::ResizeFrameTo(SInt16 inWidth, SInt16 inHeight, Boolean inRefresh)
{
    ResizeFrameBy(SInt16(inWidth - m_frameSize.width), SInt16(inHeight - m_frameSize.height), inRefresh);
}

void LPane::ResizeFrameBy(SInt16 inWidthDelta, SInt16 inHeightDelta, Boolean inRefresh)
{
    if (inWidthDelta == 0 && inHeightDelta == 0)
        return;
    // Refreshed before and after the change, so that both the old and the new area are drawn
    // again. MoveBy does the same.
    if (inRefresh)
        Refresh();
    // Added in 32 bits and then clamped: 30000 plus 10000 gives 32767, and 20 minus 30 gives 0.
    SInt32 w = SInt32(m_frameSize.width) + inWidthDelta;
    SInt32 h = SInt32(m_frameSize.height) + inHeightDelta;
    m_frameSize = {SInt16(w < 0 ? 0 : w > 32767 ? 32767 : w), SInt16(h < 0 ? 0 : h > 32767 ? 32767 : h)};
    if (inRefresh)
        Refresh();
}

void LPane::MoveBy(SInt32 inHorizDelta, SInt32 inVertDelta, Boolean inRefresh)
{
    if (inHorizDelta == 0 && inVertDelta == 0)
        return;
    if (inRefresh)
        Refresh();
    m_frameLocation.h += inHorizDelta;
    m_frameLocation.v += inVertDelta;
    if (inRefresh)
        Refresh();
}

void LPane::PlaceInSuperFrameAt(SInt32 inHoriz, SInt32 inVert, Boolean inRefresh)
{
    SPoint32 base{0, 0};
    if (m_superView)
        m_superView->GetFrameLocation(base);
    // The position is relative to the super view's frame, the location to the port. With that
    // frame at 100, a wanted 10 and a present 130, the pane moves by -20.
    MoveBy(base.h + inHoriz - m_frameLocation.h, base.v + inVert - m_frameLocation.v, inRefresh);
}

void LPane::PlaceInSuperImageAt(SInt32 inHoriz, SInt32 inVert, Boolean inRefresh)
{
    SPoint32 base{0, 0};
    // Counted from the image's origin, which scrolling shifts against the frame.
    if (m_superView)
        m_superView->GetImageLocation(base);
    MoveBy(base.h + inHoriz - m_frameLocation.h, base.v + inVert - m_frameLocation.v, inRefresh);
}

void LPane::AdaptToSuperFrameSize(SInt32 inSurrWidthDelta, SInt32 inSurrHeightDelta, Boolean inRefresh)
{
    // In each direction a pane bound at both edges stretches, one bound only at the far edge
    // moves, and any other stays. When the super view gets 40 wider, left and right bound means 40
    // wider, right alone means 40 further right.
    SInt32 grow_w = 0, grow_h = 0, move_h = 0, move_v = 0;
    if (m_frameBinding.right) {
        if (m_frameBinding.left)
            grow_w = inSurrWidthDelta;
        else
            move_h = inSurrWidthDelta;
    }
    if (m_frameBinding.bottom) {
        if (m_frameBinding.top)
            grow_h = inSurrHeightDelta;
        else
            move_v = inSurrHeightDelta;
    }
    if (grow_w || grow_h)
        ResizeFrameBy(SInt16(grow_w), SInt16(grow_h), inRefresh);
    if (move_h || move_v)
        MoveBy(move_h, move_v, inRefresh);
}

void LPane::AdaptToSuperScroll(SInt32 inHorizScroll, SInt32 inVertScroll)
{
    // The pane moves against the scroll: at 50, a scroll by 10 takes it to 40. Nothing is
    // refreshed here, so that is up to the caller.
    m_frameLocation.h -= inHorizScroll;
    m_frameLocation.v -= inVertScroll;
}

Boolean LPane::PointIsInFrame(SInt32 inHorizPort, SInt32 inVertPort) const
{
    SInt32 l, t, r, b;
    PortFrame32(l, t, r, b);
    // The right and bottom edges are outside, so two panes that touch never both claim a point.
    return inHorizPort >= l && inHorizPort < r && inVertPort >= t && inVertPort < b;
}

Boolean LPane::Contains(SInt32 inHorizPort, SInt32 inVertPort) const
{
    return IsVisible() && PointIsInFrame(inHorizPort, inVertPort);
}

// Coordinates --------------------------------------------------------------------------------

void LPane::PortToLocalPoint(Point& ioPoint) const
{
    // A plain pane has no coordinates of its own and uses those of its super view; without one,
    // local and port coordinates are the same.
    if (m_superView)
        m_superView->PortToLocalPoint(ioPoint);
}

void LPane::LocalToPortPoint(Point& ioPoint) const
{
    if (m_superView)
        m_superView->LocalToPortPoint(ioPoint);
}

void LPane::GlobalToPortPoint(Point& ioPoint) const
{
    WindowRef w = GetMacWindow();
    Rect content{};
    // With the window's content at 200, a global 250 becomes 50. Without a window, or when its
    // bounds cannot be had, the point stays as it was; PortToGlobalPoint behaves alike.
    if (w && GetWindowBounds(w, kWindowContentRgn, &content) == noErr) {
        ioPoint.h = SInt16(ioPoint.h - content.left);
        ioPoint.v = SInt16(ioPoint.v - content.top);
    }
}

void LPane::PortToGlobalPoint(Point& ioPoint) const
{
    WindowRef w = GetMacWindow();
    Rect content{};
    if (w && GetWindowBounds(w, kWindowContentRgn, &content) == noErr) {
        ioPoint.h = SInt16(ioPoint.h + content.left);
        ioPoint.v = SInt16(ioPoint.v + content.top);
    }
}

// States -------------------------------------------------------------------------------------

Boolean LPane::SuperVisible() const { return m_superView && m_superView->IsVisible(); }
// No super view counts as one that is off, so a pane by itself stays latent.
Boolean LPane::SuperActive() const { return m_superView && m_superView->IsActive(); }
Boolean LPane::SuperEnabled() const { return m_superView && m_superView->IsEnabled(); }

void LPane::Show()
{
    if (m_visible != triState_Off)
        return;
    // Under a hidden super view this gives latent, and ShowSelf waits for SuperShow.
    m_visible = Under(true, SuperVisible());
    if (m_visible == triState_On) {
        ShowSelf();
        Refresh();
    }
}

void LPane::Hide()
{
    if (m_visible == triState_On) {
        // This must come before the state changes, as a hidden pane has no exposed part to
        // refresh.
        Refresh();
        m_visible = triState_Off;
        HideSelf();
    } else {
        m_visible = triState_Off;
    }
}

void LPane::SuperShow()
{
    // SuperShow and SuperHide move between latent and on only, so a pane hidden by its own flag
    // stays hidden when its super view appears.
    if (m_visible == triState_Latent) {
        m_visible = triState_On;
        ShowSelf();
    }
}

void LPane::SuperHide()
{
    if (m_visible == triState_On) {
        m_visible = triState_Latent;
        HideSelf();
    }
}

void LPane::Activate()
{
    if (m_active == triState_On)
        return;
    m_active = Under(true, SuperActive());
    if (m_active == triState_On) {
        ActivateSelf();
    }
}

void LPane::Deactivate()
{
    if (m_active == triState_On) {
        // Latent rather than off, so the pane becomes active again with its super view.
        m_active = triState_Latent;
        DeactivateSelf();
    }
}

// The qualified calls bypass any override of Activate or Deactivate in a subclass.
void LPane::SuperActivate() { LPane::Activate(); }
void LPane::SuperDeactivate() { LPane::Deactivate(); }

void LPane::Enable()
{
    if (m_enabled != triState_Off)
        return;
    // Enabling and disabling ask for no redraw here; a pane that looks different when disabled has
    // to refresh itself in its hooks.
    m_enabled = Under(true, SuperEnabled());
    if (m_enabled == triState_On)
        EnableSelf();
}

void LPane::Disable()
{
    if (m_enabled == triState_On) {
        // The state changes before the hook runs, so DisableSelf already finds the pane disabled.
        m_enabled = triState_Off;
        DisableSelf();
    } else {
        m_enabled = triState_Off;
    }
}

void LPane::SuperEnable()
{
    if (m_enabled == triState_Latent) {
        m_enabled = triState_On;
        EnableSelf();
    }
}

void LPane::SuperDisable()
{
    if (m_enabled == triState_On) {
        m_enabled = triState_Latent;
        DisableSelf();
    }
}

// Drawing ------------------------------------------------------------------------------------

Boolean LPane::FocusDraw(LPane*)
{
    // Focusing is the work of views, so the pane passes itself up. False without a super view,
    // which makes Draw give up.
    return m_superView ? m_superView->FocusDraw(this) : false;
}

Boolean LPane::FocusExposed(Boolean inAlwaysFocus)
{
    Rect r;
    Boolean exposed = CalcPortExposedRect(r);
    if (exposed || inAlwaysFocus)
        FocusDraw();
    // Tells whether the pane is exposed, not whether the focusing worked.
    return exposed;
}

void LPane::Draw(RgnHandle inSuperDrawRgn)
{
    Rect frame;
    if (!CalcPortExposedRect(frame))
        return;
    // A nil region sets no limit; otherwise a pane whose exposed part does not touch the region is
    // skipped.
    if (inSuperDrawRgn && !RectInRgn(&frame, inSuperDrawRgn))
        return;
    // Comes before the colors, since those are set in whatever port is current.
    if (!FocusDraw())
        return;
    ApplyForeAndBackColors();
    // Attachments draw in the pane's own coordinates, as the host's DrawSelf does.
    Rect local;
    CalcLocalFrameRect(local);
    // An attachment can draw in place of the pane: when the call answers false, DrawSelf is left
    // out.
    if (ExecuteAttachments(msg_DrawOrPrint, &local))
        DrawSelf();
}

void LPane::InvalPortRect(const Rect& inRect) const
{
    // This only marks the area; the drawing comes with the window's next update. Without a window
    // nothing happens.
    if (WindowRef w = GetMacWindow())
        InvalWindowRect(w, &inRect);
}

void LPane::ValidPortRect(const Rect& inRect) const
{
    if (WindowRef w = GetMacWindow())
        ValidWindowRect(w, &inRect);
}

void LPane::InvalPortRgn(RgnHandle inRegionH) const
{
    if (WindowRef w = GetMacWindow(); w && inRegionH)
        InvalWindowRgn(w, inRegionH);
}

void LPane::ValidPortRgn(RgnHandle inRegionH) const
{
    if (WindowRef w = GetMacWindow(); w && inRegionH)
        ValidWindowRgn(w, inRegionH);
}

Rect LPane::LocalToPortRect(const Rect& inLocal) const
{
    // Converting two corners is enough, because the two systems differ by a shift and not by a
    // scale.
    Point topLeft{inLocal.top, inLocal.left}, botRight{inLocal.bottom, inLocal.right};
    LocalToPortPoint(topLeft);
    LocalToPortPoint(botRight);
    return Rect{topLeft.v, topLeft.h, botRight.v, botRight.h};
}

Rect LPane::PortToLocalRect(const Rect& inPort) const
{
    Point topLeft{inPort.top, inPort.left}, botRight{inPort.bottom, inPort.right};
    PortToLocalPoint(topLeft);
    PortToLocalPoint(botRight);
    return Rect{topLeft.v, topLeft.h, botRight.v, botRight.h};
}

void LPane::RefreshRect(const Rect& inRect)
{
    Rect exposed;
    if (!CalcPortExposedRect(exposed))
        return;
    // The rectangle comes in local coordinates and is cut to the exposed part, so nothing outside
    // the pane gets marked.
    const Rect port = LocalToPortRect(inRect);
    Rect part;
    if (SectRect(&port, &exposed, &part))
        InvalPortRect(part);
}

void LPane::RefreshRgn(RgnHandle inRegionH)
{
    // A nil region stands for the whole pane.
    if (!inRegionH) {
        Refresh();
        return;
    }
    Rect exposed;
    if (!CalcPortExposedRect(exposed))
        return;
    // Local and port coordinates differ by a shift only.
    Point origin{0, 0};
    LocalToPortPoint(origin);
    RgnHandle part = NewRgn();
    if (!part)
        return;
    // Shifting and cutting are done on a copy, so the caller's region stays unchanged. If either
    // NewRgn fails, nothing is refreshed.
    CopyRgn(inRegionH, part);
    OffsetRgn(part, origin.h, origin.v);
    RgnHandle clip = NewRgn();
    if (clip) {
        RectRgn(clip, &exposed);
        SectRgn(part, clip, part);
        DisposeRgn(clip);
        InvalPortRgn(part);
    }
    DisposeRgn(part);
}

void LPane::AdjustMouse(Point inPortPt, const EventRecord& inMacEvent, RgnHandle outMouseRgn)
{
    // Attachments take an untyped pointer that is not const, hence the cast; they must treat the
    // event as read-only.
    if (ExecuteAttachments(msg_AdjustCursor, const_cast<EventRecord*>(&inMacEvent)))
        AdjustMouseSelf(inPortPt, inMacEvent, outMouseRgn);
}

void LPane::AdjustMouseSelf(Point, const EventRecord&, RgnHandle)
{
    UCursor::SetArrow();
}

void LPane::Refresh()
{
    Rect r;
    if (CalcPortExposedRect(r))
        InvalPortRect(r);
}

void LPane::DontRefresh(Boolean inOKIfHidden)
{
    Rect r;
    // With inOKIfHidden even a pane already hidden can take its area out of the pending update.
    if (CalcPortExposedRect(r, inOKIfHidden))
        ValidPortRect(r);
}

void LPane::ApplyForeAndBackColors() const
{
    // The nearest pane up the chain with colors of its own decides; if there is none, it is black
    // on white.
    if (m_hasColors) {
        RGBForeColor(&m_foreColor);
        RGBBackColor(&m_backColor);
    } else if (m_superView) {
        m_superView->ApplyForeAndBackColors();
    } else {
        const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
        RGBForeColor(&black);
        RGBBackColor(&white);
    }
}

void LPane::SetForeAndBackColors(const RGBColor* inForeColor, const RGBColor* inBackColor)
{
    // The first call copies the colors in effect before m_hasColors is set, so a nil argument
    // keeps the inherited color. From then on changes in the super view's colors no longer reach
    // this pane.
    if (!m_hasColors)
        GetForeAndBackColors(&m_foreColor, &m_backColor);
    if (inForeColor)
        m_foreColor = *inForeColor;
    if (inBackColor)
        m_backColor = *inBackColor;
    m_hasColors = true;
}

void LPane::GetForeAndBackColors(RGBColor* outForeColor, RGBColor* outBackColor) const
{
    if (!m_hasColors && m_superView) {
        m_superView->GetForeAndBackColors(outForeColor, outBackColor);
        return;
    }
    if (outForeColor)
        *outForeColor = m_foreColor;
    if (outBackColor)
        *outBackColor = m_backColor;
}

// Clicks -------------------------------------------------------------------------------------

void LPane::Click(SMouseDownEvent& inMouseDown)
{
    // A click on a disabled pane also leaves the click count as it was.
    if (!IsEnabled())
        return;
    inMouseDown.whereLocal = inMouseDown.wherePort;
    PortToLocalPoint(inMouseDown.whereLocal);

    // A second click soon after and near the first on the same pane counts on.
    const EventRecord& e = inMouseDown.macEvent;
    // A shift of 4 pixels in either direction still counts as near, one of 5 starts again at 1.
    bool near = std::abs(e.where.h - sWhereLastClicked.h) <= 4 &&
                std::abs(e.where.v - sWhereLastClicked.v) <= 4;
    // Time is measured from the previous click, not the first, so a triple click may take up to
    // twice the double-click time.
    if (sLastPaneClicked == this && near && e.when - sWhenLastClicked <= GetDblTime())
        ++sClickCount;
    else
        sClickCount = 1;
    // Recorded before the attachments and ClickSelf run: they find the count up to date, and if
    // the click deletes the pane, the destructor's clearing of sLastPaneClicked stands.
    sLastPaneClicked = this;
    sWhenLastClicked = e.when;
    sWhereLastClicked = e.where;

    if (ExecuteAttachments(msg_Click, &inMouseDown))
        ClickSelf(inMouseDown);
}

// A plain pane holds no others, so both searches find nothing.
LPane* LPane::FindSubPaneHitBy(SInt32, SInt32) const { return nullptr; }
LPane* LPane::FindDeepSubPaneContaining(SInt32, SInt32) const { return nullptr; }

void LPane::FinishCreate()
{
    // Sub-panes are finished first, so that FinishCreateSelf can use them, and the attachments
    // hear of it last.
    if (auto* view = dynamic_cast<LView*>(this))
        view->FinishCreateSubPanes();
    FinishCreateSelf();
    ExecuteAttachments(msg_FinishCreate, this);
}
