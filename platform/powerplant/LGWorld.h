// An offscreen graphics world: a QuickDraw GWorld owned by the object, drawn into between
// BeginDrawing and EndDrawing (pixels locked, the world current) and copied into other ports.
#pragma once

#include "platform/quickdraw/QuickDraw.h"

class LGWorld {
public:
    // A world of the (local) rectangle and depth, 0 meaning the deepest screen the rectangle
    // touches; the flags go to NewGWorld (useTempMem puts the pixels in temporary memory). The
    // background, when given, is its back colour, and the world starts erased. Failure throws
    // the Memory or QuickDraw error.
    explicit LGWorld(const Rect& inBounds, SInt16 inPixelDepth = 0, GWorldFlags inFlags = 0,
                     CTabHandle inCTableH = nullptr, GDHandle inGDeviceH = nullptr,
                     const RGBColor* inBackColor = nullptr);
    // Takes over an existing world.
    explicit LGWorld(GWorldPtr inMacGWorld);
    virtual ~LGWorld();
    LGWorld(const LGWorld&) = delete;
    LGWorld& operator=(const LGWorld&) = delete;

    GWorldPtr GetMacGWorld() const { return m_macGWorld; }
    PixMapHandle GetPixMap() const { return GetGWorldPixMap(m_macGWorld); }
    void GetBounds(Rect& outBounds) const;
    SInt16 GetPixelDepth() const;

    // Locks the pixels and makes the world the current port and device; false (nothing
    // changed) when its pixels were purged. Calls nest; the outermost EndDrawing puts back
    // the port and device of the outermost BeginDrawing and the pixel state it found.
    virtual Boolean BeginDrawing();
    virtual void EndDrawing();
    Boolean IsDrawing() const { return m_drawDepth > 0; }

    // Copies the world's whole picture into the rectangle of the port (scaled to it), in the
    // transfer mode and through the mask region when given. The pixels are locked meanwhile.
    virtual void CopyImage(GrafPtr inDestPort, const Rect& inDestRect, SInt16 inXferMode = srcCopy,
                           RgnHandle inMaskRegion = nullptr) const;
    // Another size, depth or colour table; the picture is kept where it still fits. Throws
    // when the world cannot be changed.
    virtual void Update(const Rect& inBounds, SInt16 inPixelDepth = 0, GWorldFlags inFlags = 0,
                        CTabHandle inCTableH = nullptr, GDHandle inGDeviceH = nullptr);
    // Moves the coordinate system so the world's top left is the point.
    virtual void SetBounds(const Rect& inBounds);

private:
    GWorldPtr m_macGWorld = nullptr;
    CGrafPtr m_savePort = nullptr;
    GDHandle m_saveDevice = nullptr;
    GWorldFlags m_savePixState = 0;
    int m_drawDepth = 0;
};
