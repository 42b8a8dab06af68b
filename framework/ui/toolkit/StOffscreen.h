// Draws a block into an offscreen world with the port's own local coordinates and copies the
// result to the port at the end, so composite controls reach the screen in one copy. When no
// offscreen can be made, drawing goes straight to the port.
#pragma once

#include "platform/quickdraw/QuickDraw.h"

class StOffscreen {
public:
    // Depth 0: the depth of the deepest screen the rectangle touches. Without a background
    // colour the theme's drawing state of the port is used.
    StOffscreen(const Rect& inBounds, SInt16 inDepth = 0, CTabHandle inColors = nullptr, GDHandle inDevice = nullptr,
                const RGBColor* inBackground = nullptr, SInt16 inMode = srcCopy);
    ~StOffscreen();
    StOffscreen(const StOffscreen&) = delete;
    StOffscreen& operator=(const StOffscreen&) = delete;

    GWorldPtr GetMacGWorld() const { return mGWorld; }

private:
    GWorldPtr mGWorld = nullptr;
    Rect mBounds;
    CGrafPtr mSavedPort = nullptr;
    GDHandle mSavedDevice = nullptr;
    SInt16 mMode;
};
