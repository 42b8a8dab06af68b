// The small pieces the tab controls and the film thumbnails are drawn from (tab ends, panel
// corners and their shadows), all in one parts picture ('PICT' 16100) used as a deep mask: where
// a piece is black the colour is painted fully, where it is white the destination stays, and
// greys blend, which gives smooth edges in any colour.
#pragma once

#include "platform/powerplant/PPTypes.h"
#include "platform/quickdraw/QuickDraw.h"

#include <memory>

class LGWorld;

enum ETabsParts : SInt16 {
    kTabLargeLeftEnd = 0,
    kTabLargeRightEnd = 1,
    kTabShadowRight = 2,
    kTabLargeTopEnd = 3,
    kTabLargeBottomEnd = 4,
    kTabShadowTopRight = 5,
    kTabShadowBottomRight = 6,
    kPanelTopLeft = 7,
    kPanelTopRight = 8,
    kPanelBottomLeft = 9,
    kPanelBottomRight = 10,
    kCornerCell = 11,
    kShadowTopRight = 12,
    kShadowBottomLeft = 13,
    kShadowBottomRight = 14,
    kTabsPartsCount = 15,
};

constexpr ResIDT kTabsPartsPictID = 16100;

struct STabsPartPlace {
    UInt16 width;
    UInt16 height;
    SInt32 left;
    SInt32 top;
};

class ULVDrawingUtils {
public:
    // Draws the parts picture once into a 32-bit offscreen; a missing picture throws its
    // resource error. Nothing happens when the offscreen exists.
    static void Initialize();
    static void Terminate();
    static bool IsInitialized() { return sTabsParts != nullptr; }

    static void GetPartsRect(ETabsParts inPart, Rect& outRect);
    static SInt16 PartWidth(ETabsParts inPart) { return SInt16(sPartsPlace[inPart].width); }
    static SInt16 PartHeight(ETabsParts inPart) { return SInt16(sPartsPlace[inPart].height); }
    // The black pixels of the piece as a new region with the piece's top-left at (0, 0); the
    // caller disposes it.
    static RgnHandle BuildPartsMask(ETabsParts inPart);
    // Paints the colour through the piece onto the bits at the rectangle.
    static void DrawParts(ETabsParts inPart, const RGBColor& inColor, const BitMap* inDestBits,
                          const Rect& inDestRect, SInt16 inMode, RgnHandle inClip);
    // The shadow in black at the rectangle's bottom right, then the piece in the colour at its
    // top left, each at its own size.
    static void DrawPartsWithShadow(ETabsParts inPart, ETabsParts inShadow, const RGBColor& inColor,
                                    const BitMap* inDestBits, const Rect& inDestRect, SInt16 inMode);
    // Copies 32-bit pixels a quarter turn clockwise: text running left to right in the source
    // reads top to bottom in the destination.
    static void RotateBits(PixMapHandle inSrc, PixMapHandle inDst, const Rect& inSrcRect, const Rect& inDstRect);

private:
    static std::unique_ptr<LGWorld> sTabsParts;
    static const STabsPartPlace sPartsPlace[kTabsPartsCount];
};
