// Image-based dust and scratch reduction of final images, band by band. The document type
// picks the method through the parameter file: a photo method that replaces pixels standing
// out of a smooth neighbourhood by the local median, a text method that paints out isolated
// specks on a uniform background, or a plain copy. One job at a time per process (all state
// is static): Vora2BandHeight, then Vora2Execute for every band in image order, Vora2Cancel
// when the image goes away.
#pragma once

#include <cstddef>

#include "platform/core/MacTypes.h"

namespace vora2 {

#pragma pack(push, 1)
// One band of rows; crosses the interface with the final-image pipeline.
struct tagVORA2_IMAGE_INFO {
    UInt32 width;           // pixels per row
    UInt32 bytesPerLine;    // at least width x bitsPerPixel / 8
    UInt32 lines;           // rows in the band
    UInt32 left;            // 0
    UInt32 top;             // image row of the first row; 0xFFFFFFFF from the caller
    UInt32 xResolution;
    UInt32 yResolution;     // equal to xResolution
    UInt16 bitsPerPixel;    // 8, 16 (grey), 24, 48 (colour); 16-bit samples in host order
    UInt16 bandFlags;       // kFirstBand, kLastBand
};
#pragma pack(pop)
static_assert(sizeof(tagVORA2_IMAGE_INFO) == 32);
static_assert(offsetof(tagVORA2_IMAGE_INFO, top) == 16);
static_assert(offsetof(tagVORA2_IMAGE_INFO, bitsPerPixel) == 28);
static_assert(offsetof(tagVORA2_IMAGE_INFO, bandFlags) == 30);

constexpr UInt16 kFirstBand = 1;
constexpr UInt16 kLastBand = 2;
constexpr UInt32 kTopFromLibrary = 0xFFFFFFFF;

enum : int {
    kVora2NoError = 0,
    kVora2Width = 16,
    kVora2BytesPerLine = 17,
    kVora2Lines = 18,
    kVora2Left = 19,
    kVora2Top = 20,
    kVora2NoResolution = 21,    // the scan resolution is not in the block's list
    kVora2Resolutions = 23,     // x and y resolution differ
    kVora2PixelSize = 24,
    kVora2BandFlags = 25,
    kVora2Level = 32,
    kVora2DocumentType = 48,
    kVora2NullPointer = 64,
    kVora2NoMemory = 224,
    kVora2WrongState = 240,
    kVora2Inconsistent = 241,
};

// Rows by which a destination band may exceed its source band, for sizing the destination.
int Vora2BandHeight(UInt32* extraLines, UInt32 xResolution, UInt32 yResolution, UInt16 level,
                    UInt16 documentType, const char* productId, const void* paramData,
                    UInt32 paramSize);

// Processes one band into dst ((lines + extraLines) x bytesPerLine bytes) and describes the
// rows written in dstInfo. With dst null only dstInfo is filled. Writes srcInfo->top.
int Vora2Execute(tagVORA2_IMAGE_INFO* dstInfo, void* dst, tagVORA2_IMAGE_INFO* srcInfo,
                 const void* src, UInt16 level, SInt16 documentType, const char* productId,
                 const void* paramData, UInt32 paramSize);

// Frees the rows kept between bands and closes the job.
int Vora2Cancel();

} // namespace vora2
