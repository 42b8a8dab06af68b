#pragma once
// Mirel, the back-light correction library: lifts the shadows of a back-lit photograph (a
// subject dark against a bright background) where they lie, leaving the bright parts and the
// contrast inside each part as they were. The image is analysed whole (its tone histogram and
// a map of local brightness), then corrected row by row, either in memory or from one file
// into another. Tuned by module 0x10B00 of the image-processing parameter file.
//
// Calling order: MIREL_Initialize on work memory of MIREL_WORK_SIZE() bytes, MIREL_Correction,
// MIREL_Terminate (always, whatever the results). One image per work area.

#include <cstddef>
#include <cstdint>

#define MIREL_EXPORT extern "C" __attribute__((visibility("default")))

// The image. Rows are packed: width x channels x bits / 8 bytes; 16-bit samples in host order.
struct MIREL_IMAGEINFO {
    uint16_t width;
    uint16_t height;
    uint16_t left, top;           // the area the analysis looks at; a zero size: the whole image
    uint16_t areaWidth, areaHeight;
    uint16_t storage;             // kMirelInFiles: source and destination are files
    uint8_t colorKind;            // 0 RGB, kMirelGray grey
    uint8_t bits;                 // 8 or 16 per sample
};
static_assert(sizeof(MIREL_IMAGEINFO) == 16);
static_assert(offsetof(MIREL_IMAGEINFO, storage) == 12 && offsetof(MIREL_IMAGEINFO, colorKind) == 14);

// Pixels in memory, or a file by its POSIX path (kind kMirelInFiles).
struct MIREL_BUFFER {
    void* data;
    uint32_t reserved;
    uint16_t kind;
    uint16_t spare;
};

struct MIREL_PROGHINT {
    uint32_t done;   // rows worked so far, over both passes
    uint32_t total;  // twice the height
};

// Progress; any value but 0 stops the correction (kMirelStopped).
typedef int32_t (*MIREL_CALLBACK)(void* data, MIREL_PROGHINT* hint);

enum : uint16_t { kMirelInFiles = 101 };
enum : uint8_t { kMirelGray = 101 };

// What the image is: the levels of the parameter rows are 0, 1, 2.
enum : uint16_t { kMirelPositiveFilm = 0, kMirelNegativeFilm = 1, kMirelPrint = 2 };

// Results.
enum : int32_t {
    kMirelNoError = 0,
    kMirelNotApplied = 1,      // the image is outside what the correction takes (size, format, no tuning)
    kMirelBadArgument = 2,     // null pointers, a work area not initialised, buffers unlike the image
    kMirelNoMemory = 18,
    kMirelNotBacklit = 26,     // no back-lit subject: nothing to correct, the image is left
    kMirelFileError = 30,      // a file that cannot be read or written, or is shorter than the image
    kMirelStopped = 40,        // the callback asked to stop
};

MIREL_EXPORT uint32_t MIREL_WORK_SIZE(void);
MIREL_EXPORT int32_t MIREL_Initialize(void* work, uint16_t kind, uint16_t level, uint16_t reserved,
                                      const char* productId, const MIREL_IMAGEINFO* image,
                                      uint32_t paramSize, const void* paramData);
// Reads the source twice (analysis, then correction) and writes the destination once; a
// destination equal to the source corrects in place. The callback is called at least every
// rowsPerCall rows.
MIREL_EXPORT int32_t MIREL_Correction(void* work, uint16_t kind, uint16_t level, uint16_t reserved,
                                      const char* productId, MIREL_BUFFER* source,
                                      MIREL_BUFFER* destination, const MIREL_IMAGEINFO* image,
                                      MIREL_CALLBACK callback, void* callbackData,
                                      uint32_t rowsPerCall, uint32_t paramSize, const void* paramData);
MIREL_EXPORT int32_t MIREL_Terminate(void* work);
