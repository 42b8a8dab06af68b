// The main screen: one direct device of a fixed size, its pixels and the port over them.
#include "platform/core/MacMemory.h"
#include "platform/quickdraw/QDDrawing.h"
#include "platform/quickdraw/QDInternal.h"

#include <mutex>
#include <new>

namespace qd {

namespace {

struct Screen {
    GDHandle device = nullptr;
    GrafPort* port = nullptr;
    // The pixel map's baseAddr points into this vector, so it must not be resized or reassigned
    // once the screen is set up.
    std::vector<uint8_t> pixels;
};

Screen& TheScreen()
{
    static Screen screen;
    static std::once_flag once;
    // Nothing called in this block may ask for the screen again: entering the same once_flag from
    // inside its own call would hang.
    std::call_once(once, [] {
        // Four bytes a pixel, all 0xFF, so the screen starts out white.
        screen.pixels.assign(size_t(kScreenWidth) * kScreenHeight * 4, 0xFF);
        PixMapHandle pm = NewPixMap();
        PixMap& m = **pm;
        m.baseAddr = reinterpret_cast<Ptr>(screen.pixels.data());
        // The flag shares the field with the row length, so code that steps through rows has to
        // mask it off first.
        m.rowBytes = SInt16(kPixMapFlag | (kScreenWidth * 4));
        m.bounds = Rect{0, 0, kScreenHeight, kScreenWidth};
        m.pixelType = RGBDirect;
        m.pixelSize = 32;
        m.cmpCount = 3;
        m.cmpSize = 8;
        m.pixelFormat = 32;
        GDHandle gd = reinterpret_cast<GDHandle>(NewHandleClear(sizeof(GDevice)));
        GDevice& d = **gd;
        d.gdType = directType;
        d.gdPMap = pm;
        d.gdRect = m.bounds;
        // The attribute names are bit numbers, so each is shifted into place; TestDeviceAttribute
        // shifts the other way to read them.
        d.gdFlags = SInt16((1 << screenDevice) | (1 << mainScreen) | (1 << screenActive));
        d.gdMode = 32;
        d.gdResPref = 5;
        screen.device = gd;
        GrafPort* port = new GrafPort;
        port->portPixMap = pm;
        // The current port is put back after InitPort, so the first request for the screen does
        // not change where the caller is drawing.
        GrafPtr saved = G().thePort;
        InitPort(port);
        G().thePort = saved;
        screen.port = port;
    });
    return screen;
}

}  // namespace

GrafPort* ScreenPort()
{
    return TheScreen().port;
}

}  // namespace qd

GDHandle GetMainDevice()
{
    return qd::TheScreen().device;
}

GDHandle GetGDevice()
{
    // Filled in on first use, so a caller that has set no device gets the main one.
    if (!qd::G().theDevice)
        qd::G().theDevice = GetMainDevice();
    return qd::G().theDevice;
}

void SetGDevice(GDHandle gd)
{
    if (gd && *gd)
        qd::G().theDevice = gd;
}

GDHandle GetDeviceList()
{
    return GetMainDevice();
}

GDHandle GetNextDevice(GDHandle curDevice)
{
    return (curDevice && *curDevice) ? (**curDevice).gdNextGD : nullptr;
}

GDHandle GetMaxDevice(const Rect* globalRect)
{
    // The first device in list order that meets the rectangle is the answer; depths are not
    // compared. A rectangle off the screen gives null.
    if (!globalRect)
        return nullptr;
    for (GDHandle gd = GetDeviceList(); gd; gd = GetNextDevice(gd)) {
        Rect common;
        if (SectRect(globalRect, &(**gd).gdRect, &common))
            return gd;
    }
    return nullptr;
}

Boolean TestDeviceAttribute(GDHandle gdh, SInt16 attribute)
{
    // The range test keeps the shift within the 16 flag bits.
    return gdh && *gdh && attribute >= 0 && attribute < 16 && ((**gdh).gdFlags >> attribute) & 1;
}

SInt16 HasDepth(GDHandle gd, SInt16 depth, SInt16, SInt16)
{
    // The depth itself serves as the non-zero answer: on the 32-bit screen, asking for 32 gives 32
    // and asking for 8 gives 0.
    return (gd && *gd && depth == (**(**gd).gdPMap).pixelSize) ? depth : 0;
}

BitMap* GetQDGlobalsScreenBits(BitMap* screenBits)
{
    if (screenBits) {
        const PixMap& pm = **(**GetMainDevice()).gdPMap;
        screenBits->baseAddr = pm.baseAddr;
        // Copied with its flag bit still set.
        screenBits->rowBytes = pm.rowBytes;
        screenBits->bounds = pm.bounds;
    }
    return screenBits;
}

void DeviceLoop(RgnHandle drawingRgn, DeviceLoopDrawingUPP drawingProc, URefCon userData, DeviceLoopFlags flags)
{
    if (!drawingProc)
        return;
    for (GDHandle gd = GetDeviceList(); gd; gd = GetNextDevice(gd)) {
        // The device's rectangle in the current port's coordinates.
        Rect local = (**gd).gdRect;
        Point topLeft{local.top, local.left}, botRight{local.bottom, local.right};
        GlobalToLocal(&topLeft);
        GlobalToLocal(&botRight);
        local = Rect{topLeft.v, topLeft.h, botRight.v, botRight.h};
        RgnHandle part = NewRgn();
        if (!part)
            return;
        RectRgn(part, &local);
        if (drawingRgn)
            SectRgn(part, drawingRgn, part);
        // With allDevices the procedure is called even for a device the region does not touch.
        if (EmptyRgn(part) && !(flags & allDevices)) {
            DisposeRgn(part);
            continue;
        }
        // Each device is drawn clipped to its own part unless every device sees it all.
        RgnHandle saved = NewRgn();
        // If there is no region to save the old clip in, the clip is left alone, because it could
        // not be put back.
        const bool clip = saved && !(flags & allDevices);
        if (clip) {
            GetClip(saved);
            // Cut with the caller's own clip, so drawing is narrowed to the device and not let out
            // beyond what the caller allowed.
            SectRgn(part, saved, part);
            SetClip(part);
        }
        drawingProc((**(**gd).gdPMap).pixelSize, (**gd).gdFlags, gd, userData);
        // Restored before the next turn, which would otherwise start from this device's clip.
        if (clip)
            SetClip(saved);
        if (saved)
            DisposeRgn(saved);
        DisposeRgn(part);
    }
}
