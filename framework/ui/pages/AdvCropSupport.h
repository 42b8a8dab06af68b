// What the crop geometry, the size fields, the proportions and the output-size items share:
// the current view and its resolutions, the scanner's smallest crop, the preview's scan
// rectangle, the ratio of a view for its rotation and the small rectangle tests.
#pragma once

#include "framework/engine/CScanner.h"
#include "framework/engine/ResolutionUnits.h"
#include "framework/image/CImage.h"
#include "framework/ui/pages/AdvMainSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace advcrop {

namespace am = advmain;

inline constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
inline constexpr double kFloatEpsilon = double(std::numeric_limits<float>::epsilon());
// A preview resolution of 0 stands for this many dots per inch.
inline constexpr double kZeroResolution = 3200.0 / 48.0;
inline constexpr EDefaultResMode kPaperDPI = 11;  // the paper and print sizes' lists
inline constexpr EDefaultResMode kPixelItemDPI = 20;
inline constexpr EDefaultResMode kZoomItemDPI = 1;
inline constexpr UInt32 kUnitsPixels = 5;
inline constexpr UInt32 kCapInputResolution = 0x8084;

// (x + 0.005) x 100 cut to a whole number, over 100.
inline double Round_(double inValue)
{
    const double scaled = (inValue + 0.005) * 100.0;
    if (!std::isfinite(scaled))
        return 0;
    const double limited = std::clamp(scaled, double(INT32_MIN), double(INT32_MAX));
    return double(SInt32(limited)) / 100.0;
}

inline bool IsZero(double inValue) { return std::fabs(inValue) < kEpsilon; }

// The view the page's crop belongs to (the focused film frame's view comes with the window's
// own look-up once the frames have views).
inline CImageView* CurrentView() { return am::PreviewView(); }

inline bool ZoomedIn() { return am::Window() && am::Window()->IsZoomInMode(); }

// The resolution of the view's image, else the window's preview resolution.
inline double PreviewResolution(const CImageView* inView)
{
    if (inView && inView->GetImage())
        return double(inView->GetImage()->GetResolution());
    return am::Window() ? double(am::Window()->GetPreviewDPI()) : 0.0;
}

// ICAP_XRESOLUTION, or the output resolution of the given view's image.
inline double OutputResolution(const CImageView* inGivenView)
{
    if (inGivenView)
        return double(CLumivastUI::GetOutputResolution(inGivenView->GetImage()));
    return double(am::Resolution());
}

inline double Convert(double inValue, double inFrom, double inTo) { return ConvertRes_<double>(inValue, inFrom, inTo); }

// The scanner's smallest crop at a resolution.
inline void MinCropSize(double inResolution, double& outWidth, double& outHeight)
{
    const CScanner::SCropSize smallest = CScanner::GetCropSize(0);
    outWidth = Convert(double(smallest.width), double(smallest.resolution), inResolution);
    outHeight = Convert(double(smallest.height), double(smallest.resolution), inResolution);
}

// The area the preview was scanned over, in crop coordinates: the film frame's image in
// thumbnail mode, else the view's frame, which the window sets to the preview area.
inline TRect<double> PreviewScanRect(const CImageView* inView)
{
    if (am::FilmThumbnailMode()) {
        if (inView && inView->GetImage())
            return TRect<double>(inView->GetImage()->GetBounds());
        return TRect<double>();
    }
    TRect<double> frame;
    if (inView)
        inView->GetImageFrame(frame);
    return frame;
}

inline bool IsQuarterTurned(long inRotation) { return inRotation == 1 || inRotation == 3; }

// r: the view's ratio for its rotation (0: free).
inline double Ratio(const CImageView* inView)
{
    if (!inView)
        return 0;
    const double r = *inView->GetDimensionsRatio();
    return std::isfinite(r) ? r : 0;
}

// Whether inner lies wholly inside outer (edges included).
inline bool IsInside(const TRect<double>& inInner, const TRect<double>& inOuter)
{
    return inInner.left >= inOuter.left && inInner.top >= inOuter.top && inInner.right <= inOuter.right &&
           inInner.bottom <= inOuter.bottom;
}

// Digits a unit is shown with: whole pixels, hundredths of lengths.
inline SInt16 Digits(UInt32 inUnits) { return inUnits == kUnitsPixels ? 0 : 2; }

}  // namespace advcrop
