// Ports: the current port, port records, coordinates and the port accessors.
#include "platform/core/MacMemory.h"
#include "platform/quickdraw/QDDrawing.h"
#include "platform/quickdraw/QDFlushHook.h"
#include "platform/quickdraw/QDInternal.h"
#include "platform/quickdraw/QDPictures.h"

#include <cstring>
#include <mutex>
#include <unordered_set>

namespace qd {

// Keeps the current port and the set of live ports, and creates, places, reads and changes ports.
// InitPort enters a port into the set and DisposePort takes it out; the accessors ask IsPort
// first, so a port that is not live is left alone and yields a neutral result. Functions without a
// port argument work on ThePort. Coordinates rest on portRect, the map's bounds and screenOrigin
// together, so code that moves one has to consider the others. Flushing clears the dirty mark and
// hands the port to a hook.
Globals& G()
{
    static Globals globals;
    return globals;
}

void SetError(OSErr err)
{
    G().error = err;
}

// Live ports, so a stale or foreign pointer is never read.
namespace {
// A static inside the function exists from the first call on, even when that call comes from the
// setup of another static object.
std::mutex& PortsLock()
{
    static std::mutex lock;
    return lock;
}
std::unordered_set<const GrafPort*>& LivePorts()
{
    static std::unordered_set<const GrafPort*> ports;
    return ports;
}
}  // namespace

// Registering a port that is already in the set changes nothing, so InitPort may run again on a
// live port.
void RegisterPort(const GrafPort* port, bool live)
{
    std::lock_guard<std::mutex> guard(PortsLock());
    if (live) LivePorts().insert(port);
    else LivePorts().erase(port);
}

bool IsPort(const GrafPort* port)
{
    if (!port) return false;
    std::lock_guard<std::mutex> guard(PortsLock());
    // The set is asked first, so magic is read just for an address that is registered.
    return LivePorts().count(port) != 0 && port->magic == GrafPort::kMagic;
}

// If the stored port is null or no longer live, the screen port takes its place and is remembered.
// Callers therefore go through this function and not through the global itself.
GrafPtr ThePort()
{
    if (!IsPort(G().thePort))
        G().thePort = ScreenPort();
    return G().thePort;
}

const Pattern& BlackPattern()
{
    static const Pattern black{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    return black;
}

}  // namespace qd

OSErr QDError()
{
    return qd::G().error;
}

// A port over a pixel map: the whole map, empty clip of the wide-open kind.
void InitPort(GrafPtr port)
{
    if (!port)
        return;
    // The drawing state starts afresh; what the port is drawn into stays.
    GrafPort fresh;
    // The fields copied here describe the pixels and their place on the screen; the rest falls
    // back to the defaults of a new GrafPort. A new field that ties a port to its pixels has to be
    // added to this list, or InitPort will reset it.
    fresh.portPixMap = port->portPixMap;
    fresh.ownsPixMap = port->ownsPixMap;
    fresh.offscreen = port->offscreen;
    fresh.pixels = port->pixels;
    fresh.device = port->device;
    fresh.pixState = port->pixState;
    fresh.placedOnScreen = port->placedOnScreen;
    fresh.screenOrigin = port->screenOrigin;
    *port = fresh;
    // The port covers its whole map. Without a map, portRect keeps its default, and the visible
    // region below is made from that.
    PixMapHandle pm = port->portPixMap;
    if (pm && *pm)
        port->portRect = (**pm).bounds;
    port->visRgn = NewRgn();
    port->clipRgn = NewRgn();
    RectRgn(port->visRgn, &port->portRect);
    // The clip spans nearly the whole 16-bit coordinate range, so at first the visible region is
    // what limits drawing.
    SetRectRgn(port->clipRgn, -32767, -32767, 32767, 32767);
    std::memset(port->pnPat.pat, 0xFF, 8);
    std::memset(port->fillPat.pat, 0xFF, 8);
    qd::RegisterPort(port, true);
    // Initialising also makes the port current; CreateNewPort puts the earlier port back for this
    // reason.
    qd::G().thePort = port;
}

void OpenPort(GrafPtr port)
{
    InitPort(port);
}

// The argument is ignored. The call just makes sure there is a current port, and one that is
// already set stays.
void InitGraf(void*)
{
    qd::ThePort();
}

void GetPort(GrafPtr* port)
{
    if (port)
        *port = qd::ThePort();
}

// A port that is not live is ignored and the current one stays.
void SetPort(GrafPtr port)
{
    if (qd::IsPort(port))
        qd::G().thePort = port;
}

Boolean QDSwapPort(CGrafPtr inNewPort, CGrafPtr* outOldPort)
{
    // The old port is taken through ThePort, so the caller gets a live port to restore even if the
    // stored one had gone stale.
    GrafPtr old = qd::ThePort();
    if (outOldPort)
        *outOldPort = old;
    SetPort(inNewPort);
    return old != inNewPort;
}

CGrafPtr CreateNewPort()
{
    GrafPort* screen = qd::ScreenPort();
    GrafPort* port = new (std::nothrow) GrafPort;
    if (!port) {
        qd::SetError(memFullErr);
        return nullptr;
    }
    // Saved because InitPort below makes the new port current, while creating a port must not
    // change where the caller draws.
    GrafPtr saved = qd::ThePort();
    port->portPixMap = NewPixMap();
    if (!port->portPixMap) {
        delete port;
        qd::SetError(memFullErr);
        return nullptr;
    }
    port->ownsPixMap = true;
    // Shares the screen's pixels; its own record, so SetOrigin moves only this port.
    PixMapHandle screenMap = screen->portPixMap;
    // The whole map record is copied from the screen's, but the new map keeps the table handle
    // NewPixMap gave it. Without this the two maps would share one table handle and the new map's
    // own would be lost.
    CTabHandle table = (**port->portPixMap).pmTable;
    **port->portPixMap = **screenMap;
    (**port->portPixMap).pmTable = table;
    InitPort(port);
    qd::G().thePort = saved;
    qd::SetError(noErr);
    return port;
}

// The screen port cannot be disposed of, since ThePort falls back to it. A port that is not live
// is ignored, so a second call with the same pointer does nothing as long as no new port has taken
// that address.
void DisposePort(CGrafPtr port)
{
    if (!qd::IsPort(port) || port == qd::ScreenPort())
        return;
    // The current port is moved to the screen before the record goes, so the global does not keep
    // a pointer to freed memory.
    if (qd::G().thePort == port)
        qd::G().thePort = qd::ScreenPort();
    DisposeRgn(port->visRgn);
    DisposeRgn(port->clipRgn);
    if (port->ownsPixMap)
        DisposePixMap(port->portPixMap);
    port->magic = 0;
    // Taken out of the set before the delete, because from then on the address may be given to
    // another object.
    qd::RegisterPort(port, false);
    delete port;
}

Boolean IsValidPort(CGrafPtr port)
{
    return qd::IsPort(port);
}

// Renames coordinates without moving pixels: portRect, the map's bounds and the visible region
// shift by the same amount. With portRect at 0, 0, SetOrigin(10, 20) makes the same top-left pixel
// 10, 20. The clip region is not shifted, so it then covers other pixels than before.
void SetOrigin(SInt16 h, SInt16 v)
{
    GrafPtr port = qd::ThePort();
    SInt16 dh = SInt16(h - port->portRect.left), dv = SInt16(v - port->portRect.top);
    if (dh == 0 && dv == 0)
        return;
    OffsetRect(&port->portRect, dh, dv);
    OffsetRect(&(**port->portPixMap).bounds, dh, dv);
    OffsetRgn(port->visRgn, dh, dv);
}

// Global coordinates put the top-left pixel of the port's map at its global position: the
// origin of the map's bounds shows where the map sits on the screen, moved by the screen origin
// of a port placed there with pixels of its own.
void LocalToGlobal(Point* pt)
{
    GrafPtr port = qd::ThePort();
    if (!pt) return;
    // With bounds.left at -100 and no screen origin, a local h of 5 becomes 5 + 100 = 105.
    const Rect& b = (**port->portPixMap).bounds;
    pt->h = SInt16(pt->h - b.left + port->screenOrigin.h);
    pt->v = SInt16(pt->v - b.top + port->screenOrigin.v);
}

// The exact reverse of LocalToGlobal, so the two must be changed together.
void GlobalToLocal(Point* pt)
{
    GrafPtr port = qd::ThePort();
    if (!pt) return;
    const Rect& b = (**port->portPixMap).bounds;
    pt->h = SInt16(pt->h + b.left - port->screenOrigin.h);
    pt->v = SInt16(pt->v + b.top - port->screenOrigin.v);
}

// From here on MovePortTo moves the port by its screen origin and leaves the map's bounds alone.
void SetPortScreenOrigin(CGrafPtr port, Point screenTopLeft)
{
    if (!qd::IsPort(port)) return;
    port->placedOnScreen = true;
    port->screenOrigin = screenTopLeft;
}

void SetPortBits(const BitMap* bm)
{
    GrafPtr port = qd::ThePort();
    // The record is copied as a full PixMap, which a plain BitMap is too short for, so a map
    // without the flag is refused.
    if (!bm || !(UInt16(bm->rowBytes) & kPixMapFlag)) {
        qd::SetError(paramErr);
        return;
    }
    **port->portPixMap = *reinterpret_cast<const PixMap*>(bm);
}

// Changes the far edges of portRect alone; the map and the visible region stay as they are.
void PortSize(SInt16 width, SInt16 height)
{
    GrafPtr port = qd::ThePort();
    port->portRect.right = SInt16(port->portRect.left + width);
    port->portRect.bottom = SInt16(port->portRect.top + height);
}

void MovePortTo(SInt16 leftGlobal, SInt16 topGlobal)
{
    GrafPtr port = qd::ThePort();
    Rect& b = (**port->portPixMap).bounds;
    if (port->placedOnScreen) {
        // The pixels stay where they are in the map; the map moves on the screen.
        port->screenOrigin.h = SInt16(leftGlobal - port->portRect.left + b.left);
        // Solves LocalToGlobal for the origin, so that portRect's top-left corner comes out at the
        // requested global point.
        port->screenOrigin.v = SInt16(topGlobal - port->portRect.top + b.top);
        return;
    }
    SInt16 w = SInt16(b.right - b.left), h = SInt16(b.bottom - b.top);
    // Without an origin of its own the port moves by shifting the bounds: portRect.left 0 and
    // leftGlobal 100 give b.left = -100. Width and height were taken beforehand, so a map 640 wide
    // then ends at 540.
    b.left = SInt16(port->portRect.left - leftGlobal);
    b.top = SInt16(port->portRect.top - topGlobal);
    b.right = SInt16(b.left + w);
    b.bottom = SInt16(b.top + h);
}

PixMapHandle GetPortPixMap(CGrafPtr port)
{
    return qd::IsPort(port) ? port->portPixMap : nullptr;
}

// The result points into the map record behind the handle and is no copy, so it holds just as long
// as that record stays where it is.
const BitMap* GetPortBitMapForCopyBits(CGrafPtr port)
{
    return qd::IsPort(port) ? reinterpret_cast<const BitMap*>(*port->portPixMap) : nullptr;
}

Rect* GetPortBounds(CGrafPtr port, Rect* rect)
{
    if (rect && qd::IsPort(port)) *rect = port->portRect;
    return rect;
}

// Sets portRect alone: neither the map's bounds nor the visible region follows, unlike in
// SetOrigin.
void SetPortBounds(CGrafPtr port, const Rect* rect)
{
    if (rect && qd::IsPort(port)) port->portRect = *rect;
}

// For a port that is not live, these colour getters leave the caller's value untouched and still
// return the pointer, so it should hold something sensible beforehand.
RGBColor* GetPortForeColor(CGrafPtr port, RGBColor* c) { if (c && qd::IsPort(port)) *c = port->fg; return c; }
RGBColor* GetPortBackColor(CGrafPtr port, RGBColor* c) { if (c && qd::IsPort(port)) *c = port->bg; return c; }
RGBColor* GetPortOpColor(CGrafPtr port, RGBColor* c) { if (c && qd::IsPort(port)) *c = port->op; return c; }
RGBColor* GetPortHiliteColor(CGrafPtr port, RGBColor* c) { if (c && qd::IsPort(port)) *c = port->hiliteColor; return c; }
void SetPortOpColor(CGrafPtr port, const RGBColor* c) { if (c && qd::IsPort(port)) port->op = *c; }
CQDProcsPtr GetPortGrafProcs(CGrafPtr port) { return qd::IsPort(port) ? port->procs : nullptr; }
// The pointer is stored, not the record, so the procedures must outlive their use by the port.
// Null brings back the standard behaviour, as in PicComment.
void SetPortGrafProcs(CGrafPtr port, CQDProcsPtr procs) { if (qd::IsPort(port)) port->procs = procs; }
SInt16 GetPortTextFont(CGrafPtr port) { return qd::IsPort(port) ? port->txFont : 0; }
Style GetPortTextFace(CGrafPtr port) { return qd::IsPort(port) ? port->txFace : 0; }
SInt16 GetPortTextMode(CGrafPtr port) { return qd::IsPort(port) ? port->txMode : 0; }
SInt16 GetPortTextSize(CGrafPtr port) { return qd::IsPort(port) ? port->txSize : 0; }
SInt16 GetPortChExtra(CGrafPtr port) { return qd::IsPort(port) ? port->chExtra : 0; }
Fixed GetPortSpExtra(CGrafPtr port) { return qd::IsPort(port) ? port->spExtra : 0; }
SInt16 GetPortPenVisibility(CGrafPtr port) { return qd::IsPort(port) ? port->pnVis : 0; }

// The region is copied into the caller's handle, so later changes to that copy do not reach the
// port.
RgnHandle GetPortVisibleRegion(CGrafPtr port, RgnHandle visRgn)
{
    if (qd::IsPort(port)) CopyRgn(port->visRgn, visRgn);
    return visRgn;
}

RgnHandle GetPortClipRegion(CGrafPtr port, RgnHandle clipRgn)
{
    if (qd::IsPort(port)) CopyRgn(port->clipRgn, clipRgn);
    return clipRgn;
}

void SetPortVisibleRegion(CGrafPtr port, RgnHandle visRgn)
{
    if (qd::IsPort(port)) CopyRgn(visRgn, port->visRgn);
}

void SetPortClipRegion(CGrafPtr port, RgnHandle clipRgn)
{
    if (qd::IsPort(port)) CopyRgn(clipRgn, port->clipRgn);
}

Point* GetPortPenSize(CGrafPtr port, Point* p) { if (p && qd::IsPort(port)) *p = port->pnSize; return p; }
SInt32 GetPortPenMode(CGrafPtr port) { return qd::IsPort(port) ? port->pnMode : 0; }
Point* GetPortPenLocation(CGrafPtr port, Point* p) { if (p && qd::IsPort(port)) *p = port->pnLoc; return p; }
void SetPortPenSize(CGrafPtr port, Point s) { if (qd::IsPort(port)) port->pnSize = s; }
// The mode arrives as 32 bits but is kept in 16.
void SetPortPenMode(CGrafPtr port, SInt32 m) { if (qd::IsPort(port)) port->pnMode = SInt16(m); }
void SetPortTextFont(CGrafPtr port, SInt16 f) { if (qd::IsPort(port)) port->txFont = f; }
void SetPortTextSize(CGrafPtr port, SInt16 s) { if (qd::IsPort(port)) port->txSize = s; }
void SetPortTextFace(CGrafPtr port, StyleParameter f) { if (qd::IsPort(port)) port->txFace = Style(f); }
void SetPortTextMode(CGrafPtr port, SInt16 m) { if (qd::IsPort(port)) port->txMode = m; }
Boolean IsPortRegionBeingDefined(CGrafPtr port) { return qd::IsPort(port) && port->region; }
Boolean IsPortPictureBeingDefined(CGrafPtr port) { return qd::IsPort(port) && port->picture; }
Boolean IsPortPolyBeingDefined(CGrafPtr port) { return qd::IsPort(port) && port->poly; }
Boolean IsPortOffscreen(CGrafPtr port) { return qd::IsPort(port) && port->offscreen; }
// Every live port counts as a colour port.
Boolean IsPortColor(CGrafPtr port) { return qd::IsPort(port); }

namespace {
QDPortFlushHook& FlushHook()
{
    static QDPortFlushHook hook = nullptr;
    return hook;
}
}  // namespace

// There is one hook for all ports; a new one replaces the old, and null switches it off.
void QDSetPortFlushHook(QDPortFlushHook hook)
{
    FlushHook() = hook;
}

// The region is ignored, so a flush always concerns the whole port. The dirty mark is cleared
// before the hook runs, so drawing the hook itself marks with MarkDirty stays pending for the next
// flush.
OSStatus QDFlushPortBuffer(CGrafPtr port, RgnHandle)
{
    if (!qd::IsPort(port))
        return paramErr;
    ++port->flushes;
    port->dirty = false;
    if (QDPortFlushHook hook = FlushHook())
        hook(port);
    return noErr;
}

Boolean QDIsPortBufferDirty(CGrafPtr port)
{
    return qd::IsPort(port) && port->dirty;
}

Boolean QDIsPortBuffered(CGrafPtr port)
{
    // Window ports draw into pixels of their own that reach the screen on a flush.
    return qd::IsPort(port) && !port->offscreen && port != qd::ScreenPort();
}

namespace qdtest {
int FlushCount(CGrafPtr port)
{
    return qd::IsPort(port) ? port->flushes : 0;
}
}  // namespace qdtest

namespace qd {
// Does not ask IsPort, so the caller must pass a live port.
void MarkDirty(GrafPort* port)
{
    port->dirty = true;
}
}  // namespace qd

SInt32 GetQDGlobalsRandomSeed() { return qd::G().randSeed; }
void SetQDGlobalsRandomSeed(SInt32 seed) { qd::G().randSeed = seed; }
CGrafPtr GetQDGlobalsThePort() { return qd::ThePort(); }

// Rows alternate between the two bytes, beginning with even at row 0. 0xAA and 0x55 are 10101010
// and 01010101, which gives a checkerboard with half the bits set.
static Pattern* FillPattern(Pattern* pat, UInt8 even, UInt8 odd)
{
    if (pat)
        for (int i = 0; i < 8; ++i) pat->pat[i] = (i & 1) ? odd : even;
    return pat;
}
Pattern* GetQDGlobalsBlack(Pattern* pat) { return FillPattern(pat, 0xFF, 0xFF); }
Pattern* GetQDGlobalsWhite(Pattern* pat) { return FillPattern(pat, 0x00, 0x00); }
Pattern* GetQDGlobalsGray(Pattern* pat) { return FillPattern(pat, 0xAA, 0x55); }
// Light grey sets two of the eight bits in each row, a quarter; dark grey below sets six, three
// quarters.
Pattern* GetQDGlobalsLightGray(Pattern* pat) { return FillPattern(pat, 0x88, 0x22); }
Pattern* GetQDGlobalsDarkGray(Pattern* pat) { return FillPattern(pat, 0x77, 0xDD); }
