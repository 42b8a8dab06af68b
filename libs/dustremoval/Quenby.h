// Quenby: infrared dust and scratch removal of a film scan. The exported entries and the
// image description the caller fills for the visible and the infrared file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/core/MacTypes.h"
#include "platform/files/MacFiles.h"

#define QUENBY_EXPORT __attribute__((visibility("default")))

// One image file: 32 bytes, host byte order.
#pragma pack(push, 1)
struct tagVORA1_IMAGE_INFO {
    UInt32 dwWidth;        // pixels per line
    UInt32 dwHeight;       // lines
    UInt32 dwXResolution;  // dpi
    UInt32 dwYResolution;  // dpi
    UInt32 dwRowBytes;     // bytes per line in the file
    UInt32 dwLeftOffset;   // left edge in pixels from the sensor origin, at the image's resolution
    UInt32 dwDataOffset;   // file offset of the first line
    UInt8 bColors;         // samples per pixel: 1 or 3
    UInt8 bBits;           // bits per sample: 8 or 16
    UInt8 bInterleave;     // 1: the samples of a pixel stored together
    UInt8 bFilmType;       // 0 positive, 1 negative
};
#pragma pack(pop)
static_assert(sizeof(tagVORA1_IMAGE_INFO) == 32);
static_assert(offsetof(tagVORA1_IMAGE_INFO, dwRowBytes) == 16);
static_assert(offsetof(tagVORA1_IMAGE_INFO, dwLeftOffset) == 20);
static_assert(offsetof(tagVORA1_IMAGE_INFO, dwDataOffset) == 24);
static_assert(offsetof(tagVORA1_IMAGE_INFO, bColors) == 28);
static_assert(offsetof(tagVORA1_IMAGE_INFO, bFilmType) == 31);

// Progress in overall percent; an answer of 1 cancels the run.
using VoraCallback = unsigned char (*)(unsigned char percent);

extern "C" {

// Cleans the visible file of the defects the infrared file shows. The visible file is replaced
// only when the run corrected something; on any other outcome it is left as it was.
QUENBY_EXPORT unsigned char Vora1Execute(FSSpec* visibleFile, tagVORA1_IMAGE_INFO* visibleInfo,
                                         FSSpec* infraredFile, tagVORA1_IMAGE_INFO* infraredInfo,
                                         UInt32 memoryBudget, const void* paramData,
                                         UInt32 paramSize, const char* productKey, UInt16 level,
                                         UInt16 progressInterval, VoraCallback callback);

QUENBY_EXPORT Handle WMCMemoryHunt(UInt32 size);
QUENBY_EXPORT void WMCMemoryFree(Handle block);
QUENBY_EXPORT FILE* WMCFileOpen(const char* path, const char* mode);
QUENBY_EXPORT int WMCFileClose(FILE* stream);
QUENBY_EXPORT UInt32 WMCGetFileSize();
QUENBY_EXPORT unsigned char WMCReadFile(FILE* stream, UInt32 offset, UInt32 length, void* buffer);
QUENBY_EXPORT unsigned char WMCWriteFile(FILE* stream, UInt32 offset, UInt32 length,
                                         const void* data);

// Progress state of the running call.
QUENBY_EXPORT extern VoraCallback fnCallBackFnc;
QUENBY_EXPORT extern unsigned char gcCallWeight[20];
QUENBY_EXPORT extern UInt16 gwWeightTotal;
QUENBY_EXPORT extern UInt16 gwCalNo;
QUENBY_EXPORT extern UInt16 gwBandNo;
QUENBY_EXPORT extern UInt16 gwBandCnt;

}  // extern "C"
