// The grain-reduction block ("GGPPSB  ", version 0x20000) of the image-processing parameter
// file: its four tables and the choice of one parameter row for a request.
#pragma once

#include "framework/filters/ParamFileReader.h"
#include "framework/filters/grain/VuvuR.h"

namespace vuvur {

constexpr char kVuvuRProductTag[8] = {'G', 'G', 'P', 'P', 'S', 'B', ' ', ' '};
constexpr UInt32 kVuvuRBlockVersion = 0x20000;

// Entry sizes of the four tables: resolution ranges, document types, weight curves, rows.
constexpr UInt32 kResolutionEntry = 16;
constexpr UInt32 kDocumentEntry = 16;
constexpr UInt32 kCurveEntry = 32;
constexpr UInt32 kParamEntry = 32;

struct tagPF_VUVUR_PRODUCT_BLOCK {
    ippdef::tagPF_PRODUCT_BLOCK block;
    ippdef::tagPF_TABLE resolutions;
    ippdef::tagPF_TABLE documents;
    ippdef::tagPF_TABLE curves;
    ippdef::tagPF_TABLE params;
    const UInt8* resolution = nullptr;  // current rows
    const UInt8* document = nullptr;
    const UInt8* param = nullptr;
    const UInt8* curve = nullptr;
};

// Framing checks, then the four tables by walking their counts.
UInt32 VuvuRProductBlock_Open(tagPF_VUVUR_PRODUCT_BLOCK* product,
                              const ippdef::tagPF_MODULE_BLOCK* module);
// Each makes the first matching row current, or answers 216.
UInt32 VuvuRProductBlock_SearchResolution(tagPF_VUVUR_PRODUCT_BLOCK* product, UInt32 resolution);
UInt32 VuvuRProductBlock_SearchDocumentType(tagPF_VUVUR_PRODUCT_BLOCK* product, UInt16 type);
UInt32 VuvuRProductBlock_SearchParam(tagPF_VUVUR_PRODUCT_BLOCK* product, UInt8 sourceKind,
                                     UInt8 filmSubKind, UInt16 paramGroup, UInt32 resolution,
                                     UInt8 level);
UInt32 VuvuRProductBlock_SearchSeep(tagPF_VUVUR_PRODUCT_BLOCK* product, UInt32 index);

// Entry i := trunc(100 × curve at i / 765), linear between the five points.
void InitWeightTable(tagVUVUR_PARAM* param);

// VuvuRAccess mode 0 with the outcome told apart: `served` is false when no row serves the
// request (0 is answered and `param` is left as it was).
int ReadVuvuRParam(const void* paramData, UInt32 paramSize, const char* productId,
                   const tagVUVUR_DOCUMENT_INFO& document, const tagVUVUR_IMAGE_INFO& image,
                   UInt16 level, tagVUVUR_PARAM* param, bool* served);

} // namespace vuvur
