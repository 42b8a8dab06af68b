// Scoped guards for the drawing state of the current port: each saves a part of the state at
// construction and puts it back into the same port at the end of the scope, whatever was drawn
// or changed in between. Normalize sets the usual state (black on white, normal pen, plain text).
#pragma once

#include "platform/quickdraw/QuickDraw.h"

// Fore and back colours.
class StColorState {
public:
    StColorState();
    ~StColorState();
    StColorState(const StColorState&) = delete;
    StColorState& operator=(const StColorState&) = delete;
    void Save();
    void Restore();
    // Black fore colour, white back colour.
    static void Normalize();

private:
    CGrafPtr m_port = nullptr;
    RGBColor m_foreColor{};
    RGBColor m_backColor{};
};

// Pen location, size, mode and pattern.
class StPenState {
public:
    StPenState();
    ~StPenState();
    StPenState(const StPenState&) = delete;
    StPenState& operator=(const StPenState&) = delete;
    void Save();
    void Restore();

private:
    CGrafPtr m_port = nullptr;
    PenState m_penState{};
};

// Colours and pen together.
class StColorPenState {
public:
    StColorPenState() = default;
    void Save();
    void Restore();
    // Colours normalised and the pen normal.
    static void Normalize();
    static void SetGrayPattern();

private:
    StColorState m_colorState;
    StPenState m_penState;
};

// Font, size, face and mode.
class StTextState {
public:
    StTextState();
    ~StTextState();
    StTextState(const StTextState&) = delete;
    StTextState& operator=(const StTextState&) = delete;
    void Save();
    void Restore();
    // The system font at its size, plain, srcOr.
    static void Normalize();

private:
    CGrafPtr m_port = nullptr;
    SInt16 m_font = 0;
    SInt16 m_size = 0;
    Style m_face = 0;
    SInt16 m_mode = srcOr;
};

// The clip region; the second form sets a new clip for the scope.
class StClipRgnState {
public:
    StClipRgnState();
    explicit StClipRgnState(RgnHandle inClipRgn);
    explicit StClipRgnState(const Rect& inClipRect);
    ~StClipRgnState();
    StClipRgnState(const StClipRgnState&) = delete;
    StClipRgnState& operator=(const StClipRgnState&) = delete;
    void Save();
    void Restore();
    // The clip becomes its meet with the rectangle or region.
    void ClipToIntersection(const Rect& inRect);
    void ClipToIntersection(RgnHandle inRgn);
    // The clip loses the rectangle or region.
    void ClipToDifference(const Rect& inRect);
    void ClipToDifference(RgnHandle inRgn);

private:
    CGrafPtr m_port = nullptr;
    RgnHandle m_clipRgn = nullptr;
};

// The port's origin.
class StPortOriginState {
public:
    StPortOriginState();
    ~StPortOriginState();
    StPortOriginState(const StPortOriginState&) = delete;
    StPortOriginState& operator=(const StPortOriginState&) = delete;
    void Save();
    void Restore();

private:
    CGrafPtr m_port = nullptr;
    Point m_origin{0, 0};
};

// Everything above: the drawing state of a port, for code that draws into a port it does not
// own. The port current before becomes the current port again.
class StColorPortState {
public:
    explicit StColorPortState(GrafPtr inPort);
    ~StColorPortState();
    StColorPortState(const StColorPortState&) = delete;
    StColorPortState& operator=(const StColorPortState&) = delete;
    void Save(GrafPtr inPort);
    void Restore();
    static void Normalize();

private:
    GrafPtr m_savePort = nullptr;  // the port current before
    CGrafPtr m_port = nullptr;
    Point m_origin{0, 0};
    RGBColor m_foreColor{}, m_backColor{};
    PenState m_penState{};
    SInt16 m_font = 0, m_size = 0, m_mode = srcOr;
    Style m_face = 0;
    RgnHandle m_clipRgn = nullptr;
};

// The drawing procedures of a port (its bottlenecks), kept for the scope: inSetProcs puts
// inProcs in for the time (nil: the standard ones); the procedures there before come back.
class StCQDProcsState {
public:
    explicit StCQDProcsState(Boolean inSetProcs = false, CQDProcsPtr inProcs = nullptr, CGrafPtr inPort = nullptr);
    ~StCQDProcsState();
    StCQDProcsState(const StCQDProcsState&) = delete;
    StCQDProcsState& operator=(const StCQDProcsState&) = delete;

private:
    CGrafPtr m_port = nullptr;
    CQDProcsPtr m_savedProcs = nullptr;
};

// Draws a local rectangle once per screen depth it meets: NextDepth answers each depth in turn
// (with the clip narrowed to that screen's part) and false when every screen had its turn.
class StDeviceLoop {
public:
    explicit StDeviceLoop(const Rect& inLocalRect);
    ~StDeviceLoop();
    StDeviceLoop(const StDeviceLoop&) = delete;
    StDeviceLoop& operator=(const StDeviceLoop&) = delete;
    Boolean NextDepth(SInt16& outDepth);

private:
    Rect m_globalRect{};
    GDHandle m_device = nullptr;  // the next device to look at
    RgnHandle m_savedClip = nullptr;
};
