#pragma once
// The checks, the step driver and the derivation of the second depth behind the entries.

#include <cstdint>

#include "libs/restoration/Tamrel.h"

// The depth checks pick the record of the depth (8 bits: 0, 16 bits: 1).
uint32_t DEROD_ChkImageInfo(const tagDEROD_IMAGE_INFO* imageInfo,
                            tagDEROD_RC_BIT_INFO_DAT* rcInfo, tagDEROD_RC_BIT_INFO_DAT** record);
uint32_t DEROD_ChkImageSize(const tagDEROD_IMAGE_INFO* imageInfo);
// The record describes dwHeight rows of dwRowBytes bytes behind a lead-in of dwOffset bytes:
// rows that cannot hold their pixels, or a lead-in of a row or more, are refused with 20.
uint32_t DEROD_ChkImageLayout(const tagDEROD_IMAGE_INFO* imageInfo);
uint32_t DEROD_ChkDocumentInfo(tagDEROD_DOC_INFO* docInfo);  // adjusts the copy it is given
uint32_t DEROD_ChkLineInfo(const tagDEROD_LINE_INFO* lineInfo,
                           const tagDEROD_RC_BIT_INFO_DAT* rcInfo,
                           const tagDEROD_RC_BIT_INFO_DAT** record);

void SetMinMaxDataToRCinfo(const tagDEROD_IMAGE_INFO* imageInfo, tagDEROD_RC_BIT_INFO_DAT* record);
// Fills the record of the other depth from the one the analysis filled.
void Conv_Dat_Bit(const tagDEROD_IMAGE_INFO* imageInfo, tagDEROD_RC_BIT_INFO_DAT rcInfo[2]);

// A line's bytes must hold its pixels; more than this beyond them is no row alignment but a
// record that would copy from outside the caller's line.
uint32_t DEROD_ChkLineBytes(const tagDEROD_LINE_INFO* lineInfo);

inline constexpr uint32_t kDerodMaxPixels = 30000;
inline constexpr uint32_t kDerodMaxLinePadding = 63;
