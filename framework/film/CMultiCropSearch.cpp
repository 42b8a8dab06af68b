// The photo search of the multi-crop detector on an image of any depth and size: the detector
// gets an 8-bit copy reduced to its own work pixels (so that 16-bit samples, black and white and
// images wider than its 16-bit records all reach it); its corners are made exact on that copy
// (MultiCropEdges.h) and come back as polygons in the image's pixels.
#include "framework/film/CMultiCropThread.h"

#include "framework/detection/MultiPhotoChecks.h"
#include "framework/detection/MultiPhotoParameter.h"
#include "framework/detection/MultiPhotoSearch.h"
#include "framework/film/MultiCropEdges.h"
#include "framework/film/MultiCropPixels.h"
#include "framework/film/MultiCropSettings.h"
#include "framework/film/MultiModeSupport.h"
#include "platform/core/MacErrors.h"

#include <algorithm>
#include <limits>

using namespace multicrop;

namespace {

// Polygons kept with the whole area, and without it.
constexpr UInt32 kMostWithWholeArea = 11;
constexpr UInt32 kMostPhotos = 10;

// Work pixel x spans x to x + 1 in work units, stepX image pixels from originX on.
struct WorkToImage {
    double stepX, stepY;
    double originX, originY;
    double X(double x) const { return x * stepX + originX; }
    double Y(double y) const { return y * stepY + originY; }
};

// The rectangle of the picture's whole work pixels.
SPoly BoundsOf(const caps::MC_PICTURE_INFO& picture, const WorkToImage& to)
{
    SPoly poly;
    poly.bounds.SetRect(to.X(picture.bounds.left), to.Y(picture.bounds.top), to.X(picture.bounds.right + 1.0),
                        to.Y(picture.bounds.bottom + 1.0));
    for (int k = 0; k < 4; ++k)
        poly.corners[k] = TPoint<double>(to.X(picture.corner[k].x + 0.5), to.Y(picture.corner[k].y + 0.5));
    return poly;
}

// A photo's polygon: its corners made exact on the work copy, in the order of the least turn,
// and the rectangle around them.
SPoly PhotoOf(const caps::MC_PICTURE_INFO& picture, const EightBitCopy& copy, const WorkToImage& to)
{
    EdgePoint corners[4];
    for (int k = 0; k < 4; ++k)
        corners[k] = EdgePoint{picture.corner[k].x + 0.5, picture.corner[k].y + 0.5};
    RefineCorners(copy, corners);
    LeastTurnFirst(corners);
    SPoly poly;
    double left = corners[0].x, right = left, top = corners[0].y, bottom = top;
    for (int k = 0; k < 4; ++k) {
        poly.corners[k] = TPoint<double>(to.X(corners[k].x), to.Y(corners[k].y));
        left = std::min(left, corners[k].x);
        right = std::max(right, corners[k].x);
        top = std::min(top, corners[k].y);
        bottom = std::max(bottom, corners[k].y);
    }
    poly.bounds.SetRect(to.X(left), to.Y(top), to.X(right), to.Y(bottom));
    return poly;
}

SInt16 Search(const SMCImageInfo& image, EGetCropMode mode, TArray<SPoly>& polys, unsigned long* photoCount)
{
    if (const SInt16 e = ReadDetectorSettings())
        return e;
    polys.RemoveAllItems();
    if (photoCount)
        *photoCount = 0;
    if (!image.data || image.width == 0 || image.height == 0 ||
        image.rowBytes < RowBytesOf(image.colorMode, image.width))
        return paramErr;
    // The copy is the detector's work image: one pixel for each block of its reduction.
    const int32_t basis = caps::mcParam.BasisResolution;
    if (basis <= 0 || image.xResolution < uint32_t(basis) || image.yResolution < uint32_t(basis))
        return memFullErr;  // settings the image cannot serve, as the detector answers them
    const uint32_t fx = image.xResolution / uint32_t(basis), fy = image.yResolution / uint32_t(basis);
    const uint32_t width = image.width / fx, height = image.height / fy;
    const PixelLayout layout = LayoutOf(image.colorMode);
    constexpr uint32_t kLimit = std::numeric_limits<uint16_t>::max();
    if (width == 0 || height == 0 || uint64_t(width) * layout.samples > kLimit || height > kLimit)
        return multicaps::kImageMemory;
    EightBitCopy copy;
    if (const SInt16 e = MakeEightBitCopy(image, 0, 0, width, height, fx, fy, copy))
        return e;
    caps::MC_IMAGE_INFO info{uint16_t(width), uint16_t(height), uint16_t(basis), uint16_t(basis),
                             uint16_t(copy.RowBytes()), uint16_t(8 * copy.samples), 0, 0};
    caps::MC_SEARCH_RESULT result{};
    if (caps::MC_SearchOnImage(&info, copy.data.get(), &result) != caps::kMcDone)
        return memFullErr;
    if (result.count <= 1)
        return multicaps::kNothingFound;
    const WorkToImage to{double(fx), double(fy), double(image.originX), double(image.originY)};
    if (mode & kCropWholeArea) {
        // One photo is the whole area itself; several are held by their bounding rectangle.
        if (result.count == 2) {
            polys.AddItem(PhotoOf(result.picture[1], copy, to));
        } else {
            SPoly whole = BoundsOf(result.picture[0], to);
            CMultiCropThread::SetRect2Point(whole);
            polys.AddItem(whole);
        }
    }
    if (mode & kCropPhotos)
        for (int i = 1; i < result.count; ++i)
            polys.AddItem(PhotoOf(result.picture[i], copy, to));
    if (polys.GetCount() == 0)
        return multicaps::kNothingFound;
    const UInt32 most = (mode & kCropWholeArea) ? kMostWithWholeArea : kMostPhotos;
    if (polys.GetCount() > most)
        polys.RemoveAllItemsAfter(ArrayIndexT(most));
    if (photoCount)
        *photoCount = result.count - 1U;
    return noErr;
}

} // namespace

SInt16 CMultiCropThread::DoSearchOnImage(const SMCImageInfo& image, EGetCropMode mode, TArray<SPoly>* polys,
                                         unsigned long* photoCount)
{
    if (!polys)
        return paramErr;
    try {
        return Search(image, mode, *polys, photoCount);
    } catch (const std::bad_alloc&) {
        polys->RemoveAllItems();
        return memFullErr;
    }
}
