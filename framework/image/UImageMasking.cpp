// Colour masking of a band: each output channel a weighted sum of the pixel's R, G, B and, with
// nine terms, of their squares and products, in 1/8192.
//
// The sums are formed exactly (in doubles): strong matrices on 16-bit samples pass 2^31, which
// in 32 bits would wrap a bright pixel to black. The rows go in parts over the cores.
#include "framework/image/RowParts.h"
#include "framework/image/UImage.h"

#include <algorithm>
#include <cstring>

namespace {

// Pixels worked on at a time: their terms stay in the nearest cache.
constexpr UInt32 kChunk = 128;

// x / 255 for x below 2^16 and x / 65535 for x below 2^32, without a division (exact over
// those ranges), so that the products' quotients vectorise.
template <class Sample>
inline UInt32 DivideByMax(UInt32 x)
{
    if constexpr (sizeof(Sample) == 1)
        return (x + 1 + (x >> 8)) >> 8;
    else
        return (x + 1 + (x >> 16)) >> 16;
}

// The sums are formed in doubles, which hold them exactly: a coefficient is below 2^31 and a
// term below 2^16, so a product is below 2^47 and nine of them below 2^51. The shift by 13 of
// the exact sum is its floor over 8192; below 0 and above the largest sample both clamp, so
// truncating the clamped quotient gives the same.
template <class Sample, int PixelBytes, int Offset, int Terms>
inline __attribute__((always_inline)) void MaskRowRange(SImageParam& p, const double (&k)[3][9], UInt32 top,
                                                        UInt32 bottom)
{
    constexpr double M = sizeof(Sample) == 1 ? 255 : 65535;
    double terms[Terms][kChunk];
    UInt32 rgb[3][kChunk];
    for (UInt32 y = top; y < bottom; ++y) {
        UInt8* row = p.data + size_t(y) * p.rowBytes + Offset;
        for (UInt32 x0 = 0; x0 < p.width; x0 += kChunk) {
            const UInt32 n = std::min(kChunk, p.width - x0);
            UInt8* first = row + size_t(x0) * PixelBytes;
            for (UInt32 i = 0; i < n; ++i) {
                Sample in[3];
                std::memcpy(in, first + size_t(i) * PixelBytes, sizeof in);
                rgb[0][i] = in[0];
                rgb[1][i] = in[1];
                rgb[2][i] = in[2];
            }
            // Every term is below 2^16: its conversion from a signed 32-bit value vectorises.
            const UInt32 *R = rgb[0], *G = rgb[1], *B = rgb[2];
            for (UInt32 i = 0; i < n; ++i) {
                terms[0][i] = double(int32_t(R[i]));
                terms[1][i] = double(int32_t(G[i]));
                terms[2][i] = double(int32_t(B[i]));
            }
            if constexpr (Terms == 9) {
                // Products of samples fit 32 unsigned bits.
                for (UInt32 i = 0; i < n; ++i) {
                    terms[3][i] = double(int32_t(DivideByMax<Sample>(R[i] * R[i])));
                    terms[4][i] = double(int32_t(DivideByMax<Sample>(G[i] * G[i])));
                    terms[5][i] = double(int32_t(DivideByMax<Sample>(B[i] * B[i])));
                    terms[6][i] = double(int32_t(DivideByMax<Sample>(R[i] * G[i])));
                    terms[7][i] = double(int32_t(DivideByMax<Sample>(G[i] * B[i])));
                    terms[8][i] = double(int32_t(DivideByMax<Sample>(B[i] * R[i])));
                }
            }
            // Each pixel's three sums at once, its terms read once.
            Sample out[3][kChunk];
            for (UInt32 i = 0; i < n; ++i)
                for (int c = 0; c < 3; ++c) {
                    double sum = k[c][0] * terms[0][i];
                    for (int t = 1; t < Terms; ++t)
                        sum += k[c][t] * terms[t][i];
                    out[c][i] = Sample(int32_t(std::min(std::max(sum * (1.0 / 8192), 0.0), M)));
                }
            for (UInt32 i = 0; i < n; ++i) {
                const Sample v[3] = {out[0][i], out[1][i], out[2][i]};
                std::memcpy(first + size_t(i) * PixelBytes, v, sizeof v);
            }
        }
    }
}

#if defined(__x86_64__)
// The same sums in 256-bit lanes; a fused multiply-add of these exact products and sums is
// exact too.
template <class Sample, int PixelBytes, int Offset, int Terms>
__attribute__((target("avx2,fma"))) void MaskRowRangeWide(SImageParam& p, const double (&k)[3][9], UInt32 top,
                                                          UInt32 bottom)
{
    MaskRowRange<Sample, PixelBytes, Offset, Terms>(p, k, top, bottom);
}
const bool s_HaveAvx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#endif

template <class Sample, int PixelBytes, int Offset, int Terms>
void MaskRows(SImageParam& p, const SMasking& m)
{
    double k[3][9];
    for (int c = 0; c < 3; ++c)
        for (int t = 0; t < 9; ++t)
            k[c][t] = double(m.coefficient[c][t]);
    imagerows::ForRowParts(p.height, p.rowBytes, [&](UInt32 top, UInt32 bottom) {
#if defined(__x86_64__)
        if (s_HaveAvx2)
            return MaskRowRangeWide<Sample, PixelBytes, Offset, Terms>(p, k, top, bottom);
#endif
        MaskRowRange<Sample, PixelBytes, Offset, Terms>(p, k, top, bottom);
    });
}

template <int Terms> void Mask(SImageParam& p, const SMasking& m)
{
    switch (p.pixelType) {
    case kPixelRGB24: MaskRows<UInt8, 3, 0, Terms>(p, m); break;
    case kPixelXRGB32: MaskRows<UInt8, 4, 1, Terms>(p, m); break;
    case kPixelRGB48: MaskRows<UInt16, 6, 0, Terms>(p, m); break;
    default: break;
    }
}

} // namespace

void UImage::DoMaskingImage(SImageParam* param, const SMasking* masking)
{
    if (!param || !param->data || !masking)
        return;
    if (masking->count == 3)
        Mask<3>(*param, *masking);
    else
        Mask<9>(*param, *masking);
}
