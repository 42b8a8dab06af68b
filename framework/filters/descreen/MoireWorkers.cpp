/*
 * Computes one output row as a weighted mean of the source pixels around each output column, in
 * three forms. The border form divides by the weight it found, so it can run where cells are
 * missing. The other two divide by a number fixed for the row and follow precomputed offsets, so
 * they may be given only columns whose whole pattern can be read. The column range comes in
 * tagEXECUTE_INFO and the cell lists in tagFILTER_INFO, and nothing is kept between calls. The
 * templates take the sample type and channel count, and a macro turns them into the named workers.
 */
#include "framework/filters/descreen/MoireWorkers.h"

#include <algorithm>

#include "framework/filters/WorkerSamples.h"

namespace moire {
namespace {

using workers::Cell;
using workers::Load;
using workers::Store;

struct RowSpan {
    const UInt8* row;   // pixel 0 of the row, null when no buffer holds the row
    // Exclusive limit for a column index into row, counted from pixel 0 and so including the
    // origin column.
    SInt64 width;
};

// Looks in the current band first and then in the rows kept from earlier; a null row tells Border
// to leave that row's cells out.
inline RowSpan RowAt(const tagIMAGE_INFO_BUFF& b, SInt64 y)
{
    if (const UInt8* row = CalcAdrsAt(b.src.originColumn, y, b.src, b.srcBuffer))
        return {row, SInt64(b.src.originColumn) + b.src.info.width};
    if (const UInt8* row = CalcAdrsAt(b.keep.originColumn, y, b.keep, b.keepBuffer))
        return {row, SInt64(b.keep.originColumn) + b.keep.info.width};
    return {nullptr, 0};
}

template <typename T, int C>
void Border(const tagFILTER_INFO& f, const tagIMAGE_INFO_BUFF& b, const tagEXECUTE_INFO& e,
            UInt8* dstRow)
{
    constexpr int kPixel = int(sizeof(T)) * C;
    // Only the entries for -up..down are filled, so no cell in the list may have a dy outside that
    // range.
    RowSpan rows[kPatternSide];
    for (int dy = -f.up; dy <= f.down; ++dy)
        rows[dy + kPatternCentre] = RowAt(b, SInt64(e.y) + dy);
    for (SInt32 x = e.xStart; x < e.xEnd; x += e.xStep) {
        UInt32 sum[C] = {};
        UInt32 weights = 0;
        for (UInt32 i = 0; i < f.a.count; ++i) {
            const tagFILTER_CELL& cell = f.a.cell[i];
            const RowSpan& span = rows[cell.dy + kPatternCentre];
            const SInt64 cx = SInt64(x) + cell.dx;
            if (!span.row || cx < 0 || cx >= span.width)
                continue;
            const UInt8* px = span.row + size_t(cx) * kPixel;
            for (int c = 0; c < C; ++c)
                sum[c] += cell.weight * Load<T>(px + c * sizeof(T));
            // Counts only the weight of cells really read, which keeps the mean level at an edge:
            // with 49 of 169 equal cells present and samples of 100, 4900 / 49 is 100, while
            // dividing by 169 would give 28.
            weights += cell.weight;
        }
        UInt8* out = dstRow + size_t(x / e.xStep) * kPixel;
        for (int c = 0; c < C; ++c)
            Store<T>(out + c * sizeof(T), sum[c] / weights);
    }
}

// The row is done in chunks of output pixels, cell by cell over the chunk, so the inner loop
// runs along the row.
template <typename T, int C>
void Center(const tagFILTER_INFO& f, const tagIMAGE_INFO_BUFF& b, const tagEXECUTE_INFO& e,
            UInt8* dstRow)
{
    constexpr int kPixel = int(sizeof(T)) * C;
    constexpr SInt32 kChunk = 256;
    // Source bytes between two neighbouring output pixels; the output itself is packed.
    const size_t stride = size_t(e.xStep) * kPixel;
    const Divider divide(f.total);
    const UInt8* const start = CalcAdrsAt2(e.xStart, e.y, b);
    UInt8* out = dstRow + size_t(e.xStart / e.xStep) * kPixel;
    UInt32 sum[kChunk * C];
    for (SInt32 x = e.xStart; x < e.xEnd; x += kChunk * e.xStep) {
        // Rounds up so that a partial last step still gives its pixel: 5 columns left at step 2
        // make 3 pixels, at columns 0, 2 and 4.
        const SInt32 n = std::min<SInt32>(kChunk, (e.xEnd - x + e.xStep - 1) / e.xStep);
        const UInt8* p = start + size_t(x - e.xStart) * kPixel;
        std::fill_n(sum, n * C, 0u);
        for (UInt32 i = 0; i < f.a.count; ++i) {
            const UInt8* px = Cell(p, f.a.cell[i].offset);
            const UInt32 w = f.a.cell[i].weight;
            for (SInt32 k = 0; k < n; ++k)
                for (int c = 0; c < C; ++c)
                    sum[k * C + c] += w * Load<T>(px + size_t(k) * stride + c * sizeof(T));
        }
        for (SInt32 k = 0; k < n * C; ++k)
            Store<T>(out + size_t(k) * sizeof(T), divide(sum[k]));
        out += size_t(n) * kPixel;
    }
}

// Sums of a list's cells for n pixels from p, cell by cell along the row.
template <typename T, int C>
inline void SumCells(UInt32* sums, const tagFILTER_LIST& list, const UInt8* p, SInt32 n)
{
    // An empty list must still clear the sums, since Difference adds to them or subtracts them
    // unconditionally.
    if (list.count == 0) {
        std::fill_n(sums, n * C, 0u);
        return;
    }
    // The first cell sets the sums.
    const UInt8* first = Cell(p, list.cell[0].offset);
    for (SInt32 k = 0; k < n * C; ++k)
        sums[k] = Load<T>(first + size_t(k) * sizeof(T));
    for (UInt32 i = 1; i < list.count; ++i) {
        const UInt8* px = Cell(p, list.cell[i].offset);
        for (SInt32 k = 0; k < n * C; ++k)
            sums[k] += Load<T>(px + size_t(k) * sizeof(T));
    }
}

// Uniform weights: the sum over the pattern moves one column by adding the cells that end each
// run and dropping those that start it. The run ends of a chunk are summed along the row first;
// only the moving sum itself goes column by column.
template <typename T, int C>
void Difference(const tagFILTER_INFO& f, const tagIMAGE_INFO_BUFF& b, const tagEXECUTE_INFO& e,
                UInt8* dstRow)
{
    constexpr int kPixel = int(sizeof(T)) * C;
    constexpr SInt32 kChunk = 256;
    // With equal weights the weight cancels out, so plain samples are summed and divided by the
    // cell count.
    const Divider divide(f.a.count);
    const UInt8* const start = CalcAdrsAt2(e.xStart, e.y, b);
    UInt32 sum[C], ends[kChunk * C], starts[kChunk * C];
    UInt8* out = dstRow + size_t(e.xStart / e.xStep) * kPixel;
    SInt32 skip = 0;    // columns until the next output column
    // The sum starts without the run ends, which the loop adds before its first output. For one
    // run of dx -1..1, list b holds -1 and 0, c holds 1 and d holds -1.
    SumCells<T, C>(sum, f.b, start, 1);
    for (SInt32 x0 = e.xStart; x0 < e.xEnd; x0 += kChunk) {
        const SInt32 n = std::min(kChunk, e.xEnd - x0);
        const UInt8* p = start + size_t(x0 - e.xStart) * kPixel;
        SumCells<T, C>(ends, f.c, p, n);
        SumCells<T, C>(starts, f.d, p, n);
        for (SInt32 k = 0; k < n; ++k) {
            // The order matters: add the ends, output the full window, then drop the starts, which
            // leaves the sum ready for the next column.
            for (int c = 0; c < C; ++c)
                sum[c] += ends[k * C + c];
            // The sum moves over every source column but is output only at each xStep-th; at step
            // 2, skip makes columns 0, 2 and 4 from xStart produce pixels.
            if (skip-- == 0) {
                for (int c = 0; c < C; ++c)
                    Store<T>(out + c * sizeof(T), divide(sum[c]));
                out += kPixel;
                skip = e.xStep - 1;
            }
            for (int c = 0; c < C; ++c)
                sum[c] -= starts[k * C + c];
        }
    }
}

} // namespace

// The bits argument only forms the function name; T and C decide how the samples are read, so the
// three must agree.
#define MOIRE_WORKERS(bits, T, C)                                                                 \
    void DescreenBorder##bits(const tagFILTER_INFO& f, const tagIMAGE_INFO_BUFF& b,               \
                              const tagEXECUTE_INFO& e, UInt8* d) { Border<T, C>(f, b, e, d); }   \
    void DescreenCenter##bits(const tagFILTER_INFO& f, const tagIMAGE_INFO_BUFF& b,               \
                              const tagEXECUTE_INFO& e, UInt8* d) { Center<T, C>(f, b, e, d); }   \
    void DescreenDifference##bits(const tagFILTER_INFO& f, const tagIMAGE_INFO_BUFF& b,           \
                                  const tagEXECUTE_INFO& e, UInt8* d)                             \
    {                                                                                             \
        Difference<T, C>(f, b, e, d);                                                             \
    }

MOIRE_WORKERS(8, UInt8, 1)
MOIRE_WORKERS(16, UInt16, 1)
MOIRE_WORKERS(24, UInt8, 3)
MOIRE_WORKERS(48, UInt16, 3)

#undef MOIRE_WORKERS

} // namespace moire
