// Parameter selection of the unsharp mask and the checks shared with the job routines.
#pragma once

#include "framework/filters/unsharp/Ausm.h"
#include "framework/filters/unsharp/AusmData.h"

namespace ausm {

// Where the tables of the product block lie in the loaded file.
struct tagPF_AUSM_INFO {
    const UInt8* product = nullptr;     // the product entry
    UInt32 timeStamp = 0;
    const UInt8* classes = nullptr;     // table 2, 16-byte entries
    UInt32 classCount = 0;
    const UInt8* curves = nullptr;      // table 3, 32-byte entries
    UInt32 curveCount = 0;
    const UInt8* rows = nullptr;        // table 4, 96-byte entries
    UInt32 rowCount = 0;
};

extern UInt8 s_bAbsDiffByte[256][256];
void InitAbsDiff();

int CheckParamBuff(const void* data, unsigned long size, const char* productId);
int CheckAusmParam(const tagAUSM_PARAM& param);
int CheckSeepData(const tagSEEP_DATA& seep, UInt32 curveCount);
int CheckAusmData(const tagAUSM_DATA& ausm);
void InitWeightTable(tagSEEP_DATA* seep);
void InitDosageTable(tagAUSM_DATA* ausm);

int LocateAusmBlock(const UInt8* file, unsigned long size, const char* productId,
                    tagPF_AUSM_INFO* block);
// The first table-4 row that fits the request, null when none does.
const UInt8* FindParamRow(const tagPF_AUSM_INFO& block, const tagAUSM_PARAM& param,
                          UInt32 xResolution);

} // namespace ausm
