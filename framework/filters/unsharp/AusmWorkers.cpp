// The block workers: each computes every pixel of one zone piece for the pre-filter or the
// unsharp mask. The centre workers read cells through offsets fixed once per row (or rows
// fixed once per row) and test nothing; the border workers place each cell and keep to the
// rows held. None writes to the job, so pieces of one job run on several threads at once.
#include <algorithm>
#include <cstring>
#include <type_traits>

#include "framework/filters/WorkerSamples.h"
#include "framework/filters/unsharp/AusmJob.h"
#include "framework/filters/unsharp/AusmParam.h"
#include "framework/filters/unsharp/AusmWorkers.h"
#include "framework/image/ExactQuotient.h"

namespace ausm {

namespace {

// 16-bit samples are compared by their high byte only, so one set of weight and dosage tables
// serves both depths.
template <class T>
inline UInt32 Hi(T v)
{
    if constexpr (sizeof(T) == 1)
        return v;
    else
        return UInt32(v) >> 8;
}

using workers::Cell;
using workers::Load;
using workers::Store;

template <class T>
constexpr SInt32 kMax = std::is_same_v<T, UInt8> ? 255 : 65535;

// For 16-bit samples 0x1234 and 0x10FF the result is 0x12 - 0x10 = 2; differences within the low
// byte do not show.
template <class T>
inline UInt32 AbsDiffHi(UInt32 a, UInt32 b)
{
    return s_bAbsDiffByte[Hi<T>(T(a))][Hi<T>(T(b))];
}

// c + (c - m) x dosage / 100, clamped to the sample range.
template <class T>
inline UInt32 Sharpen(UInt32 c, UInt32 m, SInt32 dosage)
{
    // Signed, because both the difference and the dosage can be negative. With c = 120 and m =
    // 100, a dosage of 150 gives 150 and one of -50 gives 110, nearer the mean. At the checked
    // limit of 400 the product is at most 65535 x 400, which fits 32 bits.
    const SInt32 v = SInt32(c) + (SInt32(c) - SInt32(m)) * dosage / 100;
    return UInt32(v < 0 ? 0 : v > kMax<T> ? kMax<T> : v);
}

// Grey pixels use channel set 1, colour component k set k; a grey index is three times its
// one difference so both reach the same table range.
template <int C>
inline const SInt32* Dosage(const tagAUSM_DATA& d, int ch)
{
    return d.set[C == 1 ? 1 : ch].dosage;
}
template <int C>
inline UInt32 Index(UInt32 differences) { return C == 1 ? 3 * differences : differences; }

// Inside is for workers that leave out cells beyond the rows held, the clamps for workers that
// repeat the nearest pixel. The clamps need at least one column and one row.
struct Window {
    UInt32 width, y0, y1;   // columns 0..width-1, rows y0..y1-1
    bool Inside(SInt64 x, SInt64 y) const { return x >= 0 && x < width && y >= y0 && y < y1; }
    UInt32 ClampX(SInt64 x) const { return UInt32(x < 0 ? 0 : x >= width ? width - 1 : x); }
    UInt32 ClampY(SInt64 y) const { return UInt32(y < y0 ? y0 : y >= y1 ? y1 - 1 : y); }
};

// The rows run over everything the job holds, kept rows included, so a cell above the current band
// still counts as inside.
inline Window CombinedWindow(const tagJOB_INFO& job)
{
    return {job.combined.width, job.combined.originY, job.combined.EndY()};
}

template <class T, int C>
constexpr UInt32 kBpp = C * sizeof(T);

template <class T, int C>
inline const UInt8* PixelAt(const tagJOB_INFO& job, UInt32 x, UInt32 y)
{
    return job.RowAt(y) + size_t(x) * kBpp<T, C>;
}

// ---- pre-filter ----

template <class T, int C>
inline void SeepPixel(const UInt8* s, UInt8* d, const UInt8* const* cells, UInt32 count,
                      const UInt8* weight)
{
    // A weighted mean in which the pixel itself has weight 100. In grey, c = 100 with a single
    // cell of 110 at weight 50 gives (10000 + 5500) / 150 = 103, the fraction being dropped.
    UInt32 c[C], sum[C];
    for (int k = 0; k < C; ++k) {
        c[k] = Load<T>(s + k * sizeof(T));
        sum[k] = 100 * c[k];
    }
    // Starting from the pixel's own weight keeps the divisor at 100 or more, even when there are
    // no cells or all their weights are 0.
    UInt32 n = 100;
    for (UInt32 j = 0; j < count; ++j) {
        UInt32 v[C], diff = 0;
        for (int k = 0; k < C; ++k) {
            v[k] = Load<T>(cells[j] + k * sizeof(T));
            diff += AbsDiffHi<T>(c[k], v[k]);
        }
        // One weight per cell, taken from the difference summed over the components, so all
        // components of a cell are mixed in the same proportion.
        const UInt32 w = weight[Index<C>(diff)];
        for (int k = 0; k < C; ++k)
            sum[k] += w * v[k];
        n += w;
    }
    for (int k = 0; k < C; ++k)
        Store<T>(d + k * sizeof(T), sum[k] / n);
}

template <class T, int C>
void SeepBlockCenter(const tagJOB_INFO& j, const tagAUSM_IMAGE_INFO_EX& piece)
{
    // The cast is unchecked: this worker may only be installed in a job that really is a
    // tagSEEP_INFO, as SelectSeepWorkers does.
    const tagSEEP_INFO& job = static_cast<const tagSEEP_INFO&>(j);
    const tagFILTER_LIST& list = job.shape8.list[kListAll];
    intptr_t offset[kShapeCells];
    for (UInt32 y = piece.originY; y < piece.EndY(); ++y) {
        // Renewed for each row because, near the start of the band, the cells that lie in the kept
        // rows change from row to row.
        job.RealOffsets(list, y, offset);
        const UInt8* s = PixelAt<T, C>(job, piece.originX, y);
        UInt8* d = job.DestRowAt(y) + size_t(piece.originX) * kBpp<T, C>;
        const UInt8* cells[kShapeCells];
        for (UInt32 x = 0; x < piece.width; ++x, s += kBpp<T, C>, d += kBpp<T, C>) {
            // No bounds are tested here, so the piece must lie in the centre zone, where every
            // cell of the shape falls on a held row and column.
            for (UInt32 k = 0; k < list.count; ++k)
                cells[k] = Cell(s, offset[k]);
            SeepPixel<T, C>(s, d, cells, list.count, job.data.weight);
        }
    }
}

// Cells outside the window are dropped rather than replaced, and SeepPixel divides by the weights
// it really added, so the mean stays level at the image border.
template <class T, int C>
void SeepBlockBorder(const tagJOB_INFO& j, const tagAUSM_IMAGE_INFO_EX& piece)
{
    const tagSEEP_INFO& job = static_cast<const tagSEEP_INFO&>(j);
    const tagFILTER_LIST& list = job.shape8.list[kListAll];
    const Window win = CombinedWindow(job);
    for (UInt32 y = piece.originY; y < piece.EndY(); ++y) {
        UInt8* d = job.DestRowAt(y) + size_t(piece.originX) * kBpp<T, C>;
        for (UInt32 x = piece.originX; x < piece.EndX(); ++x, d += kBpp<T, C>) {
            const UInt8* cells[kShapeCells];
            UInt32 count = 0;
            for (UInt32 k = 0; k < list.count; ++k) {
                const SInt64 cx = SInt64(x) + list.cell[k].dx, cy = SInt64(y) + list.cell[k].dy;
                if (win.Inside(cx, cy))
                    cells[count++] = PixelAt<T, C>(job, UInt32(cx), UInt32(cy));
            }
            SeepPixel<T, C>(PixelAt<T, C>(job, x, y), d, cells, count, job.data.weight);
        }
    }
}

// ---- circle mean with the eight-point edge measure ----

// The edge measure of a pixel over its eight-point cells.
template <class T, int C>
inline UInt32 EdgeIndex(const UInt32* c, const UInt8* const* cells, UInt32 count)
{
    UInt32 e = 0;
    for (UInt32 j = 0; j < count; ++j)
        for (int k = 0; k < C; ++k)
            e += AbsDiffHi<T>(c[k], Load<T>(cells[j] + k * sizeof(T)));
    // At most 8 cells x 3 components x 255 = 6120 for colour; the factor of three in Index brings
    // grey to the same limit.
    return Index<C>(e);
}

// The circle as runs of columns, one per row (a circle's cells in a row are contiguous).
struct CircleRuns {
    UInt32 count = 0;
    SInt32 dy[kShapeSide], first[kShapeSide], last[kShapeSide];
};

// Relies on the list being in row-major order: a change of dy starts a new run, and further cells
// of that row only widen it. A circle of radius 1.5 gives three runs, each from -1 to 1.
inline CircleRuns RunsOf(const tagFILTER_LIST& all)
{
    CircleRuns runs;
    for (UInt32 q = 0; q < all.count; ++q) {
        const tagFILTER_CELL& cell = all.cell[q];
        if (runs.count == 0 || runs.dy[runs.count - 1] != cell.dy) {
            runs.dy[runs.count] = cell.dy;
            runs.first[runs.count] = runs.last[runs.count] = cell.dx;
            ++runs.count;
        }
        runs.first[runs.count - 1] = std::min(runs.first[runs.count - 1], cell.dx);
        runs.last[runs.count - 1] = std::max(runs.last[runs.count - 1], cell.dx);
    }
    return runs;
}

// step[j] += in[j] - out[j] over n samples.
template <class T, class Step>
inline __attribute__((always_inline)) void AddSteps(Step* __restrict step, const UInt8* __restrict in,
                                                    const UInt8* __restrict out, UInt32 n)
{
    // A step adds one difference for each run, and there are at most 33 runs. For 8-bit samples it
    // stays within 33 x 255 = 8415 either way, so 16 bits hold it.
    for (UInt32 j = 0; j < n; ++j)
        step[j] = Step(step[j] + Step(Load<T>(in + j * sizeof(T))) - Step(Load<T>(out + j * sizeof(T))));
}

// Same result as AbsDiffHi, but computed without the table, because a table lookup would keep the
// loops in Edges from vectorising well.
template <class T>
inline UInt8 HighDifference(const UInt8* a, const UInt8* b)
{
    const UInt8 x = UInt8(Hi<T>(T(Load<T>(a)))), y = UInt8(Hi<T>(T(Load<T>(b))));
    return UInt8(std::max(x, y) - std::min(x, y));
}

// edge[j] = the differences of the high bytes of c[j] and of each cell's sample j, over n
// samples: the eight cells at once (the shape has eight), else cell after cell.
template <class T>
inline __attribute__((always_inline)) void Edges(UInt16* __restrict edge, const UInt8* __restrict c,
                                                 const UInt8* const* cell, UInt32 cells, UInt32 n)
{
    // Separate restrict pointers tell the compiler that the cell rows do not alias the output, so
    // all eight differences can be summed in one pass. The total is at most 8 x 255 = 2040 and
    // fits UInt16.
    if (cells == 8) {
        const UInt8 *__restrict c0 = cell[0], *__restrict c1 = cell[1], *__restrict c2 = cell[2],
                    *__restrict c3 = cell[3], *__restrict c4 = cell[4], *__restrict c5 = cell[5],
                    *__restrict c6 = cell[6], *__restrict c7 = cell[7];
        for (UInt32 j = 0; j < n; ++j) {
            const UInt8* s = c + j * sizeof(T);
            const size_t o = j * sizeof(T);
            edge[j] = UInt16(HighDifference<T>(s, c0 + o) + HighDifference<T>(s, c1 + o) +
                             HighDifference<T>(s, c2 + o) + HighDifference<T>(s, c3 + o) +
                             HighDifference<T>(s, c4 + o) + HighDifference<T>(s, c5 + o) +
                             HighDifference<T>(s, c6 + o) + HighDifference<T>(s, c7 + o));
        }
        return;
    }
    // This path adds cell by cell into edge, so it has to start from zero; the path above assigns
    // instead.
    std::memset(edge, 0, n * sizeof *edge);
    for (UInt32 q = 0; q < cells; ++q)
        for (UInt32 j = 0; j < n; ++j)
            edge[j] = UInt16(edge[j] + HighDifference<T>(c + j * sizeof(T), cell[q] + j * sizeof(T)));
}

// out[j] = the sharpened c[j] over its circle's sum and dosage, n samples.
template <class T>
inline __attribute__((always_inline)) void SharpenRun(UInt8* __restrict out, const UInt8* __restrict c,
                                                      const UInt32* __restrict sums, const SInt32* __restrict dose,
                                                      const ExactQuotient& mean, UInt32 n)
{
    // Works on samples, not pixels: components lie side by side, and the caller has already
    // written one dosage for each of them.
    for (UInt32 j = 0; j < n; ++j)
        Store<T>(out + j * sizeof(T), Sharpen<T>(Load<T>(c + j * sizeof(T)), mean(sums[j]), dose[j]));
}

// Pixels of a row worked on at a time: their partial sums stay in the nearest cache.
constexpr UInt32 kRunPixels = 256;

// Columns x0..x1-1 of row y, all inside the reach. The circle's sum moves one pixel right by
// adding each run's next column and taking its first: those steps are formed for a chunk of
// pixels at a time, column after column of the rows (so they vectorise), and then added up
// along the row. Every sum is the exact sum of the circle's cells, as the cell lists give it.
template <class T, int C>
inline __attribute__((always_inline)) void CircleMeanRow(const tagAUSM_INFO& job, const CircleRuns& runs,
                                                         const ExactQuotient& mean, UInt32 y, UInt32 x0,
                                                         UInt32 x1)
{
    using Step = std::conditional_t<sizeof(T) == 1, SInt16, SInt32>;   // a run count's 255s fit 16 bits
    constexpr UInt32 kBytes = kBpp<T, C>, kSamples = kRunPixels * C;
    const tagFILTER_LIST& eight = job.shape8.list[kListAll];
    const UInt8* row[kShapeSide];
    // Every row is looked up on its own, since the rows a circle touches can be split between the
    // kept rows and the band. Within a row, plain column arithmetic is enough.
    for (UInt32 r = 0; r < runs.count; ++r)
        row[r] = job.RowAt(UInt32(SInt64(y) + runs.dy[r]));
    const UInt8* cellRow[8];
    SInt32 cellDx[8];
    // cellRow and cellDx have room for eight cells.
    const UInt32 cells = std::min<UInt32>(eight.count, 8);
    for (UInt32 q = 0; q < cells; ++q) {
        cellRow[q] = job.RowAt(UInt32(SInt64(y) + eight.cell[q].dy));
        cellDx[q] = eight.cell[q].dx;
    }
    const UInt8* centre = job.RowAt(y);
    UInt8* d = job.DestRowAt(y);

    // The full circle is summed only once per row, at x0; after that the sum is carried along,
    // from chunk to chunk as well.
    UInt32 sum[C] = {};
    for (UInt32 r = 0; r < runs.count; ++r)
        for (SInt32 dx = runs.first[r]; dx <= runs.last[r]; ++dx)
            for (int k = 0; k < C; ++k)
                sum[k] += Load<T>(row[r] + size_t(SInt64(x0) + dx) * kBytes + k * sizeof(T));

    // For 600 pixels the chunks are 256, 256 and 88. The first two move the sum on by 256 steps
    // each, so it already fits the next chunk's first pixel, and the last moves it by 87.
    for (UInt32 x = x0; x < x1; x += kRunPixels) {
        const UInt32 pixels = std::min(kRunPixels, x1 - x);
        // No step past the last pixel: its new column may lie beyond the reach.
        const UInt32 steps = x + pixels == x1 ? pixels - 1 : pixels;
        Step step[kSamples];
        // AddSteps accumulates over the runs, so each chunk has to begin with zero steps.
        std::memset(step, 0, sizeof step);
        for (UInt32 r = 0; r < runs.count; ++r) {
            // Moving from x to x + 1 brings in column x + last + 1 and drops column x + first. For
            // a run from -1 to 1 at x = 10, column 12 enters and column 9 leaves.
            const UInt8* in = row[r] + size_t(SInt64(x) + runs.last[r] + 1) * kBytes;
            const UInt8* out = row[r] + size_t(SInt64(x) + runs.first[r]) * kBytes;
            AddSteps<T>(step, in, out, steps * C);
        }
        UInt16 edge[kSamples];
        const UInt8* c = centre + size_t(x) * kBytes;
        const UInt8* cell[8];
        for (UInt32 q = 0; q < cells; ++q)
            cell[q] = cellRow[q] + size_t(SInt64(x) + cellDx[q]) * kBytes;
        Edges<T>(edge, c, cell, cells, pixels * C);
        UInt32 sums[kSamples];
        for (UInt32 p = 0; p < pixels; ++p)
            for (int k = 0; k < C; ++k) {
                // The sum is stored before it is moved, so entry p belongs to pixel p. Reversing
                // the two would shift every mean one pixel to the left.
                sums[p * C + k] = sum[k];
                // A negative step becomes a large unsigned number, and the addition wraps back to
                // the right sum.
                if (p < steps)
                    sum[k] += UInt32(SInt32(step[p * C + k]));
            }
        SInt32 dose[kSamples];
        for (UInt32 p = 0; p < pixels; ++p) {
            UInt32 e = 0;
            for (int k = 0; k < C; ++k)
                e += edge[p * C + k];
            // The edge measure adds up all components, so they share one table index; the dosage
            // read with it can still differ, as each colour component has its own channel set.
            const UInt32 i = Index<C>(e);
            for (int k = 0; k < C; ++k)
                dose[p * C + k] = Dosage<C>(job.data, k)[i];
        }
        SharpenRun<T>(d + size_t(x) * kBytes, c, sums, dose, mean, pixels * C);
    }
}

template <class T, int C>
inline __attribute__((always_inline)) void CircleMeanRows(const tagAUSM_INFO& job,
                                                          const tagAUSM_IMAGE_INFO_EX& piece)
{
    const CircleRuns runs = RunsOf(job.circle.list[kListAll]);
    const UInt32 n = job.circle.list[kListAll].count;
    // The divisor is the number of cells in the circle, and the bit count covers the largest sum
    // that can occur, every cell at the sample maximum.
    const ExactQuotient mean(n, ExactQuotient::BitsFor(uint64_t(n) * kMax<T>));
    for (UInt32 y = piece.originY; y < piece.EndY(); ++y)
        CircleMeanRow<T, C>(job, runs, mean, y, piece.originX, piece.EndX());
}

#if defined(__x86_64__)
// Compiles the same row code for AVX2. That depends on the functions below it being always
// inlined: a real call would run them as built for the plain target.
template <class T, int C>
__attribute__((target("avx2"))) void CircleMeanRowsWide(const tagAUSM_INFO& job, const tagAUSM_IMAGE_INFO_EX& piece)
{
    CircleMeanRows<T, C>(job, piece);
}
// Set during static initialisation and read by the circle centre workers at the start of each
// piece.
bool s_UseAvx2 = __builtin_cpu_supports("avx2");
#endif

template <class T, int C>
void Ausm6BlockCenter(const tagJOB_INFO& j, const tagAUSM_IMAGE_INFO_EX& piece)
{
    const tagAUSM_INFO& job = static_cast<const tagAUSM_INFO&>(j);
#if defined(__x86_64__)
    // Both branches run the same template, so the choice changes the speed and not the pixels.
    if (s_UseAvx2)
        return CircleMeanRowsWide<T, C>(job, piece);
#endif
    CircleMeanRows<T, C>(job, piece);
}

// Cells outside the window are replaced by the nearest pixel held, unlike in the pre-filter
// border, so the sum always has circle.count terms and the divisor stays fixed.
template <class T, int C>
void Ausm6BlockBorder(const tagJOB_INFO& j, const tagAUSM_IMAGE_INFO_EX& piece)
{
    const tagAUSM_INFO& job = static_cast<const tagAUSM_INFO&>(j);
    const tagFILTER_LIST& circle = job.circle.list[kListAll];
    const tagFILTER_LIST& eight = job.shape8.list[kListAll];
    const Window win = CombinedWindow(job);
    for (UInt32 y = piece.originY; y < piece.EndY(); ++y) {
        UInt8* d = job.DestRowAt(y) + size_t(piece.originX) * kBpp<T, C>;
        for (UInt32 x = piece.originX; x < piece.EndX(); ++x, d += kBpp<T, C>) {
            // 32 bits are enough: even all 33 x 33 = 1089 matrix cells at 65535 add up to about 71
            // million.
            UInt32 c[C], sum[C] = {};
            const UInt8* s = PixelAt<T, C>(job, x, y);
            for (int k = 0; k < C; ++k)
                c[k] = Load<T>(s + k * sizeof(T));
            for (UInt32 q = 0; q < circle.count; ++q) {
                const UInt8* p = PixelAt<T, C>(job, win.ClampX(SInt64(x) + circle.cell[q].dx),
                                               win.ClampY(SInt64(y) + circle.cell[q].dy));
                for (int k = 0; k < C; ++k)
                    sum[k] += Load<T>(p + k * sizeof(T));
            }
            const UInt8* cells[kShapeCells];
            // A clamped cell can land on the pixel itself, as the left axis cell does at x = 0,
            // and then adds nothing to the edge measure.
            for (UInt32 q = 0; q < eight.count; ++q)
                cells[q] = PixelAt<T, C>(job, win.ClampX(SInt64(x) + eight.cell[q].dx),
                                         win.ClampY(SInt64(y) + eight.cell[q].dy));
            const UInt32 i = EdgeIndex<T, C>(c, cells, eight.count);
            for (int k = 0; k < C; ++k)
                Store<T>(d + k * sizeof(T),
                         Sharpen<T>(c[k], sum[k] / circle.count, Dosage<C>(job.data, k)[i]));
        }
    }
}

// ---- axis and diagonal four-point sums ----

// Sums of one four-point shape: values (full width) and high bytes, per component.
template <int C>
struct FourSums {
    // The high bytes are summed apart from the values because the edge measure uses the former and
    // the mean the latter; for 8-bit samples the two sums are equal.
    UInt32 value[C] = {};
    UInt32 high[C] = {};
    UInt32 count = 0;
};

template <class T, int C>
inline void AddFour(FourSums<C>& f, const UInt8* p)
{
    for (int k = 0; k < C; ++k) {
        const UInt32 v = Load<T>(p + k * sizeof(T));
        f.value[k] += v;
        f.high[k] += Hi<T>(T(v));
    }
    ++f.count;
}

// The edge measure is the gap between the axis and diagonal sums. In grey, axis cells of 100 and
// diagonal cells of 90 give 400 - 360 = 40, index 120, and at the scale of 12 in InitDosageTable a
// level of 10, the difference of the two means.
template <class T, int C>
inline void Ausm5Pixel(const tagAUSM_DATA& data, const UInt32* c, const UInt32* mean,
                       const UInt32* axisHigh, const UInt32* diagonalHigh, UInt8* d)
{
    UInt32 e = 0;
    for (int k = 0; k < C; ++k)
        e += axisHigh[k] > diagonalHigh[k] ? axisHigh[k] - diagonalHigh[k]
                                           : diagonalHigh[k] - axisHigh[k];
    const UInt32 i = Index<C>(e);
    for (int k = 0; k < C; ++k)
        Store<T>(d + k * sizeof(T), Sharpen<T>(c[k], mean[k], Dosage<C>(data, k)[i]));
}

template <class T, int C>
void Ausm5BlockCenter(const tagJOB_INFO& j, const tagAUSM_IMAGE_INFO_EX& piece)
{
    const tagAUSM_INFO& job = static_cast<const tagAUSM_INFO&>(j);
    const tagFILTER_LIST& axis = job.axis4.list[kListAll];
    const tagFILTER_LIST& diagonal = job.diagonal4.list[kListAll];
    // Each shape needs its own offsets for the row, since their cells lie at different heights and
    // may cross into the kept rows at different y.
    intptr_t axisOffset[kShapeCells], diagonalOffset[kShapeCells];
    for (UInt32 y = piece.originY; y < piece.EndY(); ++y) {
        job.RealOffsets(axis, y, axisOffset);
        job.RealOffsets(diagonal, y, diagonalOffset);
        const UInt8* s = PixelAt<T, C>(job, piece.originX, y);
        UInt8* d = job.DestRowAt(y) + size_t(piece.originX) * kBpp<T, C>;
        for (UInt32 x = 0; x < piece.width; ++x, s += kBpp<T, C>, d += kBpp<T, C>) {
            FourSums<C> a, b;
            for (UInt32 q = 0; q < axis.count; ++q)
                AddFour<T, C>(a, Cell(s, axisOffset[q]));
            for (UInt32 q = 0; q < diagonal.count; ++q)
                AddFour<T, C>(b, Cell(s, diagonalOffset[q]));
            UInt32 c[C], m[C];
            for (int k = 0; k < C; ++k) {
                c[k] = Load<T>(s + k * sizeof(T));
                // The shift by 3 is a division by eight and so needs four distinct cells in each
                // shape. A radius of at least 1.5, which the parameter checks demand, puts all of
                // them at least one pixel out.
                m[k] = (a.value[k] + b.value[k]) >> 3;
            }
            Ausm5Pixel<T, C>(job.data, c, m, a.high, b.high, d);
        }
    }
}

// A four-point sum from the cells inside, scaled to four cells; four times the pixel when
// none is inside.
inline UInt32 Rescaled(UInt32 sum, UInt32 count, UInt32 self)
{
    // Three cells with a sum of 200 give 800 / 3 = 266. With no cell inside, the pixel stands in
    // for all four, which also avoids dividing by 0.
    return count ? sum * 4 / count : 4 * self;
}

// Drops cells outside the window and scales each sum back to four cells, so that axis and diagonal
// stay comparable when they lose different numbers of cells at the border.
template <class T, int C>
void Ausm5BlockBorder(const tagJOB_INFO& j, const tagAUSM_IMAGE_INFO_EX& piece)
{
    const tagAUSM_INFO& job = static_cast<const tagAUSM_INFO&>(j);
    const tagFILTER_LIST& axis = job.axis4.list[kListAll];
    const tagFILTER_LIST& diagonal = job.diagonal4.list[kListAll];
    const Window win = CombinedWindow(job);
    for (UInt32 y = piece.originY; y < piece.EndY(); ++y) {
        UInt8* d = job.DestRowAt(y) + size_t(piece.originX) * kBpp<T, C>;
        for (UInt32 x = piece.originX; x < piece.EndX(); ++x, d += kBpp<T, C>) {
            FourSums<C> a, b;
            for (UInt32 q = 0; q < axis.count; ++q) {
                const SInt64 cx = SInt64(x) + axis.cell[q].dx, cy = SInt64(y) + axis.cell[q].dy;
                if (win.Inside(cx, cy))
                    AddFour<T, C>(a, PixelAt<T, C>(job, UInt32(cx), UInt32(cy)));
            }
            for (UInt32 q = 0; q < diagonal.count; ++q) {
                const SInt64 cx = SInt64(x) + diagonal.cell[q].dx,
                             cy = SInt64(y) + diagonal.cell[q].dy;
                if (win.Inside(cx, cy))
                    AddFour<T, C>(b, PixelAt<T, C>(job, UInt32(cx), UInt32(cy)));
            }
            const UInt8* s = PixelAt<T, C>(job, x, y);
            UInt32 c[C], m[C], ah[C], bh[C];
            for (int k = 0; k < C; ++k) {
                c[k] = Load<T>(s + k * sizeof(T));
                ah[k] = Rescaled(a.high[k], a.count, Hi<T>(T(c[k])));
                bh[k] = Rescaled(b.high[k], b.count, Hi<T>(T(c[k])));
                if constexpr (sizeof(T) == 1) {
                    // For 8-bit samples the high sums are the values, so each shape contributes
                    // half of the mean. An axis sum of 300 from 3 cells becomes 400, a diagonal
                    // sum of 160 from 2 becomes 320, and the mean is 720 >> 3 = 90.
                    m[k] = ((ah[k] + bh[k]) >> 3) & 255;
                } else {
                    const UInt32 n = a.count + b.count;
                    // For 16-bit samples the rescaled sums hold only high bytes, so the mean comes
                    // from the full values, with every cell inside counting equally: 460 from 5
                    // cells would give 92. With no cells the pixel is its own mean, and Sharpen
                    // leaves it unchanged.
                    m[k] = n ? (8 * (a.value[k] + b.value[k]) / n) >> 3 : c[k];
                }
            }
            Ausm5Pixel<T, C>(job.data, c, m, ah, bh, d);
        }
    }
}

} // namespace

// The named workers of each family and format.
const BlockWorker SeepBlockBorder8 = SeepBlockBorder<UInt8, 1>;
const BlockWorker SeepBlockCenter8 = SeepBlockCenter<UInt8, 1>;
// The number in a name is the bits of a whole pixel: 16 is one 16-bit grey sample, 24 is three
// 8-bit samples and 48 three 16-bit ones.
const BlockWorker SeepBlockBorder16 = SeepBlockBorder<UInt16, 1>;
const BlockWorker SeepBlockCenter16 = SeepBlockCenter<UInt16, 1>;
const BlockWorker SeepBlockBorder24 = SeepBlockBorder<UInt8, 3>;
const BlockWorker SeepBlockCenter24 = SeepBlockCenter<UInt8, 3>;
const BlockWorker SeepBlockBorder48 = SeepBlockBorder<UInt16, 3>;
const BlockWorker SeepBlockCenter48 = SeepBlockCenter<UInt16, 3>;
// The Ausm6 workers take the mean over the circle and the edge measure from the eight points.
const BlockWorker Ausm6BlockBorder8 = Ausm6BlockBorder<UInt8, 1>;
const BlockWorker Ausm6BlockCenter8 = Ausm6BlockCenter<UInt8, 1>;
const BlockWorker Ausm6BlockBorder16 = Ausm6BlockBorder<UInt16, 1>;
const BlockWorker Ausm6BlockCenter16 = Ausm6BlockCenter<UInt16, 1>;
const BlockWorker Ausm6BlockBorder24 = Ausm6BlockBorder<UInt8, 3>;
const BlockWorker Ausm6BlockCenter24 = Ausm6BlockCenter<UInt8, 3>;
const BlockWorker Ausm6BlockBorder48 = Ausm6BlockBorder<UInt16, 3>;
const BlockWorker Ausm6BlockCenter48 = Ausm6BlockCenter<UInt16, 3>;
// The Ausm5 workers take both from the axis and diagonal points and do not use the circle.
const BlockWorker Ausm5BlockBorder8 = Ausm5BlockBorder<UInt8, 1>;
const BlockWorker Ausm5BlockCenter8 = Ausm5BlockCenter<UInt8, 1>;
const BlockWorker Ausm5BlockBorder16 = Ausm5BlockBorder<UInt16, 1>;
const BlockWorker Ausm5BlockCenter16 = Ausm5BlockCenter<UInt16, 1>;
const BlockWorker Ausm5BlockBorder24 = Ausm5BlockBorder<UInt8, 3>;
const BlockWorker Ausm5BlockCenter24 = Ausm5BlockCenter<UInt8, 3>;
const BlockWorker Ausm5BlockBorder48 = Ausm5BlockBorder<UInt16, 3>;
const BlockWorker Ausm5BlockCenter48 = Ausm5BlockCenter<UInt16, 3>;

// The processor-specific 24-bit entries of the original forward to the plain ones; the
// feature word that would pick them is always 0.
void Ausm5BlockCenter24MMX(const tagJOB_INFO& job, const tagAUSM_IMAGE_INFO_EX& piece)
{
    Ausm5BlockCenter24(job, piece);
}
void Ausm6BlockCenter24MMX(const tagJOB_INFO& job, const tagAUSM_IMAGE_INFO_EX& piece)
{
    Ausm6BlockCenter24(job, piece);
}
void Ausm6BlockCenter24EMMX(const tagJOB_INFO& job, const tagAUSM_IMAGE_INFO_EX& piece)
{
    Ausm6BlockCenter24(job, piece);
}

void UseWideCircleWorkers(bool use)
{
#if defined(__x86_64__)
    // Passing true cannot force the wide code onto a processor without AVX2; passing false selects
    // the plain code everywhere.
    s_UseAvx2 = use && __builtin_cpu_supports("avx2");
#else
    (void)use;
#endif
}

void SelectSeepWorkers(tagSEEP_INFO* job, UInt32 pixelBits)
{
    switch (pixelBits) {
    case 8: job->border = SeepBlockBorder8; job->centre = SeepBlockCenter8; break;
    case 16: job->border = SeepBlockBorder16; job->centre = SeepBlockCenter16; break;
    case 48: job->border = SeepBlockBorder48; job->centre = SeepBlockCenter48; break;
    // Reached by 24 bits and by any other value not listed, so the pixel size must be validated
    // before this call.
    default: job->border = SeepBlockBorder24; job->centre = SeepBlockCenter24; break;
    }
}

void SelectAusmWorkers(tagAUSM_INFO* job, UInt32 pixelBits, UInt32 cpuFlag)
{
    // Variant 0 selects the circle and every other value the four-point workers. data has to be
    // filled before this call.
    const bool circle = job->data.variant == 0;
    switch (pixelBits) {
    case 8:
        job->border = circle ? Ausm6BlockBorder8 : Ausm5BlockBorder8;
        job->centre = circle ? Ausm6BlockCenter8 : Ausm5BlockCenter8;
        break;
    case 16:
        job->border = circle ? Ausm6BlockBorder16 : Ausm5BlockBorder16;
        job->centre = circle ? Ausm6BlockCenter16 : Ausm5BlockCenter16;
        break;
    case 48:
        job->border = circle ? Ausm6BlockBorder48 : Ausm5BlockBorder48;
        job->centre = circle ? Ausm6BlockCenter48 : Ausm5BlockCenter48;
        break;
    default:
        job->border = circle ? Ausm6BlockBorder24 : Ausm5BlockBorder24;
        // The flag affects only the 24-bit centre worker, and bit 2 takes precedence over bit 1.
        // The four-point family has a single processor-specific entry, so both bits lead to it.
        if (cpuFlag & 2)
            job->centre = circle ? Ausm6BlockCenter24EMMX : Ausm5BlockCenter24MMX;
        else if (cpuFlag & 1)
            job->centre = circle ? Ausm6BlockCenter24MMX : Ausm5BlockCenter24MMX;
        else
            job->centre = circle ? Ausm6BlockCenter24 : Ausm5BlockCenter24;
        break;
    }
}

} // namespace ausm
