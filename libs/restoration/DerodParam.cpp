// Reading the restoration parameters from the image-processing parameter container.
// Every field is little-endian and read byte by byte; every offset and count the container
// gives is checked against the block it lies in before anything is read there.

#include "libs/restoration/DerodParam.h"

#include <cstring>
#include <initializer_list>

namespace {

// Eight bytes without a terminator, so it is compared with memcmp over a length of 8 and not as a
// string.
constexpr char kContainerSignature[8] = {'L', 'V', 'I', 'P', 'P', 'D', 'E', 'F'};
constexpr char kModuleSignature[8] = {'I', 'P', 'P', 'B', ' ', ' ', ' ', ' '};
constexpr uint32_t kContainerVersion = 0x10000;
// Container layout: signature at 0, version at 8, total size at 12, entry count at 16, entries
// from 32. In an entry the module id is at 0, its size at 8 and its offset from the container's
// start at 12.
constexpr uint32_t kDirectoryOffset = 32;
constexpr uint32_t kDirectoryEntrySize = 16;
// A module repeats that pattern with its id at 8 and its own size at 12. A product entry holds the
// key in its first 16 bytes, the sub-block's size at 24 and its offset from the module's start at
// 28.
constexpr uint32_t kProductsOffset = 32;
constexpr uint32_t kProductEntrySize = 32;
constexpr size_t kProductKeyLength = 16;

// True when [offset, offset + size) lies inside a block of blockSize bytes.
bool Inside(uint64_t offset, uint64_t size, uint64_t blockSize)
{
    // Comparing with the space left avoids offset + size, which could wrap, and the first test
    // keeps the subtraction from going below zero. Offset 100 and size 20 in a block of 110 fail,
    // as 20 is more than 10. An empty range at the very end passes.
    return offset <= blockSize && size <= blockSize - offset;
}

uint32_t U32(const uint8_t* p)
{
    return DEROD_IntelToDW(p, 4);
}

uint32_t U16(const uint8_t* p)
{
    return DEROD_IntelToDW(p, 2);
}

// The text-like key: text and illustration documents.
uint32_t TextLike(uint16_t docType)
{
    // Only the top four bits count: 0x1234 gives 1, 0x3000 gives 0.
    const uint16_t kind = docType & 0xF000;
    return kind == 0x1000 || kind == 0x2000 ? 1 : 0;
}

// The fields of one record, in record order; the first zero denominator stops with 48.
class RecordDecoder {
public:
    // Keeps the pointer without copying and checks no offsets, so the whole record must be
    // readable for as long as the decoder is used.
    explicit RecordDecoder(const uint8_t* record) : m_record(record) {}

    uint32_t Fraction(uint32_t offset, double* value)
    {
        // The numerator is the 16-bit word at offset, the denominator the one after it. Once a
        // field has failed, nothing further is read or written.
        if (m_result == kDerodOK)
            m_result = DEROD_IntelToDouble(m_record + offset, m_record + offset + 2, 2, value);
        return m_result;
    }
    void SignedFraction(uint32_t offset, double* value)
    {
        if (m_result != kDerodOK)
            return;
        // Both halves carry a sign: the words 0xFFFF and 2 give -0.5, where Fraction would give
        // 32767.5.
        const int16_t numerator = DEROD_IntelToSHORT(m_record + offset, 2);
        const int16_t denominator = DEROD_IntelToSHORT(m_record + offset + 2, 2);
        if (denominator == 0)
            m_result = kDerodZeroDenominator;
        else
            *value = double(numerator) / double(denominator);
    }
    void Word(uint32_t offset, uint32_t* value)
    {
        if (m_result == kDerodOK)
            *value = U16(m_record + offset);
    }
    void Long(uint32_t offset, int32_t* value)
    {
        if (m_result == kDerodOK)
            *value = DEROD_IntelToLONG(m_record + offset, 4);
    }
    uint32_t Result() const { return m_result; }

private:
    const uint8_t* m_record;
    // Sticky: the first failure stays to the end, which lets DecodeRecord list its fields without
    // testing each one.
    uint32_t m_result = kDerodOK;
};

double Margin(double value)
{
    // An out-of-range margin is dropped, not clipped: 0.49 stays, 0.5 becomes 0.
    return value >= 0.0 && value < 0.5 ? value : 0.0;
}

// The first 16 bytes are the keys Set_DEROD_SubBlkInfo matched, so the fields start at 16. After a
// zero denominator the fields before it hold new values and those after it their old ones, so the
// set must not be used unless the result is kDerodOK.
uint32_t DecodeRecord(const uint8_t* record, tagDEROD_PARAM* p)
{
    RecordDecoder d(record);
    if (d.Fraction(16, &p->dMarginX) == kDerodOK)
        p->dMarginX = Margin(p->dMarginX);
    if (d.Fraction(20, &p->dMarginY) == kDerodOK)
        p->dMarginY = Margin(p->dMarginY);
    // The order of this table is the order of the words in the record: entry i is read at 32 + 2 *
    // i, the last at 46. Moving an entry makes it read another field's value; the same holds for
    // the two tables below.
    uint32_t* const tone[8] = {&p->dwNeutralU,   &p->dwNeutralV,  &p->dwMinorHueDiv,
                               &p->dwBlendRate,  &p->dwExpRate,   &p->dwMeanRate,
                               &p->dwNeutralLow, &p->dwNeutralHigh};
    for (uint32_t i = 0; i < 8; ++i)
        d.Word(32 + 2 * i, tone[i]);
    d.Word(48, &p->dwToneSmooth);
    d.Fraction(50, &p->dBlendGain);
    d.Fraction(54, &p->dSuppressGain);
    d.Fraction(58, &p->dMeanGain);
    uint32_t* const blackWhite[10] = {&p->dwBlackLevel,  &p->dwBlackRate,    &p->dwBlackCumRate,
                                      &p->dwBlackDevR,   &p->dwBlackDevB,    &p->dwWhiteLevel,
                                      &p->dwWhiteRate,   &p->dwWhiteCumRate, &p->dwWhiteDevR,
                                      &p->dwWhiteDevB};
    for (uint32_t i = 0; i < 10; ++i)
        d.Word(64 + 2 * i, blackWhite[i]);
    d.SignedFraction(84, &p->dWhiteTintA);
    d.SignedFraction(88, &p->dWhiteTintB);
    uint32_t* const contrast[7] = {&p->dwContrastUpper,        &p->dwContrastLower,
                                   &p->dwContrastPerChannel,   &p->dwContrastTargetRGB[0],
                                   &p->dwContrastTargetRGB[1], &p->dwContrastTargetRGB[2],
                                   &p->dwContrastOffset};
    for (uint32_t i = 0; i < 7; ++i)
        d.Word(96 + 2 * i, contrast[i]);
    d.Word(112, &p->dwLevelUpper);
    d.Word(114, &p->dwLevelLower);
    d.Fraction(116, &p->dSpareRate1);
    d.Fraction(120, &p->dSpareRate2);
    d.Word(124, &p->dwSpare1);
    d.Word(126, &p->dwSpare2);
    d.Word(128, &p->dwHighShadowMode);
    // A fraction takes four bytes, so the high rates lie at 130, 134 and 138 and the shadow rates
    // follow from 142.
    for (uint32_t c = 0; c < 3; ++c)
        d.Fraction(130 + 4 * c, &p->dHighRate[c]);
    for (uint32_t c = 0; c < 3; ++c)
        d.Fraction(142 + 4 * c, &p->dShadowRate[c]);
    // These are 32-bit values at offsets that are not multiples of four; reading byte by byte
    // makes alignment irrelevant.
    for (uint32_t c = 0; c < 3; ++c)
        d.Long(154 + 4 * c, &p->lOutHighRGB[c]);
    for (uint32_t c = 0; c < 3; ++c)
        d.Long(166 + 4 * c, &p->lOutLowRGB[c]);
    for (uint32_t c = 0; c < 3; ++c)
        d.Fraction(192 + 4 * c, &p->dShineRGB[c]);
    return d.Result();
}

uint32_t Times256(uint32_t v)
{
    // 255 becomes 65280, not 65535: levels are scaled by 256 and not stretched to the full 16-bit
    // range.
    return v << 8;
}

int32_t Times256(int32_t v)
{
    // The shift is done unsigned because shifting a negative value left is not defined in every
    // C++ standard. -1 becomes -256; the top eight bits of a large value are lost.
    return static_cast<int32_t>(static_cast<uint32_t>(v) << 8);
}

void SetDepthFields(const tagDEROD_PARAM& variant, tagDEROD_RC_BIT_INFO_DAT& record,
                    uint32_t maxLevel, double minChroma, double maxChroma)
{
    record.dwNeutralU = variant.dwNeutralU;
    record.dwNeutralV = variant.dwNeutralV;
    record.dwContrastUpper = variant.dwContrastUpper;
    record.dwContrastLower = variant.dwContrastLower;
    for (int c = 0; c < 3; ++c) {
        record.lOutHighRGB[c] = variant.lOutHighRGB[c];
        record.lOutLowRGB[c] = variant.lOutLowRGB[c];
    }
    record.dwMaxLevel = maxLevel;
    record.dMinChroma = minChroma;
    record.dMaxChroma = maxChroma;
}

} // namespace

uint32_t DEROD_IntelToDW(const uint8_t* bytes, int n)
{
    // Starts at the last byte, the most significant: 0x34, 0x12 gives 0x1234. With n above 4 the
    // higher bytes are shifted out.
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | bytes[i];
    return v;
}

int32_t DEROD_IntelToLONG(const uint8_t* bytes, int n)
{
    // The sign appears only when n is 4. Two bytes 0xFF, 0xFF give 65535 here, while
    // DEROD_IntelToSHORT turns them into -1.
    return static_cast<int32_t>(DEROD_IntelToDW(bytes, n));
}

int16_t DEROD_IntelToSHORT(const uint8_t* bytes, int n)
{
    return static_cast<int16_t>(DEROD_IntelToLONG(bytes, n) & 0xFFFF);
}

uint32_t DEROD_IntelToDouble(const uint8_t* numerator, const uint8_t* denominator, int n,
                             double* value)
{
    // Only the low 16 bits of either number are used, even when n is 4. On a zero denominator
    // *value keeps what it had.
    const uint32_t num = DEROD_IntelToDW(numerator, n) & 0xFFFF;
    const uint32_t den = DEROD_IntelToDW(denominator, n) & 0xFFFF;
    if (den == 0)
        return kDerodZeroDenominator;
    *value = double(num) / double(den);
    return kDerodOK;
}

// Finds the module by its id; the first matching entry decides, and if its range is bad the search
// ends there. The outputs are written only on success.
uint32_t Get_DEROD_ProductParamBlkInfo(const uint8_t* paramData, uint32_t paramSize,
                                       uint32_t* offset, uint32_t* size)
{
    // The size test comes before the reads: 16 bytes cover signature, version and length. The
    // count at 16 needs four more, so a shorter container counts as having no entries.
    if (paramData == nullptr || paramSize < 16 ||
        std::memcmp(paramData, kContainerSignature, 8) != 0 || U32(paramData + 8) != kContainerVersion)
        return kDerodBadContainer;
    if (U32(paramData + 12) != paramSize)
        return kDerodContainerLength;
    const uint32_t count = paramSize >= 20 ? U32(paramData + 16) : 0;
    // The 64-bit index keeps i * kDirectoryEntrySize from wrapping; in 32 bits, entry 0x10000000
    // would land on the first one again. A huge count costs little, as the loop stops at the first
    // entry outside the container.
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t entry = kDirectoryOffset + i * kDirectoryEntrySize;
        if (!Inside(entry, kDirectoryEntrySize, paramSize))
            break;  // a count beyond the container: the rest of the directory is not there
        const uint8_t* e = paramData + entry;
        if (U32(e) != kDerodModuleId)
            continue;
        const uint32_t moduleSize = U32(e + 8);
        const uint32_t moduleOffset = U32(e + 12);
        if (!Inside(moduleOffset, moduleSize, paramSize))
            return kDerodModuleLength;
        *offset = moduleOffset;
        *size = moduleSize;
        return kDerodOK;
    }
    return kDerodNoModule;
}

uint32_t Get_DEROD_ProductParamSubBlkInfo(const uint8_t* module, uint32_t moduleSize,
                                          const char* productKey, uint32_t* offset,
                                          uint32_t* size)
{
    // A module too short for its id, or with the wrong signature or id, is kDerodBadModule; one
    // whose stated size differs from the directory's is kDerodModuleLength.
    if (moduleSize < 12 || std::memcmp(module, kModuleSignature, 8) != 0 ||
        U32(module + 8) != kDerodModuleId)
        return kDerodBadModule;
    if (moduleSize < 16 || U32(module + 12) != moduleSize)
        return kDerodModuleLength;
    // The key must have exactly 16 characters. Looking at no more than 17 is enough to tell a
    // longer one, and it makes the 16-byte memcmp below stay inside the key.
    if (productKey == nullptr || strnlen(productKey, kProductKeyLength + 1) != kProductKeyLength)
        return kDerodFailure;
    const uint32_t count = moduleSize >= 20 ? U32(module + 16) : 0;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t entry = kProductsOffset + i * kProductEntrySize;
        if (!Inside(entry, kProductEntrySize, moduleSize))
            break;
        const uint8_t* e = module + entry;
        if (std::memcmp(e, productKey, kProductKeyLength) != 0)
            continue;
        const uint32_t subSize = U32(e + 24);
        const uint32_t subOffset = U32(e + 28);
        // The offset counts from the module's start, so it is checked against the module and not
        // the container.
        if (!Inside(subOffset, subSize, moduleSize))
            return kDerodSubBlockLength;
        *offset = subOffset;
        *size = subSize;
        return kDerodOK;
    }
    return kDerodNoProduct;
}

uint32_t Set_DEROD_SubBlkInfo(const uint8_t* subBlock, uint32_t subBlockSize,
                              tagDEROD_PARAM* paramSet, const tagDEROD_DOC_INFO* docInfo,
                              uint16_t level)
{
    // The sub-block repeats its own size in its first four bytes, and both sizes must agree. The
    // length test comes first so that the two header words can be read.
    if (subBlockSize < 8 || U32(subBlock) != subBlockSize)
        return kDerodSubBlockLength;
    if (U32(subBlock + 4) != kDerodSubBlockVersion)
        return kDerodNoRecord;
    // The twelve records must lie inside the sub-block the product entry sized.
    if (subBlockSize < kDerodSubBlockSize)
        return kDerodSubBlockLength;
    const uint32_t textLike = TextLike(docInfo->wDocType);
    for (uint32_t r = 0; r < kDerodRecordCount; ++r) {
        const uint8_t* record = subBlock + kDerodRecordsOffset + r * kDerodRecordSize;
        // A record is chosen when its stated size, film, text-like key, negative flag and level
        // all match; the first match wins. A record with another size is passed over, not
        // reported.
        if (U32(record) == kDerodRecordSize && U16(record + 4) == docInfo->wFilm &&
            U16(record + 6) == textLike && U32(record + 8) == docInfo->wNegative &&
            U32(record + 12) == level)
            return DecodeRecord(record, paramSet);
    }
    return kDerodNoRecord;
}

// Narrows the data in three steps: container to module, module to the product's sub-block,
// sub-block to one record. Each step checks its range against the block before it, so the pointers
// formed here stay inside paramData. The code of the first failing step is returned.
uint32_t DEROD_SetParam(tagDEROD_PARAM* paramSet, const uint8_t* paramData, uint32_t paramSize,
                        const char* productKey, const tagDEROD_DOC_INFO* docInfo,
                        uint16_t level)
{
    uint32_t moduleOffset = 0, moduleSize = 0;
    uint32_t result = Get_DEROD_ProductParamBlkInfo(paramData, paramSize, &moduleOffset,
                                                    &moduleSize);
    if (result != kDerodOK)
        return result;
    const uint8_t* module = paramData + moduleOffset;
    uint32_t subOffset = 0, subSize = 0;
    result = Get_DEROD_ProductParamSubBlkInfo(module, moduleSize, productKey, &subOffset,
                                              &subSize);
    if (result != kDerodOK)
        return result;
    return Set_DEROD_SubBlkInfo(module + subOffset, subSize, paramSet, docInfo, level);
}

// Expects paramSet in 8-bit scale and makes one variant per depth, then copies the depth-dependent
// fields into rcInfo[0] for 8 bits and rcInfo[1] for 16 bits.
void SetConvParam(const tagDEROD_PARAM* paramSet, tagDEROD_RC_BIT_INFO_DAT rcInfo[2],
                  tagDEROD_PARAM* variant8, tagDEROD_PARAM* variant16)
{
    *variant8 = *paramSet;
    *variant16 = *paramSet;
    tagDEROD_PARAM& v = *variant16;
    // Only levels and level differences are scaled. Rates, gains, and dwNeutralU and dwNeutralV
    // keep the same numbers in both variants, so a new field that holds a level must be added to
    // this list.
    for (uint32_t* level : {&v.dwBlackLevel, &v.dwBlackDevR, &v.dwBlackDevB, &v.dwWhiteLevel,
                            &v.dwWhiteDevR, &v.dwWhiteDevB, &v.dwContrastUpper,
                            &v.dwContrastLower, &v.dwContrastTargetRGB[0],
                            &v.dwContrastTargetRGB[1], &v.dwContrastTargetRGB[2],
                            &v.dwContrastOffset, &v.dwLevelUpper, &v.dwLevelLower})
        *level = Times256(*level);
    for (int c = 0; c < 3; ++c) {
        v.lOutHighRGB[c] = Times256(v.lOutHighRGB[c]);
        v.lOutLowRGB[c] = Times256(v.lOutLowRGB[c]);
    }
    // The limits are given outright because 256 times the 8-bit ones would fall short: 255 would
    // give 65280 and 127 would give 32512.
    SetDepthFields(*variant8, rcInfo[0], 255, -128.0, 127.0);
    SetDepthFields(*variant16, rcInfo[1], 65535, -32768.0, 32767.0);
}

// The variant must be of the record's depth, or its levels are off by a factor of 256. The maximum
// level and chroma limits come from SetDepthFields and are left alone here, as are the high and
// shadow levels found by the analysis.
void SaveDataToRCinfo(const tagDEROD_PARAM* variant, tagDEROD_RC_BIT_INFO_DAT* record)
{
    const tagDEROD_PARAM& p = *variant;
    tagDEROD_RC_BIT_INFO_DAT& r = *record;
    r.dMarginX = p.dMarginX;
    r.dMarginY = p.dMarginY;
    r.dwNeutralU = p.dwNeutralU;
    r.dwNeutralV = p.dwNeutralV;
    r.dwBlendRate = p.dwBlendRate;
    r.dwExpRate = p.dwExpRate;
    r.dwMeanRate = p.dwMeanRate;
    r.dwNeutralLow = p.dwNeutralLow;
    r.dwNeutralHigh = p.dwNeutralHigh;
    r.dBlendGain = p.dBlendGain;
    r.dSuppressGain = p.dSuppressGain;
    r.dMeanGain = p.dMeanGain;
    r.dwContrastUpper = p.dwContrastUpper;
    r.dwContrastLower = p.dwContrastLower;
    r.dwSpare1 = p.dwSpare1;
    r.dwSpare2 = p.dwSpare2;
    r.dwHighShadowMode = p.dwHighShadowMode;
    for (int c = 0; c < 3; ++c) {
        r.lOutHighRGB[c] = p.lOutHighRGB[c];
        r.lOutLowRGB[c] = p.lOutLowRGB[c];
        r.dShineRGB[c] = p.dShineRGB[c];
    }
}

// Checks a set in 8-bit scale, so it belongs before SetConvParam: a level of 200 is 51200 in the
// 16-bit variant and would be refused. Every refusal, including a null set, returns the same code.
uint32_t DEROD_CHK_ParamDat(const tagDEROD_PARAM* paramSet)
{
    if (paramSet == nullptr)
        return kDerodZeroDenominator;
    const tagDEROD_PARAM& p = *paramSet;
    if (p.dwNeutralU > 128 || p.dwNeutralV > 128 || p.dwMinorHueDiv == 0)
        return kDerodZeroDenominator;
    for (uint32_t rate : {p.dwBlendRate, p.dwExpRate, p.dwMeanRate, p.dwNeutralLow,
                          p.dwNeutralHigh, p.dwBlackRate, p.dwBlackCumRate, p.dwWhiteRate,
                          p.dwWhiteCumRate})
        if (rate > 100)
            return kDerodZeroDenominator;
    for (uint32_t level : {p.dwBlackLevel, p.dwBlackDevR, p.dwBlackDevB, p.dwWhiteLevel,
                           p.dwWhiteDevR, p.dwWhiteDevB, p.dwContrastUpper, p.dwContrastLower,
                           p.dwContrastTargetRGB[0], p.dwContrastTargetRGB[1],
                           p.dwContrastTargetRGB[2], p.dwContrastOffset, p.dwLevelUpper,
                           p.dwLevelLower, p.dwSpare1, p.dwSpare2})
        if (level > 255)
            return kDerodZeroDenominator;
    for (double tint : {p.dWhiteTintA, p.dWhiteTintB})
        if (tint < -128.0 || tint > 127.0)
            return kDerodZeroDenominator;
    for (double rate : {p.dSpareRate1, p.dSpareRate2, p.dHighRate[0], p.dHighRate[1],
                        p.dHighRate[2], p.dShadowRate[0], p.dShadowRate[1], p.dShadowRate[2]})
        if (rate < 0.0 || rate > 100.0)
            return kDerodZeroDenominator;
    for (int c = 0; c < 3; ++c) {
        // The shares taken from the top and the bottom must leave something between them: 60 with
        // 39.5 passes, 60 with 40 does not.
        if (p.dHighRate[c] + p.dShadowRate[c] >= 100.0)
            return kDerodZeroDenominator;
        // Equal output levels are refused too, so the output range is never empty.
        if (!(p.lOutLowRGB[c] < p.lOutHighRGB[c]))
            return kDerodZeroDenominator;
    }
    return kDerodOK;
}
