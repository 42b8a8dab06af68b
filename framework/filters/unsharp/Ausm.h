// The adaptive unsharp mask with its edge-preserving pre-filter: one job at a time per
// process, opened by AusmInit, fed band by band through AusmExec and closed by AusmEnd. The
// strengths come from module 0x10100 of the image-processing parameter file, which the caller
// lends for the length of each call and which is only read.
#pragma once

#include <cstddef>

#include "platform/core/MacTypes.h"

namespace ausm {

#pragma pack(push, 1)

// An image, a band of it or the rows written by a call.
struct tagAUSM_IMAGE_INFO {
    UInt32 width;           // pixels per row
    UInt32 rowBytes;
    UInt32 height;          // rows
    UInt32 xResolution;
    UInt32 yResolution;
    UInt8 channels;         // 1 or 3, interleaved
    UInt8 bitsPerChannel;   // 8 or 16 (16-bit samples in host order)
};

// What the caller asks for; it picks the parameter row.
struct tagAUSM_PARAM {
    UInt8 sourceKind;       // 0 print on the glass, 1 film
    UInt8 usmMode;          // 0..2, compared for film only
    UInt8 filmSubKind;      // 0..1 (1 negative), compared for film only
    UInt8 reserved;
    UInt16 documentType;    // only bits 0xF000 count
    UInt16 rmsFlag;         // 0..1
    UInt16 selector;
};

#pragma pack(pop)

static_assert(sizeof(tagAUSM_IMAGE_INFO) == 22);
static_assert(offsetof(tagAUSM_IMAGE_INFO, rowBytes) == 4);
static_assert(offsetof(tagAUSM_IMAGE_INFO, height) == 8);
static_assert(offsetof(tagAUSM_IMAGE_INFO, xResolution) == 12);
static_assert(offsetof(tagAUSM_IMAGE_INFO, yResolution) == 16);
static_assert(offsetof(tagAUSM_IMAGE_INFO, channels) == 20);
static_assert(offsetof(tagAUSM_IMAGE_INFO, bitsPerChannel) == 21);
static_assert(sizeof(tagAUSM_PARAM) == 10);
static_assert(offsetof(tagAUSM_PARAM, documentType) == 4);
static_assert(offsetof(tagAUSM_PARAM, rmsFlag) == 6);
static_assert(offsetof(tagAUSM_PARAM, selector) == 8);

// Results: 0 success, else the first failure found.
enum : int {
    kAusmNoError = 0,
    kAusmBufferSize = 16,       // source or destination smaller than the band needs
    kAusmWidth = 32,
    kAusmRowBytes = 33,
    kAusmHeight = 34,
    kAusmXResolution = 35,
    kAusmYResolution = 36,
    kAusmResolutionsDiffer = 37,
    kAusmChannels = 38,
    kAusmBits = 39,
    kAusmSourceKind = 48,
    kAusmUsmMode = 49,
    kAusmFilmSubKind = 50,
    kAusmRmsFlag = 51,
    kAusmDocumentType = 52,
    kAusmNullPointer = 64,
    kAusmNoData = 208,
    kAusmBadHeader = 209,
    kAusmFileSize = 210,
    kAusmNoModule = 211,
    kAusmModuleSize = 212,
    kAusmModuleTag = 213,
    kAusmNoProduct = 214,
    kAusmProductSize = 215,
    kAusmProductBlock = 216,    // also: no row for the request, loaded values out of range
    kAusmNoMemory = 224,
    kAusmState = 240,
};

// Modes of AusmParamAccess.
enum : unsigned long {
    kAusmAccessWrite = 0,       // refused: the parameter file is borrowed and read-only
    kAusmAccessRead = 1,
    kAusmAccessCurve = 2,
};

struct tagSEEP_AUSM_DATA;   // AusmData.h

int AusmInit(void* data, unsigned long size, char* productId, tagAUSM_PARAM* param,
             tagAUSM_IMAGE_INFO* src, tagAUSM_IMAGE_INFO* dst);
int AusmExec(void* src, unsigned long srcSize, tagAUSM_IMAGE_INFO* band, void* dst,
             unsigned long dstSize, tagAUSM_IMAGE_INFO* out);
int AusmEnd();
// record points to a tagSEEP_AUSM_DATA.
int AusmParamAccess(void* record, tagAUSM_IMAGE_INFO* info, tagAUSM_PARAM* param,
                    char* productId, void* data, unsigned long size, unsigned long mode);

} // namespace ausm
