// Colour masking of a band: each output channel a weighted sum of the pixel's R, G, B and, with
// nine terms, of their squares and products, in 1/8192.
//
// The sums are formed in 64 bits: strong matrices on 16-bit samples pass 2^31, which in 32 bits
// would wrap a bright pixel to black.
#include "framework/image/UImage.h"

#include <algorithm>
#include <cstring>

namespace {

template <class Sample, int PixelBytes, int Offset, int Terms>
void MaskRows(SImageParam& p, const SMasking& m)
{
    constexpr int64_t M = sizeof(Sample) == 1 ? 255 : 65535;
    const SInt32(&k)[3][9] = m.coefficient;
    for (UInt32 y = 0; y < p.height; ++y) {
        UInt8* row = p.data + size_t(y) * p.rowBytes;
        for (UInt32 x = 0; x < p.width; ++x) {
            Sample* px = reinterpret_cast<Sample*>(row + size_t(x) * PixelBytes + Offset);
            Sample in[3];
            std::memcpy(in, px, sizeof in);
            const int64_t R = in[0], G = in[1], B = in[2];
            int64_t terms[9] = {R, G, B};
            if constexpr (Terms == 9) {
                // Products and quotients of samples fit 32 unsigned bits.
                terms[3] = UInt32(R * R) / UInt32(M);
                terms[4] = UInt32(G * G) / UInt32(M);
                terms[5] = UInt32(B * B) / UInt32(M);
                terms[6] = UInt32(R * G) / UInt32(M);
                terms[7] = UInt32(G * B) / UInt32(M);
                terms[8] = UInt32(B * R) / UInt32(M);
            }
            Sample out[3];
            for (int c = 0; c < 3; ++c) {
                int64_t sum = 0;
                for (int t = 0; t < Terms; ++t)
                    sum += k[c][t] * terms[t];
                out[c] = Sample(std::clamp<int64_t>(sum >> 13, 0, M));
            }
            std::memcpy(px, out, sizeof out);
        }
    }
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
