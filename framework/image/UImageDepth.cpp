// Depth conversions between 8 and 16 bits per sample, with and without tables, and the gamma
// tables applied to bands in place.
#include "framework/engine/MemoryBlocks.h"
#include "framework/image/RowParts.h"
#include "framework/image/UImage.h"

#include <climits>
#include <cstring>

namespace {

// A block for height + 4 packed rows, or null (also when the size leaves 31 bits).
UInt8* NewRows(UInt32 width, UInt32 height, UInt32 pixelBytes)
{
    // The product is formed in 64 bits because 32 would wrap: 40,000 pixels of 6 bytes by 20,004
    // rows is 4,800,960,000, which would pass as a block of about 506 million bytes.
    const uint64_t size = uint64_t(width) * pixelBytes * (uint64_t(height) + 4);
    return size <= uint64_t(INT32_MAX) ? reinterpret_cast<UInt8*>(kNewPtr(SInt32(size))) : nullptr;
}

// Samples are copied out bytewise, as rows are byte pointers with no promise of 16-bit alignment.
UInt16 Load16(const UInt8* p)
{
    UInt16 v;
    std::memcpy(&v, p, 2);
    return v;
}
void Store16(UInt8* p, UInt16 v) { std::memcpy(p, &v, 2); }

// Rows [top, bottom) of 8-bit pixels of inBytes bytes (the samples after skip) widened.
template <UInt32 Channels, UInt32 InBytes, UInt32 Skip, class Widen>
void WidenRows(const SImageParam* p, UInt8* out, size_t outRow, UInt32 top, UInt32 bottom, Widen widen)
{
    // Each row's place in the output follows from y alone, so separate row ranges can be worked on
    // independently and in any order.
    for (UInt32 y = top; y < bottom; ++y) {
        const UInt8* in = p->data + size_t(y) * p->rowBytes + Skip;
        UInt8* o = out + y * outRow;
        // Input and output advance by different steps: a 4-byte pixel with a pad byte becomes 6
        // bytes of samples, and the pad is dropped.
        for (UInt32 x = 0; x < p->width; ++x, in += InBytes, o += 2 * Channels)
            for (UInt32 c = 0; c < Channels; ++c)
                Store16(o + 2 * c, widen(Channels == 1 ? 1 : c, in[c]));
    }
}

// 8-bit samples of types 8, 24 and 32 widened through one table per channel (grey: the green
// one). Null for any other type.
template <class Widen>
UInt8* Widen8(const SImageParam* p, UInt16* dest, Widen widen)
{
    // The type is settled before any allocation, so an unsupported one answers null without
    // leaving a block behind.
    UInt32 channels;
    switch (p->pixelType) {
    case kPixelGray8: channels = 1; break;
    case kPixelRGB24: channels = 3; break;
    case kPixelXRGB32: channels = 3; break;
    default: return nullptr;
    }
    // A destination from the caller must hold height rows of width * channels * 2 bytes. A block
    // made here belongs to the caller.
    UInt8* out = dest ? reinterpret_cast<UInt8*>(dest) : NewRows(p->width, p->height, channels * 2);
    if (!out)
        return nullptr;
    const size_t outRow = size_t(p->width) * channels * 2;
    imagerows::ForRowParts(p->height, outRow, [&](UInt32 top, UInt32 bottom) {
        // The type is chosen once per range, not per pixel, which keeps the channel count and step
        // sizes compile-time constants in the inner loops.
        switch (p->pixelType) {
        case kPixelGray8: WidenRows<1, 1, 0>(p, out, outRow, top, bottom, widen); break;
        case kPixelRGB24: WidenRows<3, 3, 0>(p, out, outRow, top, bottom, widen); break;
        default: WidenRows<3, 4, 1>(p, out, outRow, top, bottom, widen); break;
        }
    });
    return out;
}

// Rows [top, bottom) of 16-bit samples, Channels a pixel, mapped in place.
template <UInt32 Channels, class Map>
void MapRows(SImageParam* p, UInt32 top, UInt32 bottom, Map map)
{
    // Only the first width pixels of a row are mapped; padding up to rowBytes keeps its contents.
    for (UInt32 y = top; y < bottom; ++y) {
        UInt8* s = p->data + size_t(y) * p->rowBytes;
        for (UInt32 x = 0; x < p->width; ++x, s += 2 * Channels)
            for (UInt32 c = 0; c < Channels; ++c)
                Store16(s + 2 * c, map(Channels == 1 ? 1 : c, Load16(s + 2 * c)));
    }
}

// Each 16-bit sample of types 16 (through the green table) and 48 mapped in place.
template <class Map>
void Map16(SImageParam* p, Map map)
{
    // A count of 0 marks a type that is not handled, and the data then stays as it is.
    const UInt32 channels = p->pixelType == kPixelGray16 ? 1 : p->pixelType == kPixelRGB48 ? 3 : 0;
    if (!channels || !p->data)
        return;
    // The mapping is shared by all row ranges, so it must only read its tables and keep no state
    // between samples.
    imagerows::ForRowParts(p->height, p->rowBytes, [&](UInt32 top, UInt32 bottom) {
        if (channels == 1)
            MapRows<1>(p, top, bottom, map);
        else
            MapRows<3>(p, top, bottom, map);
    });
}

} // namespace

UInt8* UImage::DoApplyGammaAnd8bitTo16bit(const SImageParam* param, const UInt16* r, const UInt16* g,
                                          const UInt16* b, UInt16* dest)
{
    // All three tables are required even for grey, which reads just the green one.
    if (!param || !param->data || !r || !g || !b)
        return nullptr;
    const UInt16* tables[3] = {r, g, b};
    // The index is an 8-bit sample, so a table of 256 entries covers every value.
    return Widen8(param, dest, [&](UInt32 c, UInt8 v) { return tables[c][v]; });
}

UInt8* UImage::Do8bitTo16bit(const SImageParam* param, UInt16* dest)
{
    if (!param || !param->data)
        return nullptr;
    // 257 maps the full range onto the full range: 0 stays 0, 128 becomes 32896 and 255 becomes
    // 65535.
    return Widen8(param, dest, [](UInt32, UInt8 v) { return UInt16(v * 257); });
}

UInt8* UImage::Do16bitTo8bit(const SImageParam* param, UInt8 newBuffer)
{
    if (!param || !param->data)
        return nullptr;
    const UInt32 channels = param->pixelType == kPixelGray16 ? 1 : param->pixelType == kPixelRGB48 ? 3 : 0;
    if (!channels)
        return nullptr;
    // A failed allocation needs no test here, since the called routine answers null for a null
    // destination.
    if (newBuffer)
        return Do16bitTo8bitInto(param, NewRows(param->width, param->height, channels));
    // Forward over the source, on one thread: an output byte never lies past the samples still
    // to read, but a later row's output may lie over an earlier row's samples.
    const size_t samples = size_t(param->width) * channels;
    // Rows must go from top to bottom. With 100 pixels of type 48 in 600-byte rows, output row 1
    // starts at byte 300, inside source row 0, which has been read by then.
    for (UInt32 y = 0; y < param->height; ++y) {
        const UInt8* in = param->data + size_t(y) * param->rowBytes;
        UInt8* o = param->data + y * samples;
        for (size_t i = 0; i < samples; ++i)
            o[i] = UInt8(Load16(in + 2 * i) >> 8);
    }
    // The parameter is const and still describes 16-bit rows; the caller has to record the new
    // type and the packed row length.
    return param->data;
}

UInt8* UImage::Do16bitTo8bitInto(const SImageParam* param, UInt8* dest)
{
    if (!param || !param->data || !dest)
        return nullptr;
    const UInt32 channels = param->pixelType == kPixelGray16 ? 1 : param->pixelType == kPixelRGB48 ? 3 : 0;
    if (!channels)
        return nullptr;
    // One output byte for each sample, so destination rows are packed whatever padding the source
    // rows carry.
    const size_t samples = size_t(param->width) * channels;
    imagerows::ForRowParts(param->height, samples * 2, [&](UInt32 top, UInt32 bottom) {
        for (UInt32 y = top; y < bottom; ++y) {
            const UInt8* in = param->data + size_t(y) * param->rowBytes;
            UInt8* o = dest + y * samples;
            // Keeping the high byte cuts and does not round: 0x80FF gives 0x80. A sample widened
            // by 257 comes back as its original byte.
            for (size_t i = 0; i < samples; ++i)
                o[i] = UInt8(Load16(in + 2 * i) >> 8);
        }
    });
    return dest;
}

UInt8* UImage::DoApply8bitUserGamma(const SImageParam* param, const UInt8* r, const UInt8* g, const UInt8* b,
                                    UInt8* dest)
{
    if (!param || !param->data || !r || !g || !b)
        return nullptr;
    // The offset of the first colour byte is 1 for pixels with a leading pad byte and 0 otherwise;
    // it also serves as the flag for copying that pad.
    UInt32 pixelBytes, first;
    switch (param->pixelType) {
    case kPixelGray8: pixelBytes = 1, first = 0; break;
    case kPixelRGB24: pixelBytes = 3, first = 0; break;
    case kPixelXRGB32: pixelBytes = 4, first = 1; break;
    default: return nullptr;
    }
    const UInt8* tables[3] = {r, g, b};
    // Without a destination the result goes over the source. Rows are then packed towards the
    // start of the buffer, so they must be written in ascending order, and the caller must use the
    // packed row length from then on.
    UInt8* out = dest ? dest : param->data;
    const size_t outRow = size_t(param->width) * pixelBytes;
    for (UInt32 y = 0; y < param->height; ++y) {
        const UInt8* in = param->data + size_t(y) * param->rowBytes;
        UInt8* o = out + y * outRow;
        for (UInt32 x = 0; x < param->width; ++x, in += pixelBytes, o += pixelBytes) {
            // The pad byte is carried over unchanged, so that a separate destination holds
            // complete pixels.
            if (first)
                o[0] = in[0];
            if (pixelBytes == 1)
                o[0] = g[in[0]];
            else
                for (UInt32 c = 0; c < 3; ++c)
                    o[first + c] = tables[c][in[first + c]];
        }
    }
    return out;
}

// Unlike the general 16-bit routine below, this one leaves 16-bit grey alone.
void UImage::DoApplyGammaRGB48(SImageParam* param, const UInt16* r, const UInt16* g, const UInt16* b)
{
    if (!param || param->pixelType != kPixelRGB48 || !r || !g || !b)
        return;
    const UInt16* tables[3] = {r, g, b};
    // A sample can be any 16-bit value, so each table needs 65,536 entries.
    Map16(param, [&](UInt32 c, UInt16 v) { return tables[c][v]; });
}

void UImage::DoApply16bitUserGamma(SImageParam* param, const UInt16* r, const UInt16* g, const UInt16* b)
{
    if (!param || !r || !g || !b)
        return;
    const UInt16* tables[3] = {r, g, b};
    Map16(param, [&](UInt32 c, UInt16 v) { return tables[c][v]; });
}

// Both curves are applied in one pass, the second set first: if it maps 1000 to 2000 and the first
// set maps 2000 to 1500, a sample of 1000 becomes 1500. Swapping the sets changes the result.
void UImage::DoApply16bitUserGamma(SImageParam* param, const UInt16* r1, const UInt16* g1, const UInt16* b1,
                                   const UInt16* r2, const UInt16* g2, const UInt16* b2)
{
    if (!param || !param->data || !r1 || !g1 || !b1 || !r2 || !g2 || !b2)
        return;
    // This type needs its own loop because the shared mapping ignores it.
    if (param->pixelType == kPixelGrayIn48) {
        for (UInt32 y = 0; y < param->height; ++y) {
            UInt8* s = param->data + size_t(y) * param->rowBytes;
            for (UInt32 x = 0; x < param->width; ++x, s += 6) {
                // Only the first of the three samples is read; the other two are overwritten with
                // its result, whatever they held.
                const UInt16 v = g1[g2[Load16(s)]];
                Store16(s, v);
                Store16(s + 2, v);
                Store16(s + 4, v);
            }
        }
        return;
    }
    const UInt16* first[3] = {r1, g1, b1};
    const UInt16* second[3] = {r2, g2, b2};
    Map16(param, [&](UInt32 c, UInt16 v) { return first[c][second[c][v]]; });
}
