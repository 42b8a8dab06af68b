// The multi-crop worker of the multi-scan mode: a cooperative thread that cuts the areas of a
// run out of the whole-area image, straightened or as plain rectangles, and broadcasts each cut
// image ('MCdi') to its listener. Its class-wide calls into the multi-crop detector (the photo
// search and the cut of one polygon) serve the image object too.
//
// Coordinates: a polygon handed to or returned by these calls is in pixels of the image it
// belongs to, at that image's resolution, in the same frame as the image's origin (the glass's,
// for the multi-scan mode): the image's top-left pixel lies at (originX, originY). The
// detector's own work units (its BasisResolution) never leave this class.
#pragma once

#include "framework/engine/CThread.h"
#include "framework/engine/ColorModes.h"
#include "framework/ui/toolkit/TRect.h"
#include "platform/powerplant/LBroadcaster.h"
#include "platform/powerplant/TArray.h"

#include <cstdint>

class CScanner;

namespace caps {
struct MC_PICTURE_INFO;
}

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

class CMultiCropThread : public CThread, public LBroadcaster {
public:
    // Made suspended (options 5) by the multi-scan object, which sets the parameters of each
    // run and resumes it.
    CMultiCropThread(CScanner* scanner, unsigned long options, unsigned long stackSize);
    ~CMultiCropThread() override;

    // The source (its data stays the caller's) and the polygons of the next run: first to last
    // (1-based; first 0 is 1, last 0 the count). trimFlag: cut a white border off the photo;
    // plainCrop: cut plain rectangles instead of straightening.
    void SetAdjustImageParam(const SMCImageInfo& source, const TArray<SPoly>& polys, unsigned char trimFlag,
                             long first, long last, unsigned char plainCrop);

    // The photos on the image: polys gets the polygons (at most 11 with the whole area, else
    // 10), photoCount the number of photos found; 0, -20015 when nothing was found, -43 when the
    // detector's parameter file cannot be read, -108 when memory is short.
    static SInt16 DoSearchOnImage(const SMCImageInfo& image, EGetCropMode mode, TArray<SPoly>* polys,
                                  unsigned long* photoCount);
    // Cuts the polygon out of the source, straightened and trimmed, into a new block (kNewPtr)
    // of the source's format described in result, which the caller frees; 0 or an error
    // (-20005: nothing usable, -108: no memory).
    static SInt16 DoAdjustImage(SPoly& poly, const SMCImageInfo& source, SMCImageInfo& result,
                                unsigned char trimFlag);
    // The plain rectangular cut of the polygon's bounds, clipped to the source, bit for bit.
    static SInt16 DoAdjustImageSelf(const SPoly& poly, const SMCImageInfo& source, SMCImageInfo& result);

    // The detector's picture record and the polygon, unit for unit (rectangle and corners).
    static void Poly2Picinfo(const SPoly* poly, caps::MC_PICTURE_INFO* picture);
    static void Picinfo2Poly(const caps::MC_PICTURE_INFO* picture, SPoly* poly);
    // The corners set to the bounding rectangle's.
    static void SetRect2Point(SPoly& poly);
    // The polygon at another resolution.
    static void CalculateChangeRes(double fromRes, const SPoly& in, double toRes, SPoly& out);

protected:
    // Cuts polygons first to last, broadcasting each; the run's failure becomes the scanner's
    // scan error; then suspends itself until the next run.
    void* Run() override;

private:
    void FreeResult();

    CScanner* mScanner;
    SMCImageInfo mSourceInfo{};
    TArray<SPoly> mPolys;
    UInt8 mTrimFlag = 1;
    UInt32 mFirst = 0;
    UInt32 mLast = 0;
    UInt8 mPlainCrop = 0;
    SMCImageInfo mResultInfo{};
};
