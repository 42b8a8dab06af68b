// The library's working storage, shared by the band routines and the row workers.
#pragma once

#include <vector>

#include "framework/filters/dustscratch/Vora2.h"
#include "framework/filters/dustscratch/Vora2Param.h"
#include "framework/filters/dustscratch/Vora2Shape.h"

namespace vora2 {

// The row request of a worker: columns [first, end) of one image row.
struct tagLINE_INFO {
    UInt32 first;
    UInt32 end;
    UInt32 row;
};

using Vora2LineProc = int (*)(tagLINE_INFO*);

// How far a method reaches from the pixel it decides on.
struct tagSCOPE {
    UInt32 leftward;
    UInt32 rightward;
    UInt32 upward;
    UInt32 downward;
};

constexpr int kToneRows = 258;
constexpr UInt32 kToneEnd = 0xFFFFFFFF;
// {low level, high level, mapped low level, mapped high level}, ended by a row of kToneEnd.
using ToneTable = UInt32[kToneRows][4];

extern tagVORA2_PARAM s_Vora2Param;
extern tagFILTER_INFO s_FilterInfo;
extern UInt32 s_nDifferenceTable[256][256];
extern ToneTable s_GammaCurveR, s_GammaCurveG, s_GammaCurveB;

extern char* s_pvKeepImageBuffer;
extern tagVORA2_IMAGE_INFO s_KeepImageInfo;
extern char* s_pvWorkImageBuffer;
extern tagVORA2_IMAGE_INFO s_WorkImageInfo;
extern UInt8* s_pvDestImageBuffer;
extern tagVORA2_IMAGE_INFO* s_pDestImageInfo;
extern tagVORA2_IMAGE_INFO s_TheLastDestImageInfo;

inline UInt8* CalcAdrsAt(const tagVORA2_IMAGE_INFO& info, void* buffer, UInt32 x, UInt32 row)
{
    return static_cast<UInt8*>(buffer) + size_t(row - info.top) * info.bytesPerLine +
           size_t(x - info.left) * (info.bitsPerPixel / 8);
}

// The tone windows of one sample position for a window width and the job's gamma.
void BuildToneTable(ToneTable table, UInt8 width, double gamma);

int PhotoLine8(tagLINE_INFO* line);
int PhotoLine16(tagLINE_INFO* line);
int PhotoLine24(tagLINE_INFO* line);
int PhotoLine48(tagLINE_INFO* line);
// A speck the text method found: its pixel, the medians of its neighbourhood and the keep band.
struct tagSPECK_PAINT {
    UInt32 x;
    UInt32 row;
    UInt8 median[3];
    int keepLow;
    int keepHigh;
};
using Vora2FindProc = void (*)(const tagLINE_INFO*, std::vector<tagSPECK_PAINT>*);
using Vora2PaintProc = void (*)(const std::vector<tagSPECK_PAINT>&);

int TextLine8(tagLINE_INFO* line);
int TextLine16(tagLINE_INFO* line);
int TextLine24(tagLINE_INFO* line);
int TextLine48(tagLINE_INFO* line);
// The text rows in two halves: finding the specks of one row, painting those of many.
void FindSpecks8(const tagLINE_INFO* line, std::vector<tagSPECK_PAINT>* found);
void FindSpecks16(const tagLINE_INFO* line, std::vector<tagSPECK_PAINT>* found);
void FindSpecks24(const tagLINE_INFO* line, std::vector<tagSPECK_PAINT>* found);
void FindSpecks48(const tagLINE_INFO* line, std::vector<tagSPECK_PAINT>* found);
void PaintSpecks8(const std::vector<tagSPECK_PAINT>& specks);
void PaintSpecks16(const std::vector<tagSPECK_PAINT>& specks);
void PaintSpecks24(const std::vector<tagSPECK_PAINT>& specks);
void PaintSpecks48(const std::vector<tagSPECK_PAINT>& specks);

} // namespace vora2
