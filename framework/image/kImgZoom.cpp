// The resampler's context, its horizontal pass and the line handshake.
//
// Sums stay exact: a horizontal pass result fits 32 bits within the limits checked at open
// (source width times the largest sample), and the vertical reduction sums in 64 bits, so
// reductions of any height give the average they describe. Both divisors fold into one only
// when their true product is within the limit.
#include "framework/image/kImgZoom.h"

#include <cstring>

namespace {

constexpr uint32_t kScale = 65536;

bool IsFormat(uint32_t format)
{
    return format == kZoomGray8 || format == kZoomGray16 || format == kZoomRGB24 || format == kZoomRGB48;
}
uint32_t Channels(uint32_t format) { return (format == kZoomRGB24 || format == kZoomRGB48) ? 3 : 1; }
bool Is16Bit(uint32_t format) { return format == kZoomGray16 || format == kZoomRGB48; }

template <class Sample, int C>
void ExpandWidth(const kZoomInfo& z, uint32_t* out, const Sample* src)
{
    const uint32_t* t = z.hTable;
    for (uint32_t s = 0; s < z.srcWidth; ++s) {
        const uint32_t count = *t++;
        const Sample* right = src + size_t(s) * C;
        for (uint32_t k = 0; k < count; ++k, t += 2) {
            const uint32_t w0 = t[0], w1 = t[1];
            for (int c = 0; c < C; ++c) {
                uint32_t v = uint32_t(right[c]) * w1;
                if (w0)
                    v += uint32_t(right[c - C]) * w0;
                *out++ = v;
            }
        }
    }
}

template <class Sample, int C>
void ReduceWidth(const kZoomInfo& z, uint32_t* out, const Sample* src)
{
    const uint32_t D = z.dstWidth;
    const uint32_t* t = z.hTable;
    for (uint32_t i = 0; i < D; ++i, t += 4) {
        const Sample* p = src + size_t(t[0]) * C;
        const uint32_t first = t[1], m = t[2], last = t[3];
        for (int c = 0; c < C; ++c) {
            uint32_t whole = 0;
            for (uint32_t j = 1; j <= m; ++j)
                whole += p[size_t(j) * C + c];
            uint32_t v = uint32_t(p[c]) * first + D * whole;
            // A zero last weight ends exactly on a unit boundary: the unit after the run is not
            // part of this pixel (and past the line for the last one).
            if (last)
                v += uint32_t(p[size_t(m + 1) * C + c]) * last;
            *out++ = v;
        }
    }
}

template <class Sample, int C>
void PassWidth(const kZoomInfo& z, uint32_t* out, const Sample* src)
{
    if (z.dstWidth > z.srcWidth)
        ExpandWidth<Sample, C>(z, out, src);
    else if (z.dstWidth < z.srcWidth)
        ReduceWidth<Sample, C>(z, out, src);
    else
        for (uint32_t i = 0; i < z.dstSamples; ++i)
            out[i] = src[i];
    if (z.hDivisor == kScale) {
        for (uint32_t i = 0; i < z.dstSamples; ++i)
            out[i] >>= 16;
    } else if (z.hDivisor >= 2) {
        const uint32_t d = z.hDivisor;
        for (uint32_t i = 0; i < z.dstSamples; ++i)
            out[i] /= d;
    }
}

// The horizontal pass of one source line into out.
void kImg_ZoomWidth(const kZoomInfo& z, uint32_t* out, const void* line)
{
    switch (z.format) {
    case kZoomGray8: PassWidth<uint8_t, 1>(z, out, static_cast<const uint8_t*>(line)); break;
    case kZoomRGB24: PassWidth<uint8_t, 3>(z, out, static_cast<const uint8_t*>(line)); break;
    case kZoomGray16: PassWidth<uint16_t, 1>(z, out, static_cast<const uint16_t*>(line)); break;
    default: PassWidth<uint16_t, 3>(z, out, static_cast<const uint16_t*>(line)); break;
    }
}

int32_t Allocate(kZoomInfo& z)
{
    const uint64_t lineWords = uint64_t(z.dstSamples) + 3;
    void* block = nullptr;
    for (int k = 0; k < 2; ++k) {
        if (kMem_NewMemory(nullptr, lineWords * 4, &block))
            return kZoomOutOfTurn;
        z.line[k] = static_cast<uint32_t*>(block);
    }
    if (kMem_NewMemory(nullptr, uint64_t(z.dstWidth) * 16 + 16, &block))
        return kZoomOutOfTurn;
    z.hTable = static_cast<uint32_t*>(block);
    if (kMem_NewMemory(nullptr, uint64_t(z.dstHeight) * 16 + 16, &block))
        return kZoomOutOfTurn;
    z.vTable = static_cast<uint32_t*>(block);
    if (z.dstHeight < z.srcHeight) {
        if (kMem_NewMemory(nullptr, lineWords * 8, &block))
            return kZoomOutOfTurn;
        z.sum = static_cast<uint64_t*>(block);
    }
    return kZoomNoError;
}

// Reduction or enlargement table and divisor of one axis.
uint32_t AxisDivisor(uint32_t* table, uint32_t dst, uint32_t src)
{
    if (dst < src) {
        CalcReduceParam(table, dst, src);
        return src;
    }
    if (dst > src) {
        CalcExpandParam(table, dst, src, kScale);
        return kScale;
    }
    return 1;
}

// The line the vertical reduction adds next: the horizontal pass, or the carried line.
void SendReducing(kZoomInfo& z, const void* line)
{
    const uint32_t D = z.dstHeight;
    const uint32_t n = z.dstSamples;
    uint32_t* B = z.line[0];
    uint64_t* A = z.sum;
    if (!z.pendingFirst && !z.pendingMiddle && !z.pendingLast) {
        const uint32_t* e = z.vTable + 4 * size_t(z.nextEntry++);
        z.pendingFirst = e[1];
        z.pendingMiddle = e[2];
        z.pendingLast = e[3];
    }
    const bool carried = z.carry != 0;
    if (!carried)
        kImg_ZoomWidth(z, B, line);
    if (z.pendingFirst) {
        const uint64_t w = z.pendingFirst;
        for (uint32_t i = 0; i < n; ++i)
            A[i] = w * B[i];
        z.pendingFirst = 0;
        if (!carried)
            return;
        z.carry = 0;
        kImg_ZoomWidth(z, B, line);
    }
    if (z.pendingMiddle) {
        for (uint32_t i = 0; i < n; ++i)
            A[i] += uint64_t(D) * B[i];
        --z.pendingMiddle;
    } else if (z.pendingLast) {
        const uint64_t w = z.pendingLast;
        for (uint32_t i = 0; i < n; ++i)
            A[i] += w * B[i];
        z.pendingLast = 0;
        z.carry = z.nextEntry < D && z.vTable[4 * size_t(z.nextEntry) + 1] != D;
    }
}

// Destination samples from the vertical stage, value(i) for sample i.
template <class Sample, class Value>
void PutLine(const kZoomInfo& z, uint8_t* dst, uint32_t stride, Value value)
{
    const uint32_t C = Channels(z.format);
    if (stride == C * sizeof(Sample) && reinterpret_cast<uintptr_t>(dst) % alignof(Sample) == 0) {
        Sample* out = reinterpret_cast<Sample*>(dst);
        for (uint32_t i = 0; i < z.dstSamples; ++i)
            out[i] = Sample(value(i));
        return;
    }
    for (uint32_t k = 0, i = 0; k < z.dstWidth; ++k, dst += stride)
        for (uint32_t c = 0; c < C; ++c, ++i) {
            const Sample s = Sample(value(i));
            std::memcpy(dst + c * sizeof(Sample), &s, sizeof s);
        }
}

template <class Sample>
void Store(kZoomInfo& z, uint8_t* dst, uint32_t stride)
{
    const uint64_t d = z.vDivisor;
    if (z.dstHeight > z.srcHeight) {
        const uint64_t w0 = z.vTable[z.vTablePos], w1 = z.vTable[z.vTablePos + 1];
        z.vTablePos += 2;
        const uint32_t* newest = z.line[z.current];
        const uint32_t* older = z.line[1 - z.current];
        if (d == kScale)
            PutLine<Sample>(z, dst, stride, [&](uint32_t i) { return (older[i] * w0 + newest[i] * w1) >> 16; });
        else
            PutLine<Sample>(z, dst, stride, [&](uint32_t i) { return (older[i] * w0 + newest[i] * w1) / d; });
    } else if (z.dstHeight < z.srcHeight) {
        const uint64_t* a = z.sum;
        PutLine<Sample>(z, dst, stride, [&](uint32_t i) { return a[i] / d; });
    } else {
        const uint32_t* a = z.line[0];
        const uint32_t d32 = uint32_t(d);
        if (d32 >= 2)
            PutLine<Sample>(z, dst, stride, [&](uint32_t i) { return a[i] / d32; });
        else
            PutLine<Sample>(z, dst, stride, [&](uint32_t i) { return a[i]; });
    }
}

int32_t Read(kZoomInfo* z, void* dst, uint32_t stride, int32_t* ready)
{
    if (!z)
        return kZoomOutOfTurn;
    if (z->linesDelivered >= z->dstHeight) {
        if (ready)
            *ready = 0;
        return kZoomNoError;
    }
    if (z->linesReady == 0)
        return kZoomOutOfTurn;
    if (Is16Bit(z->format))
        Store<uint16_t>(*z, static_cast<uint8_t*>(dst), stride);
    else
        Store<uint8_t>(*z, static_cast<uint8_t*>(dst), stride);
    ++z->linesDelivered;
    --z->linesReady;
    if (ready)
        *ready = int32_t(z->linesReady);
    return kZoomNoError;
}

} // namespace

int32_t kImg_ZoomOpen(kZoomInfo** ctx, uint32_t dstWidth, uint32_t dstHeight, uint32_t srcWidth,
                      uint32_t srcHeight, uint32_t format)
{
    if (!ctx)
        return kZoomBadArgument;
    *ctx = nullptr;
    if (!dstWidth || !dstHeight || !srcWidth || !srcHeight || !IsFormat(format))
        return kZoomBadArgument;
    void* block = nullptr;
    if (kMem_NewMemory(nullptr, sizeof(kZoomInfo), &block))
        return kZoomOutOfTurn;
    kZoomInfo* z = static_cast<kZoomInfo*>(block);
    z->format = format;
    z->srcWidth = srcWidth;
    z->srcHeight = srcHeight;
    z->dstWidth = dstWidth;
    z->dstHeight = dstHeight;
    if (Channels(format) == 3 && dstWidth > UINT32_MAX / 3) {
        kImg_ZoomClose(&z);
        return kZoomTooLarge;
    }
    z->dstSamples = Channels(format) == 3 ? dstWidth * 3 : dstWidth;
    if (int32_t err = Allocate(*z)) {
        kImg_ZoomClose(&z);
        return err;
    }
    z->hDivisor = AxisDivisor(z->hTable, dstWidth, srcWidth);
    z->vDivisor = AxisDivisor(z->vTable, dstHeight, srcHeight);

    const uint64_t limit = Is16Bit(format) ? 65536 : 16777216;
    if (z->hDivisor > limit) {
        kImg_ZoomClose(&z);
        return kZoomTooLarge;
    }
    // All division at once, when a line is read, where the product of both allows it.
    const uint64_t product = uint64_t(z->hDivisor) * z->vDivisor;
    if (product <= limit) {
        z->vDivisor = uint32_t(product);
        z->hDivisor = 1;
    }
    *ctx = z;
    return kZoomNoError;
}

int32_t kImg_ZoomClose(kZoomInfo** ctx)
{
    if (!ctx || !*ctx)
        return kZoomNoError;
    kZoomInfo* z = *ctx;
    void* block = z->hTable;
    kMem_DisMemory(nullptr, &block);
    block = z->vTable;
    kMem_DisMemory(nullptr, &block);
    for (auto* line : z->line) {
        block = line;
        kMem_DisMemory(nullptr, &block);
    }
    block = z->sum;
    kMem_DisMemory(nullptr, &block);
    block = z;
    kMem_DisMemory(nullptr, &block);
    *ctx = nullptr;
    return kZoomNoError;
}

int32_t kImg_ZoomSend(kZoomInfo* z, const void* srcLine, int32_t* ready)
{
    if (!z || !srcLine || z->linesReady > 0 || z->linesReceived >= z->srcHeight)
        return kZoomOutOfTurn;
    if (z->dstHeight == z->srcHeight) {
        kImg_ZoomWidth(*z, z->line[0], srcLine);
        z->linesReady = 1;
    } else if (z->dstHeight > z->srcHeight) {
        z->current = 1 - z->current;
        kImg_ZoomWidth(*z, z->line[z->current], srcLine);
        z->linesReady = z->vTable[z->vTablePos++];
    } else {
        SendReducing(*z, srcLine);
        z->linesReady = (!z->pendingFirst && !z->pendingMiddle && !z->pendingLast) ? 1 : 0;
    }
    ++z->linesReceived;
    if (ready)
        *ready = int32_t(z->linesReady);
    return kZoomNoError;
}

int32_t kImg_ZoomRead(kZoomInfo* ctx, void* dstLine, int32_t* ready)
{
    const uint32_t pixelBytes = ctx ? (Channels(ctx->format) * (Is16Bit(ctx->format) ? 2 : 1)) : 0;
    return Read(ctx, dstLine, pixelBytes, ready);
}

int32_t kImg_ZoomRead2(kZoomInfo* ctx, void* dst, uint32_t stride, int32_t* ready)
{
    return Read(ctx, dst, stride, ready);
}
