// The slide between the infrared and the visible band, estimated block by block: the visible
// brightness under the infrared's defect runs is least where the two line up.
#include <cmath>
#include <cstring>
#include <vector>

#include "libs/dustremoval/VoraResult.h"
#include "libs/dustremoval/VoraStages.h"

namespace quenby {
namespace {

// The last slide found, vertical and then horizontal, kept between calls of SlideWithBlkdiv so
// that a short last band can reuse it. The values count only while bSuccessful is set.
SInt8 cSlideValue_Last = 0;
SInt8 cSlideValue2_Last = 0;
bool bSuccessful = false;

// A rectangle in pixels of the whole band; GetDefectArea and Slidecorrect add x0 and y0 to
// positions counted inside it.
struct Block {
    SInt64 x0, y0, width, height;
};

// Entries are 32-bit sums that may wrap: add them as unsigned values.
void AddEntry(SInt32& entry, UInt32 value)
{
    entry = SInt32(UInt32(entry) + value);
}

void CalcSum_Sum_of_density(tagSUM_OF_DENSITY* into, const tagSUM_OF_DENSITY* row)
{
    // Entries 0 to 30 belong to the vertical slides -15 to 15; entry 31 is no slide, but is added
    // up along with them.
    for (int i = 0; i < 32; ++i)
        AddEntry(into->lSum[i], UInt32(row->lSum[i]));
}

// The vertical run of mask levels below T from (x, y) in the block; false when none starts there.
bool GetDefectArea(const UInt8* mask, const tagVORA1_IMAGE_INFO* maskInfo, const Block& b,
                   SInt64 x, SInt64 y, int T, SInt64* end)
{
    auto level = [&](SInt64 line) {
        return mask[(b.y0 + line) * SInt64(maskInfo->dwRowBytes) + b.x0 + x];
    };
    if (level(y) >= T)
        return false;
    SInt64 l = y;
    while (l + 1 < b.height && level(l + 1) < T)
        ++l;
    *end = l;
    return true;
}

// For each dark run found in the mask block, adds up the visible pixels under it at every trial
// slide. Row h + 10 and entry v + 15 of the table hold the total for slide (h, v).
unsigned char Slidecorrect(const UInt8* visible, const tagVORA1_IMAGE_INFO* visInfo,
                           const UInt8* mask, const tagVORA1_IMAGE_INFO* maskInfo, const Block& b,
                           int T, DensityTable* density, const tagCORRECT_PARAM* param,
                           UInt16 interval)
{
    if (!visible || !visInfo || !mask || !maskInfo || !density || !param)
        return kVoraNullArgument;
    if (unsigned char r = CheckImageInfo(visInfo, maskInfo))
        return r;
    if (!IsVoraResolution(visInfo->dwXResolution))
        return kVoraBadResolution;
    // The table has room for horizontal slides of -10 to 10 and vertical ones of -15 to 15, so a
    // wider range would index outside it.
    if (param->wSlideRangeV > 15 || param->wSlideRangeH > 10)
        return kVoraBadParam;
    if (interval == 0)
        return kVoraOutOfRange;
    const int rangeV = param->wSlideRangeV, rangeH = param->wSlideRangeH;
    const SInt64 stepV = param->wSlideStepV, stepH = param->wSlideStepH;
    // Slides outside the chosen range are marked as not made. Calc_Slidevalue loops over the same
    // range and does not visit them.
    for (int h = -10; h <= 10; ++h)
        for (int v = -15; v <= 15; ++v)
            if (h < -rangeH || h > rangeH || v < -rangeV || v > rangeV)
                (*density)[h + 10].lSum[v + 15] = -1;
    bool found = false;
    // Columns are sampled stepH apart. A step of 0 would keep these loops from ending, and
    // SlideWithBlkdiv refuses it before calling.
    for (SInt64 x = 0; x < b.width; x += stepH) {
        for (SInt64 y = 0; y < b.height;) {
            SInt64 end = 0;
            if (!GetDefectArea(mask, maskInfo, b, x, y, T, &end)) {
                y += stepV;
                continue;
            }
            // A run touching the block's first or last line may be cut off by the block, so it is
            // left out.
            if (y != 0 && end != b.height - 1) {
                found = true;
                for (int h = -rangeH; h <= rangeH; ++h)
                    for (int v = -rangeV; v <= rangeV; ++v) {
                        UInt32 sum = 0;
                        // Every trial adds the same number of pixels for a run, which keeps the
                        // totals comparable. The reads go outside the block by up to range times
                        // step, which the caller's margins allow for.
                        for (SInt64 l = y; l <= end; ++l)
                            sum += CalcPixelSum(visible, visInfo, b.x0 + x + h * stepH,
                                                b.y0 + l + v * stepV);
                        AddEntry((*density)[h + 10].lSum[v + 15], sum);
                    }
            }
            y = end + 1 + stepV;
        }
    }
    // A block without a usable run is reported as kVoraNoDefect, which the caller tolerates.
    return found ? kVoraOk : kVoraNoDefect;
}

}  // namespace

// Adds up the colours of one pixel. For film type 1 the sum is turned round: an 8-bit pixel of
// 200, 100 and 50 gives 3 * 255 - 350 = 415.
UInt32 CalcPixelSum(const UInt8* visible, const tagVORA1_IMAGE_INFO* visInfo, SInt64 x, SInt64 y)
{
    UInt32 v[3] = {};
    GetPixelValue(visible, visInfo, x, y, v);
    UInt32 sum = 0;
    for (int c = 0; c < visInfo->bColors; ++c)
        sum += v[c];
    if (visInfo->bFilmType != 1)
        return sum;
    UInt32 full = visInfo->bBits == 16 ? 65535 : 255;
    return full * visInfo->bColors - sum;
}

// Picks the trial whose sum lies furthest from the mean of all trials, in either direction. Sums
// of 100, 100, 40 and 100 have mean 85 and distances 15, 15, 45 and 15, so the third wins.
unsigned char Calc_Slidevalue(const DensityTable* density, const tagCORRECT_PARAM* param,
                              SInt8* slideV, SInt8* slideH)
{
    if (!density || !param || !slideV || !slideH)
        return kVoraNullArgument;
    if (param->wSlideRangeV > 15 || param->wSlideRangeH > 10)
        return kVoraBadParam;
    const int rangeV = param->wSlideRangeV, rangeH = param->wSlideRangeH;
    // Where the two line up the visible image under the infrared's defects stands out most from
    // what it is under the other slides: darkest under dust, brightest under a scratch (which
    // lets more light through the film). The least sum alone moves a scratch's mask off it. A
    // trial marked -1 (not made) takes no part.
    constexpr UInt32 kNotTried = 0xFFFFFFFFu;
    double mean = 0;
    int trials = 0;
    // The entries are read back as unsigned, so a sum above the signed 32-bit maximum still counts
    // as large rather than negative.
    for (int h = -rangeH; h <= rangeH; ++h)
        for (int v = -rangeV; v <= rangeV; ++v)
            if (const UInt32 value = UInt32((*density)[h + 10].lSum[v + 15]); value != kNotTried) {
                mean += double(value);
                ++trials;
            }
    if (trials)
        mean /= trials;
    bool any = false;
    double best = 0;
    for (int h = -rangeH; h <= rangeH; ++h)
        for (int v = -rangeV; v <= rangeV; ++v) {
            const UInt32 value = UInt32((*density)[h + 10].lSum[v + 15]);
            // A distance of -1 is below any real one, so a trial not made loses to the first one
            // that was.
            const double apart = value == kNotTried ? -1.0 : std::abs(double(value) - mean);
            // The first trial is taken whatever its distance, so both outputs are always set. On a
            // tie the earlier trial stays.
            if (!any || apart > best) {
                any = true;
                best = apart;
                *slideV = SInt8(v);
                *slideH = SInt8(h);
            }
        }
    return kVoraOk;
}

// Cuts the band into blocks, finds a threshold for each, gathers its trial sums with Slidecorrect
// and chooses one slide from the total. Block results are added to what histogram and density
// already hold, so their starting contents matter.
unsigned char SlideWithBlkdiv(const UInt8* visible, const tagVORA1_IMAGE_INFO* visInfo,
                              UInt8* mask, const tagVORA1_IMAGE_INFO* maskInfo,
                              UInt32* histogram, DensityTable* density, SInt8* slideV,
                              SInt8* slideH, double globalFactor, tagCORRECT_PARAM* param,
                              UInt16 interval, StageCallback callback)
{
    if (!visible || !visInfo || !mask || !maskInfo || !histogram || !density || !slideV ||
        !slideH || !param)
        return kVoraNullArgument;
    if (interval == 0)
        return kVoraOutOfRange;
    if (param->wSlideStepV == 0 || param->wSlideStepH == 0)
        return kVoraBadParam;
    // The first band starts a new run, so a slide remembered from an earlier one must not be
    // reused.
    if (gwBandNo == 1)
        bSuccessful = false;
    const SInt64 a = SInt64(param->wSlideStepV) * param->wSlideRangeV;
    const SInt64 r = SInt64(param->wSlideStepH) * param->wSlideRangeH;
    SInt64 e = 0;
    switch (visInfo->dwXResolution) {
    case 400: case 600: e = 2; break;
    case 800: case 1200: e = 4; break;
    case 1600: case 2400: e = 8; break;
    case 3200: case 4800: e = 16; break;
    default: return kVoraBadResolution;
    }
    const SInt64 B = param->wBlockSize;
    if (B == 0)
        return kVoraBadParam;
    const SInt64 width = visInfo->dwWidth;
    const SInt64 height = visInfo->dwHeight;
    // A band narrower or lower than twice its margins has no blocks.
    const SInt64 innerW = width - 2 * (e + r);
    const SInt64 innerH = height - 2 * (e + a);
    // The last block takes the remainder. With innerW = 1000 and B = 300 there are four, the last
    // 100 wide; with 900 the fourth has width 0 and is passed over below.
    const SInt64 blockColumns = innerW >= 0 ? innerW / B + 1 : 0;
    const SInt64 blockRows = innerH >= 0 ? innerH / B + 1 : 0;
    const SInt64 skip = param->wBlockSkip;

    const SInt64 bytesPerPixel = SInt64(visInfo->bColors) * visInfo->bBits / 8;
    unsigned char state = 0;
    unsigned char remembered = kVoraNoSignal;
    bool good = false;
    UInt32 callbacks = 0;
    DensityTable blockDensity;
    UInt32 blockHistogram[256];
    for (SInt64 row = 1; row <= blockRows; ++row) {
        // A wBlockSkip of 2 uses rows 1, 4, 7 and so on; the columns are thinned the same way.
        if (skip && row % (skip + 1) != 1)
            continue;
        SInt64 y0 = e + a + (row - 1) * B;
        SInt64 rowLines = row < blockRows ? B : innerH % B;
        if (rowLines == 0)
            continue;
        for (SInt64 column = 1; column <= blockColumns; ++column) {
            if (skip && column % (skip + 1) != 1)
                continue;
            SInt64 x0 = e + r + (column - 1) * B;
            SInt64 columnWidth = column < blockColumns ? B : innerW % B;
            if (columnWidth == 0)
                continue;
            Block block{x0, y0, columnWidth, rowLines};
            std::memset(blockHistogram, 0, sizeof blockHistogram);
            std::memset(&blockDensity, 0, sizeof blockDensity);
            tagDEVIATION sums{0, 0, param->wDeviationLimit};
            tagTHRESHOLD threshold{0};
            // Only the size changes in these copies. The row bytes stay those of the band, so
            // stepping down a line inside the block still works.
            tagVORA1_IMAGE_INFO visBlock = *visInfo;
            visBlock.dwWidth = UInt32(columnWidth);
            visBlock.dwHeight = UInt32(rowLines);
            tagVORA1_IMAGE_INFO maskBlock = *maskInfo;
            maskBlock.dwWidth = UInt32(columnWidth);
            maskBlock.dwHeight = UInt32(rowLines);
            if (state == 0) {
                // The mix mode is switched off for this one call and put back straight after,
                // before the result is looked at, so a failure cannot leave the caller's
                // parameters changed.
                UInt16 mixMode = param->wMixMode;
                param->wMixMode = 0;
                state = IrReduce_Threshold(
                    visible + y0 * SInt64(visInfo->dwRowBytes) + x0 * bytesPerPixel, &visBlock,
                    mask + y0 * SInt64(maskInfo->dwRowBytes) + x0, &maskBlock, blockHistogram,
                    &sums, 0, nullptr, nullptr, nullptr, nullptr, param, 1, nullptr);
                param->wMixMode = mixMode;
                UInt8 floorSeen = 0;
                if (state == 0)
                    state = Calc_Threshold(blockHistogram, &sums, &threshold, globalFactor, param,
                                           &floorSeen);
            }
            // The block's levels are added even when no threshold was found for it.
            for (int level = 0; level < 256; ++level)
                histogram[level] += blockHistogram[level];
            if (state == 0) {
                // Entry 31 of row 0 is free of slides and carries the block's line count, so the
                // total table gathers the lines covered by all blocks.
                blockDensity[0].lSum[31] = SInt32(rowLines);
                state = Slidecorrect(visible, visInfo, mask, maskInfo, block, threshold.wLevel,
                                     &blockDensity, param, interval);
            }
            for (int h = 0; h < 21; ++h)
                CalcSum_Sum_of_density(&(*density)[h], &blockDensity[h]);
            // A block without defects or signal does not stop the search. The lower of the codes
            // met is kept for the case that no block succeeds.
            if (state == kVoraNoDefect || state == kVoraNoSignal) {
                if (state < remembered)
                    remembered = state;
                state = 0;
                continue;
            }
            if (state != 0)
                return state;
            good = true;
        }
        SInt64 covered = y0 + rowLines;
        // At most one report per row, once the covered lines pass the next multiple of interval.
        // The percentage is halved, so row 5 of 10 reports 25 and this stage ends at 50.
        if (SInt64(interval) * (callbacks + 1) < covered) {
            ++callbacks;
            // A non-zero answer makes the next block skip its calculations and, unless it is one
            // of the two tolerated codes, return it.
            state = Report(callback, UInt32((row * 100 / blockRows) / 2));
        }
    }
    // One successful block is enough to go on to choosing a slide.
    unsigned char result = good ? state : remembered;
    // A last band with fewer lines than wMinSlideLines takes over the slide found earlier, even
    // when it had defects of its own to measure.
    if ((result == kVoraOk || result == kVoraNoDefect) && gwBandCnt > 1 &&
        gwBandNo == gwBandCnt && height < param->wMinSlideLines && bSuccessful) {
        *slideV = cSlideValue_Last;
        *slideH = cSlideValue2_Last;
        result = kVoraOk;
    } else if (result == kVoraOk) {
        if (Calc_Slidevalue(density, param, slideV, slideH) == kVoraOk) {
            // Remembered for a short last band that may follow.
            cSlideValue_Last = *slideV;
            cSlideValue2_Last = *slideH;
            bSuccessful = true;
        }
    }
    CountStage(callback);
    return result;
}

}  // namespace quenby
