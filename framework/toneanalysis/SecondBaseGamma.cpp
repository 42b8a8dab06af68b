/*
 * Loads base tone curves, one per channel, from a parameter file and falls back on identity tables
 * when they cannot be read. LoadSecondBaseGamma first checks the request, which stores it and its
 * table geometry in file-level state; the reader and the identity writer then work from that
 * state, so neither may run before a check has passed. The reader finds the product's block and
 * searches it once per table. LoadSecondBaseGammaForSTAD wraps this with a fixed 16-bit request
 * and points the shared base gamma pointers into the filled buffer.
 */
#include "framework/toneanalysis/SecondBaseGamma.h"

#include <cstring>

#include "framework/toneanalysis/StadParams.h"
#include "framework/toneanalysis/StadStorage.h"

namespace stad {

namespace {

constexpr UInt32 kMaxTableEntries = 30;
constexpr UInt32 kTableEntryBytes = 16;
constexpr UInt32 kFirstTableEntry = 16;

// The loader's own state: the checked request and its geometry.
tagL2BG_GAMMA_REQUEST gRequest = {};
UInt32 gUnitSize = 0;
UInt32 gUnitRange = 0;
UInt32 gTableSize = 0;
UInt32 gNumberOfTables = 0;
UInt8 gSelectUsed = 0;

bool IsGammaBits(UInt16 bits) { return bits == 8 || bits == 12 || bits == 14 || bits == 16; }

UInt32 Dword(const UInt8* at)
{
    // Copied bytewise because a file offset need not be aligned for a 32-bit read.
    UInt32 v;
    std::memcpy(&v, at, 4);
    return ConvertIntelDWORDtoDWORD(v);
}

// Channel letters of the three table positions for each colour order.
const char kChannelOrder[6][3] = {{'R', 'G', 'B'}, {'R', 'B', 'G'}, {'G', 'R', 'B'},
                                  {'G', 'B', 'R'}, {'B', 'R', 'G'}, {'B', 'G', 'R'}};

} // namespace

void WriteIdentityTable(void* table, UInt32 count, UInt32 unitSize, UInt32 range)
{
    if (count == 0)
        return;
    // A single entry would make the divisor zero, so the span is at least 1 and that entry becomes
    // 0. With 256 entries and range 65535, entry 1 is (131070 + 255) / 510 = 257. The sum is
    // 64-bit because 2 x 65535 x 65535 does not fit in 32 bits.
    UInt64 span = count > 1 ? count - 1 : 1;
    for (UInt32 i = 0; i < count; ++i) {
        // i x range / (count - 1), halves upwards, capped at the range.
        UInt64 v = (2 * UInt64(i) * range + span) / (2 * span);
        if (v > range)
            v = range;
        if (unitSize == 1) {
            static_cast<UInt8*>(table)[i] = UInt8(v);
        } else {
            UInt16 w = UInt16(v);
            std::memcpy(static_cast<UInt8*>(table) + 2 * size_t(i), &w, 2);
        }
    }
}

// Takes its geometry from the last request that passed the check and lays the tables end to end,
// as the reader does, so the buffer must hold the same number of bytes either way.
void MakeThroughToneMap(UInt32* size, void* tables)
{
    UInt8* at = static_cast<UInt8*>(tables);
    for (UInt32 n = 0; n < gNumberOfTables; ++n)
        WriteIdentityTable(at + size_t(n) * gUnitSize * gTableSize, gTableSize, gUnitSize,
                           gUnitRange);
    *size = gNumberOfTables * gTableSize * gUnitSize;
}

void MakeThroughToneMap(const tagSTAD_IMAGE_INFO*, const tagSTAD_GAMMA_INFO*, void* table)
{
    WriteIdentityTable(table, GenerateGammaTableSize, GenerateGammaUnitSize,
                       GenerateGammaUnitRange);
}

// Nothing is stored until every field has passed, so a refused request leaves the earlier geometry
// in place. The product id is not looked at.
UInt8 LoadSecondBaseGammaParamCheck(const char*, const tagL2BG_GAMMA_REQUEST* request)
{
    UInt16 condition = request->SelectCondition;
    if (condition != 0 && condition != 8 && condition != 9)
        return kStadBadCondition;
    if (!IsSourceKind(request->TargetDevice))
        return kStadBadSourceKind;
    if (request->TargetDocument > 3)
        return kStadBadDocument;
    if (request->Colors != 1 && request->Colors != 3)
        return kStadBadColorOrder;
    // The order matters only for three tables; it later indexes the six rows of kChannelOrder as
    // order minus 1, so it must be 1 to 6.
    if (request->Colors == 3 && (request->ColorOrder < 1 || request->ColorOrder > 6))
        return kStadBadColors;
    if (!IsGammaBits(request->InputBits))
        return kStadBadInputBits;
    if (!IsGammaBits(request->OutputBits))
        return kStadBadOutputBits;
    gRequest = *request;
    // Output widths of 12, 14 and 16 bits all use two-byte values over the full 65535 range. Input
    // bits set the length: 12 bits give 4096 entries.
    gUnitSize = request->OutputBits > 8 ? 2 : 1;
    gUnitRange = request->OutputBits > 8 ? 65535 : 255;
    gTableSize = UInt32(1) << request->InputBits;
    gNumberOfTables = request->Colors;
    return kStadNoError;
}

UInt8 SeekSecondBaseGammaOnBlock(UInt16 condition, UInt8 channel, UInt8 document,
                                 UInt8* documentUsed, UInt32 tableSize, UInt32 unitSize,
                                 UInt32 fileSize, const void* file, UInt32* tableBytes,
                                 void* table, UInt32 blockOffset, UInt32 blockSize)
{
    *tableBytes = tableSize * unitSize;
    *documentUsed = 15;
    const UInt8* block = static_cast<const UInt8*>(file) + blockOffset;
    // Summed in 64 bits so that a large offset cannot wrap past the file size test. The 16 bytes
    // before the first entry must also be there, since the entry count is read from them.
    if (UInt64(blockOffset) + blockSize > fileSize || blockSize < kFirstTableEntry)
        return kStadProductBlock;

    // Only the first 30 entries count, and only those that lie inside the block.
    UInt32 count = Dword(block + 12);
    if (count > kMaxTableEntries)
        count = kMaxTableEntries;
    UInt32 inside = (blockSize - kFirstTableEntry) / kTableEntryBytes;
    if (count > inside)
        count = inside;
    const UInt8* taken = nullptr;
    const UInt8* common = nullptr;
    // An entry must match channel, value width and table length before its document is considered.
    // An exact document match ends the search; entries for document 0 are only remembered, and the
    // last of them wins.
    for (UInt32 n = 0; n < count; ++n) {
        const UInt8* entry = block + kFirstTableEntry + n * kTableEntryBytes;
        if (entry[0] != channel || Dword(entry + 4) != unitSize || Dword(entry + 8) != tableSize)
            continue;
        if (entry[1] == document) {
            taken = entry;
            *documentUsed = document;
            break;
        }
        if (entry[1] == 0)
            common = entry;
    }
    UInt8 result = kStadNoError;
    // Condition 0 accepts only the exact document. Conditions 8 and 9 both settle for the common
    // entry, but only 9 tells the caller through the return code.
    if (!taken) {
        if ((condition != 8 && condition != 9) || !common)
            return kStadNoBaseGamma;
        taken = common;
        *documentUsed = 0;
        if (condition == 9)
            result = kStadCommonBaseGamma;
    }

    UInt32 width = Dword(taken + 4);
    if (width != 1 && width != 2 && width != 4)
        return kStadBadValueWidth;
    // The start counts from the block, not from the file. A table of 65536 two-byte values needs
    // 131072 bytes from there.
    UInt64 start = Dword(taken + 12);
    if (start + UInt64(tableSize) * width > blockSize)
        return kStadProductBlock;     // the values would leave the block
    const UInt8* values = block + start;
    UInt8* out = static_cast<UInt8*>(table);
    for (UInt32 i = 0; i < tableSize; ++i) {
        const UInt8* v = values + size_t(i) * width;
        if (width == 1) {
            out[i] = v[0];
        } else if (width == 2) {
            // File values are little-endian and are stored in the machine's own order: bytes 0x34
            // 0x12 give 0x1234.
            UInt16 w = UInt16(v[0] | (v[1] << 8));
            std::memcpy(out + 2 * size_t(i), &w, 2);
        } else {
            UInt32 d = Dword(v);
            std::memcpy(out + 4 * size_t(i), &d, 4);
        }
    }
    return result;
}

UInt8 LoadSecondBaseGammaReadBuffer(const char* productId, UInt32* size, void* tables,
                                    UInt32* timeStamp, UInt32 fileSize, const void* file)
{
    *size = 0;
    gSelectUsed = UInt8(gRequest.TargetDocument);
    UInt32 entryOffset = 0, blockSize = 0, blockOffset = 0;
    UInt8 err = SeekImageProcessingSubParameterBlock(kModuleSecondBaseGamma, productId,
                                                     gRequest.TargetDevice, fileSize, file,
                                                     &entryOffset, &blockSize, &blockOffset);
    if (err)
        return err;
    *timeStamp = Dword(static_cast<const UInt8*>(file) + entryOffset);

    // A single table is looked up under M. For three, the colour order decides which letter each
    // position asks for, so order 6 puts the B curve first.
    char letters[3] = {'M', 'M', 'M'};
    if (gNumberOfTables == 3)
        std::memcpy(letters, kChannelOrder[gRequest.ColorOrder - 1], 3);
    UInt8 result = kStadNoError;
    for (UInt32 n = 0; n < gNumberOfTables; ++n) {
        UInt8 used = 15;
        UInt32 bytes = 0;
        UInt8* at = static_cast<UInt8*>(tables) + size_t(n) * gUnitSize * gTableSize;
        err = SeekSecondBaseGammaOnBlock(gRequest.SelectCondition, UInt8(letters[n]),
                                         UInt8(gRequest.TargetDocument), &used, gTableSize,
                                         gUnitSize, fileSize, file, &bytes, at, blockOffset,
                                         blockSize);
        // The common-curve code is not a failure: loading goes on, and the code is kept even if
        // later channels match exactly. Other errors stop at once, with size counting only the
        // tables already loaded.
        if (err == kStadCommonBaseGamma) {
            result = err;
            gSelectUsed = used;
        } else if (err) {
            gSelectUsed = used;
            return err;
        }
        *size += bytes;
    }
    return result;
}

UInt8 LoadSecondBaseGamma(const char* productId, const tagL2BG_GAMMA_REQUEST* request,
                          tagL2BG_GAMMA_INFO* report, UInt32* size, void* tables,
                          UInt32 fileSize, const void* file)
{
    UInt8 err = LoadSecondBaseGammaParamCheck(productId, request);
    // A refused request has no valid geometry, so the report is zeroed and no table is written.
    if (err) {
        report->UnitSize = 0;
        report->TableSize = 0;
        report->NumberOfTables = 0;
        return err;
    }
    UInt32 timeStamp = 0;
    UInt32 target = request->TargetDevice;
    err = LoadSecondBaseGammaReadBuffer(productId, size, tables, &timeStamp, fileSize, file);
    // Identity tables overwrite whatever was partly loaded, and size is set to match. The error is
    // still returned, so a caller can get a nonzero code together with usable tables.
    if (err && err != kStadCommonBaseGamma) {
        MakeThroughToneMap(size, tables);
        target = kDocUndetermined;
    }
    report->UnitSize = gUnitSize;
    report->TableSize = gTableSize;
    report->NumberOfTables = gNumberOfTables;
    report->TargetDevice = target;
    report->SelectDocument = gSelectUsed;
    return err;
}

UInt8 LoadSecondBaseGammaForSTAD(const char* productId, const tagSTAD_IMAGE_INFO* info,
                                 UInt32 fileSize, const void* file)
{
    // Cleared first, so each early return below leaves a size of 0.
    BaseGammaSize = 0;
    tagL2BG_GAMMA_REQUEST request = {8,
                                     info->DevTypeOption,
                                     SecondBaseGammaSelected,
                                     info->Colors,
                                     info->ColorOrder,
                                     16,
                                     16};
    tagL2BG_GAMMA_INFO report = {};
    UInt32 size = 0;
    if (!pBaseGammaBuffer)
        return kStadBaseGammaUnusable;
    UInt8 err = LoadSecondBaseGamma(productId, &request, &report, &size, pBaseGammaBuffer,
                                    fileSize, file);
    // Identity tables pass this test too, since they have the same geometry; it mainly catches a
    // refused request, whose report is all zero.
    if (report.UnitSize != 2 || report.TableSize != 65536 ||
        report.NumberOfTables != info->Colors || size != UInt32(info->Colors) * kBaseGammaTableBytes)
        return kStadBaseGammaUnusable;
    BaseGammaSize = size;
    UInt8* start = static_cast<UInt8*>(pBaseGammaBuffer);
    // The starts follow table position, not letter: with colour order 6 the first table, under
    // pBaseGammaR, holds the curve found for B. With one colour all the pointers share a single
    // table.
    pBaseGammaM = reinterpret_cast<UInt16*>(start);
    pBaseGammaR = pBaseGammaM;
    pBaseGammaG = info->Colors == 3 ? reinterpret_cast<UInt16*>(start + kBaseGammaTableBytes)
                                    : pBaseGammaM;
    pBaseGammaB = info->Colors == 3 ? reinterpret_cast<UInt16*>(start + 2 * kBaseGammaTableBytes)
                                    : pBaseGammaM;
    return err;
}

} // namespace stad
