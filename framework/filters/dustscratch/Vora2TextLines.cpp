// The text method's rows: a pixel that is the darkest (or brightest) of its neighbourhood,
// while the whole border of the neighbourhood lies in a narrow background band, marks a speck;
// every pixel of the neighbourhood outside the keep band is then painted with the median.
// The paint goes to the output (the destination, or the kept rows for rows the next band
// still reads), never to the work area, so later pixels of the band see the scan as it was:
// finding specks only reads, and rows can look for them on several threads at once, while the
// paint, which reads what earlier specks painted, follows in the order of the rows.
#include <algorithm>
#include <vector>

#include "framework/filters/dustscratch/Vora2Pixel.h"
#include "framework/filters/dustscratch/Vora2State.h"

namespace vora2 {

namespace {

template <typename P>
void FindSpecks(const tagLINE_INFO* line, std::vector<tagSPECK_PAINT>* found)
{
    const tagVORA2_PARAM& param = s_Vora2Param;
    const tagFILTER_INFO& shape = s_FilterInfo;
    const UInt32 N = shape.memberCount;
    constexpr int K = P::kKey;
    // In colour the bright band takes one level more than in grey.
    constexpr int brightExtra = P::kChannels == 3 ? 0 : -1;

    const UInt8* at = CalcAdrsAt(s_WorkImageInfo, s_pvWorkImageBuffer, line->first, line->row);
    tagLOCAL_HISTOGRAM h[P::kChannels];
    StartHistograms<P>(h, shape, at);
    UInt16 prev = P::Full(at, K);
    for (UInt32 x = line->first; x < line->end; ++x, at += P::kBytes) {
        P::Add(h, at, shape.rightEdge, shape.rightEdgeCount);
        const UInt16 full = P::Full(at, K);
        const UInt8 c = P::Level(at, K);
        tagLOCAL_HISTOGRAM& g = h[K];
        bool candidate = false;
        tagSPECK_PAINT paint{x, line->row, {}, 0, 0};
        int backgroundLow = 0, backgroundHigh = 0;
        UInt32 need = 0, width = 0;
        if (full <= prev && IsMinLevel(&g, c)) {
            CalcMaxLevel(&g);
            const tagSPECK_PARAM& s = param.darkSpeck;
            if (g.maximum - g.minimum >= s.contrast) {
                backgroundLow = std::max(0, g.maximum - s.bandWidth);
                backgroundHigh = g.maximum;
                paint.keepLow = std::max(0, g.maximum - s.keepWidth);
                paint.keepHigh = g.maximum;
                need = N * s.percent / 100;
                width = s.bandWidth;
                candidate = true;
            }
        } else if (full >= prev && IsMaxLevel(&g, c)) {
            CalcMinLevel(&g);
            const tagSPECK_PARAM& s = param.brightSpeck;
            if (g.maximum - g.minimum >= s.contrast) {
                backgroundLow = g.minimum;
                backgroundHigh = std::min(255, g.minimum + s.bandWidth + brightExtra);
                paint.keepLow = g.minimum;
                paint.keepHigh = std::min(255, g.minimum + s.keepWidth);
                need = N * s.percent / 100;
                width = s.bandWidth;
                candidate = true;
            }
        }
        if (candidate && CountLevels(&g, backgroundLow, backgroundHigh) >= need) {
            int low[P::kChannels], high[P::kChannels];
            for (int ch = 0; ch < P::kChannels; ++ch) {
                low[ch] = 255;
                high[ch] = 0;
            }
            for (UInt32 i = 0; i < shape.borderCount && candidate; ++i) {
                const UInt8* b = at + shape.border[i];
                const int v = P::Level(b, K);
                candidate = v >= backgroundLow && v <= backgroundHigh;
                for (int ch = 0; ch < P::kChannels; ++ch) {
                    low[ch] = std::min(low[ch], int(P::Level(b, ch)));
                    high[ch] = std::max(high[ch], int(P::Level(b, ch)));
                }
            }
            for (int ch = 0; ch < P::kChannels && candidate; ++ch)
                if (ch != K)
                    candidate = UInt32(high[ch] - low[ch] + 1) <= width;
            if (candidate) {
                for (int ch = 0; ch < P::kChannels; ++ch) {
                    CalcMedianLevel(&h[ch], P::Level(at, ch));
                    paint.median[ch] = h[ch].median;
                }
                found->push_back(paint);
            }
        }
        P::Remove(h, at, shape.leftEdge, shape.leftEdgeCount);
        prev = full;
    }
}

// Every member cell of each speck's neighbourhood whose key sample lies outside the keep band
// takes the medians, in the order the specks were found.
template <typename P>
void PaintSpecks(const std::vector<tagSPECK_PAINT>& specks)
{
    const tagFILTER_INFO& shape = s_FilterInfo;
    constexpr int K = P::kKey;
    // Rows from here on are kept for the next band and painted there.
    const UInt32 split = s_KeepImageInfo.top;
    for (const tagSPECK_PAINT& speck : specks)
        for (UInt32 i = 0; i < shape.memberCount; ++i) {
            const tagCELL& cell = shape.members[i];
            const UInt32 tx = UInt32(SInt64(speck.x) + cell.dx);
            const UInt32 ty = UInt32(SInt64(speck.row) + cell.dy);
            UInt8* target = ty >= split
                                ? CalcAdrsAt(s_KeepImageInfo, s_pvKeepImageBuffer, tx, ty)
                                : CalcAdrsAt(*s_pDestImageInfo, s_pvDestImageBuffer, tx, ty);
            const int v = P::Level(target, K);
            if (v < speck.keepLow || v > speck.keepHigh)
                for (int ch = 0; ch < P::kChannels; ++ch)
                    P::Store(target, ch, speck.median[ch]);
        }
}

template <typename P>
int TextLine(tagLINE_INFO* line)
{
    std::vector<tagSPECK_PAINT> specks;
    FindSpecks<P>(line, &specks);
    PaintSpecks<P>(specks);
    return 0;
}

} // namespace

int TextLine8(tagLINE_INFO* line) { return TextLine<Pixel<1, false>>(line); }
int TextLine16(tagLINE_INFO* line) { return TextLine<Pixel<1, true>>(line); }
int TextLine24(tagLINE_INFO* line) { return TextLine<Pixel<3, false>>(line); }
int TextLine48(tagLINE_INFO* line) { return TextLine<Pixel<3, true>>(line); }

void FindSpecks8(const tagLINE_INFO* l, std::vector<tagSPECK_PAINT>* f) { FindSpecks<Pixel<1, false>>(l, f); }
void FindSpecks16(const tagLINE_INFO* l, std::vector<tagSPECK_PAINT>* f) { FindSpecks<Pixel<1, true>>(l, f); }
void FindSpecks24(const tagLINE_INFO* l, std::vector<tagSPECK_PAINT>* f) { FindSpecks<Pixel<3, false>>(l, f); }
void FindSpecks48(const tagLINE_INFO* l, std::vector<tagSPECK_PAINT>* f) { FindSpecks<Pixel<3, true>>(l, f); }
void PaintSpecks8(const std::vector<tagSPECK_PAINT>& s) { PaintSpecks<Pixel<1, false>>(s); }
void PaintSpecks16(const std::vector<tagSPECK_PAINT>& s) { PaintSpecks<Pixel<1, true>>(s); }
void PaintSpecks24(const std::vector<tagSPECK_PAINT>& s) { PaintSpecks<Pixel<3, false>>(s); }
void PaintSpecks48(const std::vector<tagSPECK_PAINT>& s) { PaintSpecks<Pixel<3, true>>(s); }

} // namespace vora2
