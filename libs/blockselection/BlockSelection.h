#pragma once
// The block-selection library: document-layout analysis of a one-bit page. It finds the blocks
// of a page (text, photos, tables, frames, rules, drawings) and writes them, with their kinds,
// into the caller's work buffer. Process-wide parameters; one call at a time, not reentrant.
//
// The caller describes the page (KRT9b_IMAGE), the part of it to analyse (KRT9b_AREA) and
// hands over a work buffer, which receives the result: a 16-byte header and one 48-byte record
// per block, laid out as the KRT9b_RESULT_* and KRT9b_BLOCK_* offsets below say (host byte
// order). Blocks come in reading order: top to bottom, then left to right.

#include <cstddef>
#include <cstdint>

#define KRT9B_EXPORT extern "C" __attribute__((visibility("default")))

// The page: rows of rowBytes bytes, eight pixels a byte, the most significant bit first.
struct KRT9b_IMAGE {
    const uint8_t* bits;
    uint32_t rowBytes;
    uint32_t width;       // pixels, 1 to 65535
    uint32_t height;      // rows, 1 to 65535
    uint32_t resolution;  // dpi, 1 to 65535; sizes of text, rules and gutters scale with it
    uint32_t bitsPerPixel; // 1
};
static_assert(offsetof(KRT9b_IMAGE, bits) == 0);
static_assert(offsetof(KRT9b_IMAGE, rowBytes) == sizeof(void*));
static_assert(offsetof(KRT9b_IMAGE, bitsPerPixel) == sizeof(void*) + 16);

// The part of the page to analyse, in pixels, edges included; cut to the page.
struct KRT9b_AREA {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
static_assert(sizeof(KRT9b_AREA) == 16);

// Result header.
inline constexpr size_t KRT9b_RESULT_VERSION = 0;      // u16, 1
inline constexpr size_t KRT9b_RESULT_RECORD_SIZE = 2;  // u16, 48
inline constexpr size_t KRT9b_RESULT_COUNT = 4;        // u16, number of block records
inline constexpr size_t KRT9b_RESULT_TEXT_HEIGHT = 6;  // u16, typical character height of the page, pixels
inline constexpr size_t KRT9b_RESULT_BYTES = 8;        // u32, bytes of the buffer written
inline constexpr size_t KRT9b_RESULT_HEADER_SIZE = 16; // the records follow
inline constexpr uint16_t KRT9b_RESULT_VERSION_1 = 1;

// Block record.
inline constexpr size_t KRT9b_BLOCK_NUMBER = 0;       // u16, 1-based, in reading order
inline constexpr size_t KRT9b_BLOCK_X = 2;            // u16, left edge
inline constexpr size_t KRT9b_BLOCK_Y = 4;            // u16, top edge
inline constexpr size_t KRT9b_BLOCK_WIDTH = 6;        // u16
inline constexpr size_t KRT9b_BLOCK_HEIGHT = 8;       // u16
inline constexpr size_t KRT9b_BLOCK_KIND = 10;        // u16, KRT9b_KIND_*
inline constexpr size_t KRT9b_BLOCK_LINES = 12;       // u16, text lines; table rows
inline constexpr size_t KRT9b_BLOCK_COLUMNS = 14;     // u16, table columns
inline constexpr size_t KRT9b_BLOCK_LINE_HEIGHT = 16; // u16, text: typical line height, pixels
inline constexpr size_t KRT9b_BLOCK_DENSITY = 18;     // u16, black pixels per 1000 of the block
inline constexpr size_t KRT9b_BLOCK_BLACK = 20;       // u32, black pixels
inline constexpr size_t KRT9b_BLOCK_TRANSITIONS = 24; // u32, white-to-black changes along the rows
inline constexpr size_t KRT9b_BLOCK_RECORD_SIZE = 48; // bytes 28 to 47 are zero

// Block kinds (0 and 1 are never written).
inline constexpr uint16_t KRT9b_KIND_RULE = 2;    // a thin straight line, horizontal or vertical
inline constexpr uint16_t KRT9b_KIND_FRAME = 3;   // a ruled box; what it holds is found on its own
inline constexpr uint16_t KRT9b_KIND_TEXT = 4;    // lines of characters: body text, headings, captions
inline constexpr uint16_t KRT9b_KIND_PHOTO = 5;   // a continuous-tone or halftone picture
inline constexpr uint16_t KRT9b_KIND_TABLE = 6;   // a ruled grid with what its cells hold
inline constexpr uint16_t KRT9b_KIND_DRAWING = 7; // line art: a large sparse figure that is not text

// Status of both calls.
inline constexpr int32_t KRT9b_OK = 0;
inline constexpr int32_t KRT9b_ERR_ARGUMENT = 1;    // a null pointer, or options not 0
inline constexpr int32_t KRT9b_ERR_IMAGE = 2;       // bits per pixel, sizes or row bytes unusable
inline constexpr int32_t KRT9b_ERR_AREA = 3;        // the area holds no pixel of the page
inline constexpr int32_t KRT9b_ERR_NO_MEMORY = 4;   // the working memory could not be had
inline constexpr int32_t KRT9b_ERR_PARAMETER = 5;   // an unknown parameter or a value out of range
inline constexpr int32_t KRT9b_ERR_WORK_SIZE = 7;   // the work buffer cannot hold the result

// Parameters, kept until changed.
// Which bit value is black: 1 (the default) or 0.
inline constexpr int32_t KRT9b_PARAM_BLACK_BIT = 0;
// Share of black, in 1/256, from which a large block that is not text counts as a photo rather
// than a drawing: 1 to 256, default 128.
inline constexpr int32_t KRT9b_PARAM_PHOTO_DENSITY = 513;
// Most working memory one call may take, in MiB: 1 to 65535, default 512. Beyond it the call
// answers KRT9b_ERR_NO_MEMORY.
inline constexpr int32_t KRT9b_PARAM_MEMORY_LIMIT = 768;

KRT9B_EXPORT int32_t KRT9b_setParameter(int32_t id, int32_t value);

// Analyses the area of the page and writes the result into work (workSize bytes).
KRT9B_EXPORT int32_t KRT9b_doBlockSelection(const KRT9b_IMAGE* image, const KRT9b_AREA* area,
                                            void* work, uint32_t workSize, int32_t options);
