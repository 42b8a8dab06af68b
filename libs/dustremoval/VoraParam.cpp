/*
 * Finds and decodes the correction parameters inside a nested binary container. Set_Correct_Param
 * drives the walk: the container directory leads to the module block, the block's entries lead to
 * the product's sub-block, and that holds the coefficients and the records. Each level checks its
 * sizes before the next one relies on them, so the functions must run in this order. Offsets found
 * at one level count from the start of that level's block, and the first error code ends the walk.
 */
#include "libs/dustremoval/VoraParam.h"

#include <cstring>

#include "libs/dustremoval/VoraResult.h"

namespace quenby {
namespace {

UInt32 Dword(const UInt8* p)
{
    // Assembled byte by byte, so neither the host's byte order nor alignment matters: 00 03 01 00
    // gives 0x10300. Each byte is widened first because shifting an int by 24 could reach its sign
    // bit.
    return UInt32(p[0]) | UInt32(p[1]) << 8 | UInt32(p[2]) << 16 | UInt32(p[3]) << 24;
}

UInt16 Word(const UInt8* p)
{
    return UInt16(p[0] | p[1] << 8);
}

// [offset, offset + length) lies inside a block of `size` bytes.
bool Inside(UInt64 offset, UInt64 length, UInt64 size)
{
    // Subtracting avoids a sum that could wrap: offset 90 with length 20 in 100 bytes fails
    // because only 10 remain.
    return offset <= size && length <= size - offset;
}

// A u16 ratio of a record; a zero denominator is a damaged record.
bool Ratio(const UInt8* record, int numerator, int denominator, double* out)
{
    UInt16 d = Word(record + denominator);
    if (d == 0)
        return false;
    *out = double(Word(record + numerator)) / double(d);
    return true;
}

// Reads a record by fixed byte offsets, the last field ending at byte 154 of 160. Fields are
// stored as they are read, so after an error the struct is partly filled and must not be used.
unsigned char ReadRecord(const UInt8* r, tagCORRECT_PARAM* p)
{
    p->wThresholdMethod = Word(r + 16);
    if (!Ratio(r, 18, 20, &p->dThresholdRate1) || !Ratio(r, 22, 24, &p->dThresholdRate2))
        return kVoraBadRecord;
    p->wDeviationLimit = Word(r + 26);
    p->wIrFloor = Word(r + 28);
    p->wSlideRangeV = Word(r + 32);
    p->wSlideRangeH = Word(r + 34);
    p->wSlideStepV = Word(r + 36);
    p->wSlideStepH = Word(r + 38);
    p->wBlockSkip = Word(r + 40);
    p->wMinSlideLines = Word(r + 42);
    p->wBlockSize = Word(r + 48);
    p->wBlockMargin = Word(r + 50);
    p->wBlockMethod = Word(r + 64);
    if (!Ratio(r, 66, 68, &p->dBlockRate1) || !Ratio(r, 70, 72, &p->dBlockRate2) ||
        !Ratio(r, 74, 76, &p->dBlockDeviationMin) || !Ratio(r, 80, 82, &p->dDarkBlockRate))
        return kVoraBadRecord;
    p->wMixMode = Word(r + 96);
    p->wMixWeightColor1 = Word(r + 98);
    p->wMixWeightColor2 = Word(r + 100);
    p->wMixWeightGray1 = Word(r + 102);
    p->wMixWeightGray2 = Word(r + 104);
    if (!Ratio(r, 106, 108, &p->dSpreadBoundary))
        return kVoraBadRecord;
    p->wDarkKnee = Word(r + 112);
    if (!Ratio(r, 114, 116, &p->dDarkPushRate))
        return kVoraBadRecord;
    p->wSpreadTopLevel = Word(r + 118);
    // The level has to fit an 8-bit sample; a larger one gets its own code instead of the
    // damaged-record one.
    if (p->wSpreadTopLevel > 255)
        return kVoraBadParam;
    p->wExpandRadius = Word(r + 128);
    p->wPatternMaxRun = Word(r + 130);
    p->wPatternTolerance = Word(r + 132);
    p->wPatternPasses = Word(r + 134);
    p->wDiagonalOn = Word(r + 136);
    p->wDiagonalReach = Word(r + 138);
    p->wDiagonalTolerance = Word(r + 140);
    p->wOctagonReach = Word(r + 142);
    p->wOctagonMinFound = Word(r + 144);
    // The only signed field: 0xFFF6 is read as -10.
    p->nDarkProtect = SInt16(Word(r + 146));
    p->wBrightLimit = Word(r + 148);
    p->wSmoothWeightPattern = Word(r + 150);
    p->wSmoothWeightOctagon = Word(r + 152);
    return kVoraOk;
}

}  // namespace

SInt64 IntelToI64(const UInt8* bytes, int count)
{
    // Starts at the highest byte and shifts in an unsigned value, which cannot overflow as a
    // signed one would: bytes 01 02 give 2 * 256 + 1 = 513. With eight bytes the top bit becomes
    // the sign; shorter counts never come out negative.
    UInt64 value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return SInt64(value);
}

double I64divI64(SInt64 a, SInt64 b)
{
    // Both sides become double before dividing, so 1 and 4 give 0.25, not 0. The caller has to
    // rule out a zero divisor.
    return double(a) / double(b);
}

unsigned char Get_ProductParamBlkInfo(const UInt8* data, UInt32 size, UInt32* blockOffset,
                                      UInt32* blockSize)
{
    // The size test comes first because the signature and the header fields lie in those 32 bytes.
    if (size < 32 || std::memcmp(data, "LVIPPDEF", 8) != 0 || Dword(data + 8) != kContainerVersion)
        return kVoraBadContainer;
    if (Dword(data + 12) != size)
        return kVoraSizeMismatch;
    UInt32 count = Dword(data + 16);
    // A 64-bit index keeps 32 + 16 * i from wrapping, however large the count in the data is.
    for (UInt64 i = 0; i < count; ++i) {
        UInt64 entry = 32 + 16 * i;
        if (!Inside(entry, 16, size))
            return kVoraNoModule;  // the directory runs past the data
        if (Dword(data + entry) != kVoraModuleId)
            continue;
        UInt32 offset = Dword(data + entry + 12);
        UInt32 length = Dword(data + entry + 8);
        // The minimum of 32 lets Get_ProductParamSubBlkInfo read the block's header without a size
        // test of its own. The first entry with the module's id decides: if its range is bad, the
        // search does not go on.
        if (!Inside(offset, length, size) || length < 32)
            return kVoraModuleSize;  // the block it names does not lie in the data
        *blockOffset = offset;
        *blockSize = length;
        return kVoraOk;
    }
    return kVoraNoModule;
}

unsigned char Get_ProductParamSubBlkInfo(const UInt8* block, UInt32 blockSize,
                                         const char* productKey, UInt32* subOffset,
                                         UInt32* subSize)
{
    if (std::memcmp(block, "IPPB    ", 8) != 0 || Dword(block + 8) != kVoraModuleId)
        return kVoraModuleTag;
    if (Dword(block + 12) != blockSize)
        return kVoraModuleSize;
    // Exactly 16 characters are compared below, without a terminator, so a shorter key would be
    // read past its end.
    if (!productKey || std::strlen(productKey) != 16)
        return kVoraOutOfRange;
    UInt32 count = Dword(block + 16);
    for (UInt64 i = 0; i < count; ++i) {
        UInt64 entry = 32 + 32 * i;
        if (!Inside(entry, 32, blockSize))
            return kVoraNoProduct;  // the entries run past the block
        if (std::memcmp(block + entry, productKey, 16) != 0)
            continue;
        UInt32 length = Dword(block + entry + 24);
        UInt32 offset = Dword(block + entry + 28);
        if (!Inside(offset, length, blockSize))
            return kVoraSubBlockSize;  // the sub-block reaches past its module block
        *subOffset = offset;
        *subSize = length;
        return kVoraOk;
    }
    return kVoraNoProduct;
}

unsigned char Set_SubBlkInfo(const UInt8* sub, UInt32 subSize, const tagVORA1_IMAGE_INFO* visible,
                             tagCORRECT_PARAM* param, tagCOEFFICIENT_PARAM* coef, UInt16 level)
{
    // The entry's size must cover the fixed part and the 24 records, or the record walk
    // would leave the data.
    if (subSize < kSubBlockMinSize || Dword(sub) != subSize)
        return kVoraSubBlockSize;
    if (Dword(sub + 4) != kSubBlockVersion)
        return kVoraBadRecord;
    // Lets one loop fill the four fields in the order in which their fractions are stored.
    double* coefficients[4] = {&coef->dCoef1, &coef->dCoef2, &coef->dCoef3, &coef->dCoef4};
    for (int i = 0; i < 4; ++i) {
        // Each fraction takes 16 bytes, numerator first. The fourth has its parts at 64 and 72 and
        // ends at 80, where the centre begins.
        SInt64 numerator = IntelToI64(sub + 16 + 16 * i, 8);
        SInt64 denominator = IntelToI64(sub + 24 + 16 * i, 8);
        if (denominator == 0)
            return kVoraBadRecord;
        *coefficients[i] = I64divI64(numerator, denominator);
    }
    UInt32 centre = Dword(sub + 80);
    if (centre < 4000 || centre > 6300)
        return kVoraBadRecord;
    coef->lCenter = SInt32(centre);
    // The size test above covers the whole table: record 23 starts at 96 + 23 * 160 = 3776 and
    // ends at 3936, which is kSubBlockMinSize.
    for (UInt32 i = 0; i < kRecordCount; ++i) {
        const UInt8* record = sub + kRecordsOffset + i * kRecordSize;
        // A record applies when film type, resolution and level all match, and the first match
        // wins. The X resolution is enough because CheckImageInfo demands that X and Y agree.
        if (Dword(record) == kRecordSize && Dword(record + 4) == visible->bFilmType &&
            Dword(record + 8) == visible->dwXResolution && Dword(record + 12) == level)
            return ReadRecord(record, param);
    }
    // No record for this combination is reported like a damaged one. The coefficients have already
    // been stored by then.
    return kVoraBadRecord;
}

unsigned char Set_Correct_Param(const void* data, UInt32 size, const tagVORA1_IMAGE_INFO* visible,
                                tagCORRECT_PARAM* param, tagCOEFFICIENT_PARAM* coef,
                                const char* productKey, UInt16 level)
{
    const UInt8* bytes = static_cast<const UInt8*>(data);
    UInt32 blockOffset = 0, blockSize = 0;
    if (unsigned char r = Get_ProductParamBlkInfo(bytes, size, &blockOffset, &blockSize))
        return r;
    const UInt8* block = bytes + blockOffset;
    UInt32 subOffset = 0, subSize = 0;
    if (unsigned char r = Get_ProductParamSubBlkInfo(block, blockSize, productKey, &subOffset,
                                                     &subSize))
        return r;
    // The sub-block's offset counts from the module block, not from the container.
    return Set_SubBlkInfo(block + subOffset, subSize, visible, param, coef, level);
}

}  // namespace quenby
