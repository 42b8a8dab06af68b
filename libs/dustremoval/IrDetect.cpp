// Mixing of the visible image into the mask, the global threshold and the block detection.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "libs/dustremoval/VoraBatches.h"
#include "libs/dustremoval/VoraResult.h"
#include "libs/dustremoval/VoraStages.h"

namespace quenby {
namespace {

// trunc(value) as a level, or -1 when it lies outside 0..255 (also for NaN).
int LevelOf(double value)
{
    // Truncation moves toward zero, so -0.5 becomes 0 and 255.9 becomes 255; hence the open range
    // from -1 to 256. NaN fails both comparisons, and the test keeps values an int cannot hold
    // away from the cast.
    if (!(value > -1.0 && value < 256.0))
        return -1;
    int n = int(value);
    return n < 0 ? -1 : n;
}

// Walks the levels from 255 downward until the counts exceed the larger of count / 100 and 1.
int TopPercentileLevel(const UInt32* histogram, UInt64 count)
{
    // With 1000 pixels the limit is 10: 8 pixels at 255 and 5 at 254 make 13, so the result is
    // 254. The minimum of 1 makes a lone bright pixel too little to set the top. Level 0 is the
    // answer when the limit is never passed.
    UInt64 limit = count / 100 > 1 ? count / 100 : 1;
    UInt64 sum = 0;
    int level = 255;
    for (; level > 0; --level) {
        sum += histogram[level];
        if (sum > limit)
            break;
    }
    return level;
}

}  // namespace

void ResetParams(BandState* state, const tagCORRECT_PARAM* param)
{
    // The sums must start at zero because IrReduce_Threshold adds to them.
    std::memset(state, 0, sizeof *state);
    state->deviation.dwDeviationCap = param->wDeviationLimit;
    // The first pair of rates is the starting choice; a mixing run that is given these factors
    // replaces them according to the spread it measures.
    state->globalFactor = param->dThresholdRate1;
    state->blockFactor = param->dBlockRate1;
}

// Collects the histogram and the sums that Calc_Threshold needs. In mode 1 it also rewrites the
// mask as a weighted mean of visible density and mask level. The histogram then counts the levels
// as read, before mixing, while the sums take the mixed ones. Without mixing the mask is unchanged
// and the counts are added to those already in histogram.
unsigned char IrReduce_Threshold(const UInt8* visible, const tagVORA1_IMAGE_INFO* visInfo,
                                 UInt8* mask, const tagVORA1_IMAGE_INFO* maskInfo,
                                 UInt32* histogram, tagDEVIATION* deviation, SInt8 slideV,
                                 double* globalFactor, double* blockFactor, double* mean,
                                 double* spread, tagCORRECT_PARAM* param, UInt16 interval,
                                 StageCallback callback)
{
    if (!visible || !visInfo || !mask || !maskInfo || !histogram || !deviation || !param)
        return kVoraNullArgument;
    if (param->wMixMode > 1)
        return kVoraBadParam;
    if (unsigned char r = CheckImageInfo(visInfo, maskInfo))
        return r;
    if (!IsVoraResolution(visInfo->dwXResolution))
        return kVoraBadResolution;
    const bool mix = param->wMixMode == 1;
    const SInt64 lines = maskInfo->dwHeight;
    SInt64 o = 0;
    UInt32 weight = 0;
    double s = 0.0;
    if (mix) {
        // The second weight is needed only when the spread can pass the boundary; levels of 0 to
        // 255 can never spread by more than 255.
        if (param->wMixWeightColor1 == 0 ||
            (param->dSpreadBoundary <= 255.0 && param->wMixWeightColor2 == 0))
            return kVoraBadParam;
        if (slideV < -15 || slideV > 15)
            return kVoraOutOfRange;
        o = SInt64(slideV) * param->wSlideStepV;
        if ((o < 0 ? -o : o) >= SInt64(visInfo->dwHeight))
            return kVoraBadSize;
        // When mixing, histogram is an input first: the caller must have filled it, and no counts
        // up to wSpreadTopLevel end the call. One pixel each at 100 and 110 gives a variance of
        // 11050 - 11025 = 25 and a spread of 5.
        double n = 0, s1 = 0, s2 = 0;
        for (int level = 0; level <= param->wSpreadTopLevel && level < 256; ++level) {
            n += histogram[level];
            s1 += double(level) * histogram[level];
            s2 += double(level) * level * histogram[level];
        }
        if (n == 0)
            return kVoraOutOfRange;
        double variance = s2 / n - (s1 / n) * (s1 / n);
        // Rounding can leave a variance slightly below zero, whose root would be NaN.
        s = std::sqrt(variance > 0 ? variance : 0.0);
        if (spread)
            *spread = s;
        bool colour = visInfo->bColors == 3;
        // A spread equal to the boundary still takes the first set of rates and weight.
        if (param->dSpreadBoundary >= s) {
            if (globalFactor) *globalFactor = param->dThresholdRate1;
            if (blockFactor) *blockFactor = param->dBlockRate1;
            weight = colour ? param->wMixWeightColor1 : param->wMixWeightGray1;
        } else {
            if (globalFactor) *globalFactor = param->dThresholdRate2;
            if (blockFactor) *blockFactor = param->dBlockRate2;
            weight = colour ? param->wMixWeightColor2 : param->wMixWeightGray2;
        }
        // The old counts have served their purpose; the loop below counts this band afresh.
        std::memset(histogram, 0, 256 * sizeof(UInt32));
    }
    // Mask line y belongs to visible line y + o, so only lines with a partner are visited. With
    // 100 lines, o = 3 gives 0 to 96 and o = -3 gives 3 to 99.
    const SInt64 first = o < 0 ? -o : 0;
    const SInt64 end = o < 0 ? lines : lines - o;
    const bool darkPush = mix && s > param->dSpreadBoundary;
    const bool negative = visInfo->bFilmType == 1;
    // For 16-bit samples the pointer starts one byte on, at the upper byte in little-endian order.
    // It then advances by whole pixels, so only the first channel of a colour image is mixed.
    const int highByte = visInfo->bBits == 16 ? 1 : 0;
    const SInt64 sampleBytes = SInt64(visInfo->bColors) * visInfo->bBits / 8;
    // Per part of a batch of lines: its counts and sums, whole numbers, added up afterwards.
    struct Counts {
        UInt32 histogram[256];
        double sum, squareSum;
        UInt64 counted;
    };
    // A part covers about 65536 pixels: at a width of 5000 that is 13 lines. Very wide masks still
    // get one line per part.
    const size_t grain = std::max<size_t>(1, 65536 / std::max<UInt32>(1, maskInfo->dwWidth));
    // The elements are value-initialised, so every count and sum starts at zero.
    std::vector<Counts> parts(MaxParts(kBatchLines, grain));
    UInt64 counted = 0;
    const bool completed = InBatches(
        end - first, kBatchLines, grain,
        [&](size_t part, SInt64 from, SInt64 to) {
            // Work adds only to the counts of its own part. Whole numbers add exactly in a double
            // up to 2^53, so within that range the totals do not depend on how the lines were
            // divided.
            Counts& k = parts[part];
            for (SInt64 y = first + from; y < first + to; ++y) {
                UInt8* m = mask + y * maskInfo->dwRowBytes;
                const UInt8* v = visible + (y + o) * SInt64(visInfo->dwRowBytes) + highByte;
                for (UInt32 x = 0; x < maskInfo->dwWidth; ++x, v += sampleBytes) {
                    UInt32 level = m[x];
                    ++k.histogram[level];
                    // Pixels at or below the floor are counted in the histogram but neither mixed
                    // nor added to the sums, so they keep their level in the mask.
                    if (level <= param->wIrFloor)
                        continue;
                    if (!mix) {
                        k.sum += level;
                        k.squareSum += double(level) * level;
                        continue;
                    }
                    SInt32 value = *v;
                    // Darkens values below the knee in proportion to their distance from it: with
                    // a knee of 40 and a rate of 0.5, a value of 30 loses 5000 / 1000 = 5 and
                    // becomes 25. It applies only when the second set of rates was chosen.
                    if (darkPush && value < param->wDarkKnee) {
                        SInt64 t = SInt64(1000.0 * param->dDarkPushRate * (param->wDarkKnee - value));
                        value = SInt32(value - t / 1000);
                    }
                    // Film type 1 uses the value as it is, other types its complement.
                    SInt32 density = negative ? value : 255 - value;
                    // A negative sum would wrap to a huge unsigned value: it saturates like one.
                    SInt64 sum = SInt64(density) + SInt64(weight) * level;
                    // The mask level counts weight times against once for the density: density
                    // 100, level 200 and weight 3 give 700 / 4 = 175.
                    SInt64 mixed = sum < 0 ? 255 : sum / (SInt64(weight) + 1);
                    if (mixed >= 256)
                        mixed = 255;
                    m[x] = UInt8(mixed);
                    k.sum += mixed;
                    k.squareSum += double(mixed) * mixed;
                    ++k.counted;
                }
            }
        },
        [&](SInt64 i) {
            const SInt64 y = first + i;
            return y % interval == 0 && Report(callback, UInt32(y * 100 / lines)) == 1;
        });
    // The parts are added up even after a cancel, so the caller's histogram and sums then hold the
    // lines done so far.
    for (const Counts& k : parts) {
        for (int level = 0; level < 256; ++level)
            histogram[level] += k.histogram[level];
        deviation->dSum += k.sum;
        deviation->dSquareSum += k.squareSum;
        counted += k.counted;
    }
    if (!completed)
        return kVoraCancelled;
    if (mix) {
        // Every pixel was at or below the floor, so there is no mean to divide out.
        if (counted == 0)
            return kVoraNoSignal;
        double m = deviation->dSum / double(counted);
        if (mean)
            *mean = m;
        if (m == 0)
            return kVoraNoSignal;
    }
    CountStage(callback);
    return kVoraOk;
}

// Derives the global level by one of three methods and stores it only on success. Methods 1 and 2
// divide the sums by the count above the floor, so histogram and deviation must cover the same
// pixels under the same wIrFloor.
unsigned char Calc_Threshold(const UInt32* histogram, const tagDEVIATION* deviation,
                             tagTHRESHOLD* threshold, double factor,
                             const tagCORRECT_PARAM* param, UInt8* floorSeen)
{
    if (!histogram || !deviation || !threshold || !param || !floorSeen)
        return kVoraNullArgument;
    if (param->wThresholdMethod > 2)
        return kVoraBadParam;
    const int floor = param->wIrFloor;
    *floorSeen = 0;
    // Tells the caller that pixels at or below the floor exist; it has no influence on the
    // threshold.
    for (int level = 0; level <= floor && level < 256; ++level)
        if (histogram[level])
            *floorSeen = 1;
    UInt64 aboveFloor = 0;
    for (int level = floor + 1; level < 256; ++level)
        aboveFloor += histogram[level];
    int n = 0;
    switch (param->wThresholdMethod) {
    case 0: {
        if (factor <= 0 || factor >= 1)
            return kVoraBadParam;
        int mode = 0;
        UInt32 best = 0;
        // The strict comparison keeps the lowest of several equally frequent levels. A mode of 180
        // and a factor of 0.5 give 90. With nothing above the floor the mode stays 0, and the call
        // ends in kVoraNoDefect.
        for (int level = floor + 1; level < 256; ++level)
            if (histogram[level] > best) {
                best = histogram[level];
                mode = level;
            }
        n = LevelOf(factor * mode);
        break;
    }
    case 1: {
        if (aboveFloor == 0)
            return kVoraNoSignal;
        double mean = deviation->dSum / double(aboveFloor);
        double variance = deviation->dSquareSum / double(aboveFloor) - mean * mean;
        if (variance < 0)
            return kVoraNoSignal;
        double sd = std::sqrt(variance);
        // The cap keeps a widely spread band from pushing the level too far down: mean 180,
        // deviation 30, cap 20 and factor 2 give 180 - 40 = 140.
        double capped = double(deviation->dwDeviationCap) < sd ? double(deviation->dwDeviationCap) : sd;
        n = LevelOf(mean - capped * factor);
        break;
    }
    case 2: {
        if (aboveFloor == 0)
            return kVoraNoSignal;
        double mean = deviation->dSum / double(aboveFloor);
        int top = TopPercentileLevel(histogram, aboveFloor);
        // Mirrors the distance from the mean to the bright end: mean 180, top 210 and factor 2
        // give 180 - 60 = 120.
        n = LevelOf(mean - (top - mean) * factor);
        if (n == 0)
            return kVoraNoDefect;
        break;
    }
    }
    if (n < 0)
        return kVoraOutOfRange;
    // A threshold is of use only if some pixel lies strictly below it, the same comparison the
    // block detection makes. This count includes the levels at or below the floor.
    bool below = false;
    for (int level = 0; level < n; ++level)
        if (histogram[level])
            below = true;
    if (!below)
        return kVoraNoDefect;
    threshold->wLevel = UInt16(n);
    return kVoraOk;
}

// Standard deviation from the running sums. count must not be 0; the block detection calls it only
// after counting a pixel.
double CalcBlockDeviation(UInt32 count, const tagDEVIATION* sums)
{
    double mean = sums->dSum / count;
    double variance = sums->dSquareSum / count - mean * mean;
    return std::sqrt(variance > 0 ? variance : 0.0);
}

// The three methods again for a single block, but without floor or deviation cap. Where no level
// can be derived it returns 0 instead of an error, and the caller then stays with its base level.
int CalcBlockThreshold(UInt32 count, const tagCORRECT_PARAM* param, const UInt32* histogram,
                       const tagDEVIATION* sums, const double* blockFactor)
{
    double f = *blockFactor;
    double candidate = 0;
    switch (param->wBlockMethod) {
    case 0: {
        int mode = 0;
        UInt32 best = 0;
        for (int level = 0; level < 256; ++level)
            if (histogram[level] > best) {
                best = histogram[level];
                mode = level;
            }
        candidate = mode * f;
        break;
    }
    case 1: {
        if (count == 0)
            return 0;
        double mean = sums->dSum / count;
        if (double(count) == mean * mean)
            return 0;
        double variance = sums->dSquareSum / count - mean * mean;
        if (variance < 0)
            return 0;
        candidate = mean - std::sqrt(variance) * f;
        break;
    }
    default: {
        double mean = count ? sums->dSum / count : 0.0;
        int top = TopPercentileLevel(histogram, count);
        candidate = mean - (top - mean) * f;
        break;
    }
    }
    int level = LevelOf(candidate);
    return level < 0 ? 0 : level;
}

// Turns the mask in place into 0 for defects and 255 for the rest. Each block gets its own level
// from a window that reaches wBlockMargin pixels beyond it, so blocks are overwritten only once no
// window needs their original levels. The visible image is not read.
unsigned char BlockingDetectDefect(const UInt8*, const tagVORA1_IMAGE_INFO*, UInt8* mask,
                                   const tagVORA1_IMAGE_INFO* maskInfo,
                                   const tagTHRESHOLD* threshold, double* blockFactor,
                                   double mean, const tagCORRECT_PARAM* param, UInt16 interval,
                                   StageCallback callback)
{
    const SInt64 B = param->wBlockSize;
    const SInt64 g = param->wBlockMargin;
    const SInt64 width = maskInfo->dwWidth;
    const SInt64 height = maskInfo->dwHeight;
    const SInt64 stride = maskInfo->dwRowBytes;
    const double T = threshold->wLevel;
    // Rounded up so that a partial block at the right edge counts: a width of 1000 with blocks of
    // 64 gives 16 columns, the last 40 pixels wide.
    const SInt64 columns = (width + B - 1) / B;
    // Two rows of levels are enough, because binarising runs two block rows behind the measuring.
    std::vector<UInt8> levels[2] = {std::vector<UInt8>(columns), std::vector<UInt8>(columns)};
    bool anyDefect = false;

    // One block of the mask to 0 (defect) below its level and 255 elsewhere.
    auto binariseBlock = [&](SInt64 y0, SInt64 x0, UInt8 level) {
        SInt64 yEnd = y0 + B < height ? y0 + B : height;
        SInt64 xEnd = x0 + B < width ? x0 + B : width;
        for (SInt64 y = y0; y < yEnd; ++y) {
            UInt8* m = mask + y * stride;
            for (SInt64 x = x0; x < xEnd; ++x) {
                if (m[x] < level) {
                    m[x] = 0;
                    anyDefect = true;
                } else {
                    m[x] = 255;
                }
            }
        }
    };
    auto binarise = [&](SInt64 y0, const std::vector<UInt8>& rowLevels) {
        for (SInt64 c = 0; c < columns; ++c)
            binariseBlock(y0, c * B, rowLevels[c]);
    };

    UInt32 blockHistogram[256];
    UInt32 callbacks = 0;
    int current = 0;
    SInt64 lastRow = -1, previousRow = -1;
    for (SInt64 y0 = 0; y0 < height; y0 += B) {
        SInt64 yFrom = y0 - g > 0 ? y0 - g : 0;
        SInt64 yTo = y0 + B < height - g ? y0 + B + g : height;
        for (SInt64 c = 0; c < columns; ++c) {
            SInt64 x0 = c * B;
            // The block two rows up: no window reads it any more.
            if (y0 >= 2 * B)
                binariseBlock(y0 - 2 * B, x0, levels[current][c]);
            SInt64 xFrom = x0 - g > 0 ? x0 - g : 0;
            SInt64 xTo = x0 + B < width - g ? x0 + B + g : width;
            UInt64 pixels = 0, total = 0;
            for (SInt64 y = yFrom; y < yTo; ++y) {
                const UInt8* m = mask + y * stride;
                for (SInt64 x = xFrom; x < xTo; ++x)
                    total += m[x];
                pixels += UInt64(xTo - xFrom);
            }
            if (pixels == 0)
                return kVoraNoSignal;
            double a = double(total) / double(pixels);
            int base = int(T);
            // A block darker than the whole mask gets a lower base, so that a dark part of the
            // picture is less easily taken for a defect. With mean 200, block mean 150, T 100 and
            // rate 0.5 the base is 100 - 12.5, truncated to 87.
            if (mean > a) {
                int pushed = LevelOf(T - (1.0 - a / mean) * T * param->dDarkBlockRate);
                base = pushed < 0 ? 0 : pushed;
            }
            std::memset(blockHistogram, 0, sizeof blockHistogram);
            tagDEVIATION sums{};
            UInt32 k = 0;
            for (SInt64 y = yFrom; y < yTo; ++y) {
                const UInt8* m = mask + y * stride;
                for (SInt64 x = xFrom; x < xTo; ++x) {
                    int level = m[x];
                    // Pixels below the base are defects already; left in, they would pull the
                    // block's own level down.
                    if (level < base)
                        continue;
                    ++k;
                    ++blockHistogram[level];
                    sums.dSum += level;
                    sums.dSquareSum += double(level) * level;
                }
            }
            int level = base;
            // An even block keeps the base level. k > 0 comes first because the deviation divides
            // by it. The comparison is made in float precision.
            if (k > 0 && float(param->dBlockDeviationMin) <= float(CalcBlockDeviation(k, &sums))) {
                int candidate = CalcBlockThreshold(k, param, blockHistogram, &sums, blockFactor);
                // The block's own level can only raise the threshold, never lower it below the
                // base.
                level = candidate > base ? candidate : base;
            }
            levels[current][c] = UInt8(level > 255 ? 255 : level);
        }
        if (SInt64(interval) * callbacks < y0) {
            ++callbacks;
            if (Report(callback, UInt32(y0 * 100 / height)) == 1)
                return kVoraCancelled;
        }
        previousRow = lastRow;
        lastRow = y0;
        // The next row overwrites the older of the two level rows.
        current ^= 1;
    }
    // The last two block rows (or the only one), each with its own levels.
    if (previousRow >= 0)
        binarise(previousRow, levels[current]);
    if (lastRow >= 0)
        binarise(lastRow, levels[current ^ 1]);
    CountStage(callback);
    return anyDefect ? kVoraOk : kVoraNoDefect;
}

}  // namespace quenby
