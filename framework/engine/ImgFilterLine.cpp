// One filtered line: the kernel over the input rows, with the taps outside the image dropped.
//
// Along a line the kernel only changes near the left and right edges (where columns fall
// outside the image); which rows count is the same for the whole line. So the line is made
// with the row-masked kernel for the interior, tap by tap over all samples at once, and with
// the per-pixel kernel only for the few edge pixels. The arithmetic is the per-pixel form's
// (unsigned 32-bit sums, truncating division), so both give the same bits.
#include "framework/engine/ImgFilter.h"

#include <algorithm>
#include <cstring>

namespace {

struct SampleLayout {
    UInt32 channels;  // 1 or 3
    bool wide;  // 16-bit samples
    UInt32 maximum;
};

SampleLayout LayoutOf(const FilterInfo* info)
{
    const UInt32 bpp = info->bytesPerPixel;
    const UInt32 channels = bpp == 1 || bpp == 2 ? 1 : 3;
    const bool wide = !(bpp == 1 || bpp == 3);
    return {channels, wide, wide ? 65535u : 255u};
}

// Sample s of a row, counting samples from the line's first pixel (negative reaches into the
// border).
UInt32 Sample(const unsigned char* row, const FilterInfo* info, bool wide, SInt64 s)
{
    const unsigned char* at = row + info->border + (wide ? 2 * s : s);
    if (!wide)
        return *at;
    UInt16 v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

void Store(unsigned char* row, const FilterInfo* info, bool wide, UInt64 s, UInt32 v)
{
    unsigned char* at = row + info->border + (wide ? 2 * s : s);
    if (!wide) {
        *at = UInt8(v);
        return;
    }
    const UInt16 w = UInt16(v);
    std::memcpy(at, &w, sizeof w);
}

UInt32 Divided(UInt32 sum, UInt32 divisor, UInt32 maximum)
{
    // Only a pixel with no image row in reach has no divisor (never for a line being made).
    if (divisor == 0)
        return 0;
    return std::min(sum / divisor, maximum);
}

// The filtered value of pixel x, channel c, with the pixel's own kernel.
UInt32 FilterPixel(const FilterInfo* info, const SampleLayout& layout, SInt32 x, UInt32 c)
{
    SInt8 m[10][10];
    const UInt32 divisor = kImg_GetDivAndMatrix(info, x, &m);
    const SInt32 shift = info->halfColumns - 1;
    UInt32 sum = 0;
    for (int r = 0; r < info->rows; ++r)
        for (int k = 0; k < info->columns; ++k)
            sum += UInt32(SInt32(m[r][k])) *
                   Sample(info->inputRows[r], info, layout.wide, SInt64(x + k - shift) * layout.channels + c);
    return Divided(sum, divisor, layout.maximum);
}

// n / d for every n below 2^31 as a multiplication and a shift (the round-up method: with
// l = ceil(log2 d) and shift 31 + l, the factor floor(2^shift / d) + 1 is exact for such n).
struct ExactDivisor {
    UInt64 factor;
    UInt32 shift;

    explicit ExactDivisor(UInt32 d)
    {
        UInt32 l = 0;
        while ((UInt64(1) << l) < d)
            ++l;
        shift = 31 + l;
        factor = ((UInt64(1) << shift) / d) + 1;
    }
    UInt32 operator()(UInt32 n) const { return UInt32((UInt64(n) * factor) >> shift); }
};

// One tap of the interior kernel: a coefficient and where its samples start.
struct Tap {
    UInt32 coefficient;
    const unsigned char* samples;
};

template <class T>
void AccumulateTap(UInt32* sums, const T* samples, UInt32 coefficient, UInt32 count)
{
    for (UInt32 i = 0; i < count; ++i)
        sums[i] += coefficient * samples[i];
}

// Samples [first, end) of the interior, a block at a time.
template <class T>
void FilterInterior(const FilterInfo* info, const SampleLayout& layout, const Tap* taps, int tapCount,
                    UInt32 divisor, UInt64 first, UInt64 end, unsigned char* out)
{
    constexpr UInt32 kBlock = 2048;
    UInt32 sums[kBlock];
    const ExactDivisor divide(divisor);
    for (UInt64 start = first; start < end; start += kBlock) {
        const UInt32 count = UInt32(std::min<UInt64>(kBlock, end - start));
        std::fill(sums, sums + count, 0u);
        for (int t = 0; t < tapCount; ++t)
            AccumulateTap(sums, reinterpret_cast<const T*>(taps[t].samples) + start, taps[t].coefficient, count);
        T* dst = reinterpret_cast<T*>(out + info->border) + start;
        for (UInt32 i = 0; i < count; ++i)
            dst[i] = T(std::min(divide(sums[i]), layout.maximum));
    }
}

} // namespace

UInt32 kImg_GetDivAndMatrix(const FilterInfo* info, SInt32 x, SInt8 (*matrix)[10][10])
{
    std::memset(*matrix, 0, sizeof *matrix);
    const FilterParam* kernel = sMatrix;
    if (!kernel)
        return 0;
    UInt32 divisor = 0;
    for (int r = 0; r < info->rows; ++r) {
        if (info->rowLine[r] < 0)
            continue;
        for (int k = 0; k < info->columns; ++k) {
            const SInt64 column = SInt64(x) - info->halfColumns + k + 1;
            if (column < 0 || column > SInt64(info->width) - 1)
                continue;
            (*matrix)[r][k] = kernel->coefficients[r][k];
            divisor += UInt32(SInt32(kernel->coefficients[r][k]));
        }
    }
    return divisor;
}

void calcFilterInfoReference(FilterInfo* info)
{
    const SampleLayout layout = LayoutOf(info);
    unsigned char* out = info->outputRows[info->ready];
    for (UInt32 x = 0; x < info->width; ++x)
        for (UInt32 c = 0; c < layout.channels; ++c)
            Store(out, info, layout.wide, UInt64(x) * layout.channels + c, FilterPixel(info, layout, SInt32(x), c));
    ++info->ready;
}

void calcFilterInfo(FilterInfo* info)
{
    const FilterParam* kernel = sMatrix;
    const SampleLayout layout = LayoutOf(info);
    unsigned char* out = info->outputRows[info->ready];
    const UInt32 width = info->width;
    const SInt64 shift = info->halfColumns - 1;
    // Pixels whose every column lies inside the image: [shift, width - columns + shift].
    const SInt64 interiorFirst = shift;
    const SInt64 interiorLast = SInt64(width) - info->columns + shift;

    Tap taps[100];
    int tapCount = 0;
    UInt32 divisor = 0;
    if (kernel) {
        for (int r = 0; r < info->rows; ++r) {
            if (info->rowLine[r] < 0)
                continue;
            for (int k = 0; k < info->columns; ++k) {
                const UInt32 coefficient = UInt32(SInt32(kernel->coefficients[r][k]));
                const SInt64 offset = (SInt64(k) - shift) * layout.channels * (layout.wide ? 2 : 1);
                taps[tapCount++] = {coefficient, info->inputRows[r] + info->border + offset};
                divisor += coefficient;
            }
        }
    }

    auto edge = [&](SInt64 x) {
        for (UInt32 c = 0; c < layout.channels; ++c)
            Store(out, info, layout.wide, UInt64(x) * layout.channels + c, FilterPixel(info, layout, SInt32(x), c));
    };
    if (interiorFirst > interiorLast || divisor == 0) {
        for (UInt32 x = 0; x < width; ++x)
            edge(x);
    } else {
        for (SInt64 x = 0; x < interiorFirst; ++x)
            edge(x);
        const UInt64 first = UInt64(interiorFirst) * layout.channels;
        const UInt64 end = UInt64(interiorLast + 1) * layout.channels;
        if (layout.wide)
            FilterInterior<UInt16>(info, layout, taps, tapCount, divisor, first, end, out);
        else
            FilterInterior<UInt8>(info, layout, taps, tapCount, divisor, first, end, out);
        for (SInt64 x = interiorLast + 1; x < SInt64(width); ++x)
            edge(x);
    }
    ++info->ready;
}
