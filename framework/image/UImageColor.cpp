// Colour matching of a band, colour to grey, and black and white.
#include "framework/image/UImage.h"
#include "platform/colorsync/ColorSync.h"
#include "platform/core/MacErrors.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Longest run of pixels given to one matching call: a row of 25,000 pixels goes as 10,000, 10,000
// and 5,000.
constexpr UInt32 kMatchPiece = 10000;

// Copying the bytes lets a sample start at any address, which a cast to a 16-bit pointer would
// not; the byte order is the machine's own.
UInt16 Load16(const UInt8* p)
{
    UInt16 v;
    std::memcpy(&v, p, 2);
    return v;
}
void Store16(UInt8* p, UInt16 v) { std::memcpy(p, &v, 2); }

// R, G, B of a pixel of type 24, 32 or 48, in its own depth.
struct Rgb {
    UInt32 r, g, b;
};
// Callers must reject other pixel types first, because the default case reads whatever it gets as
// three 16-bit samples.
Rgb ReadRgb(const UInt8* row, UInt32 x, UInt32 type)
{
    switch (type) {
    case kPixelRGB24: return {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
    case kPixelXRGB32: return {row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]};
    default: {
        const UInt8* p = row + 6 * size_t(x);
        return {Load16(p), Load16(p + 2), Load16(p + 4)};
    }
    }
}

} // namespace

SInt16 UImage::DoColorSync(SImageParam* param, OpaqueCMWorldRef* world)
{
    // The type is tested before the world, so an unsupported image answers noErr even when there
    // is no world.
    if (!param || (param->pixelType != kPixelRGB24 && param->pixelType != kPixelRGB48))
        return noErr;
    if (!world)
        return fnfErr;
    const bool wide = param->pixelType == kPixelRGB48;
    const UInt32 pixelBytes = wide ? 6 : 3;
    for (UInt32 y = 0; y < param->height; ++y) {
        UInt8* row = param->data + size_t(y) * param->rowBytes;
        for (UInt32 x = 0; x < param->width; x += kMatchPiece) {
            CMBitmap piece{};
            piece.image = reinterpret_cast<char*>(row + size_t(x) * pixelBytes);
            piece.width = SInt32(std::min(kMatchPiece, param->width - x));
            piece.height = 1;
            piece.rowBytes = SInt32(param->rowBytes);
            piece.pixelSize = wide ? 48 : 24;
            piece.space = wide ? cmRGB48LSpace : cmRGB24Space;
            // With no separate destination bitmap the matched pixels replace the source. An error
            // stops the work at once, and the pieces already matched stay matched.
            if (const CMError err = CWMatchBitmap(world, &piece, nullptr, nullptr, nullptr))
                return SInt16(err);
        }
    }
    return noErr;
}

// The loops run over the destination's width and height, so the source must be at least that
// large.
void UImage::DoColorToGray(const SImageParam& src, const SImageParam& dst, UInt8 greenOnly)
{
    if (!src.data || !dst.data)
        return;
    if (src.pixelType != kPixelRGB24 && src.pixelType != kPixelXRGB32 && src.pixelType != kPixelRGB48)
        return;
    const bool wideIn = src.pixelType == kPixelRGB48;
    for (UInt32 y = 0; y < dst.height; ++y) {
        const UInt8* in = src.data + size_t(y) * src.rowBytes;
        UInt8* out = dst.data + size_t(y) * dst.rowBytes;
        for (UInt32 x = 0; x < dst.width; ++x) {
            const Rgb c = ReadRgb(in, x, src.pixelType);
            // The weights add up to 10, so white stays white: R 200, G 100, B 50 gives 1250 / 10 =
            // 125. Ten times 65535 still fits 32 bits.
            const UInt32 v = greenOnly ? c.g : (3 * c.r + 6 * c.g + c.b) / 10;
            const UInt8 byte = UInt8(wideIn ? v >> 8 : v);
            // Multiplying by 257 repeats the byte in both halves, so 125 becomes 32125 and 255
            // becomes the full 65535.
            const UInt16 word = UInt16(wideIn ? v : v * 257);
            switch (dst.pixelType) {
            case kPixelGray8: out[x] = byte; break;
            case kPixelGray16: Store16(out + 2 * size_t(x), word); break;
            case kPixelRGB24: std::memset(out + 3 * size_t(x), byte, 3); break;
            // The write starts at byte 1 and leaves the destination's pad byte as it was.
            case kPixelXRGB32: std::memset(out + 4 * size_t(x) + 1, byte, 3); break;
            case kPixelRGB48:
                for (int k = 0; k < 3; ++k)
                    Store16(out + 6 * size_t(x) + 2 * k, word);
                break;
            default: return;
            }
        }
    }
}

// No memory is allocated or released: the parameter keeps its data pointer, and only its type and
// row length change. Type 24 is left alone.
void UImage::DoColorToGray(SImageParam* param, UInt8 greenOnly)
{
    if (!param || !param->data || (param->pixelType != kPixelXRGB32 && param->pixelType != kPixelRGB48))
        return;
    // Grey rows packed from the start of the buffer: each written byte lies before the pixel
    // still to read.
    SImageParam gray = *param;
    gray.pixelType = param->pixelType == kPixelRGB48 ? kPixelGray16 : kPixelGray8;
    gray.rowBytes = param->width * (gray.pixelType == kPixelGray16 ? 2 : 1);
    // The parameter itself must keep the old type and row length until this pass ends, as they
    // locate the pixels still to read.
    DoColorToGray(*param, gray, greenOnly);
    *param = gray;
}

void UImage::ChangeGammaOfThreshold(UInt32& threshold, double gamma)
{
    threshold = UInt32(255 * std::pow(threshold / 255.0, 1 / gamma));
}

void UImage::DoConvertToBW(const SImageParam& src, SImageParam& dst, UInt32 threshold, ESFConvertBW method, UInt8)
{
    // A 1-bit source is refused because the sampling below reads at least one byte for each pixel.
    if ((dst.pixelType != kPixelGray8 && dst.pixelType != kPixelBW) || src.pixelType == kPixelBW ||
        method == kConvertBWNone || !src.data || !dst.data)
        return;
    UInt32 t = threshold;
    // Two straight segments raise the middle and keep the ends: 0 stays 0, 127 becomes 140, 128
    // becomes 142 and 255 stays 255. Methods not named here use the threshold as given.
    if (method == kConvertBWRemapped)
        t = t > 127 ? t * 113 / 127 + 29 : t * 142 / 128;
    else if (method == kConvertBWGamma18)
        ChangeGammaOfThreshold(t, 1.8);
    const bool bits = dst.pixelType == kPixelBW;
    dst.rowBytes = bits ? BitRowBytes(dst.width) : dst.width;
    // Colour pixels are judged by green alone, and 16-bit samples by their high byte, so the
    // threshold has one 8-bit scale for every source type.
    auto value = [&](const UInt8* row, UInt32 x) -> UInt32 {
        switch (src.pixelType) {
        case kPixelRGB24: return row[3 * size_t(x) + 1];
        case kPixelXRGB32: return row[4 * size_t(x) + 2];
        case kPixelRGB48: return Load16(row + 6 * size_t(x) + 2) >> 8;
        case kPixelGray16: return Load16(row + 2 * size_t(x)) >> 8;
        default: return row[x];
        }
    };
    // Destination rows are never longer than source rows, so the two may share a buffer.
    for (UInt32 y = 0; y < dst.height; ++y) {
        const UInt8* in = src.data + size_t(y) * src.rowBytes;
        UInt8* out = dst.data + size_t(y) * dst.rowBytes;
        if (bits) {
            UInt8 acc = 0;
            UInt32 x = 0;
            for (; x < dst.width; ++x) {
                // A set bit is a dark pixel. A value equal to the threshold counts as light here
                // and in the 8-bit branch alike.
                if (value(in, x) < t)
                    acc |= UInt8(0x80 >> (x & 7));
                // The byte is stored only after its eight pixels have been read, which a shared
                // buffer needs: stored earlier, it could overwrite pixels still to be tested.
                if ((x & 7) == 7) {
                    out[x >> 3] = acc;
                    acc = 0;
                }
            }
            // A width that is not a multiple of 8 leaves a part-filled byte: at width 10 the
            // second byte holds two pixels in its top bits and zeros below.
            if (x & 7)
                out[x >> 3] = acc;
        } else {
            for (UInt32 x = 0; x < dst.width; ++x)
                out[x] = value(in, x) >= t ? 255 : 0;
        }
    }
}
