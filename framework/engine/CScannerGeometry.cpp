// The scan geometry and data format the scanner object derives from a request, and the line
// lengths of the output format.
#include "framework/engine/CScanner.h"

#include "framework/engine/CScanFlow.h"
#include "framework/engine/ResolutionUnits.h"
#include "platform/core/MacErrors.h"

#include <algorithm>
#include <cmath>

namespace {

// Resolutions and pixel sizes become whole numbers here, so line lengths are computed from whole
// pixels.
UInt32 Trunc(double v) { return geometry::Edge<UInt32>(v); }

// Bytes a sample takes at a depth: grey counts one sample a pixel, RGB three; 0 when the depth
// gives no whole byte a sample.
UInt32 BytesPerSample(UInt8 pixelType, UInt8 bitDepth)
{
    // Whole division: grey at 16 bits gives 2 and RGB at 48 bits gives 2, while grey at 4 bits
    // gives 0, which callers refuse.
    if (pixelType == kScanPixelGray)
        return bitDepth / 8u;
    if (pixelType == kScanPixelRGB)
        return bitDepth / 24u;
    // Black and white and unlisted types answer 1, so the callers' check for 0 lets them through
    // at any depth.
    return 1;
}

// Bytes of a line of width pixels; black and white packs eight pixels a byte.
UInt32 LineBytes(UInt8 pixelType, UInt8 bitDepth, double width)
{
    switch (pixelType) {
    case kScanPixelGray:
        return Trunc(width) * (bitDepth / 8u);
    case kScanPixelRGB:
        // The depth is divided first, so 48 bits over 100 pixels gives 100 * 2 * 3 = 600 bytes.
        return Trunc(width) * (bitDepth / 24u) * 3;
    case kScanPixelBlackWhite:
        // Rounds up, so 10 pixels take 2 bytes; adding 7 in 64 bits cannot wrap at the largest
        // widths.
        return UInt32((UInt64(Trunc(width)) + 7) / 8);
    default:
        return 0;
    }
}

// The black-and-white threshold when the flow's binarisation remaps it: 127 gives 140, 128
// gives 142, 255 stays 255.
SInt32 RemappedThreshold(SInt32 t)
{
    // Two straight pieces, each cut to a whole number: 64 gives 71 by the lower one, and 200 gives
    // 177 + 29 = 206 by the upper one.
    if (t > 127)
        return SInt32(std::trunc(t * 113.0 / 127.0)) + 29;
    return SInt32(std::trunc(t * 142.0 / 128.0));
}

} // namespace

SInt16 CScanner::SetScanParam(void* request, bool preScan, UInt32 xRes, UInt32 yRes)
{
    // Both the request and a current flow are needed, and they are checked before any member
    // changes, so a refused call leaves the earlier settings in place.
    const CScanFlow* flows = CScanFlow::GetScanFlow();
    const SScanFlow* flow = flows ? flows->GetCurrent() : nullptr;
    if (!request || !flow)
        return paramErr;
    const SScanParam& p = *static_cast<const SScanParam*>(request);

    m_requestedXRes = Trunc(p.xResolution);
    m_requestedYRes = Trunc(p.yResolution);
    m_area = p.area;
    m_orientation = p.orientation;
    m_outputPixelType = p.outputPixelType;
    m_outputBitDepth = p.outputBitDepth;
    m_descreen = p.descreen;
    m_voraSetting = SInt16(p.dustRemoval);
    m_unsharpMask = p.unsharpMask;
    m_mirror = p.mirror;
    m_colorSetting = SInt16(p.colorSetting);
    m_thresholdSetting = p.threshold;
    m_colorDocument = p.colorDocument;
    m_negative = p.negative;
    m_calibrateEveryScan = p.calibrateEveryScan;
    m_reserved = p.reserved;
    m_silentMode = p.silentMode;
    m_scanInfo.filmUnit = p.filmUnit;
    m_scanInfo.filmType = p.filmType;
    m_scanInfo.multiFlag = p.extraFlag != 0 ? 1 : 0;

    // One zero is enough to replace both values, so a caller that wants its own resolution must
    // give both axes.
    if (xRes == 0 || yRes == 0)
        GetActualResolution(p, xRes, yRes, preScan);
    m_scanInfo.xResolution = xRes;
    m_scanInfo.yResolution = yRes;

    // m_area stays in pixels of the requested resolution, for the output side; m_scanInfo holds
    // the same area converted to the resolution the device scans at.
    const double fromX = m_requestedXRes, fromY = m_requestedYRes;
    m_scanInfo.originX = ConvertRes_<double>(p.area.left, fromX, xRes);
    m_scanInfo.originY = ConvertRes_<double>(p.area.top, fromY, yRes);
    m_scanInfo.width = ConvertRes_<double>(p.area.Width(), fromX, xRes);
    m_scanInfo.height = ConvertRes_<double>(p.area.Height(), fromY, yRes);

    m_scanInfo.scanPixelType = p.scanPixelType;
    m_scanInfo.scanBitDepth = p.scanBitDepth;
    // Uses the converted width, and must precede the switch, where black and white derives its
    // final width from this length.
    m_scanInfo.bytesPerLine = LineBytes(p.scanPixelType, p.scanBitDepth, m_scanInfo.width);
    switch (p.scanPixelType) {
    case kScanPixelGray:
    case kScanPixelRGB:
        m_scanInfo.threshold = 128;
        break;
    case kScanPixelBlackWhite: {
        // Whole bytes: the width grows to the pixels the packed line holds.
        m_scanInfo.width = double(m_scanInfo.bytesPerLine) * 8.0;
        const SInt32 t = p.threshold;
        // Clamping comes before the narrowing to a byte: 300 would become 255 instead of wrapping
        // to 44.
        m_scanInfo.threshold = UInt8(std::clamp(flow->grayToBinary == 2 ? RemappedThreshold(t) : t, 0, 255));
        break;
    }
    default:
        break;
    }
    return noErr;
}

// Replaces the geometry but keeps the pixel type and depth already in m_scanInfo, so SetScanParam
// has to run first. Width and height are stored without conversion, as pixels at xRes and yRes.
SInt16 CScanner::SetMultiScanParam(UInt32 xRes, UInt32 yRes, UInt32 width, UInt32 height, UInt32 requestedRes)
{
    if (BytesPerSample(m_scanInfo.scanPixelType, m_scanInfo.scanBitDepth) == 0)
        return paramErr;
    m_scanInfo.xResolution = xRes;
    m_scanInfo.yResolution = yRes;
    m_requestedXRes = requestedRes;
    m_requestedYRes = requestedRes;
    m_scanInfo.originX = 0;
    m_scanInfo.originY = 0;
    m_scanInfo.width = width;
    m_scanInfo.height = height;
    m_scanInfo.bytesPerLine = LineBytes(m_scanInfo.scanPixelType, m_scanInfo.scanBitDepth, width);
    return noErr;
}

// Works backwards from a line length to the width, the reverse of LineBytes. A depth that gives no
// whole byte is refused first, which also keeps the divisions below from dividing by zero.
SInt16 CScanner::ResetImageInfo(UInt32 bytesPerLine, UInt32 height)
{
    const UInt32 perSample = BytesPerSample(m_scanInfo.scanPixelType, m_scanInfo.scanBitDepth);
    if (perSample == 0)
        return paramErr;
    m_scanInfo.bytesPerLine = bytesPerLine;
    m_scanInfo.height = height;
    switch (m_scanInfo.scanPixelType) {
    case kScanPixelGray:
        m_scanInfo.width = bytesPerLine / perSample;
        break;
    case kScanPixelRGB:
        // At 48 bits a 600-byte line gives 600 / 3 / 2 = 100 pixels; bytes short of a whole pixel
        // are dropped.
        m_scanInfo.width = bytesPerLine / 3 / perSample;
        break;
    case kScanPixelBlackWhite:
        m_scanInfo.width = double(bytesPerLine) * 8.0;
        break;
    default:
        break;
    }
    return noErr;
}

// Measures the output format over m_area, not the device's line, so it can differ from
// m_scanInfo.bytesPerLine.
UInt32 CScanner::GetImageWidthBytes() const
{
    return LineBytes(m_outputPixelType, m_outputBitDepth, m_area.Width());
}

// Keeps the requested resolution as the scan resolution; SetScanParam falls back on it when a
// resolution is zero.
void CScanner::GetActualResolution(const SScanParam& request, UInt32& x, UInt32& y, bool)
{
    x = Trunc(request.xResolution);
    y = Trunc(request.yResolution);
}
