/*
 * Wraps an offscreen world for its whole life: creation, nested drawing sessions, copying out,
 * resizing and disposal. A depth counter lets only the outermost session save and restore the
 * port, device and pixel state, so each successful BeginDrawing needs its own EndDrawing.
 */
#include "platform/powerplant/LGWorld.h"

#include "platform/core/MacMemory.h"
#include "platform/powerplant/UException.h"

LGWorld::LGWorld(const Rect& inBounds, SInt16 inPixelDepth, GWorldFlags inFlags, CTabHandle inCTableH,
                 GDHandle inGDeviceH, const RGBColor* inBackColor)
{
    OSErr err = NewGWorld(&m_macGWorld, inPixelDepth, &inBounds, inCTableH, inGDeviceH, inFlags);
    // A null world reported without an error is treated as out of memory, so construction never
    // succeeds without a world.
    if (err == noErr && !m_macGWorld)
        err = memFullErr;
    ThrowIfOSErr_(err);
    if (inBackColor && BeginDrawing()) {
        RGBBackColor(inBackColor);
        Rect r = inBounds;
        EraseRect(&r);
        EndDrawing();
    }
}

LGWorld::LGWorld(GWorldPtr inMacGWorld) : m_macGWorld(inMacGWorld)
{
    ThrowIfNil_(inMacGWorld);
}

LGWorld::~LGWorld()
{
    // Unwinds open sessions first, so the saved port is current again before this world is
    // disposed of.
    while (m_drawDepth > 0)
        EndDrawing();
    if (m_macGWorld)
        DisposeGWorld(m_macGWorld);
}

void LGWorld::GetBounds(Rect& outBounds) const
{
    GetPortBounds(m_macGWorld, &outBounds);
}

SInt16 LGWorld::GetPixelDepth() const
{
    return GetPixDepth(GetPixMap());
}

Boolean LGWorld::BeginDrawing()
{
    PixMapHandle pm = GetPixMap();
    if (m_drawDepth == 0) {
        // The state is read before LockPixels changes it. A failed lock leaves the depth at 0, so
        // the caller must not call EndDrawing.
        GWorldFlags state = GetPixelsState(pm);
        if (!LockPixels(pm))
            return false;
        m_savePixState = state;
        GetGWorld(&m_savePort, &m_saveDevice);
    }
    ++m_drawDepth;
    SetGWorld(m_macGWorld, nullptr);
    return true;
}

void LGWorld::EndDrawing()
{
    if (m_drawDepth == 0)
        return;
    if (--m_drawDepth > 0)
        return;
    SetGWorld(m_savePort, m_saveDevice);
    SetPixelsState(GetPixMap(), m_savePixState);
}

void LGWorld::CopyImage(GrafPtr inDestPort, const Rect& inDestRect, SInt16 inXferMode,
                        RgnHandle inMaskRegion) const
{
    if (!inDestPort)
        return;
    PixMapHandle pm = GetPixMap();
    GWorldFlags state = GetPixelsState(pm);
    if (!LockPixels(pm))
        return;
    Rect src;
    GetBounds(src);
    // CopyBits colours its result with the destination's fore and back colours.
    GrafPtr savePort = nullptr;
    GetPort(&savePort);
    // The colour calls act on the current port, so the destination must be current before its
    // colours are saved and changed.
    SetPort(inDestPort);
    RGBColor saveFore, saveBack;
    GetForeColor(&saveFore);
    GetBackColor(&saveBack);
    const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor(&black);
    RGBBackColor(&white);
    CopyBits(GetPortBitMapForCopyBits(m_macGWorld), GetPortBitMapForCopyBits(inDestPort), &src,
             &inDestRect, inXferMode, inMaskRegion);
    RGBForeColor(&saveFore);
    RGBBackColor(&saveBack);
    if (savePort)
        SetPort(savePort);
    // Restores the earlier state instead of simply unlocking, so a copy made during a drawing
    // session leaves the pixels locked.
    SetPixelsState(pm, state);
}

void LGWorld::Update(const Rect& inBounds, SInt16 inPixelDepth, GWorldFlags inFlags, CTabHandle inCTableH,
                     GDHandle inGDeviceH)
{
    GWorldFlags result = UpdateGWorld(&m_macGWorld, inPixelDepth, &inBounds, inCTableH, inGDeviceH, inFlags);
    // The result is a set of flags, not an error code; the code comes from QDError, with
    // memFullErr when that reports none.
    if (result & gwFlagErr) {
        OSErr err = QDError();
        Throw_(err != noErr ? OSErr(err) : OSErr(memFullErr));
    }
}

void LGWorld::SetBounds(const Rect& inBounds)
{
    CGrafPtr savePort;
    GDHandle saveDevice;
    GetGWorld(&savePort, &saveDevice);
    SetGWorld(m_macGWorld, nullptr);
    // SetOrigin works on the current port, hence the temporary switch. Only the top left of the
    // rectangle is used; the size stays.
    SetOrigin(inBounds.left, inBounds.top);
    SetGWorld(savePort, saveDevice);
}
