// The photo method's rows: a pixel that differs strongly from the probe pixels to its left or
// above opens a run; along the run each pixel takes the neighbourhood's median while the
// neighbourhood is dominated by one tone window and the pixel deviates from the median.
#include <cmath>

#include "framework/filters/dustscratch/Vora2Pixel.h"
#include "framework/filters/dustscratch/Vora2State.h"

namespace vora2 {

// Fills one row per window of width adjacent levels, sliding up by one: the plain bounds, then the
// same bounds after the gamma curve. Width 16 gives 241 rows, from 0..15 to 240..255, plus the end
// row, so the table must hold up to 257 rows for width 1. Width 0 leaves just the end row.
void BuildToneTable(ToneTable table, UInt8 width, double gamma)
{
    auto g = [gamma](UInt32 v) {
        // The curve keeps 0 and 255 and truncates in between; with gamma 2, level 64 maps to 127.
        return UInt32(255.0 * std::pow(double(v) / 255.0, 1.0 / gamma));
    };
    int row = 0;
    if (width > 0)
        for (UInt32 i = 0; i + width - 1 <= 255; ++i, ++row) {
            const UInt32 high = i + width - 1;
            UInt32 mappedHigh = g(high);
            table[row][0] = i;
            table[row][1] = high;
            table[row][2] = g(i);
            table[row][3] = mappedHigh > 255 ? 255 : mappedHigh;
        }
    for (int k = 0; k < 4; ++k)
        table[row][k] = kToneEnd;
}

namespace {

// The largest count of the histogram over one mapped tone window; both bounds only rise.
UInt32 Dominance(const tagLOCAL_HISTOGRAM& h, const ToneTable table)
{
    UInt32 best = 0, sum = 0;
    int low = 0, high = -1;
    for (int row = 0; table[row][0] != kToneEnd; ++row) {
        const int mappedLow = int(table[row][2]), mappedHigh = int(table[row][3]);
        // The top is raised before the bottom, so each level taken out of the sum has been added
        // earlier and the unsigned sum cannot wrap.
        while (high < mappedHigh)
            sum += h.counts[++high];
        while (low < mappedLow)
            sum -= h.counts[low++];
        if (sum > best)
            best = sum;
    }
    return best;
}

template <typename P>
int PhotoLine(tagLINE_INFO* line)
{
    const tagVORA2_PARAM& param = s_Vora2Param;
    const tagFILTER_INFO& shape = s_FilterInfo;
    const UInt32 N = shape.memberCount;
    // Rounded down: 21 cells at 70 percent need a count of 14.
    const UInt32 bound = N * param.dominancePercent / 100;
    const UInt32 runLength = UInt32(param.photoRadius) + 1;
    const intptr_t bpl = s_WorkImageInfo.bytesPerLine;
    // The offsets are made signed before negation, since they point left and up. The work image
    // must offer probeFar pixels and rows on those sides of each pixel handled.
    const intptr_t nearX = -intptr_t(param.probeNear) * P::kBytes;
    const intptr_t farX = -intptr_t(param.probeFar) * P::kBytes;
    const intptr_t nearY = -intptr_t(param.probeNear) * bpl;
    const intptr_t farY = -intptr_t(param.probeFar) * bpl;
    const ToneTable* tables[3] = {&s_GammaCurveR, &s_GammaCurveG, &s_GammaCurveB};
    if (P::kChannels == 1)
        tables[0] = &s_GammaCurveG;
    const auto& D = s_nDifferenceTable;

    const UInt8* at = CalcAdrsAt(s_WorkImageInfo, s_pvWorkImageBuffer, line->first, line->row);
    UInt8* out = CalcAdrsAt(*s_pDestImageInfo, s_pvDestImageBuffer, line->first, line->row);
    tagLOCAL_HISTOGRAM h[P::kChannels];
    // Starts with the shape's cells minus its right edge. Each step adds the right edge at the
    // current pixel, decides, then removes the left edge, which leaves exactly the next pixel's
    // cells minus its right edge. Both updates must run for every pixel, whether a run is open or
    // not.
    StartHistograms<P>(h, shape, at);
    UInt32 run = 0;
    for (UInt32 x = line->first; x < line->end; ++x, at += P::kBytes, out += P::kBytes) {
        P::Add(h, at, shape.rightEdge, shape.rightEdgeCount);
        if (run == 0) {
            UInt32 dh = 0, dv = 0;
            for (int c = 0; c < P::kChannels; ++c) {
                const UInt8 v = P::Level(at, c);
                dh += D[v][P::Level(at + nearX, c)] + D[v][P::Level(at + farX, c)];
                dv += D[v][P::Level(at + nearY, c)] + D[v][P::Level(at + farY, c)];
            }
            // Brings a grey pixel to the scale of three summed channels: probe differences of 30
            // and 25 count as 165, so one threshold serves both layouts.
            if (P::kChannels == 1) {
                dh *= 3;
                dv *= 3;
            }
            // The pixel that opens the run is itself judged below in the same pass.
            if (dh >= param.edgeThreshold || dv >= param.edgeThreshold)
                run = runLength;
        }
        if (run > 0) {
            bool dominated = true;
            for (int c = 0; c < P::kChannels && dominated; ++c)
                dominated = Dominance(h[c], *tables[c]) >= bound;
            if (dominated) {
                bool deviates = false;
                for (int c = 0; c < P::kChannels; ++c) {
                    const UInt8 v = P::Level(at, c);
                    // The median is taken for each channel even once one deviates, because a
                    // replacement writes all channels together.
                    CalcMedianLevel(&h[c], v);
                    deviates = deviates || D[v][h[c].median] >= param.minDeviation;
                }
                if (deviates) {
                    // Goes to the destination row, so the histograms keep counting unaltered work
                    // pixels. Pixels that are kept are not written here.
                    for (int c = 0; c < P::kChannels; ++c)
                        P::Store(out, c, h[c].median);
                    // When the run is used up, the probes decide again at the next pixel and may
                    // open another.
                    --run;
                } else {
                    run = 0;
                }
            } else {
                run = 0;
            }
        }
        P::Remove(h, at, shape.leftEdge, shape.leftEdgeCount);
    }
    return 0;
}

} // namespace

int PhotoLine8(tagLINE_INFO* line) { return PhotoLine<Pixel<1, false>>(line); }
int PhotoLine16(tagLINE_INFO* line) { return PhotoLine<Pixel<1, true>>(line); }
int PhotoLine24(tagLINE_INFO* line) { return PhotoLine<Pixel<3, false>>(line); }
int PhotoLine48(tagLINE_INFO* line) { return PhotoLine<Pixel<3, true>>(line); }

} // namespace vora2
