// A line-streamed convolution: lines go in one at a time, and each filtered line comes out once
// the lines below it that the kernel reaches have arrived; the last line fed releases the rest.
// At the image's edges the kernel's taps outside the image are dropped from both the sum and
// the divisor, so an edge pixel is the weighted mean of the pixels that exist. Images with no
// more lines than the kernel has rows pass through unchanged.
//
// Samples are 8-bit (1 or 3 bytes a pixel) or 16-bit in host order (2 or 6 bytes a pixel).
#pragma once

#include "platform/core/MacTypes.h"

// A convolution kernel: the first rows x columns coefficients of the 10 x 10 array, row after
// row. Every used coefficient must be positive.
struct FilterParam {
    SInt8 columns;
    SInt8 rows;
    SInt8 coefficients[10][10];
};

inline constexpr UInt32 kFilterCheckWord = 0x11992288;

// The state of one open filter.
struct FilterInfo {
    UInt32 checkWord;  // kFilterCheckWord while open, 0 when closed
    UInt32 lineBytes;
    UInt32 width;
    UInt32 lines;
    UInt32 bytesPerPixel;
    unsigned char* buffer;  // one block holding every row buffer
    unsigned char* inputRows[10];  // the first rows used, oldest first
    unsigned char* outputRows[5];  // the first (rows + 1) / 2 used
    SInt32 rowLine[10];  // the image line each input row holds; -1 for a padding row
    UInt8 halfColumns;  // (columns + 1) / 2
    UInt8 halfRows;  // (rows + 1) / 2
    UInt8 columns;
    UInt8 rows;
    UInt8 columnsHalf;  // columns / 2
    UInt8 rowsLast;  // rows - 1
    UInt32 border;  // where a line's first pixel sits in a row buffer
    UInt32 paddedWidth;  // half columns + width
    UInt32 nextLine;  // the next input line, from 0; 0xFFFFFFFF after the last
    UInt32 ready;  // filtered lines waiting to be read
};

// Results of the routines.
enum : SInt32 {
    kFilterOK = 0,
    kFilterNoMemory = 1,
    kFilterBadCheckWord = 2,
    kFilterNothingReady = 3,
    kFilterBadKernel = 4,  // a kernel over 10 x 10, empty, or with a coefficient not above 0
};

// The kernel of the filter opened last, which the convolution reads.
extern const FilterParam* sMatrix;

SInt32 kImg_FilterOpen(FilterInfo* info, SInt32 lineBytes, SInt32 width, SInt32 lines, SInt32 bytesPerPixel,
                       const FilterParam* kernel);
// Feeds one line; ready receives the filtered lines now waiting.
SInt32 kImg_FilterSend(FilterInfo* info, const unsigned char* line, SInt32* ready);
// Takes the oldest filtered line.
SInt32 kImg_FilterRead(FilterInfo* info, unsigned char* line, SInt32* ready);
SInt32 kImg_FilterClose(FilterInfo* info);

// The kernel for pixel x of the line the input rows make now, the taps outside the image set to
// 0; answers their sum (the divisor).
UInt32 kImg_GetDivAndMatrix(const FilterInfo* info, SInt32 x, SInt8 (*matrix)[10][10]);
// Computes the next filtered line into output row `ready`.
void calcFilterInfo(FilterInfo* info);
// The same, with the kernel made for every pixel as kImg_GetDivAndMatrix makes it: the
// reference the per-line form must match bit for bit.
void calcFilterInfoReference(FilterInfo* info);
