// Pixel maps and offscreen graphics worlds.
#include "platform/core/MacMemory.h"
#include "platform/quickdraw/QDDrawing.h"
#include "platform/quickdraw/QDInternal.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

// Builds pixel maps and offscreen ports that draw into their own memory, and keeps a registry from
// each world's pixel map to its port, because the pixel-state calls receive only the map.
// NewGWorld creates the map, SetUpPixels gives it memory and colours, InitPort readies the port,
// and registration comes last, once nothing more can fail. UpdateGWorld builds a second world and
// swaps it in unless size and depth are unchanged, while DisposeGWorld unregisters a world before
// freeing it. One mutex guards the registry lookups and changes, not the worlds themselves.
PixMapHandle NewPixMap()
{
    PixMapHandle pm = reinterpret_cast<PixMapHandle>(NewHandleClear(sizeof(PixMap)));
    if (!pm) {
        qd::SetError(memFullErr);
        return nullptr;
    }
    PixMap& m = **pm;
    // The row length shares its field with the pixel map flag, so this map has zero-length rows
    // until pixels are attached.
    m.rowBytes = SInt16(kPixMapFlag);
    // Resolutions are 16.16 fixed point, so 72 dpi is stored as 72 << 16.
    m.hRes = m.vRes = 72 << 16;
    m.pixelSize = 1;
    m.cmpCount = 1;
    m.cmpSize = 1;
    m.pmTable = qd::NewStandardTable(1);
    return pm;
}

// Frees the colour table with the map, table first because its handle is read out of the map. The
// pixels at baseAddr are left alone and belong to whoever attached them.
void DisposePixMap(PixMapHandle pm)
{
    if (!pm || !IsValidHandle(reinterpret_cast<Handle>(pm)))
        return;
    DisposeCTable((**pm).pmTable);
    DisposeHandle(reinterpret_cast<Handle>(pm));
}

// Copies every field but the colour table, so both maps then address the same pixels. The table is
// duplicated, which lets each map be disposed on its own; if the duplicate fails, or either side
// has no table, dst keeps what it had.
void CopyPixMap(PixMapHandle src, PixMapHandle dst)
{
    if (!src || !dst || !*src || !*dst)
        return;
    CTabHandle keep = (**dst).pmTable;
    **dst = **src;
    (**dst).pmTable = keep;
    if (keep && (**src).pmTable) {
        Handle copy = reinterpret_cast<Handle>((**src).pmTable);
        if (HandToHand(&copy) == noErr) {
            // Released only after the duplicate exists, so dst is never left pointing at a freed
            // table.
            DisposeCTable(keep);
            (**dst).pmTable = reinterpret_cast<CTabHandle>(copy);
        }
    }
}

Ptr GetPixBaseAddr(PixMapHandle pm) { return (pm && *pm) ? (**pm).baseAddr : nullptr; }
// The cast to UInt16 comes before the mask so that a field made negative by its flag bit is not
// sign-extended.
SInt32 GetPixRowBytes(PixMapHandle pm) { return (pm && *pm) ? (UInt16((**pm).rowBytes) & kRowBytesMask) : 0; }
SInt16 GetPixDepth(PixMapHandle pm) { return (pm && *pm) ? (**pm).pixelSize : 0; }
// Returns the caller's pointer even when nothing was written to it.
Rect* GetPixBounds(PixMapHandle pm, Rect* bounds) { if (bounds && pm && *pm) *bounds = (**pm).bounds; return bounds; }
Boolean PixMap32Bit(PixMapHandle pm) { return pm && *pm && (**pm).pixelSize == 32; }

namespace {

// Pixel maps name the world that owns them (for the pixel-state calls).
std::mutex& RegistryLock()
{
    static std::mutex lock;
    return lock;
}
// Callers hold RegistryLock for as long as they use the map or an iterator into it.
std::unordered_map<PixMapHandle, GrafPort*>& Worlds()
{
    static std::unordered_map<PixMapHandle, GrafPort*> worlds;
    return worlds;
}

// Takes the greatest depth among the screens the rectangle touches, so one lying across an 8-bit
// and a 32-bit screen gets 32. A rectangle off every screen gets the main device's depth.
int DeepestScreenDepth(const Rect& global)
{
    int depth = 0;
    for (GDHandle gd = GetDeviceList(); gd; gd = GetNextDevice(gd)) {
        Rect common;
        if (SectRect(&global, &(**gd).gdRect, &common))
            depth = std::max<int>(depth, (**(**gd).gdPMap).pixelSize);
    }
    return depth ? depth : (**(**GetMainDevice()).gdPMap).pixelSize;
}

bool SupportedDepth(int depth)
{
    return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16 || depth == 32;
}

// Fills the world's map for bounds and depth; pixels come from temporary memory first when
// asked, then from the application heap.
OSErr SetUpPixels(GrafPort* world, int depth, const Rect& bounds, CTabHandle table,
                  GWorldFlags flags)
{
    int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    // Rows are rounded up to whole 4-byte units: 5 pixels at 8 bits are 40 bits, (40 + 31) / 32 =
    // 2 units, 8 bytes.
    int64_t rowBytes = ((int64_t(width) * depth + 31) / 32) * 4;
    // A longer row would spill into the flag bits that share the rowBytes field.
    if (rowBytes > kRowBytesMask)
        return OSErr(cNoMemErr);
    int64_t total = rowBytes * height;
    if (total > 0x7FFFFFFF)
        return memFullErr;
    Handle pixels = nullptr;
    OSErr err = noErr;
    if (flags & useTempMem)
        pixels = TempNewHandle(Size(total), &err);
    // A failed temporary allocation is not an error by itself; the null handle sends the request
    // on to the heap.
    if (!pixels)
        pixels = NewHandle(Size(total));
    if (!pixels)
        return memFullErr;
    // baseAddr keeps a raw pointer into this block, so the block must be locked before its address
    // is taken.
    HLock(pixels);
    std::memset(*pixels, depth >= 16 ? 0xFF : 0x00, size_t(total));  // white in every depth's table
    PixMap& m = **world->portPixMap;
    m.baseAddr = *pixels;
    m.rowBytes = SInt16(kPixMapFlag | rowBytes);
    m.bounds = bounds;
    m.pixelSize = SInt16(depth);
    m.pixelType = depth >= 16 ? RGBDirect : 0;
    m.cmpCount = depth >= 16 ? 3 : 1;
    m.cmpSize = SInt16(depth == 32 ? 8 : depth == 16 ? 5 : depth);
    m.pixelFormat = OSType(depth);
    CTabHandle ct = nullptr;
    if (depth <= 8) {
        if (table && *table) {
            // The caller keeps its own table and the world owns this duplicate. If copying fails,
            // the standard table for the depth stands in.
            Handle copy = reinterpret_cast<Handle>(table);
            if (HandToHand(&copy) == noErr)
                ct = reinterpret_cast<CTabHandle>(copy);
        }
        if (!ct)
            ct = qd::NewStandardTable(SInt16(depth));
        // A white index of 0 is only the standard tables' habit: clear to the table's white.
        if (ct) {
            // The table goes into the map before PixelAccess is built over it, so that white is
            // looked up among the new colours.
            DisposeCTable(m.pmTable);
            m.pmTable = ct;
            qd::PixelAccess withTable(reinterpret_cast<const BitMap*>(&m));
            uint32_t white = withTable.FromRgb({0xFFFF, 0xFFFF, 0xFFFF});
            for (int y = bounds.top; y < bounds.bottom; ++y)
                for (int x = bounds.left; x < bounds.right; ++x)
                    withTable.SetRaw(x, y, white);
        }
    } else {
        // Direct pixels hold their colour themselves, so these depths carry no table.
        DisposeCTable(m.pmTable);
        m.pmTable = nullptr;
    }
    // Every failure returns before the world is touched, so older pixels are given up only when
    // their replacement is in place.
    if (world->pixels)
        DisposeHandle(world->pixels);
    world->pixels = pixels;
    world->pixState = pixelsLocked;
    return noErr;
}

}  // namespace

// Depth 0 asks for the deepest screen the rectangle touches. After the argument check the result
// is nulled, and it is set again only on success, so a later failure leaves null and frees the
// partly built world. An empty rectangle is accepted, an inverted one is not.
OSErr NewGWorld(GWorldPtr* offscreenGWorld, SInt16 pixelDepth, const Rect* boundsRect,
                CTabHandle cTable, GDHandle aGDevice, GWorldFlags flags)
{
    if (!offscreenGWorld || !boundsRect || boundsRect->right < boundsRect->left ||
        boundsRect->bottom < boundsRect->top) {
        qd::SetError(paramErr);
        return paramErr;
    }
    *offscreenGWorld = nullptr;
    int depth = pixelDepth == 0 ? DeepestScreenDepth(*boundsRect) : pixelDepth;
    if (!SupportedDepth(depth)) {
        qd::SetError(cDepthErr);
        return cDepthErr;
    }
    GrafPort* world = new (std::nothrow) GrafPort;
    if (!world || !(world->portPixMap = NewPixMap())) {
        delete world;
        qd::SetError(memFullErr);
        return memFullErr;
    }
    world->ownsPixMap = true;
    // DisposeGWorld ignores a port without this flag.
    world->offscreen = true;
    // The world's own coordinates start at the top-left of the rectangle given.
    Rect local = *boundsRect;
    OSErr err = SetUpPixels(world, depth, local, cTable, flags);
    if (err != noErr) {
        DisposePixMap(world->portPixMap);
        delete world;
        qd::SetError(err);
        return err;
    }
    (**world->portPixMap).pmVersion = 4;  // pixels belong to an offscreen world
    world->device = (flags & noNewDevice) ? (aGDevice ? aGDevice : GetMainDevice()) : GetMainDevice();
    // InitPort makes its port the current one, so the caller's port is saved and put back.
    GrafPtr saved = qd::G().thePort;
    InitPort(world);
    qd::G().thePort = saved;
    {
        std::lock_guard<std::mutex> guard(RegistryLock());
        Worlds()[world->portPixMap] = world;
    }
    *offscreenGWorld = world;
    qd::SetError(noErr);
    return noErr;
}

// Here pixelFormat is simply a depth in bits. The buffer stays the caller's: it must hold rowBytes
// times the height, outlive the world, and is not cleared.
OSErr NewGWorldFromPtr(GWorldPtr* offscreenGWorld, UInt32 pixelFormat, const Rect* boundsRect,
                       CTabHandle cTable, GDHandle aGDevice, GWorldFlags flags, Ptr newBuffer,
                       SInt32 rowBytes)
{
    int depth = int(pixelFormat);
    // Each row must hold the full width: 100 pixels at 32 bits need 3200 bits, so rowBytes must be
    // at least 400.
    if (!offscreenGWorld || !boundsRect || !newBuffer || !SupportedDepth(depth) ||
        rowBytes <= 0 || rowBytes > kRowBytesMask ||
        int64_t(boundsRect->right - boundsRect->left) * depth > int64_t(rowBytes) * 8) {
        qd::SetError(paramErr);
        return paramErr;
    }
    OSErr err = NewGWorld(offscreenGWorld, SInt16(depth), boundsRect, cTable, aGDevice, flags);
    if (err != noErr)
        return err;
    GrafPort* world = *offscreenGWorld;
    DisposeHandle(world->pixels);
    // A null handle tells LockPixels to leave baseAddr alone and DisposeGWorld that there is
    // nothing to free.
    world->pixels = nullptr;
    (**world->portPixMap).baseAddr = newBuffer;
    (**world->portPixMap).rowBytes = SInt16(kPixMapFlag | rowBytes);
    return noErr;
}

void DisposeGWorld(GWorldPtr world)
{
    if (!qd::IsPort(world) || !world->offscreen)
        return;
    {
        std::lock_guard<std::mutex> guard(RegistryLock());
        // Must run while the world still has its map, since the map's handle is the key.
        Worlds().erase(world->portPixMap);
    }
    if (world->pixels)
        DisposeHandle(world->pixels);
    world->pixels = nullptr;
    DisposePort(world);
}

// On reallocation the old world is disposed, so callers must drop saved copies of its pointer and
// pixel map. On failure the old world stays as it was. Depth 0 here means the current depth.
GWorldFlagsResult UpdateGWorld(GWorldPtr* offscreenGWorld, SInt16 pixelDepth,
                               const Rect* boundsRect, CTabHandle cTable, GDHandle aGDevice,
                               GWorldFlags flags)
{
    if (!offscreenGWorld || !qd::IsPort(*offscreenGWorld) || !boundsRect) {
        qd::SetError(paramErr);
        return gwFlagErr;
    }
    GrafPort* world = *offscreenGWorld;
    PixMap& m = **world->portPixMap;
    int depth = pixelDepth == 0 ? m.pixelSize : pixelDepth;
    Rect old = m.bounds;
    bool sameSize = (old.right - old.left) == (boundsRect->right - boundsRect->left) &&
                    (old.bottom - old.top) == (boundsRect->bottom - boundsRect->top);
    // A pure move keeps the pixels and changes only the coordinates that name them.
    if (sameSize && depth == m.pixelSize) {
        m.bounds = *boundsRect;
        return 0;
    }
    // Saved as a value because the return statement runs after the old world is disposed.
    int oldDepth = m.pixelSize;
    GWorldPtr fresh = nullptr;
    OSErr err = NewGWorld(&fresh, SInt16(depth), boundsRect, cTable, aGDevice, flags & useTempMem);
    if (err != noErr)
        return gwFlagErr;
    if (flags & (clipPix | stretchPix)) {
        Rect from = old, to = *boundsRect;
        // Clipping wins if both flags are set, and copies at the original scale from the top-left.
        // Old bounds 100 by 80 at (0,0) with a new corner at (10,10) give a target from (10,10) to
        // (110,90), and what exceeds the new bounds is cut off. Stretching maps the whole old
        // rectangle onto the whole new one.
        if (flags & clipPix) {
            to = old;
            OffsetRect(&to, SInt16(boundsRect->left - old.left), SInt16(boundsRect->top - old.top));
            from = old;
        }
        GrafPtr saved = qd::ThePort();
        SetPort(fresh);
        CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(fresh), &from, &to,
                 srcCopy, nullptr);
        // The old world is about to be disposed, so if it was current the new one takes its place.
        SetPort(saved == world ? fresh : saved);
    }
    DisposeGWorld(world);
    *offscreenGWorld = fresh;
    return (depth != oldDepth ? GWorldFlags(newDepth) : GWorldFlags(0)) | reallocPix;
}

void GetGWorld(CGrafPtr* port, GDHandle* gdh)
{
    if (port) *port = qd::ThePort();
    if (gdh) *gdh = GetGDevice();
}

void SetGWorld(CGrafPtr port, GDHandle gdh)
{
    if (!qd::IsPort(port))
        return;
    SetPort(port);
    // An offscreen world's own device takes precedence over the gdh argument.
    if (port->offscreen && port->device)
        SetGDevice(port->device);
    else if (gdh)
        SetGDevice(gdh);
}

PixMapHandle GetGWorldPixMap(GWorldPtr world)
{
    return qd::IsPort(world) ? world->portPixMap : nullptr;
}

GDHandle GetGWorldDevice(GWorldPtr world)
{
    return (qd::IsPort(world) && world->device) ? world->device : GetMainDevice();
}

namespace {
// Gives null for a map that no world registered. The lock ends on return, so the pointer lasts
// only until the world is disposed.
GrafPort* WorldOf(PixMapHandle pm)
{
    std::lock_guard<std::mutex> guard(RegistryLock());
    auto it = Worlds().find(pm);
    return it == Worlds().end() ? nullptr : it->second;
}
}  // namespace

// Refreshes baseAddr from the handle, so read the address after this call. A map without a handle
// of its own only reports whether it has an address.
Boolean LockPixels(PixMapHandle pm)
{
    if (!pm || !*pm) return false;
    GrafPort* world = WorldOf(pm);
    if (world && world->pixels) {
        HLock(world->pixels);
        (**pm).baseAddr = *world->pixels;
        world->pixState |= pixelsLocked;
    }
    return (**pm).baseAddr != nullptr;
}

// Clears only the recorded state; the handle itself stays locked, so baseAddr remains usable.
void UnlockPixels(PixMapHandle pm)
{
    GrafPort* world = WorldOf(pm);
    if (world)
        world->pixState &= ~pixelsLocked;
}

GWorldFlags GetPixelsState(PixMapHandle pm)
{
    GrafPort* world = WorldOf(pm);
    // Maps without a world are reported as locked.
    return world ? world->pixState : pixelsLocked;
}

void SetPixelsState(PixMapHandle pm, GWorldFlags state)
{
    GrafPort* world = WorldOf(pm);
    // Only the two state bits are kept, and the pixel handle is neither locked nor unlocked here.
    if (world) world->pixState = state & (pixelsLocked | pixelsPurgeable);
}

void AllowPurgePixels(PixMapHandle pm)
{
    GrafPort* world = WorldOf(pm);
    if (world) world->pixState |= pixelsPurgeable;
}

void NoPurgePixels(PixMapHandle pm)
{
    GrafPort* world = WorldOf(pm);
    if (world) world->pixState &= ~pixelsPurgeable;
}
