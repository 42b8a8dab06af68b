/*
 * Keeps parts of a QuickDraw port's drawing state and sets them back when a guard goes out of
 * scope. The simple guards share one path: Save notes the current port and copies its values into
 * the object, and Restore goes through InPort, which makes the noted port current just long enough
 * to write them back. Built with no current port, such a guard holds a null port and restores
 * nothing. Guards on the same state must end in the reverse order of their making, or an older
 * state overwrites a newer one.
 */
#include "platform/powerplant/UDrawingState.h"

namespace {

CGrafPtr CurrentPort()
{
    GrafPtr port = nullptr;
    GetPort(&port);
    return port;
}

// Runs f with inPort current, then goes back to the port that was current.
template <typename F> void InPort(CGrafPtr inPort, F f)
{
    // The noted port may have been disposed of during the scope, with its window for example;
    // there is then no state left to set.
    if (!inPort || !IsValidPort(inPort))
        return;
    GrafPtr save = CurrentPort();
    SetPort(inPort);
    f();
    // With no valid port to go back to, inPort stays current.
    if (save && IsValidPort(save))
        SetPort(save);
}

// RGBForeColor and RGBBackColor take a pointer, so the two colours have to be named objects.
const RGBColor kBlack{0, 0, 0};
const RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};

}  // namespace

// StColorState

StColorState::StColorState() { Save(); }
StColorState::~StColorState() { Restore(); }

void StColorState::Save()
{
    m_port = CurrentPort();
    if (!m_port)
        return;
    GetForeColor(&m_foreColor);
    GetBackColor(&m_backColor);
}

void StColorState::Restore()
{
    InPort(m_port, [&] {
        RGBForeColor(&m_foreColor);
        RGBBackColor(&m_backColor);
    });
}

void StColorState::Normalize()
{
    if (!CurrentPort())
        return;
    RGBForeColor(&kBlack);
    RGBBackColor(&kWhite);
}

// StPenState

StPenState::StPenState() { Save(); }
StPenState::~StPenState() { Restore(); }

void StPenState::Save()
{
    m_port = CurrentPort();
    if (m_port)
        GetPenState(&m_penState);
}

void StPenState::Restore()
{
    InPort(m_port, [&] { SetPenState(&m_penState); });
}

// StColorPenState

void StColorPenState::Save()
{
    // Both members save at construction and restore in their own destructors, so this class needs
    // no destructor. A later Save replaces what both will bring back.
    m_colorState.Save();
    m_penState.Save();
}

void StColorPenState::Restore()
{
    m_colorState.Restore();
    m_penState.Restore();
}

void StColorPenState::Normalize()
{
    if (!CurrentPort())
        return;
    StColorState::Normalize();
    // PenNormal sets size, mode and pattern but leaves the pen location alone.
    PenNormal();
}

void StColorPenState::SetGrayPattern()
{
    if (!CurrentPort())
        return;
    Pattern gray;
    // Only the pattern changes; pen size and mode stay as they are.
    PenPat(GetQDGlobalsGray(&gray));
}

// StTextState

StTextState::StTextState() { Save(); }
StTextState::~StTextState() { Restore(); }

void StTextState::Save()
{
    m_port = CurrentPort();
    if (!m_port)
        return;
    m_font = GetPortTextFont(m_port);
    m_size = GetPortTextSize(m_port);
    m_face = GetPortTextFace(m_port);
    m_mode = GetPortTextMode(m_port);
}

void StTextState::Restore()
{
    InPort(m_port, [&] {
        TextFont(m_font);
        TextSize(m_size);
        TextFace(m_face);
        TextMode(m_mode);
    });
}

void StTextState::Normalize()
{
    if (!CurrentPort())
        return;
    TextFont(0);
    TextSize(0);
    TextFace(0);
    TextMode(srcOr);
}

// StClipRgnState

StClipRgnState::StClipRgnState() { Save(); }

StClipRgnState::StClipRgnState(RgnHandle inClipRgn)
{
    // The old clip must be saved before the new one goes in, or Restore would bring back the new
    // one. A nil region leaves the clip as it was.
    Save();
    if (m_port && inClipRgn)
        SetClip(inClipRgn);
}

StClipRgnState::StClipRgnState(const Rect& inClipRect)
{
    Save();
    if (m_port)
        ClipRect(&inClipRect);
}

StClipRgnState::~StClipRgnState()
{
    Restore();
    if (m_clipRgn)
        DisposeRgn(m_clipRgn);
}

void StClipRgnState::Save()
{
    m_port = CurrentPort();
    if (!m_port)
        return;
    // One region serves repeated Saves. GetClip copies into it, so later changes of the port's
    // clip do not reach the saved one.
    if (!m_clipRgn)
        m_clipRgn = NewRgn();
    if (m_clipRgn)
        GetClip(m_clipRgn);
}

void StClipRgnState::Restore()
{
    if (m_clipRgn)
        InPort(m_port, [&] { SetClip(m_clipRgn); });
}

void StClipRgnState::ClipToIntersection(const Rect& inRect)
{
    RgnHandle rgn = NewRgn();
    RectRgn(rgn, &inRect);
    ClipToIntersection(rgn);
    DisposeRgn(rgn);
}

void StClipRgnState::ClipToIntersection(RgnHandle inRgn)
{
    if (!m_port || !inRgn)
        return;
    // Works from the clip now in force, not the saved one, so calls add up: a clip 0 to 100 wide
    // met with 50 to 200 leaves 50 to 100, and a further 0 to 60 leaves 50 to 60.
    RgnHandle clip = NewRgn();
    GetClip(clip);
    SectRgn(clip, inRgn, clip);
    SetClip(clip);
    DisposeRgn(clip);
}

void StClipRgnState::ClipToDifference(const Rect& inRect)
{
    RgnHandle rgn = NewRgn();
    RectRgn(rgn, &inRect);
    ClipToDifference(rgn);
    DisposeRgn(rgn);
}

void StClipRgnState::ClipToDifference(RgnHandle inRgn)
{
    if (!m_port || !inRgn)
        return;
    RgnHandle clip = NewRgn();
    GetClip(clip);
    DiffRgn(clip, inRgn, clip);
    SetClip(clip);
    DisposeRgn(clip);
}

// StPortOriginState

StPortOriginState::StPortOriginState() { Save(); }
StPortOriginState::~StPortOriginState() { Restore(); }

void StPortOriginState::Save()
{
    m_port = CurrentPort();
    if (!m_port)
        return;
    Rect bounds;
    GetPortBounds(m_port, &bounds);
    // Point holds v before h while SetOrigin takes h first: bounds with top 10 and left 20 come
    // back as SetOrigin(20, 10).
    m_origin = Point{bounds.top, bounds.left};
}

void StPortOriginState::Restore()
{
    InPort(m_port, [&] { SetOrigin(m_origin.h, m_origin.v); });
}

// StColorPortState

StColorPortState::StColorPortState(GrafPtr inPort)
{
    Save(inPort);
}

StColorPortState::~StColorPortState()
{
    Restore();
    if (m_clipRgn)
        DisposeRgn(m_clipRgn);
}

void StColorPortState::Save(GrafPtr inPort)
{
    // Noted before SetPort below, which leaves inPort current for the scope. A second Save with
    // inPort still current would note inPort itself as the port to go back to.
    m_savePort = CurrentPort();
    m_port = inPort;
    if (!m_port || !IsValidPort(m_port))
        return;
    SetPort(m_port);
    Rect bounds;
    GetPortBounds(m_port, &bounds);
    m_origin = Point{bounds.top, bounds.left};
    GetForeColor(&m_foreColor);
    GetBackColor(&m_backColor);
    GetPenState(&m_penState);
    m_font = GetPortTextFont(m_port);
    m_size = GetPortTextSize(m_port);
    m_face = GetPortTextFace(m_port);
    m_mode = GetPortTextMode(m_port);
    if (!m_clipRgn)
        m_clipRgn = NewRgn();
    if (m_clipRgn)
        GetClip(m_clipRgn);
}

void StColorPortState::Restore()
{
    if (m_port && IsValidPort(m_port)) {
        SetPort(m_port);
        SetOrigin(m_origin.h, m_origin.v);
        RGBForeColor(&m_foreColor);
        RGBBackColor(&m_backColor);
        SetPenState(&m_penState);
        TextFont(m_font);
        TextSize(m_size);
        TextFace(m_face);
        TextMode(m_mode);
        // The saved clip is in local coordinates, so it covers the same pixels only together with
        // the saved origin.
        if (m_clipRgn)
            SetClip(m_clipRgn);
    }
    if (m_savePort && IsValidPort(m_savePort))
        SetPort(m_savePort);
}

void StColorPortState::Normalize()
{
    if (!CurrentPort())
        return;
    // Acts on the current port, which is the guarded one as long as nobody has switched since
    // Save.
    StColorPenState::Normalize();
    StTextState::Normalize();
}

// StCQDProcsState

StCQDProcsState::StCQDProcsState(Boolean inSetProcs, CQDProcsPtr inProcs, CGrafPtr inPort)
{
    if (!inPort) {
        GrafPtr current = nullptr;
        GetPort(&current);
        inPort = current;
    }
    m_port = inPort;
    if (!m_port)
        return;
    // Saved even when inSetProcs is false, so procedures the caller installs during the scope are
    // also undone.
    m_savedProcs = GetPortGrafProcs(m_port);
    if (inSetProcs)
        SetPortGrafProcs(m_port, inProcs);
}

StCQDProcsState::~StCQDProcsState()
{
    if (m_port)
        SetPortGrafProcs(m_port, m_savedProcs);
}

// StDeviceLoop

StDeviceLoop::StDeviceLoop(const Rect& inLocalRect)
{
    // Screen rectangles are global, so the rectangle is converted once here. The same port must
    // stay current through the loop, since NextDepth converts back and sets the clip in it.
    Point topLeft{inLocalRect.top, inLocalRect.left}, botRight{inLocalRect.bottom, inLocalRect.right};
    LocalToGlobal(&topLeft);
    LocalToGlobal(&botRight);
    m_globalRect = Rect{topLeft.v, topLeft.h, botRight.v, botRight.h};
    m_device = GetDeviceList();
    m_savedClip = NewRgn();
    if (m_savedClip)
        GetClip(m_savedClip);
}

StDeviceLoop::~StDeviceLoop()
{
    if (m_savedClip) {
        SetClip(m_savedClip);
        DisposeRgn(m_savedClip);
    }
}

Boolean StDeviceLoop::NextDepth(SInt16& outDepth)
{
    // Screens the rectangle misses get no turn. With screens at 0 to 1024 and 1024 to 2048, a
    // rectangle from 900 to 1100 gets 900 to 1024 first, then 1024 to 1100.
    for (; m_device; m_device = GetNextDevice(m_device)) {
        Rect common;
        if (!SectRect(&m_globalRect, &(**m_device).gdRect, &common))
            continue;
        // The clip of this turn: the saved clip and the device's part, in local coordinates.
        Point topLeft{common.top, common.left}, botRight{common.bottom, common.right};
        GlobalToLocal(&topLeft);
        GlobalToLocal(&botRight);
        const Rect local{topLeft.v, topLeft.h, botRight.v, botRight.h};
        if (m_savedClip) {
            RgnHandle clip = NewRgn();
            if (clip) {
                RectRgn(clip, &local);
                // Each turn starts from the saved clip; meeting the last turn's clip instead would
                // leave nothing on the next screen.
                SectRgn(clip, m_savedClip, clip);
                SetClip(clip);
                DisposeRgn(clip);
            }
        }
        outDepth = (**(**m_device).gdPMap).pixelSize;
        // Moved on before returning, so that the next call resumes after this screen.
        m_device = GetNextDevice(m_device);
        return true;
    }
    return false;
}
