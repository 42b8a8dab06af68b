// The multi-crop worker of the multi-scan mode: cuts each photo found on a flatbed preview out
// of the whole-area image, straightening it. Its class-wide calls into the multi-crop detector
// (the photo search and the cut of one polygon) serve the image object too.
//
// Only the class-wide calls are declared until the worker thread itself is built with the
// multi-scan mode; until then they answer unimpErr (framework/image/NeighbourSeams.cpp), and the
// image object falls back to the whole image.
#pragma once

#include "framework/engine/ColorModes.h"
#include "framework/ui/toolkit/TRect.h"
#include "platform/powerplant/TArray.h"

#include <cstdint>

// The image description handed to the worker; the worker returns a cut image in the same form.
struct SMCImageInfo {
    EColorMode colorMode;
    uint32_t width;
    uint32_t height;
    uint32_t rowBytes;
    uint32_t xResolution;
    uint32_t yResolution;
    uint32_t originX;  // the image's top-left pixel on the glass, at its resolution
    uint32_t originY;
    uint8_t* data;
};

// Bit 0: the whole-area polygon; bit 1: one polygon per photo found.
enum EGetCropMode : uint32_t { kCropWholeArea = 1, kCropPhotos = 2, kCropBoth = 3 };

class CMultiCropThread {
public:
    // The photos on the image: polys gets the polygons, photoCount their number; 0 or an error.
    static SInt16 DoSearchOnImage(const SMCImageInfo& image, EGetCropMode mode, TArray<SPoly>* polys,
                                  unsigned long* photoCount);
    // Cuts the polygon out of the source, straightened, into a new image (kNewPtr) described in
    // result, which the caller frees; 0 or an error.
    static SInt16 DoAdjustImage(SPoly& poly, const SMCImageInfo& source, SMCImageInfo& result,
                                unsigned char trimFlag);
};
