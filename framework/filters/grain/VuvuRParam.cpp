/*
 * Finds one grain-filter setting in a packed parameter file and converts its little-endian bytes
 * into a tagVUVUR_PARAM. VuvuRAccess screens the arguments and passes on to ReadVuvuRParam, which
 * opens file, module and product block in that order and then runs the searches. Each search
 * leaves its hit in the product block for a later step: the document row yields the group that the
 * parameter row must carry, and the parameter row yields the index of its curve. The raw rows are
 * range-checked before conversion, and the result is built aside and copied out last.
 */
#include "framework/filters/grain/VuvuRParam.h"

#include <cmath>

#include "framework/filters/IntelOrder.h"

namespace vuvur {

using ippdef::GetDwordIntel;
using ippdef::GetWordIntel;
using ippdef::kPFProductBlock;

UInt32 VuvuRProductBlock_Open(tagPF_VUVUR_PRODUCT_BLOCK* product,
                              const ippdef::tagPF_MODULE_BLOCK* module)
{
    *product = tagPF_VUVUR_PRODUCT_BLOCK{};
    UInt32 result = ippdef::ProductBlock_Open(&product->block, module, kVuvuRProductTag,
                                              kVuvuRBlockVersion);
    if (result != 0)
        return result;
    // One cursor steps through the tables in file order, and each position is copied out before
    // the next step moves it. Swapping two steps would read a table with the wrong entry size.
    ippdef::tagPF_TABLE walk;
    if ((result = ippdef::ProductTable_First(&walk, &product->block, kResolutionEntry)) != 0)
        return result;
    product->resolutions = walk;
    if ((result = ippdef::ProductTable_Next(&walk, kDocumentEntry)) != 0)
        return result;
    product->documents = walk;
    if ((result = ippdef::ProductTable_Next(&walk, kCurveEntry)) != 0)
        return result;
    product->curves = walk;
    if ((result = ippdef::ProductTable_Next(&walk, kParamEntry)) != 0)
        return result;
    product->params = walk;
    return 0;
}

UInt32 VuvuRProductBlock_SearchResolution(tagPF_VUVUR_PRODUCT_BLOCK* product, UInt32 resolution)
{
    for (UInt32 i = 0; i < product->resolutions.entryCount; ++i) {
        const UInt8* row = ippdef::ProductTable_Entry(&product->resolutions, i);
        // Both ends belong to the range: a row of 200 to 400 serves a request for 400.
        if (GetWordIntel(row) <= resolution && resolution <= GetWordIntel(row + 4)) {
            product->resolution = row;
            return 0;
        }
    }
    return kPFProductBlock;
}

UInt32 VuvuRProductBlock_SearchDocumentType(tagPF_VUVUR_PRODUCT_BLOCK* product, UInt16 type)
{
    for (UInt32 i = 0; i < product->documents.entryCount; ++i) {
        const UInt8* row = ippdef::ProductTable_Entry(&product->documents, i);
        if (GetWordIntel(row) == type) {
            product->document = row;
            return 0;
        }
    }
    return kPFProductBlock;
}

UInt32 VuvuRProductBlock_SearchParam(tagPF_VUVUR_PRODUCT_BLOCK* product, UInt8 sourceKind,
                                     UInt8 filmSubKind, UInt16 paramGroup, UInt32 resolution,
                                     UInt8 level)
{
    for (UInt32 i = 0; i < product->params.entryCount; ++i) {
        const UInt8* row = ippdef::ProductTable_Entry(&product->params, i);
        // The film sub-kind counts only for source kind 1. The resolution in the row is an upper
        // limit and the first hit wins, so with rows of 300, 600 and 1200 in that order a request
        // for 400 takes the 600 row; the order of the rows matters.
        if (row[0] == sourceKind && (sourceKind != 1 || row[1] == filmSubKind) &&
            GetWordIntel(row + 2) == paramGroup && GetDwordIntel(row + 4) >= resolution &&
            row[8] == level) {
            product->param = row;
            return 0;
        }
    }
    return kPFProductBlock;
}

UInt32 VuvuRProductBlock_SearchSeep(tagPF_VUVUR_PRODUCT_BLOCK* product, UInt32 index)
{
    // The index addresses the curve directly, without a scan; a null entry is answered as an
    // error.
    const UInt8* row = ippdef::ProductTable_Entry(&product->curves, index);
    if (!row)
        return kPFProductBlock;
    product->curve = row;
    return 0;
}

// Needs curve x values that rise strictly from 0 to 1, which RowsAreSound ensures for file data:
// otherwise the division below could be by zero.
void InitWeightTable(tagVUVUR_PARAM* param)
{
    const tagVUVUR_PARAM::Point* p = param->curve;
    for (int i = 0; i <= 765; ++i) {
        const double t = i / 765.0;
        int k = 1;
        // Stops at the segment whose right end reaches t, at the latest the fourth. With points
        // (0, 1.0) and (0.5, 0.2), entry 100 has t = 0.1307 and y = 0.7908, so the weight is 79.
        while (k < 4 && p[k].x < t)
            ++k;
        const double y = p[k - 1].y - (p[k - 1].y - p[k].y) * (t - p[k - 1].x) / (p[k].x - p[k - 1].x);
        param->weight[i] = static_cast<UInt8>(std::trunc(100.0 * y));
    }
}

namespace {

// The rows as the file gives them, checked before anything is taken from them.
bool RowsAreSound(const UInt8* row, const UInt8* curve)
{
    if (row[16] >= 2)
        return false;
    // Radii are stored in tenths: 1.5 to 8.0 for the weighted mean, 1.5 to 16.0 for counting.
    const UInt16 seep10 = GetWordIntel(row + 18);
    const UInt16 hist10 = GetWordIntel(row + 24);
    if (seep10 < 15 || seep10 > 80 || hist10 < 15 || hist10 > 160)
        return false;
    // Row bytes 26 and 27 are the two parts of histRatio; this keeps the divisor non-zero and the
    // ratio at most 1.
    if (row[27] == 0 || row[26] > row[27])
        return false;
    for (int k = 0; k < 5; ++k) {
        // A limit of 1000 means y is at most 1.0, so no weight exceeds 100 and each fits its byte.
        if (GetWordIntel(curve + 2 * k) > 1000)
            return false;
        const UInt16 x = GetWordIntel(curve + 16 + 2 * k);
        if (k > 0 && x <= GetWordIntel(curve + 16 + 2 * (k - 1)))
            return false;
    }
    return GetWordIntel(curve + 16) == 0 && GetWordIntel(curve + 16 + 8) == 1000;
}

} // namespace

int ReadVuvuRParam(const void* paramData, UInt32 paramSize, const char* productId,
                   const tagVUVUR_DOCUMENT_INFO& document, const tagVUVUR_IMAGE_INFO& image,
                   UInt16 level, tagVUVUR_PARAM* param, bool* served)
{
    *served = false;
    ippdef::tagPF_FILE_BLOCK file;
    ippdef::tagPF_MODULE_BLOCK module;
    tagPF_VUVUR_PRODUCT_BLOCK product;
    UInt32 result = ippdef::FileBlock_Open(&file, paramData, paramSize);
    if (result == 0)
        result = ippdef::FileBlock_Search(&file, ippdef::kModuleGrainReduction);
    if (result == 0)
        result = ippdef::ModuleBlock_Open(&module, &file);
    if (result == 0)
        result = ippdef::ModuleBlock_Search(&module, productId, 0);
    if (result == 0)
        result = VuvuRProductBlock_Open(&product, &module);
    if (result != 0)
        return int(result);

    const UInt32 resolution = image.xResolution;
    // Only the horizontal resolution is used, and only the top four bits of the document type. A
    // miss in these searches is no error: it returns 0 with `served` still false.
    if (VuvuRProductBlock_SearchResolution(&product, resolution) != 0 ||
        VuvuRProductBlock_SearchDocumentType(&product, document.documentType & 0xF000) != 0)
        return 0;
    const UInt16 group = GetWordIntel(product.document + 2);
    if (VuvuRProductBlock_SearchParam(&product, UInt8(document.sourceKind),
                                      UInt8(document.filmSubKind), group, resolution,
                                      UInt8(level)) != 0)
        return 0;
    const UInt8* row = product.param;
    if (VuvuRProductBlock_SearchSeep(&product, GetDwordIntel(row + 20)) != 0)
        return 0;
    const UInt8* curve = product.curve;
    // A row that was found but fails the checks is an error, unlike a row that was not found.
    if (!RowsAreSound(row, curve))
        return int(kPFProductBlock);

    tagVUVUR_PARAM loaded{};
    loaded.paramGroup = GetWordIntel(row + 2);
    loaded.filterOn = row[16];
    loaded.seepRadius = GetWordIntel(row + 18) / 10.0;
    loaded.seepIndex = GetDwordIntel(row + 20);
    for (int k = 0; k < 5; ++k) {
        // The curve entry holds its five y values first, in thousandths, and the matching x values
        // from byte 16.
        loaded.curve[k].x = GetWordIntel(curve + 16 + 2 * k) / 1000.0;
        loaded.curve[k].y = GetWordIntel(curve + 2 * k) / 1000.0;
    }
    // Runs after the five points are filled in, since it reads them from the same struct.
    InitWeightTable(&loaded);
    loaded.histRadius = GetWordIntel(row + 24) / 10.0;
    loaded.histRatio = double(row[26]) / double(row[27]);
    loaded.timeStamp = product.block.timeStamp;
    *param = loaded;
    *served = true;
    return 0;
}

int VuvuRAccess(void* paramData, UInt32 paramSize, char* productId,
                tagVUVUR_DOCUMENT_INFO* document, tagVUVUR_IMAGE_INFO* image, UInt16 level,
                tagVUVUR_PARAM* param, int mode)
{
    // The order of the checks decides which code a call with several bad arguments gets: a zero
    // size, for example, is reported before a null productId.
    if (!paramData)
        return kVuvuRNullPointer;
    if (paramSize == 0)
        return int(ippdef::kPFNoData);
    if (!productId || !document || !image)
        return kVuvuRNullPointer;
    if (level > 2)
        return kVuvuRLevel;
    if (!param)
        return kVuvuRNullPointer;
    if (mode < 0 || mode > 2)
        return kVuvuRWrongState;
    // Modes 1 and 2 have no use in this system and are not offered.
    if (mode != 0)
        return kVuvuRWrongState;
    // The flag is dropped here, so a return of 0 covers both a loaded row and no matching row;
    // callers that must tell them apart use ReadVuvuRParam.
    bool served = false;
    return ReadVuvuRParam(paramData, paramSize, productId, *document, *image, level, param,
                          &served);
}

} // namespace vuvur
