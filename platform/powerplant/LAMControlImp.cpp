/*
 * Backs a pane with a Control Manager control. Init makes the control hidden with 16-bit values,
 * then hands it the pane's full range, font and states, and later calls that can draw run under a
 * StMacControlFocus so the port matches the port coordinates the control is kept in. Clicks travel
 * the other way: TrackHotSpot lets HandleControlClick or TrackThumb follow the mouse, ActionProc
 * finds its object again through the Imps map, and the pane is told of actions, the new value and
 * the end of tracking. Apart from FrameChanged and the destructor, the methods expect
 * MakeMacControl to have run.
 */
#include "platform/powerplant/LAMControlImp.h"

#include "platform/powerplant/LControlPane.h"
#include "platform/powerplant/UException.h"
#include "platform/powerplant/UTextTraits.h"
#include "platform/core/MacTime.h"
#include "platform/ui/MouseTracking.h"

#include <algorithm>
#include <map>

namespace {

// Maps each live control to its object, because the Control Manager's action callback receives
// only a ControlRef. The map does not own the objects; MakeMacControl adds an entry and the
// destructor takes it out. Being a function-local static, it is built at first use.
std::map<ControlRef, LAMControlImp*>& Imps()
{
    static std::map<ControlRef, LAMControlImp*> imps;
    return imps;
}

// Pins instead of truncating: 40000 becomes 32767, where a plain cast would wrap to a negative
// number.
SInt16 Clip16(SInt32 v)
{
    return SInt16(std::clamp<SInt32>(v, -32768, 32767));
}

// These kinds keep their visible text in the 'text' data tag and not in the control title, so
// GetDescriptor and SetDescriptor must branch on this.
bool UsesTextTag(OSType kind)
{
    return kind == kControlKindStaticText || kind == kControlKindEditText;
}

// Only these kinds get ActionProc as their callback in TrackHotSpot; the others track with no
// action procedure.
bool RepeatsWhileHeld(OSType kind)
{
    return kind == kControlKindLittleArrows || kind == kControlKindScrollBar || kind == kControlKindSlider;
}

}  // namespace

// Focus ------------------------------------------------------------------------------------------

StMacControlFocus::StMacControlFocus(const LPane* inPane)
{
    // The caller's port is saved before the early return below, so the destructor can restore it
    // even when the pane has no port.
    GetPort(&mSavePort);
    mPort = inPane->GetMacPort();
    if (!mPort)
        return;
    SetPort(mPort);
    // The top left of the port bounds is the current origin. It has to be read before SetOrigin(0,
    // 0) replaces it.
    Rect bounds;
    GetPortBounds(mPort, &bounds);
    mSaveOrigin = Point{bounds.top, bounds.left};
    mSaveClip = NewRgn();
    GetClip(mSaveClip);
    SetOrigin(0, 0);
    // The clip is set after the origin change because the exposed rectangle is in port
    // coordinates. A pane with nothing exposed gets an empty clip, so drawing calls still run but
    // leave no marks.
    Rect exposed;
    if (!inPane->CalcPortExposedRect(exposed))
        exposed = Rect{0, 0, 0, 0};
    ClipRect(&exposed);
}

StMacControlFocus::~StMacControlFocus()
{
    // SetOrigin and SetClip act on the current port, so the pane's port is made current again
    // first, in case the code in between switched ports. The caller's port comes back last.
    if (mPort) {
        SetPort(mPort);
        SetOrigin(mSaveOrigin.h, mSaveOrigin.v);
        SetClip(mSaveClip);
        DisposeRgn(mSaveClip);
    }
    SetPort(mSavePort);
}

// Creation ---------------------------------------------------------------------------------------

LAMControlImp::LAMControlImp(LStream* inStream) : LControlImp(inStream) {}

LAMControlImp::~LAMControlImp()
{
    // The handle is nil if Init never ran or failed before NewControl succeeded. The map entry
    // goes first, so FetchImp cannot return this object while its control is being disposed.
    if (mMacControlH) {
        Imps().erase(mMacControlH);
        DisposeControl(mMacControlH);
    }
}

LAMControlImp* LAMControlImp::FetchImp(ControlRef inControl)
{
    auto it = Imps().find(inControl);
    return it == Imps().end() ? nullptr : it->second;
}

// The base Init comes first because MakeMacControl works from the inherited pane, kind and text
// traits members.
void LAMControlImp::Init(LControlPane* inControlPane, SInt16 inControlKind, ConstStringPtr inTitle,
                         ResIDT inTextTraitsID, SInt32 inRefCon)
{
    LControlImp::Init(inControlPane, inControlKind, inTitle, inTextTraitsID, inRefCon);
    MakeMacControl(inTitle, inRefCon);
}

void LAMControlImp::GetCreationValues(SInt16& outValue, SInt16& outMin, SInt16& outMax) const
{
    // Both popup ranges cover sixteen consecutive kinds, and all of them start from zeros instead
    // of the pane's numbers.
    if ((mControlKind >= kControlPopupButtonProc && mControlKind <= kControlPopupButtonProc + 15) ||
        (mControlKind >= 1008 && mControlKind <= 1023)) {
        // A popup's minimum names its menu; the pane gives the menu afterwards.
        outValue = outMin = outMax = 0;
        return;
    }
    outValue = Clip16(mControlPane->PaneValue());
    outMin = Clip16(mControlPane->GetMinValue());
    outMax = Clip16(mControlPane->GetMaxValue());
}

// Needs the pane to be in a window already, and is meant to run once per object, since it
// overwrites mMacControlH without disposing an earlier control. If a step after NewControl throws,
// the handle is already stored and the destructor still disposes it.
void LAMControlImp::MakeMacControl(ConstStringPtr inTitle, SInt32 inRefCon)
{
    WindowRef window = mControlPane->GetMacWindow();
    if (!window)
        Throw_(errNoRootControl);
    Rect frame;
    mControlPane->CalcPortFrameRect(frame);
    SInt16 value = 0, minimum = 0, maximum = 0;
    GetCreationValues(value, minimum, maximum);
    // An empty Pascal string, a lone zero length byte, stands in for a nil title.
    static const unsigned char kNoTitle[1] = {0};
    {
        StMacControlFocus focus(mControlPane);
        // Made invisible, so nothing shows before the range, text, font and states are in place;
        // SyncStates sets the visibility at the end.
        mMacControlH = NewControl(window, &frame, inTitle ? inTitle : kNoTitle, false, value, minimum, maximum,
                                  mControlKind, inRefCon);
    }
    ThrowIfNil_(mMacControlH);
    Imps()[mMacControlH] = this;
    // For tabs the flow is reversed: the control has worked out its own range, and the pane takes
    // it over. Popups are left alone here, and every other kind receives the pane's numbers.
    if (MacKind() == kControlKindTabs) {
        // The tabs of the list the value named.
        mControlPane->AdoptImpRange(GetControl32BitValue(mMacControlH), GetControl32BitMinimum(mMacControlH),
                                    GetControl32BitMaximum(mMacControlH));
    } else if (MacKind() != kControlKindPopupButton) {
        // The full 32-bit range and value of the pane.
        StMacControlFocus focus(mControlPane);
        // The value goes last because the Control Manager pins it to the range in force at that
        // moment. With a pane range of 0 to 100000 and a value of 50000, the control was made with
        // 32767 for both maximum and value; the maximum must rise before 50000 can be stored.
        SetControl32BitMaximum(mMacControlH, mControlPane->GetMaxValue());
        SetControl32BitMinimum(mMacControlH, mControlPane->GetMinValue());
        SetControl32BitValue(mMacControlH, mControlPane->PaneValue());
    }
    if (inTitle && inTitle[0] && UsesTextTag(MacKind()))
        SetDescriptor(inTitle);  // the text of a text control
    ApplyTextTraits();
    SyncStates();
}

OSType LAMControlImp::MacKind() const
{
    // The kind is asked of the control itself, as several procIDs can yield the same kind. It
    // starts as zero, which is what comes back if the call fills nothing in.
    ControlKind kind{0, 0};
    ::GetControlKind(mMacControlH, &kind);
    return kind.kind;
}

// Copies the pane's current states into a new control; afterwards the ...Self methods pass on each
// change one at a time.
void LAMControlImp::SyncStates()
{
    StMacControlFocus focus(mControlPane);
    mControlPane->IsActive() ? ActivateControl(mMacControlH) : DeactivateControl(mMacControlH);
    mControlPane->IsEnabled() ? EnableControl(mMacControlH) : DisableControl(mMacControlH);
    SetControlVisibility(mMacControlH, mControlPane->IsVisible(), false);
}

// Txtr_SystemFont means no override, so no style is sent. For other IDs the flags name the fields
// the Control Manager should read; a field set here without its mask bit would be ignored.
void LAMControlImp::ApplyTextTraits()
{
    if (mTextTraitsID == Txtr_SystemFont)
        return;
    TextTraitsRecord traits;
    UTextTraits::LoadTextTraits(mTextTraitsID, traits);
    ControlFontStyleRec style{};
    style.flags = kControlUseFontMask | kControlUseSizeMask | kControlUseFaceMask | kControlUseJustMask |
                  kControlUseForeColorMask;
    style.font = UTextTraits::FontNumberOf(traits);
    style.size = traits.size;
    style.style = traits.style;
    style.just = traits.justification;
    style.foreColor = traits.color;
    StMacControlFocus focus(mControlPane);
    SetControlFontStyle(mMacControlH, &style);
}

void LAMControlImp::SetTextTraitsID(ResIDT inTextTraitsID)
{
    LControlImp::SetTextTraitsID(inTextTraitsID);
    ApplyTextTraits();
}

// Value and data -----------------------------------------------------------------------------------

StringPtr LAMControlImp::GetDescriptor(Str255 outDescriptor) const
{
    if (UsesTextTag(MacKind())) {
        // GetControlData reports the full text length, which may exceed the 255 bytes it was
        // allowed to copy. Clamping keeps the Pascal length byte in step with the buffer: 300
        // characters give a length of 255, not 300 - 256 = 44.
        Size length = 0;
        GetControlData(mMacControlH, 0, 'text', 255, outDescriptor + 1, &length);
        outDescriptor[0] = UInt8(std::min<Size>(length, 255));
    } else {
        GetControlTitle(mMacControlH, outDescriptor);
    }
    return outDescriptor;
}

// The 'text' tag takes bare characters, so the length byte is passed as the size and skipped in
// the pointer. For text controls the descriptor must not be nil, as its first byte is read here.
void LAMControlImp::SetDescriptor(ConstStringPtr inDescriptor)
{
    StMacControlFocus focus(mControlPane);
    if (UsesTextTag(MacKind()))
        SetControlData(mMacControlH, 0, 'text', inDescriptor[0], inDescriptor + 1);
    else
        SetControlTitle(mMacControlH, inDescriptor);
}

SInt32 LAMControlImp::GetValue() const
{
    return GetControl32BitValue(mMacControlH);
}

void LAMControlImp::SetValue(SInt32 inValue)
{
    StMacControlFocus focus(mControlPane);
    SetControl32BitValue(mMacControlH, inValue);
}

void LAMControlImp::SetMinValue(SInt32 inMinValue)
{
    StMacControlFocus focus(mControlPane);
    SetControl32BitMinimum(mMacControlH, inMinValue);
}

void LAMControlImp::SetMaxValue(SInt32 inMaxValue)
{
    StMacControlFocus focus(mControlPane);
    SetControl32BitMaximum(mMacControlH, inMaxValue);
}

void LAMControlImp::SetDataTag(SInt16 inPartCode, FourCharCode inTag, Size inDataSize, void* inDataPtr)
{
    StMacControlFocus focus(mControlPane);
    ThrowIfOSErr_(SetControlData(mMacControlH, inPartCode, inTag, inDataSize, inDataPtr));
}

void LAMControlImp::GetDataTag(SInt16 inPartCode, FourCharCode inTag, Size inBufferSize, void* inBuffer,
                               Size* outDataSize) const
{
    // The actual size can be larger than inBufferSize, which lets a caller learn how much room the
    // data needs. outDataSize may be nil.
    Size actual = 0;
    ThrowIfOSErr_(GetControlData(mMacControlH, inPartCode, inTag, inBufferSize, inBuffer, &actual));
    if (outDataSize)
        *outDataSize = actual;
}

// Hot spots and tracking -----------------------------------------------------------------------------

SInt16 LAMControlImp::FindHotSpot(Point inPoint) const
{
    // The control's bounds are port coordinates while the pane is handed local ones, so the point
    // is converted before the hit test.
    Point port = inPoint;
    mControlPane->LocalToPortPoint(port);
    return TestControl(mMacControlH, port);
}

Boolean LAMControlImp::PointInHotSpot(Point inPoint, SInt16 inHotSpot) const
{
    // Asking about part 0 answers true for a point that hits no part.
    return FindHotSpot(inPoint) == inHotSpot;
}

// The Control Manager calls this over and over while a part is held, much faster than the pane
// should step, so calls that come too early are dropped. The first acts at once, the second needs
// 18 ticks and later ones 4: a press at tick 100 acts at 100, 118 and 122. The unsigned
// subtraction still gives the right gap when TickCount wraps.
void LAMControlImp::ActionProc(ControlRef inControl, ControlPartCode inPart)
{
    constexpr UInt32 kFirstRepeatTicks = 18, kRepeatTicks = 4;
    LAMControlImp* imp = FetchImp(inControl);
    if (!imp)
        return;
    const UInt32 now = TickCount();
    if (imp->mActionCount > 0 &&
        now - imp->mLastActionTicks < (imp->mActionCount == 1 ? kFirstRepeatTicks : kRepeatTicks))
        return;
    ++imp->mActionCount;
    imp->mLastActionTicks = now;
    imp->mControlPane->DoTrackAction(inPart, GetControl32BitValue(inControl));
}

// Drags the thumb by arithmetic on the control's bounds. Along the longer side, the thumb's travel
// is the length less the arrows at both ends and 16 for the thumb. A scroll bar 200 long has 200 -
// 32 - 16 = 152 of travel, and with range 0 to 100 and value 50 its thumb starts at 16 + 76 = 92.
// A travel below 1 is raised to 1 to avoid dividing by zero.
Boolean LAMControlImp::TrackThumb(Point inPortPoint)
{
    Rect b;
    GetControlBounds(mMacControlH, &b);
    const bool horizontal = (b.right - b.left) > (b.bottom - b.top);
    const SInt32 arrows = MacKind() == kControlKindScrollBar ? 16 : 0;
    const SInt32 length = horizontal ? b.right - b.left : b.bottom - b.top;
    const SInt32 track = std::max<SInt32>(length - 2 * arrows - 16, 1);
    const SInt32 minimum = mControlPane->GetMinValue(), maximum = mControlPane->GetMaxValue();
    // Where on the thumb it was taken stays under the mouse.
    SInt32 span = maximum - minimum;
    // The product is taken in 64 bits because track times a large value can overflow 32. An empty
    // range puts the thumb at the start.
    SInt32 thumbAt = arrows + (span > 0 ? SInt32(SInt64(track) * (mControlPane->PaneValue() - minimum) / span) : 0);
    // The distance from the thumb's start to the click is kept for the whole drag. In the example
    // above, a click at 95 gives a grip of 3.
    const SInt32 grip = (horizontal ? inPortPoint.h - b.left : inPortPoint.v - b.top) - thumbAt;
    auto valueAt = [&](Point global) {
        Point p = global;
        mControlPane->GlobalToPortPoint(p);
        SInt32 along = (horizontal ? p.h - b.left : p.v - b.top) - grip - arrows;
        // Adding track / 2 rounds to the nearest value. With the mouse at 133, along is 133 - 3 -
        // 16 = 114, and (114 * 100 + 76) / 152 gives 75. The clamp holds the value in range when
        // the mouse runs past either end.
        SInt64 v = minimum + (SInt64(std::clamp<SInt32>(along, 0, track)) * span + track / 2) / track;
        return SInt32(v);
    };
    ui::TrackMouse([&](Point global) {
        SInt32 v = valueAt(global);
        // Mouse moves that map to the same value are skipped, so the pane sees one action per real
        // change.
        if (v == mControlPane->PaneValue())
            return;
        mControlPane->SetValue(v);
        mControlPane->DoTrackAction(kControlIndicatorPart, v);
    });
    return true;
}

// Tracks one click from press to release and reports the result to the pane. Thumbs go through
// TrackThumb, which always counts as a good click; for the rest a click is good when
// HandleControlClick returns a part.
Boolean LAMControlImp::TrackHotSpot(SInt16 inHotSpot, Point inPoint, SInt16 inModifiers)
{
    Point port = inPoint;
    mControlPane->LocalToPortPoint(port);
    const OSType kind = MacKind();
    Boolean good = false;
    {
        StMacControlFocus focus(mControlPane);
        if (inHotSpot == kControlIndicatorPart && (kind == kControlKindSlider || kind == kControlKindScrollBar)) {
            good = TrackThumb(port);
        } else {
            // A fresh count makes the first callback of this press act at once instead of waiting
            // out the delay of the previous one.
            mActionCount = 0;
            ControlPartCode part = HandleControlClick(mMacControlH, port, EventModifiers(inModifiers),
                                                      RepeatsWhileHeld(kind) ? &ActionProc : nullptr);
            good = part != kControlNoPart;
        }
    }
    // A value the Control Manager set (a menu choice, a tab) becomes the pane's.
    SInt32 now = GetControl32BitValue(mMacControlH);
    // Comparing first avoids setting the pane again to a value it already took during tracking.
    // This comes before DoneTracking, so the pane holds the final value when it is told that
    // tracking ended.
    if (now != mControlPane->PaneValue())
        mControlPane->SetValue(now);
    mControlPane->DoneTracking(inHotSpot, good);
    return good;
}

void LAMControlImp::HotSpotAction(SInt16 inHotSpot, Boolean inCurrInside, Boolean inPrevInside)
{
    // Only crossing the edge of the part changes its look, so repeated calls with the mouse on the
    // same side do nothing.
    if (inCurrInside == inPrevInside)
        return;
    StMacControlFocus focus(mControlPane);
    HiliteControl(mMacControlH, inCurrInside ? inHotSpot : ControlPartCode(kControlNoPart));
}

// Drawing and states ------------------------------------------------------------------------------

void LAMControlImp::DrawSelf()
{
    StMacControlFocus focus(mControlPane);
    Draw1Control(mMacControlH);
}

void LAMControlImp::ShowSelf()
{
    StMacControlFocus focus(mControlPane);
    SetControlVisibility(mMacControlH, true, false);
}

void LAMControlImp::HideSelf()
{
    StMacControlFocus focus(mControlPane);
    SetControlVisibility(mMacControlH, false, false);
}

void LAMControlImp::ActivateSelf()
{
    StMacControlFocus focus(mControlPane);
    ActivateControl(mMacControlH);
}

void LAMControlImp::DeactivateSelf()
{
    StMacControlFocus focus(mControlPane);
    DeactivateControl(mMacControlH);
}

void LAMControlImp::EnableSelf()
{
    StMacControlFocus focus(mControlPane);
    EnableControl(mMacControlH);
}

void LAMControlImp::DisableSelf()
{
    StMacControlFocus focus(mControlPane);
    DisableControl(mMacControlH);
}

// The frame may change before the control exists; MakeMacControl then reads the current frame
// itself, so nothing is lost by returning.
void LAMControlImp::FrameChanged()
{
    if (!mMacControlH)
        return;
    Rect frame;
    mControlPane->CalcPortFrameRect(frame);
    StMacControlFocus focus(mControlPane);
    SetControlBounds(mMacControlH, &frame);
}

void LAMControlImp::Idle()
{
    StMacControlFocus focus(mControlPane);
    // IdleControls works on a window, so the call goes through the control's owner.
    IdleControls(GetControlOwner(mMacControlH));
}

void LAMControlImp::CalcBestControlRect(SInt16& outWidth, SInt16& outHeight, SInt16& outBaselineOffset) const
{
    Rect best{};
    outBaselineOffset = 0;
    // When the Control Manager has no best size for this control, the base class decides all three
    // results, the baseline included.
    if (GetBestControlRect(mMacControlH, &best, &outBaselineOffset) != noErr) {
        LControlImp::CalcBestControlRect(outWidth, outHeight, outBaselineOffset);
        return;
    }
    outWidth = SInt16(best.right - best.left);
    outHeight = SInt16(best.bottom - best.top);
}

void LAMControlImp::SetKeyboardFocus(Boolean inFocus)
{
    StMacControlFocus focus(mControlPane);
    WindowRef window = GetControlOwner(mMacControlH);
    if (inFocus) {
        ::SetKeyboardFocus(window, mMacControlH, kControlEditTextPart);
    } else {
        // Focus is cleared only if this control holds it; otherwise giving up focus here would
        // take it from another control in the window.
        ControlRef current = nullptr;
        GetKeyboardFocus(window, &current);
        if (current == mMacControlH)
            ClearKeyboardFocus(window);
    }
}

SInt16 LAMControlImp::HandleKey(SInt16 inKeyCode, SInt16 inCharCode, EventModifiers inModifiers)
{
    StMacControlFocus focus(mControlPane);
    return HandleControlKey(mMacControlH, inKeyCode, inCharCode, inModifiers);
}
