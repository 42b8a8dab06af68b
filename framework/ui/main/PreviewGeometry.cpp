/*
 * Turns crops, resolutions and colour modes into the numbers that previews and final scans need.
 * The functions keep no state and do not call one another, so they can be used in any order.
 * Results feed each other through the caller: a side of the enlarged crop suits ZoomResolution,
 * and FrameScale's factor suits the scale that ScanFrame takes.
 */
#include "framework/ui/main/PreviewGeometry.h"

#include "framework/engine/ResolutionUnits.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace previewgeometry {

TRect<double> EnlargedZoomCrop(const TRect<double>& inCrop, const TRect<double>& inPreviewArea)
{
    const double w = inCrop.right - inCrop.left, h = inCrop.bottom - inCrop.top;
    // Written as negated comparisons so that a NaN side is refused along with zero and negative
    // ones, before the divisions below.
    if (!(w > 0) || !(h > 0))
        return TRect<double>();
    const bool wide = w >= h;
    const double longer = (wide ? w : h) * 100.0 / 80.0;
    double shorter = longer * (wide ? h / w : w / h);
    // A crop 400 by 40 grows to 500 by 50; as 5 × 50 is below 500, the shorter side becomes 100.
    // The offset is then -50 across and -30 down, which keeps the centre.
    if (5 * shorter < longer)
        shorter = longer / 5;
    const double newW = wide ? longer : shorter, newH = wide ? shorter : longer;
    TRect<double> grown(inCrop.left, inCrop.top, inCrop.left + newW, inCrop.top + newH);
    grown.OffsetRect((w - newW) / 2, (h - newH) / 2);
    return grown.SectRect(inPreviewArea);
}

UInt32 ZoomResolution(double inSide, double inFrameSide, UInt32 inPreviewDPI)
{
    if (!(inSide > 0))
        return 0;
    // A side of 100 in a frame side of 501 at 75 dpi gives (99 + 501) × 75 / 100 = 450.
    const double dpi = (inSide - 1 + inFrameSide) * double(inPreviewDPI) / inSide;
    if (!(dpi > 0))
        return 0;
    // Converting a double beyond the UInt32 range is undefined in C++, so the value is capped
    // first.
    return dpi >= double(std::numeric_limits<UInt32>::max()) ? std::numeric_limits<UInt32>::max() : UInt32(dpi);
}

// The fraction is dropped: 72 dpi gives 11.52, so 11 rows.
UInt32 MinimumPreviewRows(UInt32 inDPI) { return UInt32(96.0 * double(inDPI) / 600.0); }

UInt32 ThroughBaseResolution(double inLength, UInt32 inFromDPI, UInt32 inBaseDPI)
{
    const double atBase = ConvertRes_<double>(inLength, double(inFromDPI), double(inBaseDPI));
    // The fraction is dropped at the base resolution, before converting back, so the result can
    // differ from inLength.
    const UInt32 whole = !(atBase > 0) ? 0u
                         : atBase >= double(std::numeric_limits<UInt32>::max()) ? std::numeric_limits<UInt32>::max()
                                                                                : UInt32(atBase);
    return ConvertRes_<uint32_t>(whole, inBaseDPI, inFromDPI);
}

SScanSizeCheck CheckScanSize(long inWidth, long inHeight, long inRotation, EColorMode inMode)
{
    // The limits apply to the turned output: 25000 by 8000 is too wide as it stands, but with
    // rotation 1 it is checked as 8000 by 25000 and passes.
    if (inRotation == 1 || inRotation == 3)
        std::swap(inWidth, inHeight);
    SScanSizeCheck check;
    check.widthLimit = Is16bitMode(inMode) ? 10000 : 21000;
    check.tooLarge = inWidth > long(check.widthLimit) || inHeight > 30000;
    check.empty = inWidth == 0 || inHeight == 0;
    return check;
}

SScanFrame ScanFrame(const TRect<double>& inCrop, double inScale, double inResolution, double inPreviewDPI,
                     double inOutputWidth, double inOutputHeight)
{
    SScanFrame frame;
    // Preview resolution 0 is the basic system (ConvertRes_).
    frame.top = ConvertRes_<double>(inCrop.top * inScale, inPreviewDPI, inResolution);
    frame.left = ConvertRes_<double>(inCrop.left * inScale, inPreviewDPI, inResolution);
    // The scale moves only the top left corner; the extent is the output size, not the crop's.
    frame.bottom = frame.top + inOutputHeight;
    frame.right = frame.left + inOutputWidth;
    return frame;
}

double FrameScale(UInt32 inScalePercent, UInt32 inInputResolution, UInt32 inResolution)
{
    // The input resolution takes precedence over the percentage: 600 over 300 gives 2.0 whatever
    // the percentage. Both must be non-zero, which also prevents a division by zero.
    if (inInputResolution != 0 && inResolution != 0)
        return double(inInputResolution) / double(inResolution);
    return double(inScalePercent) / 100.0;
}

bool PixelTypeAndDepth(UInt32 inColorMode, UInt16& outPixelType, UInt16& outBitDepth)
{
    switch (inColorMode) {
    case 0: outPixelType = 0, outBitDepth = 1; return true;
    case 1: outPixelType = 1, outBitDepth = 8; return true;
    case 2: outPixelType = 1, outBitDepth = 16; return true;
    case 3:
    case 4: outPixelType = 2, outBitDepth = 8; return true;
    case 5: outPixelType = 2, outBitDepth = 16; return true;
    // The outputs keep their earlier values here, so callers must look at the result first.
    default: return false;
    }
}

}  // namespace previewgeometry
