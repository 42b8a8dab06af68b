#include "framework/film/VoraGeometry.h"

#include "framework/engine/ResolutionUnits.h"
#include "framework/ui/toolkit/TRect.h"

#include <algorithm>
#include <cmath>

namespace {

// The library's margin beside the frame: 60 pixels at 1200 dpi on each side.
UInt32 Margin(UInt32 resolution) { return ConvertRes_<UInt32>(60, 1200, resolution); }
UInt32 Widening(UInt32 resolution) { return ConvertRes_<UInt32>(120, 1200, resolution); }

} // namespace

SInfraredPlan PlanInfraredPass(const SScanInfo& visible, double filmWidth, UInt32 irX, UInt32 irY)
{
    SInfraredPlan plan;
    SScanInfo& scan = plan.scan;
    SVoraPass& pass = plan.pass;
    scan = visible;
    const UInt32 x = visible.xResolution, y = visible.yResolution;
    const SInt64 margin = Margin(x);
    const SInt64 fileWidth = SInt64(geometry::Edge<UInt32>(visible.width)) + Widening(x);
    const SInt64 film = std::max<SInt64>(0, geometry::Edge<SInt64>(filmWidth));
    // The file's first column, from the film area's left edge; what lies outside the film is
    // padding.
    const SInt64 first = geometry::Edge<SInt64>(visible.originX) - margin;
    const SInt64 left = std::clamp<SInt64>(first, 0, film);
    const SInt64 right = std::clamp<SInt64>(first + fileWidth, left, film);
    pass.padLeft = UInt32(left - first);
    pass.outWidth = UInt32(right - left);
    pass.padRight = UInt32(fileWidth - pass.padLeft - pass.outWidth);
    pass.outHeight = geometry::Edge<UInt32>(visible.height);

    scan.originX = visible.originX - double(margin) + pass.padLeft;
    scan.width = pass.outWidth;
    if (irX != 0 && irY != 0 && (irX != x || irY != y)) {
        scan.originX = geometry::Edge<UInt32>(ConvertRes_<double>(scan.originX, x, irX));
        scan.originY = geometry::Edge<UInt32>(ConvertRes_<double>(scan.originY, y, irY));
        scan.width = geometry::Edge<UInt32>(ConvertRes_<double>(scan.width, x, irX));
        scan.height = geometry::Edge<UInt32>(ConvertRes_<double>(scan.height, y, irY));
        scan.xResolution = irX;
        scan.yResolution = irY;
    }
    scan.scanPixelType = kScanPixelGray;
    scan.scanBitDepth = 8;
    scan.bytesPerLine = geometry::Edge<UInt32>(scan.width);
    scan.multiFlag = 1;
    pass.scanWidth = geometry::Edge<UInt32>(scan.width);
    pass.scanHeight = geometry::Edge<UInt32>(scan.height);
    return plan;
}

void DescribeForLibrary(const SScanInfo& visible, UInt32 filmLeft2400, tagVORA1_IMAGE_INFO& visibleInfo,
                        tagVORA1_IMAGE_INFO& infraredInfo)
{
    const UInt32 x = visible.xResolution;
    const UInt8 planes = visible.scanPixelType == kScanPixelRGB ? 3 : 1;
    visibleInfo = tagVORA1_IMAGE_INFO{};
    visibleInfo.dwWidth = geometry::Edge<UInt32>(visible.width);
    visibleInfo.dwHeight = geometry::Edge<UInt32>(visible.height);
    visibleInfo.dwXResolution = x;
    visibleInfo.dwYResolution = visible.yResolution;
    visibleInfo.dwRowBytes = visible.bytesPerLine;
    visibleInfo.dwLeftOffset = geometry::Edge<UInt32>(visible.originX) + ConvertRes_<UInt32>(filmLeft2400, 2400, x);
    visibleInfo.dwDataOffset = 0;
    visibleInfo.bColors = planes;
    visibleInfo.bBits = UInt8(visible.scanBitDepth / planes);
    visibleInfo.bInterleave = 1;
    // The visible file holds the film as the sensor saw it, a negative not yet inverted (that
    // comes with the band chain's tables after the file): dust is dark in it on any film, which
    // is what the library's positive handling looks for. Told "negative", it looks for bright
    // dust and leaves most of a negative's defects.
    visibleInfo.bFilmType = 0;

    infraredInfo = visibleInfo;
    infraredInfo.dwWidth = visibleInfo.dwWidth + Widening(x);
    infraredInfo.dwRowBytes = infraredInfo.dwWidth;
    infraredInfo.dwLeftOffset = visibleInfo.dwLeftOffset - Margin(x);
    infraredInfo.bColors = 1;
    infraredInfo.bBits = 8;
    infraredInfo.bInterleave = 0;
    infraredInfo.bFilmType = 0;
}
