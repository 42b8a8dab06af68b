// The second base gamma (module 0x10700): base tone curves per channel and document select,
// loaded for the analysis into its base gamma buffer, and the identity tone maps that stand in
// when no curve can be had.
#pragma once

#include "framework/toneanalysis/StadTypes.h"

namespace stad {

#pragma pack(push, 2)
struct tagL2BG_GAMMA_REQUEST {
    UInt16 SelectCondition;     // 0 select only, 8 select or common, 9 as 8 reporting 130
    UInt16 TargetDevice;        // source kind
    UInt16 TargetDocument;      // select 0 to 3
    UInt16 Colors;              // 1 or 3
    UInt16 ColorOrder;          // 1 RGB .. 6 BGR
    UInt16 InputBits;
    UInt16 OutputBits;
};

struct tagL2BG_GAMMA_INFO {
    UInt32 UnitSize;
    UInt32 TableSize;
    UInt32 NumberOfTables;
    UInt32 TargetDevice;        // 0xF000 when identity tables stand in
    UInt32 SelectDocument;
};
#pragma pack(pop)
static_assert(sizeof(tagL2BG_GAMMA_REQUEST) == 14);
static_assert(sizeof(tagL2BG_GAMMA_INFO) == 20);

// Into the base gamma buffer for the current document select; sets BaseGammaSize and the
// table starts.
UInt8 LoadSecondBaseGammaForSTAD(const char* productId, const tagSTAD_IMAGE_INFO* info,
                                 UInt32 fileSize, const void* file);

UInt8 LoadSecondBaseGamma(const char* productId, const tagL2BG_GAMMA_REQUEST* request,
                          tagL2BG_GAMMA_INFO* report, UInt32* size, void* tables,
                          UInt32 fileSize, const void* file);
UInt8 LoadSecondBaseGammaParamCheck(const char* productId, const tagL2BG_GAMMA_REQUEST* request);
UInt8 LoadSecondBaseGammaReadBuffer(const char* productId, UInt32* size, void* tables,
                                    UInt32* timeStamp, UInt32 fileSize, const void* file);
UInt8 SeekSecondBaseGammaOnBlock(UInt16 condition, UInt8 channel, UInt8 document,
                                 UInt8* documentUsed, UInt32 tableSize, UInt32 unitSize,
                                 UInt32 fileSize, const void* file, UInt32* tableBytes,
                                 void* table, UInt32 blockOffset, UInt32 blockSize);

// Identity tables with the loader's geometry (every table) and their byte count.
void MakeThroughToneMap(UInt32* size, void* tables);
// One identity table with the output geometry of the gamma step.
void MakeThroughToneMap(const tagSTAD_IMAGE_INFO* info, const tagSTAD_GAMMA_INFO* gammaInfo,
                        void* table);
// One identity table of count entries of unitSize bytes, values up to range.
void WriteIdentityTable(void* table, UInt32 count, UInt32 unitSize, UInt32 range);

} // namespace stad
