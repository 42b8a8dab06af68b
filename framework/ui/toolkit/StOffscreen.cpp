/*
 * Makes an offscreen world the current port on construction, so the code in between draws into it
 * unchanged, and restores the port before copying back on destruction. The saved port must outlive
 * the object. If both allocations fail, the port simply stays current and nothing is copied.
 */
#include "framework/ui/toolkit/StOffscreen.h"

#include "platform/ui/Appearance.h"

StOffscreen::StOffscreen(const Rect& inBounds, SInt16 inDepth, CTabHandle inColors, GDHandle inDevice,
                         const RGBColor* inBackground, SInt16 inMode)
    : mBounds(inBounds), mMode(inMode)
{
    GetGWorld(&mSavedPort, &mSavedDevice);
    Rect allocation = inBounds;
    if (inDepth == 0) {
        // With depth 0 NewGWorld takes the bounds as global coordinates, to find the screens they
        // touch.
        Point topLeft{allocation.top, allocation.left};
        Point bottomRight{allocation.bottom, allocation.right};
        LocalToGlobal(&topLeft);
        LocalToGlobal(&bottomRight);
        allocation = Rect{topLeft.v, topLeft.h, bottomRight.v, bottomRight.h};
    }
    GWorldPtr world = nullptr;
    if (NewGWorld(&world, inDepth, &allocation, inColors, inDevice, useTempMem) != noErr || !world) {
        world = nullptr;
        if (NewGWorld(&world, inDepth, &allocation, inColors, inDevice, 0) != noErr || !world)
            return;  // no memory: drawing goes to the port
    }
    mGWorld = world;
    ThemeDrawingState themeState = nullptr;
    // Read while the port is still current; after SetGWorld it would be the offscreen's own state.
    if (!inBackground)
        GetThemeDrawingState(&themeState);
    SetGWorld(mGWorld, nullptr);
    // Bounds starting at left 40, top 20 give the world's first pixel these coordinates.
    SetOrigin(mBounds.left, mBounds.top);
    ClipRect(&mBounds);
    LockPixels(GetGWorldPixMap(mGWorld));
    if (inBackground)
        RGBBackColor(inBackground);
    else if (themeState)
        SetThemeDrawingState(themeState, true);
    EraseRect(&mBounds);
}

StOffscreen::~StOffscreen()
{
    SetGWorld(mSavedPort, mSavedDevice);
    if (!mGWorld)
        return;
    RGBColor savedFore{}, savedBack{};
    GetForeColor(&savedFore);
    GetBackColor(&savedBack);
    // CopyBits tints with the port's colours; black on white leaves the image as drawn.
    ForeColor(blackColor);
    BackColor(whiteColor);
    CopyBits(GetPortBitMapForCopyBits(mGWorld), GetPortBitMapForCopyBits(mSavedPort), &mBounds, &mBounds, mMode,
             nullptr);
    RGBForeColor(&savedFore);
    RGBBackColor(&savedBack);
    UnlockPixels(GetGWorldPixMap(mGWorld));
    DisposeGWorld(mGWorld);
}
