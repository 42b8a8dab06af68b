// Ports, offscreen graphics worlds, colour tables and the screen's graphics device.
#pragma once

#include "platform/core/RefCon.h"
#include "platform/quickdraw/QDTypes.h"

OSErr QDError();

// The current port; every drawing call draws into it.
void GetPort(GrafPtr* port);
void SetPort(GrafPtr port);
Boolean QDSwapPort(CGrafPtr inNewPort, CGrafPtr* outOldPort);
// A colour port on the main screen's pixels (picture recording, measuring text).
CGrafPtr CreateNewPort();
void DisposePort(CGrafPtr port);
void InitGraf(void* globalPtr);
void OpenPort(GrafPtr port);
void InitPort(GrafPtr port);

// Coordinates: local origin, local/global conversion.
void SetOrigin(SInt16 h, SInt16 v);
void LocalToGlobal(Point* pt);
void GlobalToLocal(Point* pt);
void SetPortBits(const BitMap* bm);
void PortSize(SInt16 width, SInt16 height);
void MovePortTo(SInt16 leftGlobal, SInt16 topGlobal);
// Not a Mac call: for a port whose pixels are its own rather than the screen's (a window's
// backing store, the window's own size), where the top-left pixel of its map lies on the
// screen. Local/global conversion then adds this to what the map's bounds say, and
// MovePortTo moves it instead of the bounds.
void SetPortScreenOrigin(CGrafPtr port, Point screenTopLeft);

// Port accessors.
PixMapHandle GetPortPixMap(CGrafPtr port);
const BitMap* GetPortBitMapForCopyBits(CGrafPtr port);
Rect* GetPortBounds(CGrafPtr port, Rect* rect);
void SetPortBounds(CGrafPtr port, const Rect* rect);
RGBColor* GetPortForeColor(CGrafPtr port, RGBColor* color);
RGBColor* GetPortBackColor(CGrafPtr port, RGBColor* color);
RGBColor* GetPortOpColor(CGrafPtr port, RGBColor* color);
RGBColor* GetPortHiliteColor(CGrafPtr port, RGBColor* color);
void SetPortOpColor(CGrafPtr port, const RGBColor* color);
CQDProcsPtr GetPortGrafProcs(CGrafPtr port);
void SetPortGrafProcs(CGrafPtr port, CQDProcsPtr procs);
SInt16 GetPortTextFont(CGrafPtr port);
Style GetPortTextFace(CGrafPtr port);
SInt16 GetPortTextMode(CGrafPtr port);
SInt16 GetPortTextSize(CGrafPtr port);
SInt16 GetPortChExtra(CGrafPtr port);
Fixed GetPortSpExtra(CGrafPtr port);
SInt16 GetPortPenVisibility(CGrafPtr port);
RgnHandle GetPortVisibleRegion(CGrafPtr port, RgnHandle visRgn);
RgnHandle GetPortClipRegion(CGrafPtr port, RgnHandle clipRgn);
void SetPortVisibleRegion(CGrafPtr port, RgnHandle visRgn);
void SetPortClipRegion(CGrafPtr port, RgnHandle clipRgn);
Point* GetPortPenSize(CGrafPtr port, Point* penSize);
SInt32 GetPortPenMode(CGrafPtr port);
Point* GetPortPenLocation(CGrafPtr port, Point* penLocation);
void SetPortPenSize(CGrafPtr port, Point penSize);
void SetPortPenMode(CGrafPtr port, SInt32 penMode);
void SetPortTextFont(CGrafPtr port, SInt16 txFont);
void SetPortTextSize(CGrafPtr port, SInt16 txSize);
void SetPortTextFace(CGrafPtr port, StyleParameter face);
void SetPortTextMode(CGrafPtr port, SInt16 mode);
Boolean IsPortRegionBeingDefined(CGrafPtr port);
Boolean IsPortPictureBeingDefined(CGrafPtr port);
Boolean IsPortPolyBeingDefined(CGrafPtr port);
Boolean IsPortOffscreen(CGrafPtr port);
Boolean IsPortColor(CGrafPtr port);
Boolean IsValidPort(CGrafPtr port);

// Pixel maps.
PixMapHandle NewPixMap();
void DisposePixMap(PixMapHandle pm);
void CopyPixMap(PixMapHandle src, PixMapHandle dst);
Ptr GetPixBaseAddr(PixMapHandle pm);
SInt32 GetPixRowBytes(PixMapHandle pm);
SInt16 GetPixDepth(PixMapHandle pm);
Rect* GetPixBounds(PixMapHandle pm, Rect* bounds);
Boolean PixMap32Bit(PixMapHandle pm);

// Colour tables: ids 1, 2, 4, 8 are the standard colour tables, 33, 34, 36, 40 the grey ones.
CTabHandle GetCTable(SInt16 ctID);
void DisposeCTable(CTabHandle ct);
SInt32 GetCTSeed();
void CTabChanged(CTabHandle ct);
SInt32 Color2Index(const RGBColor* color);
void Index2Color(SInt32 index, RGBColor* color);

// Offscreen graphics worlds.
using GWorldFlags = UInt32;
enum : GWorldFlags {
    pixPurge = 1u << 0, noNewDevice = 1u << 1, useTempMem = 1u << 2, keepLocal = 1u << 3,
    useDistantHdwrMem = 1u << 4, useLocalHdwrMem = 1u << 5, pixelsPurgeable = 1u << 6,
    pixelsLocked = 1u << 7, kAllocDirectDrawSurface = 1u << 14, mapPix = 1u << 16,
    newDepth = 1u << 17, alignPix = 1u << 18, newRowBytes = 1u << 19, reallocPix = 1u << 20,
    clipPix = 1u << 28, stretchPix = 1u << 29, ditherPix = 1u << 30, gwFlagErr = 1u << 31
};
using GWorldFlagsResult = GWorldFlags;
// Depth 0 takes the depth of the deepest screen the (global) rectangle touches.
OSErr NewGWorld(GWorldPtr* offscreenGWorld, SInt16 pixelDepth, const Rect* boundsRect,
                CTabHandle cTable, GDHandle aGDevice, GWorldFlags flags);
OSErr NewGWorldFromPtr(GWorldPtr* offscreenGWorld, UInt32 pixelFormat, const Rect* boundsRect,
                       CTabHandle cTable, GDHandle aGDevice, GWorldFlags flags, Ptr newBuffer,
                       SInt32 rowBytes);
void DisposeGWorld(GWorldPtr offscreenGWorld);
GWorldFlagsResult UpdateGWorld(GWorldPtr* offscreenGWorld, SInt16 pixelDepth,
                               const Rect* boundsRect, CTabHandle cTable, GDHandle aGDevice,
                               GWorldFlags flags);
void GetGWorld(CGrafPtr* port, GDHandle* gdh);
void SetGWorld(CGrafPtr port, GDHandle gdh);
PixMapHandle GetGWorldPixMap(GWorldPtr offscreenGWorld);
GDHandle GetGWorldDevice(GWorldPtr offscreenGWorld);
Boolean LockPixels(PixMapHandle pm);
void UnlockPixels(PixMapHandle pm);
GWorldFlags GetPixelsState(PixMapHandle pm);
void SetPixelsState(PixMapHandle pm, GWorldFlags state);
void AllowPurgePixels(PixMapHandle pm);
void NoPurgePixels(PixMapHandle pm);

// Graphics devices: one main screen of a fixed size and depth.
enum { kScreenWidth = 1280, kScreenHeight = 854, kScreenDepth = 32 };
GDHandle GetMainDevice();
GDHandle GetGDevice();
void SetGDevice(GDHandle gd);
GDHandle GetDeviceList();
GDHandle GetNextDevice(GDHandle curDevice);
GDHandle GetMaxDevice(const Rect* globalRect);

// Calls the procedure once for each screen the region (local to the current port) meets, with
// the screen's depth and the clip narrowed to its part; allDevices: every screen, unclipped.
using DeviceLoopFlags = UInt32;
enum : DeviceLoopFlags { singleDevices = 1 << 0, dontMatchSeeds = 1 << 1, allDevices = 1 << 2 };
using DeviceLoopDrawingUPP = void (*)(SInt16 depth, SInt16 deviceFlags, GDHandle targetDevice, URefCon userData);
void DeviceLoop(RgnHandle drawingRgn, DeviceLoopDrawingUPP drawingProc, URefCon userData, DeviceLoopFlags flags);
Boolean TestDeviceAttribute(GDHandle gdh, SInt16 attribute);
enum : SInt16 { screenDevice = 13, mainScreen = 11, screenActive = 15 };
SInt16 HasDepth(GDHandle gd, SInt16 depth, SInt16 whichFlags, SInt16 flags);
BitMap* GetQDGlobalsScreenBits(BitMap* screenBits);
Pattern* GetQDGlobalsBlack(Pattern* pat);
Pattern* GetQDGlobalsWhite(Pattern* pat);
Pattern* GetQDGlobalsGray(Pattern* pat);
Pattern* GetQDGlobalsLightGray(Pattern* pat);
Pattern* GetQDGlobalsDarkGray(Pattern* pat);
CGrafPtr GetQDGlobalsThePort();
SInt32 GetQDGlobalsRandomSeed();
void SetQDGlobalsRandomSeed(SInt32 seed);

// Windows and ports that show on a screen hand their changes over here.
OSStatus QDFlushPortBuffer(CGrafPtr port, RgnHandle region);
Boolean QDIsPortBufferDirty(CGrafPtr port);
// True for the ports of windows (their pixels are a buffer of their own); false for offscreen
// worlds and the screen.
Boolean QDIsPortBuffered(CGrafPtr port);
