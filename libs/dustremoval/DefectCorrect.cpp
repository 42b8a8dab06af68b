// Correction of one band: checks, block detection, defect expansion, cover, smoothing.
#include <cstring>
#include <vector>

#include "libs/dustremoval/VoraResult.h"
#include "libs/dustremoval/VoraStages.h"

namespace quenby {

// Replaces one visible pixel or refuses to, and records the outcome in the mask. x and y are mask
// coordinates; the visible line is y + band.offset, which the caller must keep inside the image.
void CorrectPixel(const CorrectionBand& band, SInt64 x, SInt64 y, const UInt32 value[3],
                  UInt8 mark)
{
    const tagCORRECT_PARAM& p = *band.param;
    // The limits are 8-bit levels, so 16-bit samples are compared by their upper byte: 51200 >> 8
    // is 200. The value itself is written at full depth.
    const int shift = band.visInfo->bBits == 16 ? 8 : 0;
    UInt32 present[3] = {};
    band.read(x, y + band.offset, present);
    bool refused = false;
    if (band.colors() == 1) {
        refused = (present[0] >> shift) >= p.wBrightLimit;
    } else {
        // Comparing the sum with three times the limit tests the mean without a division: with a
        // limit of 250, the pixel (255, 250, 245) sums to 750 and is refused.
        UInt32 sum = (present[0] >> shift) + (present[1] >> shift) + (present[2] >> shift);
        refused = sum >= 3u * p.wBrightLimit;
        // A protection level of -1 turns this off. Otherwise one dark channel is enough to refuse
        // the pixel unless its new value is darker: with protection 20 and a present level of 10,
        // a new 10 is refused and a new 9 is not.
        if (!refused && p.nDarkProtect != -1) {
            for (int c = 0; c < 3; ++c) {
                SInt32 level = SInt32(present[c] >> shift);
                if (level <= p.nDarkProtect && (value[c] >> shift) >= UInt32(level))
                    refused = true;
            }
        }
    }
    if (refused) {
        // 255 is the mark of a sound pixel, so AverageDefect passes over a refused one.
        band.mark(x, y) = 255;
        return;
    }
    SetPixelValue(band.visible, band.visInfo, x, y + band.offset, value);
    band.mark(x, y) = mark;
}

// Half-widths of the expansion disc at each vertical offset, radius 1 to 10. They are those of
// the midpoint circle (decision 3 - 2r, steps 4x + 6 and 4(x - y) + 10) except at radius 4,
// where the shipped disc leaves out the corner (3, 3) that lies outside the circle.
void MakeSearchPattern(UInt16* halfWidths, int radius)
{
    // Row radius - 1, indexed by vertical offset. Radius 3 reads {3, 3, 2, 1}: 7 pixels wide on
    // the centre line and one line away, 5 at two lines, 3 at three.
    static const UInt16 kDisc[10][11] = {
        {1, 0},
        {2, 2, 1},
        {3, 3, 2, 1},
        {4, 4, 3, 2, 1},
        {5, 5, 5, 4, 3, 2},
        {6, 6, 6, 5, 4, 3, 2},
        {7, 7, 7, 6, 6, 5, 4, 2},
        {8, 8, 8, 7, 7, 6, 5, 4, 2},
        {9, 9, 9, 8, 8, 7, 7, 6, 4, 2},
        {10, 10, 10, 10, 9, 9, 8, 7, 6, 5, 3},
    };
    // Writes radius + 1 entries and at most 11, so an array of 11 is enough for any radius.
    // Outside 1 to 10 the entries written are 0.
    for (int i = 0; i <= radius && i <= 10; ++i)
        halfWidths[i] = radius >= 1 && radius <= 10 ? kDisc[radius - 1][i] : 0;
}

// Grows each defect by the disc of wExpandRadius, turning sound pixels (255) around it into 1. The
// radius must not exceed 10, the size of w, which the entry point checks.
unsigned char ExpandDefect(const CorrectionBand& band)
{
    const int r = band.param->wExpandRadius;
    UInt16 w[11];
    MakeSearchPattern(w, r);
    const SInt64 width = band.width(), lines = band.maskInfo->dwHeight;
    for (SInt64 y = 0; y < lines; ++y) {
        for (SInt64 x = 0; x < width; ++x) {
            // Only the original defects (0) act as centres. The pixels added get 1, not 0, or the
            // scan would meet them further on and spread the defect without end.
            if (band.mark(x, y) != 0)
                continue;
            for (int d = 0; d <= r; ++d) {
                SInt64 from = x - w[d] > 0 ? x - w[d] : 0;
                SInt64 to = x + w[d] < width - 1 ? x + w[d] : width - 1;
                // At d = 0 both lines are the same one; the second pass changes nothing, because
                // its pixels are no longer 255.
                for (SInt64 line : {y + d, y - d}) {
                    if (line < 0 || line >= lines)
                        continue;
                    for (SInt64 i = from; i <= to; ++i)
                        if (band.mark(i, line) == 255)
                            band.mark(i, line) = 1;
                }
            }
        }
        if (y % band.interval == 0 && Report(band.callback, UInt32(y * 100 / lines)) == 1)
            return kVoraCancelled;
    }
    CountStage(band.callback);
    return kVoraOk;
}

// Pattern and diagonal covering are optional and run first; the octagon covering runs whenever
// they succeed. A nonzero result ends the chain and is passed up.
unsigned char CoverDefect(const CorrectionBand& band)
{
    if (band.param->wPatternPasses != 0)
        if (unsigned char r = PatternCoverDefect(band))
            return r;
    if (band.param->wDiagonalOn != 0)
        if (unsigned char r = OctagonDiagonalDefect(band))
            return r;
    return OctagonCoverDefect(band);
}

// Smooths the pixels marked 64 or 16 with their eight neighbours. It works in place, so neighbours
// above and to the left may already be smoothed.
unsigned char AverageDefect(const CorrectionBand& band)
{
    const tagCORRECT_PARAM& p = *band.param;
    const SInt64 last = band.lines() - 1;
    const SInt64 o = band.offset;
    const SInt64 from = 1 > o + 1 ? 1 : o + 1;
    const SInt64 to = last - 1 < last - 1 + o ? last - 1 : last - 1 + o;
    const int colors = band.colors();
    for (SInt64 v = from; v <= to; ++v) {
        for (SInt64 x = 1; x + 1 < band.width(); ++x) {
            UInt8 mark = band.mark(x, v - o);
            UInt32 f = mark == 64 ? p.wSmoothWeightPattern : mark == 16 ? p.wSmoothWeightOctagon : 0;
            if (mark != 64 && mark != 16)
                continue;
            UInt64 sum[3] = {};
            UInt32 centre[3] = {}, n[3] = {};
            band.read(x, v, centre);
            for (SInt64 dy = -1; dy <= 1; ++dy)
                for (SInt64 dx = -1; dx <= 1; ++dx) {
                    band.read(x + dx, v + dy, n);
                    for (int c = 0; c < colors; ++c)
                        sum[c] += n[c];
                }
            UInt32 out[3] = {};
            // sum already holds the centre once, so the centre weighs f and each neighbour 1. With
            // f = 8, a centre of 100 and neighbours of 116, (700 + 1028) / 16 gives 108. A weight
            // of 0 would wrap f - 1.
            for (int c = 0; c < colors; ++c)
                out[c] = UInt32((UInt64(f - 1) * centre[c] + sum[c]) / (UInt64(f) + 8));
            SetPixelValue(band.visible, band.visInfo, x, v, out);
        }
        if (v % band.interval == 0 && Report(band.callback, UInt32(v * 100 / band.lines())) == 1)
            return kVoraCancelled;
    }
    CountStage(band.callback);
    return kVoraOk;
}

// Runs detection, expansion, covering and smoothing on one band. The arguments are checked before
// the first stage, so a refused call leaves both images as they were; a stage that fails or is
// cancelled later can leave them partly changed.
unsigned char Extract_Expand_Resample_Average(UInt8* visible, const tagVORA1_IMAGE_INFO* visInfo,
                                              UInt8* mask, const tagVORA1_IMAGE_INFO* maskInfo,
                                              const tagTHRESHOLD* threshold, SInt8 slideV,
                                              double* blockFactor, double mean,
                                              tagCORRECT_PARAM* param, UInt16 interval,
                                              StageCallback callback)
{
    if (!visible || !visInfo || !mask || !maskInfo || !threshold)
        return kVoraNullArgument;
    if (slideV < -15 || slideV > 15)
        return kVoraOutOfRange;
    if (!param || !blockFactor)
        return kVoraNullArgument;
    if (interval == 0)
        return kVoraOutOfRange;
    if (unsigned char r = CheckImageInfo(visInfo, maskInfo))
        return r;
    if (!IsVoraResolution(visInfo->dwXResolution))
        return kVoraBadResolution;
    if (param->wBlockMethod > 2)
        return kVoraBadParam;
    // Only method 0 multiplies a level by the factor and needs a true fraction. Written as a
    // negated range, the test refuses NaN as well.
    if (param->wBlockMethod == 0 && !(*blockFactor > 0 && *blockFactor < 1))
        return kVoraBadParam;
    // The margin may not exceed the block size: BlockingDetectDefect overwrites blocks two rows up
    // and relies on no window reaching further back than one block.
    if (param->wBlockSize < 16 || param->wBlockSize < param->wBlockMargin ||
        param->wExpandRadius > 10)
        return kVoraBadParam;
    if (threshold->wLevel >= 256)
        return kVoraOutOfRange;
    // The correction carries the line offset as a signed byte.
    const int o = int(SInt8(int(slideV) * param->wSlideStepV));
    // An offset as large as the image height would leave no pair of lines to work on.
    if ((o < 0 ? -o : o) >= SInt64(visInfo->dwHeight))
        return kVoraBadSize;

    // With no pixel below its level this returns kVoraNoDefect, which ends the call before any
    // correction.
    if (unsigned char r = BlockingDetectDefect(visible, visInfo, mask, maskInfo, threshold,
                                               blockFactor, mean, param, interval, callback))
        return r;
    CorrectionBand band{visible, visInfo, mask, maskInfo, o, param, interval, callback};
    if (param->wExpandRadius != 0)
        if (unsigned char r = ExpandDefect(band))
            return r;
    if (unsigned char r = CoverDefect(band))
        return r;
    // Both weights must be set, since AverageDefect needs a weight of at least 1 for either mark.
    if (param->wSmoothWeightPattern != 0 && param->wSmoothWeightOctagon != 0)
        if (unsigned char r = AverageDefect(band))
            return r;
    return kVoraOk;
}

}  // namespace quenby
