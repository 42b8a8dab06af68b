// The device records the device scanner builds from the scan settings (light source, colour
// masking, scan request), the geometry the device will deliver, and the resolutions it asks for.
#include "framework/engine/CDevScanner.h"

#include "framework/engine/CFilter.h"
#include "framework/engine/ResolutionUnits.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A position or length in basic pixels as the request's 16-bit field holds it: truncated, and
// kept to the field's range rather than wrapped to a small value somewhere else on the glass.
UInt32 BasicPixels(double v) { return std::min<UInt32>(geometry::Edge<UInt32>(v), 65535); }

// A width or length in basic pixels, truncated like a position. Where the scan's pixels do not
// divide the basic ones (67 dpi), a whole number of pixels truncated so comes back from the
// device one pixel short, and a geometry the device reported, sent again, shrinks by a pixel each
// time: the extent then gets the one more unit that brings its whole pixels back, never more.
UInt32 BasicExtent(double pixels, UInt32 resolution, double basic)
{
    const UInt32 units = BasicPixels(ConvertRes_<double>(pixels, resolution, basic));
    const UInt32 whole = geometry::Edge<UInt32>(pixels);
    const auto delivered = [&](UInt32 u) {
        return UInt32(ConvertRes_<uint16_t>(uint16_t(u), uint16_t(basic), uint16_t(resolution)));
    };
    if (units < 65535 && delivered(units) < whole && delivered(units + 1) <= whole)
        return units + 1;
    return units;
}

// The masking table of the infrared pass: each channel the average of the three.
constexpr unsigned short kAveraging = 2730;

} // namespace

void CDevScanner::MakeTPUParam(tagTPUParameter& p)
{
    // Byte 0 stays as the device's light-source query filled it.
    const UInt8 film = m_scanInfo.filmUnit;
    std::memset(p.zero1, 0, sizeof p.zero1);
    p.film = film ? 1 : 0;
    p.zero4 = 0;
    p.infrared = film == 1 && m_scanInfo.multiFlag == 1 ? 1 : 0;
    std::memset(p.zero6, 0, sizeof p.zero6);
    std::memset(p.zero9, 0, sizeof p.zero9);
    p.filmKind = 0;
    if (!film)
        return;
    const SInt32 type = m_scanInfo.filmType;
    if (m_preScan) {
        p.filmKind = type >= 0 && type <= 3 ? 1 : 0;
        return;
    }
    switch (type) {
    case 0:
        p.filmKind = 1;
        break;
    case 2:
        p.filmKind = 5;
        break;
    case 3:
        p.filmKind = 4;
        break;
    default:
        p.filmKind = 0;
        break;
    }
}

void CDevScanner::MakeMaskParam(unsigned short* table)
{
    std::fill(table, table + 27, 0);
    if (m_scanInfo.filmUnit == 1 && m_scanInfo.multiFlag == 1) {
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                table[row * 9 + column] = kAveraging;
        return;
    }
    if (m_downloadMasking)
        std::copy(m_downloadMasking, m_downloadMasking + 27, table);
}

void CDevScanner::MakeScanParam(SCANPARAMETER& p)
{
    std::memset(&p, 0, sizeof p);
    short bx = 0, by = 0;
    GetBasicResolution(bx, by);
    const double basicX = UInt16(bx), basicY = UInt16(by);
    const UInt32 xRes = m_scanInfo.xResolution, yRes = m_scanInfo.yResolution;
    p.xResolution = UInt16(xRes == 0 ? 67 : xRes);
    p.yResolution = UInt16(yRes == 0 ? 67 : yRes);

    const bool film = m_scanInfo.filmUnit != 0;
    UInt32 left = BasicPixels(ConvertRes_<double>(m_scanInfo.originX, xRes, basicX));
    UInt32 top = BasicPixels(ConvertRes_<double>(m_scanInfo.originY, yRes, basicY));
    UInt32 width = BasicExtent(m_scanInfo.width, xRes, basicX);
    UInt32 length = BasicExtent(m_scanInfo.height, yRes, basicY);
    if (film) {
        left = std::min<UInt32>(left + m_filmArea.left, 65535);
        top = std::min<UInt32>(top + m_filmArea.top, 65535);
    }
    // A scan that would leave the glass or the film holder ends at its edge (an origin beyond
    // the edge leaves nothing, which the device refuses).
    const UInt32 rightLimit = film ? m_filmArea.right : m_maxWidth;
    const UInt32 bottomLimit = film ? m_filmArea.bottom : m_maxLength;
    if (UInt64(left) + width > rightLimit)
        width = left < rightLimit ? rightLimit - left : 0;
    if (UInt64(top) + length > bottomLimit)
        length = top < bottomLimit ? bottomLimit - top : 0;
    p.left = UInt16(left);
    p.top = UInt16(top);
    p.width = UInt16(width);
    p.length = UInt16(length);

    switch (m_scanInfo.scanPixelType) {
    case kScanPixelGray:
        p.colorMode = 2;
        break;
    case kScanPixelRGB:
        p.colorMode = 4;
        break;
    default:
        p.colorMode = 0;
        break;
    }
    p.filmArea = film ? 2 : 0;
    p.bitsPerPixel = m_scanInfo.scanBitDepth;
    // Bytes 19 to 30 of the request.
    p.frameworkSettings[0] = 1;
    p.frameworkSettings[3] = 1;
    p.frameworkSettings[4] = 255;
    p.frameworkSettings[6] = 2;
    p.frameworkSettings[11] = m_scanInfo.threshold;

    const bool filmFinal = m_scanInfo.filmUnit == 1 && !m_preScan;
    const bool multi = m_scanInfo.multiFlag != 0;
    p.loadCalibration = m_calibrateEveryScan == 0 || (filmFinal && multi) ? 1 : 0;
    p.useGradation = filmFinal && !multi ? 1 : 0;
    p.keepCarriage = m_reserved;
    p.options = GetDeviceType(kDeviceTypeSilentMode) != 0 && m_silentMode == 1 ? 1 : 0;
}

void CDevScanner::GetScanInfo(SScanInfo* info)
{
    // Rows read from a multi-scan spool file are what the run described, not what the device
    // would scan of that area (held to the glass or the film unit).
    if (IsMultiScan()) {
        CScanner::GetScanInfo(info);
        return;
    }
    SCANPARAMETER request;
    MakeScanParam(request);
    short bx = 0, by = 0;
    GetBasicResolution(bx, by);
    const UInt16 width = ConvertRes_<uint16_t>(request.width, UInt16(bx), UInt16(m_scanInfo.xResolution));
    const UInt16 lines = ConvertRes_<uint16_t>(request.length, UInt16(by), UInt16(m_scanInfo.yResolution));
    UInt32 bytesPerLine = 0;
    switch (m_scanInfo.scanPixelType) {
    case kScanPixelGray:
        bytesPerLine = (m_scanInfo.scanBitDepth / 8u) * width;
        break;
    case kScanPixelRGB:
        bytesPerLine = (m_scanInfo.scanBitDepth / 24u) * width * 3;
        break;
    case kScanPixelBlackWhite:
        bytesPerLine = (width + 7u) / 8;
        break;
    default:
        break;
    }
    ResetImageInfo(bytesPerLine, lines);
    DoFilterClose();
    CScanner::GetScanInfo(info);
}

signed char CDevScanner::PreScanKind(signed char kind) const
{
    if (kind != -1)
        return kind;
    return m_scanInfo.filmUnit == 1 && m_thumbnailMode ? 1 : 0;
}

void CDevScanner::GetPreScanDPI(UInt32& dpi, signed char kind, unsigned char fast)
{
    if (PreScanKind(kind) != 0) {
        dpi = 300;
        return;
    }
    if (m_scanInfo.filmUnit == 1 && dpi < 301) {
        dpi = 300;
    } else if (fast) {
        dpi = dpi > 300 ? 300 : dpi < 151 ? 75 : 150;
    } else {
        dpi = dpi > 300 ? 600 : dpi > 150 ? 300 : dpi < 76 ? 75 : 150;
    }
}

void CDevScanner::GetActualResolution(const SScanParam& request, UInt32& x, UInt32& y, bool preScan)
{
    const bool notLineArt = request.outputPixelType != kScanPixelBlackWhite;
    const bool descreen = !request.filmUnit && notLineArt && request.descreen != 0;
    const bool vora = notLineArt && request.dustRemoval != kVoraOff;
    CScanner::GetRealScanRes(m_scanInfo.filmUnit, preScan, geometry::Edge<UInt32>(request.xResolution), descreen,
                             vora, x, y);
}

void CDevScanner::MakeDownloadToneCurve(unsigned short* r, unsigned short* g, unsigned short* b, UInt32 bytes)
{
    if (bytes != 32768)
        return;
    for (unsigned short* table : {r, g, b}) {
        if (!table)
            continue;
        for (UInt32 i = 0; i < 16384; ++i)
            table[i] = UInt16(table[4 * i] & ~3u);
    }
}
