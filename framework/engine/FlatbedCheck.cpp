#include "framework/engine/FlatbedCheck.h"

#include "framework/engine/ResolutionUnits.h"
#include "framework/ui/toolkit/TRect.h"

#include <cstring>

// The maker's product codes as the scanners report them, each padded with seven blanks. The
// Velmora 5710K is QZ-71045K; the others are the maker's earlier and sister models.
const SDevName sDevName[kNumOfDevNames] = {
    {"QZ-40120K       ", kDevType0}, {"QZ-41220K       ", kDevType1}, {"QZ-41300K       ", kDevType2},
    {"QZ-52010A       ", kDevType3}, {"QZ-52400K       ", kDevType4}, {"QZ-60240K       ", kDevType5},
    {"QZ-63100K       ", kDevType6}, {"QZ-63500K       ", kDevType7}, {"QZ-70210K       ", kDevType8},
    {"QZ-70800K       ", kDevType9}, {"QZ-71045K       ", kDevTypeVelmora5710K}, {nullptr, kDevTypeOther},
};

namespace {

// Band A always starts this many rows below the strip's top; every band keeps this far from
// the borders, where the holder's edges blur.
constexpr SInt64 kBandMargin = 6;
// Band B must stand out from A and C by more than this.
constexpr UInt32 kBandContrast = 5;

// Model 5 writes the basic system's resolution (3200 / 48 dpi) as 0 or 66.
bool IsBasicSystem(double resolution) { return resolution == 0 || resolution == 66; }

UInt32 WholePixels(double v) { return geometry::Edge<UInt32>(v); }

// The integer mean of the first width bytes of rows [first, end); 0 for no row.
UInt32 BandMean(const unsigned char* pixels, UInt32 rowBytes, UInt32 width, UInt32 first, UInt32 end)
{
    UInt64 sum = 0;
    for (UInt32 row = first; row < end; ++row) {
        const unsigned char* line = pixels + size_t(row) * rowBytes;
        for (UInt32 x = 0; x < width; ++x)
            sum += line[x];
    }
    const UInt64 count = UInt64(end - first) * width;
    return count ? UInt32(sum / count) : 0;
}

} // namespace

EDevType GetDevType(const char* name)
{
    if (!name)
        return kDevTypeOther;
    for (const SDevName& entry : sDevName)
        if (entry.name && std::strcmp(entry.name, name) == 0)
            return entry.type;
    return kDevTypeOther;
}

SCheckArea GetCheckScanArea(EDevType type)
{
    switch (type) {
    case kDevType3:
        return {0.0, 0.0, 8.47, 3.048};
    case kDevType6:
        return {10.0, 0.32, 2.0, 5.0};
    default:
        return {10.0, 0.0, 1.5, 3.0};
    }
}

UInt16 GetCheckScanColorMode(EDevType type) { return type == kDevType3 ? kCheckRGB : kCheckGray; }

SCheckBorders GetCheckBorderLine(EDevType type)
{
    switch (type) {
    case kDevType1:
        return {2.56, 3.56};
    case kDevType6:
        return {2.64, 3.27};
    default:
        return {0.6, 1.6};
    }
}

SCheckThresholds GetCheckThreshold(EDevType type)
{
    if (type == kDevType6)
        return {70, 170, 20};
    return {15, 45, 18};
}

double ConvertRes_(double value, double fromRes, double toRes, EDevType type)
{
    // The plain conversion is the engine's; it reads a resolution of 0 as the basic system, so
    // model 5's 66 is handed on as 0 and no model divides by a resolution of 0.
    if (type == kDevType5) {
        if (IsBasicSystem(fromRes))
            fromRes = 0;
        if (IsBasicSystem(toRes))
            toRes = 0;
    }
    return ConvertRes_<double>(value, fromRes, toRes);
}

double CmToPixel_(double resolution, double cm, EDevType type)
{
    if (type == kDevType5 && IsBasicSystem(resolution))
        return cm * kBasicResolution * 100.0 / 12192.0;
    return CmToPixel_(resolution, cm);
}

SInt16 FBCheckCalcScanArea(const char* name, const SFBcheckAreaInput& input, SFBcheckArea* out)
{
    const EDevType type = GetDevType(name);
    const SCheckArea cm = GetCheckScanArea(type);
    SFBcheckArea area{};
    area.colorMode = GetCheckScanColorMode(type);
    area.leftMm = 10 * cm.left;
    area.topMm = 10 * cm.top;
    area.widthMm = 10 * cm.width;
    area.heightMm = 10 * cm.height;
    area.resolution = input.resolution;
    area.basicResolution = input.basicResolution;
    const double resolution = input.resolution, basic = input.basicResolution;
    const double edges[4] = {cm.left, cm.top, cm.width, cm.height};
    UInt32* pixels[4] = {&area.left, &area.top, &area.width, &area.height};
    UInt32* basicPixels[4] = {&area.basicLeft, &area.basicTop, &area.basicWidth, &area.basicHeight};
    for (int i = 0; i < 4; ++i) {
        *pixels[i] = WholePixels(CmToPixel_(resolution, edges[i], type));
        *basicPixels[i] = WholePixels(ConvertRes_(double(*pixels[i]), resolution, basic, type));
    }
    if (out)
        *out = area;
    return 0;
}

SInt16 FBCheckExecute(const char* name, const SFBcheckImage* image, unsigned short* result)
{
    const EDevType type = GetDevType(name);
    if (!image || image->colorMode != GetCheckScanColorMode(type))
        return 1;
    const SCheckBorders borders = GetCheckBorderLine(type);
    const SInt64 p1 = WholePixels(CmToPixel_(image->resolution, borders.first, type));
    const SInt64 p2 = WholePixels(CmToPixel_(image->resolution, borders.second, type));
    const SCheckThresholds limits = GetCheckThreshold(type);

    // Each band must hold a row, and every row the bands span must lie in the image.
    const SInt64 aEnd = p1 - kBandMargin, bFirst = p1 + kBandMargin, bEnd = p2 - kBandMargin;
    const SInt64 cFirst = p2 + kBandMargin, cEnd = SInt64(image->height) - 1;
    if (!image->pixels || image->width == 0 || image->width > image->rowBytes || kBandMargin >= aEnd ||
        bFirst >= bEnd || cFirst >= cEnd)
        return 1;

    SFBcheckBands bands{};
    bands.width = image->width;
    bands.rowBytes = image->rowBytes;
    bands.height = image->height;
    bands.bandLow = limits.low;
    bands.bandHigh = limits.high;
    bands.darkLimit = limits.dark;
    bands.bandAFirst = UInt32(kBandMargin);
    bands.bandAEnd = UInt32(aEnd);
    bands.bandBFirst = UInt32(bFirst);
    bands.bandBEnd = UInt32(bEnd);
    bands.bandCFirst = UInt32(cFirst);
    bands.bandCEnd = UInt32(cEnd);
    const UInt8 found = FBcheckFunc(image->pixels, &bands);
    if (result)
        *result = found;
    return 0;
}

UInt8 FBcheckFunc(const unsigned char* pixels, const SFBcheckBands* p)
{
    if (!pixels || !p || p->bandAFirst >= p->bandAEnd || p->bandBFirst >= p->bandBEnd ||
        p->bandCFirst >= p->bandCEnd || p->width == 0)
        return 0;
    const UInt32 a = BandMean(pixels, p->rowBytes, p->width, p->bandAFirst, p->bandAEnd);
    const UInt32 b = BandMean(pixels, p->rowBytes, p->width, p->bandBFirst, p->bandBEnd);
    const UInt32 c = BandMean(pixels, p->rowBytes, p->width, p->bandCFirst, p->bandCEnd);
    const bool darkAround = a < p->darkLimit && c < p->darkLimit;
    const bool greyBetween = p->bandLow < b && b < p->bandHigh && b > a + kBandContrast && b > c + kBandContrast;
    return darkAround && greyBetween ? 1 : 0;
}
