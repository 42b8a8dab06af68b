// The block workers: each computes every pixel of one zone piece for the pre-filter or the
// unsharp mask. The centre workers read cells through offsets fixed once per row and test
// nothing; the border workers place each cell and keep to the rows held.
#include <type_traits>

#include "framework/filters/WorkerSamples.h"
#include "framework/filters/unsharp/AusmJob.h"
#include "framework/filters/unsharp/AusmParam.h"
#include "framework/filters/unsharp/AusmWorkers.h"

namespace ausm {

namespace {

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

template <class T>
inline UInt32 AbsDiffHi(UInt32 a, UInt32 b)
{
    return s_bAbsDiffByte[Hi<T>(T(a))][Hi<T>(T(b))];
}

// c + (c - m) x dosage / 100, clamped to the sample range.
template <class T>
inline UInt32 Sharpen(UInt32 c, UInt32 m, SInt32 dosage)
{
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

struct Window {
    UInt32 width, y0, y1;   // columns 0..width-1, rows y0..y1-1
    bool Inside(SInt64 x, SInt64 y) const { return x >= 0 && x < width && y >= y0 && y < y1; }
    UInt32 ClampX(SInt64 x) const { return UInt32(x < 0 ? 0 : x >= width ? width - 1 : x); }
    UInt32 ClampY(SInt64 y) const { return UInt32(y < y0 ? y0 : y >= y1 ? y1 - 1 : y); }
};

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
    UInt32 c[C], sum[C];
    for (int k = 0; k < C; ++k) {
        c[k] = Load<T>(s + k * sizeof(T));
        sum[k] = 100 * c[k];
    }
    UInt32 n = 100;
    for (UInt32 j = 0; j < count; ++j) {
        UInt32 v[C], diff = 0;
        for (int k = 0; k < C; ++k) {
            v[k] = Load<T>(cells[j] + k * sizeof(T));
            diff += AbsDiffHi<T>(c[k], v[k]);
        }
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
    const tagSEEP_INFO& job = static_cast<const tagSEEP_INFO&>(j);
    const tagFILTER_LIST& list = job.shape8.list[kListAll];
    for (UInt32 y = piece.originY; y < piece.EndY(); ++y) {
        job.RealOffsets(&job.shape8, y);
        const UInt8* s = PixelAt<T, C>(job, piece.originX, y);
        UInt8* d = job.DestRowAt(y) + size_t(piece.originX) * kBpp<T, C>;
        const UInt8* cells[kShapeCells];
        for (UInt32 x = 0; x < piece.width; ++x, s += kBpp<T, C>, d += kBpp<T, C>) {
            for (UInt32 k = 0; k < list.count; ++k)
                cells[k] = Cell(s, list.realOffset[k]);
            SeepPixel<T, C>(s, d, cells, list.count, job.data.weight);
        }
    }
}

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

// sum / n without an integer division: the mean is a sample (below 2^16) and n a cell count,
// so the double quotient's whole part is the exact one.
inline UInt32 MeanOf(UInt32 sum, UInt32 n) { return UInt32(double(sum) / double(n)); }

// The edge measure of a pixel over its eight-point cells.
template <class T, int C>
inline UInt32 EdgeIndex(const UInt32* c, const UInt8* const* cells, UInt32 count)
{
    UInt32 e = 0;
    for (UInt32 j = 0; j < count; ++j)
        for (int k = 0; k < C; ++k)
            e += AbsDiffHi<T>(c[k], Load<T>(cells[j] + k * sizeof(T)));
    return Index<C>(e);
}

template <class T, int C>
inline void AddCells(UInt32* sum, const UInt8* s, const tagFILTER_LIST& list, bool subtract)
{
    for (UInt32 j = 0; j < list.count; ++j) {
        const UInt8* p = Cell(s, list.realOffset[j]);
        for (int k = 0; k < C; ++k) {
            const UInt32 v = Load<T>(p + k * sizeof(T));
            sum[k] = subtract ? sum[k] - v : sum[k] + v;
        }
    }
}

template <class T, int C>
void Ausm6BlockCenter(const tagJOB_INFO& j, const tagAUSM_IMAGE_INFO_EX& piece)
{
    const tagAUSM_INFO& job = static_cast<const tagAUSM_INFO&>(j);
    const tagFILTER_LIST& eight = job.shape8.list[kListAll];
    const UInt32 n = job.circle.list[kListAll].count;
    for (UInt32 y = piece.originY; y < piece.EndY(); ++y) {
        job.RealOffsets(&job.circle, y);
        job.RealOffsets(&job.shape8, y);
        const UInt8* s = PixelAt<T, C>(job, piece.originX, y);
        UInt8* d = job.DestRowAt(y) + size_t(piece.originX) * kBpp<T, C>;
        UInt32 sum[C] = {};
        AddCells<T, C>(sum, s, job.circle.list[kListInner], false);
        for (UInt32 x = 0; x < piece.width; ++x, s += kBpp<T, C>, d += kBpp<T, C>) {
            AddCells<T, C>(sum, s, job.circle.list[kListRightEnds], false);
            UInt32 c[C];
            for (int k = 0; k < C; ++k)
                c[k] = Load<T>(s + k * sizeof(T));
            const UInt8* cells[kShapeCells];
            for (UInt32 k = 0; k < eight.count; ++k)
                cells[k] = Cell(s, eight.realOffset[k]);
            const UInt32 i = EdgeIndex<T, C>(c, cells, eight.count);
            for (int k = 0; k < C; ++k)
                Store<T>(d + k * sizeof(T), Sharpen<T>(c[k], MeanOf(sum[k], n), Dosage<C>(job.data, k)[i]));
            AddCells<T, C>(sum, s, job.circle.list[kListLeftEnds], true);
        }
    }
}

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
    for (UInt32 y = piece.originY; y < piece.EndY(); ++y) {
        job.RealOffsets(&job.axis4, y);
        job.RealOffsets(&job.diagonal4, y);
        const UInt8* s = PixelAt<T, C>(job, piece.originX, y);
        UInt8* d = job.DestRowAt(y) + size_t(piece.originX) * kBpp<T, C>;
        for (UInt32 x = 0; x < piece.width; ++x, s += kBpp<T, C>, d += kBpp<T, C>) {
            FourSums<C> a, b;
            for (UInt32 q = 0; q < axis.count; ++q)
                AddFour<T, C>(a, Cell(s, axis.realOffset[q]));
            for (UInt32 q = 0; q < diagonal.count; ++q)
                AddFour<T, C>(b, Cell(s, diagonal.realOffset[q]));
            UInt32 c[C], m[C];
            for (int k = 0; k < C; ++k) {
                c[k] = Load<T>(s + k * sizeof(T));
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
    return count ? sum * 4 / count : 4 * self;
}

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
                    m[k] = ((ah[k] + bh[k]) >> 3) & 255;
                } else {
                    const UInt32 n = a.count + b.count;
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
const BlockWorker SeepBlockBorder16 = SeepBlockBorder<UInt16, 1>;
const BlockWorker SeepBlockCenter16 = SeepBlockCenter<UInt16, 1>;
const BlockWorker SeepBlockBorder24 = SeepBlockBorder<UInt8, 3>;
const BlockWorker SeepBlockCenter24 = SeepBlockCenter<UInt8, 3>;
const BlockWorker SeepBlockBorder48 = SeepBlockBorder<UInt16, 3>;
const BlockWorker SeepBlockCenter48 = SeepBlockCenter<UInt16, 3>;
const BlockWorker Ausm6BlockBorder8 = Ausm6BlockBorder<UInt8, 1>;
const BlockWorker Ausm6BlockCenter8 = Ausm6BlockCenter<UInt8, 1>;
const BlockWorker Ausm6BlockBorder16 = Ausm6BlockBorder<UInt16, 1>;
const BlockWorker Ausm6BlockCenter16 = Ausm6BlockCenter<UInt16, 1>;
const BlockWorker Ausm6BlockBorder24 = Ausm6BlockBorder<UInt8, 3>;
const BlockWorker Ausm6BlockCenter24 = Ausm6BlockCenter<UInt8, 3>;
const BlockWorker Ausm6BlockBorder48 = Ausm6BlockBorder<UInt16, 3>;
const BlockWorker Ausm6BlockCenter48 = Ausm6BlockCenter<UInt16, 3>;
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

void SelectSeepWorkers(tagSEEP_INFO* job, UInt32 pixelBits)
{
    switch (pixelBits) {
    case 8: job->border = SeepBlockBorder8; job->centre = SeepBlockCenter8; break;
    case 16: job->border = SeepBlockBorder16; job->centre = SeepBlockCenter16; break;
    case 48: job->border = SeepBlockBorder48; job->centre = SeepBlockCenter48; break;
    default: job->border = SeepBlockBorder24; job->centre = SeepBlockCenter24; break;
    }
}

void SelectAusmWorkers(tagAUSM_INFO* job, UInt32 pixelBits, UInt32 cpuFlag)
{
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
