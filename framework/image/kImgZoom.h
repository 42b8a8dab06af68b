// The band-wise resampler: scales an image to another width and height while its lines stream
// through, with memory for a few lines whatever the height. Reduction averages the covered
// source area (a box filter with exact fractional coverage); enlargement interpolates linearly,
// the first and last destination pixels falling on the first and last source pixels. The axes
// are independent, so one may shrink while the other grows.
//
// Calling order: open; for each source line send, then read while lines are ready; close. Or
// bands of lines at once (kImg_ZoomBand), which run in vertical strips over the cores: a
// resampler fed by bands is fed by bands to its end. Lines are packed (width x samples per
// pixel); 16-bit samples in host order.
#pragma once

#include <cstdint>

// Results.
enum : int32_t {
    kZoomNoError = 0,
    kZoomOutOfTurn = 769,    // also: out of memory
    kZoomBadArgument = 1776,
    kZoomTooLarge = 1777,    // sizes too large for the accumulators
};

// Pixel formats: bits per pixel.
enum : uint32_t { kZoomGray8 = 8, kZoomGray16 = 16, kZoomRGB24 = 24, kZoomRGB48 = 48 };

struct kZoomInfo {
    uint32_t format;
    uint32_t srcWidth, srcHeight;
    uint32_t dstWidth, dstHeight;
    uint32_t dstSamples;        // samples per destination line
    uint32_t linesReceived;
    uint32_t linesDelivered;
    uint32_t linesReady;
    uint32_t vTablePos;         // read position in the vertical enlargement table
    uint32_t* hTable;           // dstWidth x 4 + 4 words
    uint32_t* vTable;           // dstHeight x 4 + 4 words
    uint32_t hDivisor;
    uint32_t vDivisor;
    uint32_t current;           // which line holds the newest source line (vertical enlargement)
    uint32_t* line[2];          // horizontal pass results, dstSamples + 3 entries each
    uint64_t* sum;              // the vertical reduction's sums (reducing only)
    uint32_t carry;             // the last source line also starts the next destination line
    uint32_t pendingFirst, pendingMiddle, pendingLast;
    uint32_t nextEntry;         // vertical reduction entry of the next destination line
    // What the horizontal pass covers: every source and destination pixel, or a strip's.
    uint32_t spanSources;       // source pixels an enlargement walks
    uint32_t spanOutputs;       // destination pixels written
    uint32_t dry;               // the lines' counts only, no pixel work (how many lines a band makes)
    // The vertical strips bands run in (made at the first band), and a strip's place.
    kZoomInfo* strips;
    uint32_t stripCount;
    uint32_t stripSource;       // first source sample of the strip's pass
    uint32_t stripOutput;       // first destination sample
    uint32_t isStrip;           // a strip shares its tables with the resampler
    // A reduction's most source pixels per destination pixel, and the destination pixels
    // (from the first of the context) whose that many stay within the line.
    uint32_t hTaps, hTapsEnd;
};

int32_t kImg_ZoomOpen(kZoomInfo** ctx, uint32_t dstWidth, uint32_t dstHeight, uint32_t srcWidth,
                      uint32_t srcHeight, uint32_t format);
// A null context is accepted; *ctx becomes null.
int32_t kImg_ZoomClose(kZoomInfo** ctx);
// Consumes the next source line; *ready = destination lines now readable.
int32_t kImg_ZoomSend(kZoomInfo* ctx, const void* srcLine, int32_t* ready);
// Writes the next destination line; *ready = lines still readable. After the last line 0 and
// nothing written.
int32_t kImg_ZoomRead(kZoomInfo* ctx, void* dstLine, int32_t* ready);
// As kImg_ZoomRead with pixel k at dst + k x stride bytes.
int32_t kImg_ZoomRead2(kZoomInfo* ctx, void* dst, uint32_t stride, int32_t* ready);
// The destination lines the next `rows` source lines make.
uint32_t kImg_ZoomLinesFrom(const kZoomInfo* ctx, uint32_t rows);
// Sends `rows` source lines (srcRowBytes apart) and reads every destination line they make
// into dst (dstRowBytes apart, room for dstRows lines): what sending and reading line by line
// gives, the pixels in vertical strips on the cores. *produced = lines written.
int32_t kImg_ZoomBand(kZoomInfo* ctx, const void* src, uint32_t srcRowBytes, uint32_t rows, void* dst,
                      uint32_t dstRowBytes, uint64_t dstRows, uint32_t* produced);

// The tables, four words per destination pixel or line.
// Reduction: {first source index, its weight, whole units after it, weight of the last partial
// unit}, weights in 1/dst of a source unit; a zero entry at the end.
void CalcReduceParam(uint32_t* table, uint32_t dst, uint32_t src);
// Enlargement: one group per source unit s, a count and that many (weight of s-1, weight of s)
// pairs summing to scale. 0, or 769 when the counts do not add up to dst or dst <= src.
int32_t CalcExpandParam(uint32_t* table, uint32_t dst, uint32_t src, uint32_t scale);

// Zero-filled blocks of the resampler (the context argument is ignored).
int32_t kMem_NewMemory(void* memoryContext, uint64_t size, void** block);
int32_t kMem_DisMemory(void* memoryContext, void** block);
