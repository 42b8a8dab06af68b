// The resampler's context, its horizontal pass and the line handshake.
//
// Sums stay exact: a horizontal pass result fits 32 bits within the limits checked at open
// (source width times the largest sample), and the vertical reduction sums in 64 bits, so
// reductions of any height give the average they describe. Both divisors fold into one only
// when their true product is within the limit.
#include "framework/image/kImgZoom.h"

#include "framework/image/ExactQuotient.h"

#include "libs/parallel/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

constexpr uint32_t kScale = 65536;

// A strip gets at least this many destination samples of a line.
constexpr uint32_t kStripSamples = 4096;

// a / d, exactly, without an integer division: a stays below 2^53 and the quotient below 2^16
// here (a sample's average), so the double quotient is off by less than 2^-36, while a quotient
// that is not whole lies at least 1/d (d below 2^32) from the next whole number.
inline uint32_t Quotient(uint64_t a, uint64_t d) { return uint32_t(double(a) / double(d)); }

// The largest sample of the format.
uint32_t MaxSample(uint32_t format);

// out[i] = value(i) / d for n values, none above the largest sample times d (an average's
// numerator): as an exact multiply where the bound allows, which vectorises.
template <class Out, class Value>
inline void DivideAll(Out* out, uint32_t n, uint64_t d, uint32_t format, Value value)
{
    const ExactQuotient q(uint32_t(d), ExactQuotient::BitsFor(uint64_t(MaxSample(format)) * d));
    if (d <= UINT32_MAX && q.Exact())
        for (uint32_t i = 0; i < n; ++i)
            out[i] = Out(q(uint32_t(value(i))));
    else
        for (uint32_t i = 0; i < n; ++i)
            out[i] = Out(Quotient(value(i), d));
}

bool IsFormat(uint32_t format)
{
    return format == kZoomGray8 || format == kZoomGray16 || format == kZoomRGB24 || format == kZoomRGB48;
}
uint32_t Channels(uint32_t format) { return (format == kZoomRGB24 || format == kZoomRGB48) ? 3 : 1; }
bool Is16Bit(uint32_t format) { return format == kZoomGray16 || format == kZoomRGB48; }
uint32_t MaxSample(uint32_t format) { return Is16Bit(format) ? 65535 : 255; }

template <class Sample, int C>
void ExpandWidth(const kZoomInfo& z, uint32_t* out, const Sample* src)
{
    const uint32_t* t = z.hTable;
    for (uint32_t s = 0; s < z.spanSources; ++s) {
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

// Reduction by K source pixels per destination pixel at most (its first, whole and last
// units, zero-weighted past the last), without branches, for destination pixels [0, end).
template <class Sample, int C, int K>
void ReduceWidthTaps(const kZoomInfo& z, uint32_t* out, const Sample* src, uint32_t end)
{
    const uint32_t D = z.dstWidth;
    const uint32_t* t = z.hTable;
    for (uint32_t i = 0; i < end; ++i, t += 4, out += C) {
        const Sample* p = src + size_t(t[0]) * C;
        const uint32_t m = t[2];
        uint32_t w[K];
        for (uint32_t j = 0; j < uint32_t(K); ++j)
            w[j] = j == 0 ? t[1] : j <= m ? D : j == m + 1 ? t[3] : 0;
        for (int c = 0; c < C; ++c) {
            uint32_t v = 0;
            for (int j = 0; j < K; ++j)
                v += uint32_t(p[j * C + c]) * w[j];
            out[c] = v;
        }
    }
}

template <class Sample, int C>
void ReduceWidth(const kZoomInfo& z, uint32_t* out, const Sample* src)
{
    const uint32_t D = z.dstWidth;
    const uint32_t* t = z.hTable;
    uint32_t i = 0;
    switch (z.hTaps) {
    case 2: ReduceWidthTaps<Sample, C, 2>(z, out, src, i = z.hTapsEnd); break;
    case 3: ReduceWidthTaps<Sample, C, 3>(z, out, src, i = z.hTapsEnd); break;
    case 4: ReduceWidthTaps<Sample, C, 4>(z, out, src, i = z.hTapsEnd); break;
    default: break;
    }
    t += 4 * size_t(i);
    out += size_t(i) * C;
    for (; i < z.spanOutputs; ++i, t += 4) {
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
        DivideAll(out, z.dstSamples, z.hDivisor, z.format, [out](uint32_t i) { return out[i]; });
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

// The source pixels a reduced destination pixel takes at most, and how many destination
// pixels from the first can read that many without passing the line's end.
void CountTaps(kZoomInfo& z)
{
    uint32_t most = 0;
    for (uint32_t i = 0; i < z.dstWidth; ++i)
        most = std::max(most, z.hTable[4 * size_t(i) + 2] + 2);
    z.hTaps = most;
    uint32_t end = z.dstWidth;
    while (end > 0 && uint64_t(z.hTable[4 * size_t(end - 1)]) + most > z.srcWidth)
        --end;
    z.hTapsEnd = end;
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
    const uint32_t n = z.dry ? 0 : z.dstSamples;
    uint32_t* B = z.line[0];
    uint64_t* A = z.sum;
    if (!z.pendingFirst && !z.pendingMiddle && !z.pendingLast) {
        const uint32_t* e = z.vTable + 4 * size_t(z.nextEntry++);
        z.pendingFirst = e[1];
        z.pendingMiddle = e[2];
        z.pendingLast = e[3];
    }
    const bool carried = z.carry != 0;
    if (!carried && n)
        kImg_ZoomWidth(z, B, line);
    if (z.pendingFirst) {
        const uint64_t w = z.pendingFirst;
        for (uint32_t i = 0; i < n; ++i)
            A[i] = w * B[i];
        z.pendingFirst = 0;
        if (!carried)
            return;
        z.carry = 0;
        if (n)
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
    for (uint32_t k = 0, i = 0; k < z.spanOutputs; ++k, dst += stride)
        for (uint32_t c = 0; c < C; ++c, ++i) {
            const Sample s = Sample(value(i));
            std::memcpy(dst + c * sizeof(Sample), &s, sizeof s);
        }
}

// Destination samples value(i) / d.
template <class Sample, class Value>
void PutQuotients(const kZoomInfo& z, uint8_t* dst, uint32_t stride, uint64_t d, Value value)
{
    const ExactQuotient q(uint32_t(d), ExactQuotient::BitsFor(uint64_t(MaxSample(z.format)) * d));
    if (d <= UINT32_MAX && q.Exact())
        PutLine<Sample>(z, dst, stride, [&](uint32_t i) { return q(uint32_t(value(i))); });
    else
        PutLine<Sample>(z, dst, stride, [&](uint32_t i) { return Quotient(value(i), d); });
}

template <class Sample>
void Store(kZoomInfo& z, uint8_t* dst, uint32_t stride)
{
    const uint64_t d = z.vDivisor;
    if (z.dstHeight > z.srcHeight) {
        const uint64_t w0 = z.vTable[z.vTablePos], w1 = z.vTable[z.vTablePos + 1];
        z.vTablePos += 2;
        if (z.dry)
            return;
        const uint32_t* newest = z.line[z.current];
        const uint32_t* older = z.line[1 - z.current];
        if (d == kScale)
            PutLine<Sample>(z, dst, stride, [&](uint32_t i) { return (older[i] * w0 + newest[i] * w1) >> 16; });
        else
            PutQuotients<Sample>(z, dst, stride, d, [&](uint32_t i) { return older[i] * w0 + newest[i] * w1; });
    } else if (z.dry) {
        return;
    } else if (z.dstHeight < z.srcHeight) {
        const uint64_t* a = z.sum;
        PutQuotients<Sample>(z, dst, stride, d, [&](uint32_t i) { return a[i]; });
    } else {
        const uint32_t* a = z.line[0];
        if (d >= 2)
            PutQuotients<Sample>(z, dst, stride, d, [&](uint32_t i) { return a[i]; });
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
    z->spanSources = srcWidth;
    z->spanOutputs = dstWidth;
    if (int32_t err = Allocate(*z)) {
        kImg_ZoomClose(&z);
        return err;
    }
    z->hDivisor = AxisDivisor(z->hTable, dstWidth, srcWidth);
    z->vDivisor = AxisDivisor(z->vTable, dstHeight, srcHeight);
    if (dstWidth < srcWidth)
        CountTaps(*z);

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
    void* block = nullptr;
    for (uint32_t k = 0; z->strips && k < z->stripCount; ++k) {
        kZoomInfo* strip = &z->strips[k];
        for (auto* line : strip->line) {
            block = line;
            kMem_DisMemory(nullptr, &block);
        }
        block = strip->sum;
        kMem_DisMemory(nullptr, &block);
    }
    block = z->strips;
    kMem_DisMemory(nullptr, &block);
    if (!z->isStrip) {
        block = z->hTable;
        kMem_DisMemory(nullptr, &block);
        block = z->vTable;
        kMem_DisMemory(nullptr, &block);
    }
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
    // Once bands run in strips, the whole context holds no lines of its own.
    if (!z || !srcLine || z->linesReady > 0 || z->linesReceived >= z->srcHeight || (z->strips && !z->dry))
        return kZoomOutOfTurn;
    if (z->dstHeight == z->srcHeight) {
        if (!z->dry)
            kImg_ZoomWidth(*z, z->line[0], srcLine);
        z->linesReady = 1;
    } else if (z->dstHeight > z->srcHeight) {
        z->current = 1 - z->current;
        if (!z->dry)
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

namespace {

// Every source line through the context, its destination lines read into dst; the count.
int32_t SendAndRead(kZoomInfo& z, const uint8_t* src, uint32_t srcRowBytes, uint32_t rows, uint8_t* dst,
                    uint32_t dstRowBytes, uint32_t* produced)
{
    const uint32_t pixelBytes = Channels(z.format) * (Is16Bit(z.format) ? 2 : 1);
    uint32_t lines = 0;
    for (uint32_t r = 0; r < rows; ++r) {
        int32_t ready = 0;
        if (int32_t err = kImg_ZoomSend(&z, src + size_t(r) * srcRowBytes, &ready))
            return err;
        while (ready > 0) {
            if (int32_t err = Read(&z, dst ? dst + size_t(lines) * dstRowBytes : nullptr, pixelBytes, &ready))
                return err;
            ++lines;
        }
    }
    *produced = lines;
    return kZoomNoError;
}

// The vertical strips of the resampler, made when its first band comes (before any line): each
// a context of its own over some destination pixels, the tables shared, the vertical state the
// same as the whole one's line for line. Parts of a strip's pass read no pixel another strip
// writes, so the strips give what the whole does.
int32_t MakeStrips(kZoomInfo& z)
{
    const uint32_t C = Channels(z.format);
    const uint32_t most = std::max<uint32_t>(1, z.dstSamples / kStripSamples);
    const uint32_t count = std::min<uint32_t>(parallel::MaxThreads(), most);
    if (count < 2)
        return kZoomNoError;
    void* block = nullptr;
    if (kMem_NewMemory(nullptr, sizeof(kZoomInfo) * uint64_t(count), &block))
        return kZoomOutOfTurn;
    z.strips = static_cast<kZoomInfo*>(block);
    z.stripCount = count;
    const bool expand = z.dstWidth > z.srcWidth, reduce = z.dstWidth < z.srcWidth;
    // An enlargement's strips start at source pixels: the destination pixels each source
    // pixel's group makes, counted along the table.
    const uint32_t* group = z.hTable;
    uint32_t groupSource = 0, groupOutput = 0;
    for (uint32_t k = 0; k < count; ++k) {
        kZoomInfo& strip = z.strips[k];
        strip = z;
        strip.strips = nullptr;
        strip.stripCount = 0;
        strip.isStrip = 1;
        strip.line[0] = strip.line[1] = nullptr;
        strip.sum = nullptr;
        uint32_t first, end;
        if (expand) {
            const uint32_t s0 = uint32_t(uint64_t(z.srcWidth) * k / count), s1 = uint32_t(uint64_t(z.srcWidth) * (k + 1) / count);
            for (; groupSource < s0; ++groupSource) {
                groupOutput += group[0];
                group += 1 + 2 * group[0];
            }
            strip.hTable = const_cast<uint32_t*>(group);
            strip.spanSources = s1 - s0;
            strip.stripSource = s0 * C;
            first = groupOutput;
            const uint32_t* walk = group;
            end = groupOutput;
            for (uint32_t s = s0; s < s1; ++s) {
                end += walk[0];
                walk += 1 + 2 * walk[0];
            }
        } else {
            first = uint32_t(uint64_t(z.dstWidth) * k / count);
            end = uint32_t(uint64_t(z.dstWidth) * (k + 1) / count);
            strip.hTable = reduce ? z.hTable + 4 * size_t(first) : z.hTable;
            strip.stripSource = reduce ? 0 : first * C;
            strip.hTapsEnd = std::min(end, std::max(z.hTapsEnd, first)) - first;
        }
        strip.spanOutputs = end - first;
        strip.stripOutput = first * C;
        strip.dstSamples = (end - first) * C;
        const uint64_t lineWords = uint64_t(strip.dstSamples) + 3;
        for (int l = 0; l < 2; ++l) {
            if (kMem_NewMemory(nullptr, lineWords * 4, &block))
                return kZoomOutOfTurn;
            strip.line[l] = static_cast<uint32_t*>(block);
        }
        if (z.dstHeight < z.srcHeight) {
            if (kMem_NewMemory(nullptr, lineWords * 8, &block))
                return kZoomOutOfTurn;
            strip.sum = static_cast<uint64_t*>(block);
        }
    }
    return kZoomNoError;
}

} // namespace

uint32_t kImg_ZoomLinesFrom(const kZoomInfo* ctx, uint32_t rows)
{
    if (!ctx)
        return 0;
    kZoomInfo probe = *ctx;
    probe.dry = 1;
    probe.strips = nullptr;
    const uint8_t any = 0;
    uint32_t lines = 0;
    // The source pointer is not read: no pixel work is done.
    SendAndRead(probe, &any, 0, rows, nullptr, 0, &lines);
    return lines;
}

int32_t kImg_ZoomBand(kZoomInfo* z, const void* src, uint32_t srcRowBytes, uint32_t rows, void* dst,
                      uint32_t dstRowBytes, uint64_t dstRows, uint32_t* produced)
{
    if (!z || !src || !dst || !produced || z->dry || z->isStrip)
        return kZoomBadArgument;
    *produced = 0;
    const uint32_t lines = kImg_ZoomLinesFrom(z, rows);
    if (lines > dstRows)
        return kZoomBadArgument;
    const auto* in = static_cast<const uint8_t*>(src);
    auto* out = static_cast<uint8_t*>(dst);
    if (!z->strips && z->linesReceived == 0)
        if (int32_t err = MakeStrips(*z))
            return err;
    if (!z->strips)
        return SendAndRead(*z, in, srcRowBytes, rows, out, dstRowBytes, produced);

    const uint32_t sampleBytes = Is16Bit(z->format) ? 2 : 1;
    std::atomic<int32_t> failure{kZoomNoError};
    parallel::Split(z->stripCount, 1).Run([&](size_t, size_t first, size_t end) {
        for (size_t k = first; k < end; ++k) {
            kZoomInfo& strip = z->strips[k];
            uint32_t made = 0;
            const int32_t err = SendAndRead(strip, in + size_t(strip.stripSource) * sampleBytes, srcRowBytes, rows,
                                            out + size_t(strip.stripOutput) * sampleBytes, dstRowBytes, &made);
            if (err || made != lines)
                failure.store(err ? err : kZoomOutOfTurn);
        }
    });
    // The whole context follows the strips' lines, so that later counts stay true.
    z->dry = 1;
    uint32_t counted = 0;
    const uint8_t any = 0;
    SendAndRead(*z, &any, 0, rows, nullptr, 0, &counted);
    z->dry = 0;
    if (const int32_t err = failure.load())
        return err;
    *produced = lines;
    return kZoomNoError;
}
