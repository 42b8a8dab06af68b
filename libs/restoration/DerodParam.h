#pragma once
// The restoration module's reader of the image-processing parameter container, the 16-bit
// variant of a parameter set and its copy into the restoration records.

#include <cstdint>

#include "libs/restoration/Tamrel.h"

// Little-endian fields of n bytes (2 or 4) at any address.
uint32_t DEROD_IntelToDW(const uint8_t* bytes, int n);
int32_t DEROD_IntelToLONG(const uint8_t* bytes, int n);
int16_t DEROD_IntelToSHORT(const uint8_t* bytes, int n);
// numerator / denominator from the low 16 bits of each; 48 for a zero denominator.
uint32_t DEROD_IntelToDouble(const uint8_t* numerator, const uint8_t* denominator, int n,
                             double* value);

// The container header and directory: the restoration module's offset and size.
uint32_t Get_DEROD_ProductParamBlkInfo(const uint8_t* paramData, uint32_t paramSize,
                                       uint32_t* offset, uint32_t* size);
// The module block: the product's sub-block offset (from the module start) and size.
uint32_t Get_DEROD_ProductParamSubBlkInfo(const uint8_t* module, uint32_t moduleSize,
                                          const char* productKey, uint32_t* offset,
                                          uint32_t* size);
// The sub-block: picks the record of the document and level and decodes it.
uint32_t Set_DEROD_SubBlkInfo(const uint8_t* subBlock, uint32_t subBlockSize,
                              tagDEROD_PARAM* paramSet, const tagDEROD_DOC_INFO* docInfo,
                              uint16_t level);
uint32_t DEROD_SetParam(tagDEROD_PARAM* paramSet, const uint8_t* paramData, uint32_t paramSize,
                        const char* productKey, const tagDEROD_DOC_INFO* docInfo,
                        uint16_t level);

// Makes the 8-bit and 16-bit variants and writes the depth-fixed fields of both records.
void SetConvParam(const tagDEROD_PARAM* paramSet, tagDEROD_RC_BIT_INFO_DAT rcInfo[2],
                  tagDEROD_PARAM* variant8, tagDEROD_PARAM* variant16);
// Copies the parameters the apply steps need into one record.
void SaveDataToRCinfo(const tagDEROD_PARAM* variant, tagDEROD_RC_BIT_INFO_DAT* record);

// Layout of the restoration sub-block.
inline constexpr uint32_t kDerodSubBlockVersion = 0x40000;
inline constexpr uint32_t kDerodRecordCount = 12;
inline constexpr uint32_t kDerodRecordSize = 208;
inline constexpr uint32_t kDerodRecordsOffset = 16;
inline constexpr uint32_t kDerodSubBlockSize =
    kDerodRecordsOffset + kDerodRecordCount * kDerodRecordSize;  // 2512
