// Parameter selection for the unsharp mask: the 0x10100 block of the loaded parameter file,
// the row for a request, its checks and the weight and dosage tables built from it.
#include "framework/filters/unsharp/AusmParam.h"

#include <cmath>
#include <cstring>

#include "framework/filters/IntelOrder.h"
#include "framework/filters/ParamFileFormat.h"
#include "framework/filters/ParamFileReader.h"

namespace ausm {

using ippdef::GetDwordIntel;
using ippdef::GetWordIntel;

namespace {

// The eight characters are compared with memcmp and have no terminating zero, so the two trailing
// spaces count. The same tag opens and closes the product block.
constexpr char kAusmTag[8] = {'A', 'U', 'P', 'P', 'S', 'B', ' ', ' '};
constexpr UInt32 kAusmBlockVersion = 0x20000;
constexpr UInt32 kTable1Entry = 16, kTable2Entry = 16, kTable3Entry = 32, kTable4Entry = 96;

// Offset and length are never added together: offset <= size is settled first, so size - offset
// cannot wrap. Offset 90 with length 20 in 100 bytes fails because 20 > 10.
bool Fits(UInt64 offset, UInt64 length, UInt64 size) { return offset <= size && length <= size - offset; }

// The raw fields of one table-4 row and its curve, before scaling.
struct RawRow {
    UInt8 seepOn;
    UInt16 seepRadius10;
    UInt32 seepIndex;
    UInt8 ausmOn;
    UInt16 ausmRadius10;
    UInt8 ausmVariant;
    UInt16 amount[3][3];    // smooth, middle, sharpen
    UInt16 level[3][3];     // low, mid, high (x 10)
};

// Takes raw thousandths, y before x. The x values must run from 0 to exactly 1000 and rise at
// every step, which keeps the segment widths that InitWeightTable divides by above zero; the y
// values may go up or down within 0..1000.
int CheckCurve(const UInt16 y[5], const UInt16 x[5])
{
    for (int k = 0; k < 5; ++k)
        if (y[k] > 1000)
            return kAusmProductBlock;
    if (x[0] != 0 || x[4] != 1000)
        return kAusmProductBlock;
    for (int k = 1; k < 5; ++k)
        if (x[k] <= x[k - 1])
            return kAusmProductBlock;
    return kAusmNoError;
}

// An entry holds its five y words at bytes 0..9 and its five x words at bytes 16..25; the bytes
// between them are not read.
void ReadCurve(const UInt8* entry, UInt16 y[5], UInt16 x[5])
{
    for (int k = 0; k < 5; ++k) {
        y[k] = GetWordIntel(entry + 2 * k);
        x[k] = GetWordIntel(entry + 16 + 2 * k);
    }
}

void StoreCurve(tagSEEP_DATA* seep, const UInt16 y[5], const UInt16 x[5])
{
    for (int k = 0; k < 5; ++k)
        seep->curve[k] = {x[k] / 1000.0, y[k] / 1000.0};
}

} // namespace

UInt8 s_bAbsDiffByte[256][256];

// Has to run before a worker uses AbsDiffHi: until then the table holds zeros and any two samples
// look equal.
void InitAbsDiff()
{
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
            s_bAbsDiffByte[a][b] = static_cast<UInt8>(a > b ? a - b : b - a);
}

int CheckParamBuff(const void* data, unsigned long size, const char* productId)
{
    if (!data || size == 0)
        return kAusmNoData;
    if (!productId)
        return kAusmNoProduct;
    return kAusmNoError;
}

int CheckAusmParam(const tagAUSM_PARAM& p)
{
    if (p.sourceKind > 1)
        return kAusmSourceKind;
    if (p.usmMode > 2)
        return kAusmUsmMode;
    if (p.filmSubKind > 1)
        return kAusmFilmSubKind;
    if (p.rmsFlag > 1)
        return kAusmRmsFlag;
    // Only the top four bits name the class, so 0x2005 passes as 0x2000. FindParamRow masks the
    // type the same way.
    switch (p.documentType & 0xF000) {
    case 0x0000: case 0x1000: case 0x2000: case 0x3000: case 0xF000:
        return kAusmNoError;
    default:
        return kAusmDocumentType;
    }
}

int CheckSeepData(const tagSEEP_DATA& s, UInt32 curveCount)
{
    // The range is negated so that a NaN radius, for which both comparisons are false, is rejected
    // as well.
    if (!(s.radius >= 1.5 && s.radius <= 16.0) || s.seepIndex >= curveCount)
        return kAusmProductBlock;
    UInt16 x[5], y[5];
    for (int k = 0; k < 5; ++k) {
        // Fractions go back to whole thousandths so that CheckCurve can judge a finished record by
        // the rules for raw entries. The range is tested while the values are still double,
        // because converting an out-of-range double to UInt16 is undefined.
        const double xs = std::trunc(s.curve[k].x * 1000), ys = std::trunc(s.curve[k].y * 1000);
        if (!(ys >= 0 && ys <= 1000) || !(xs >= 0 && xs <= 1000))
            return kAusmProductBlock;
        x[k] = static_cast<UInt16>(xs);
        y[k] = static_cast<UInt16>(ys);
    }
    // Strictly rising in the values themselves, not only in their thousandths.
    for (int k = 1; k < 5; ++k)
        if (!(s.curve[k].x > s.curve[k - 1].x))
            return kAusmProductBlock;
    return CheckCurve(y, x);
}

int CheckAusmData(const tagAUSM_DATA& a)
{
    // The limits apply to tenths cut toward zero: 1.5 gives 15 and passes, 16.05 gives 160 and
    // passes, 16.1 gives 161 and fails.
    const double r10 = std::trunc(a.radius * 10);
    if (!(r10 >= 15 && r10 <= 160))
        return kAusmProductBlock;
    for (const tagAUSM_CHANNEL_SET& c : a.set) {
        if (c.smoothAmount > 100 || c.middleAmount != 0 || c.sharpenAmount > 400)
            return kAusmProductBlock;
        const double low = std::trunc(c.lowLevel * 10), high = std::trunc(c.highLevel * 10);
        if (!(low >= 0 && low <= 2550) || !(high >= 0 && high <= 2550))
            return kAusmProductBlock;
        // Neighbouring levels may be equal. InitDosageTable tests the levels from the top down, so
        // it never divides by the empty interval this leaves.
        if (!(c.lowLevel <= c.midLevel && c.midLevel <= c.highLevel))
            return kAusmProductBlock;
    }
    return kAusmNoError;
}

void InitWeightTable(tagSEEP_DATA* s)
{
    const tagCURVE_POINT* p = s->curve;
    for (int i = 0; i < kWeightEntries; ++i) {
        // 765 is 3 x 255, the largest sum of high-byte differences over three components, so t
        // covers the curve's 0..1 as that sum grows.
        const double t = i / 765.0;
        int k = 1;
        // Stops at the first segment whose right end reaches t; the limit of 4 keeps p[k] within
        // the five points.
        while (k < 4 && p[k].x < t)
            ++k;
        // Linear interpolation in the segment. From (0, 1.0) to (0.5, 0.5), entry 153 has t = 0.2
        // and w = 1.0 - 0.5 x 0.2 / 0.5 = 0.8, stored as 80.
        const double w =
            p[k - 1].y - (p[k - 1].y - p[k].y) * (t - p[k - 1].x) / (p[k].x - p[k - 1].x);
        const double e = std::trunc(100 * w);
        s->weight[i] = static_cast<UInt8>(e < 0 ? 0 : e > 100 ? 100 : e);
    }
}

void InitDosageTable(tagAUSM_DATA* a)
{
    // Turns a table index back into a mean high-byte difference of 0..255. The circle workers add
    // 8 cells x 3 components, hence 24; the four-point workers of variant 1 compare sums of 4
    // cells x 3 components, hence 12.
    const double scale = a->variant == 1 ? 12.0 : 24.0;
    for (tagAUSM_CHANNEL_SET& c : a->set) {
        const double smooth = c.smoothAmount, sharpen = c.sharpenAmount;
        for (int i = 0; i < kDosageEntries; ++i) {
            const double d = i / scale;
            double v;
            // Below the low level the full smoothing applies, it fades to 0 at the middle level,
            // and sharpening grows from there to the high level. With smooth 50, sharpen 200 and
            // levels 2, 4 and 10, d = 3 gives 50 x 1 / 2 - 50 = -25 and d = 7 gives 200 x 3 / 6 =
            // 100.
            if (d >= c.highLevel)
                v = sharpen;
            else if (d >= c.midLevel)
                v = sharpen * (d - c.midLevel) / (c.highLevel - c.midLevel);
            else if (d >= c.lowLevel)
                v = smooth * (d - c.lowLevel) / (c.midLevel - c.lowLevel) - smooth;
            else
                v = -smooth;
            c.dosage[i] = static_cast<SInt32>(std::trunc(v));
        }
    }
}

// SearchModuleID, SearchProductID and SetPfAusmInfo in one pass: every offset and count is
// the file's own, so each is held against the block it claims to lie in.
int LocateAusmBlock(const UInt8* file, unsigned long size, const char* productId,
                    tagPF_AUSM_INFO* block)
{
    constexpr UInt32 kHead = sizeof(ippdef::tagPF_FILE_HEADER);
    if (size < kHead)
        return kAusmFileSize;
    if (std::memcmp(file, ippdef::kFileMagic, 8) != 0 ||
        GetDwordIntel(file + 8) != ippdef::kFormatVersion)
        return kAusmBadHeader;
    // The stored size must equal the buffer's exactly, so a file cut short and one with bytes
    // after its end are both refused.
    if (GetDwordIntel(file + 12) != size)
        return kAusmFileSize;
    const UInt32 moduleCount = GetDwordIntel(file + 16);
    if (moduleCount == 0)
        return kAusmNoData;
    // The table length is formed in 64 bits, since a large count times the entry size could wrap
    // in 32 bits and seem to fit.
    if (!Fits(kHead, UInt64(moduleCount) * sizeof(ippdef::tagPF_FILE_2), size))
        return kAusmNoModule;
    const UInt8* entry = nullptr;
    for (UInt32 i = 0; i < moduleCount && !entry; ++i) {
        const UInt8* e = file + kHead + size_t(i) * sizeof(ippdef::tagPF_FILE_2);
        if (GetDwordIntel(e) == ippdef::kModuleUnsharpMask)
            entry = e;
    }
    if (!entry)
        return kAusmNoModule;

    // The module offset counts from the start of the file; the block offset read from the product
    // entry further down counts from the start of the module.
    const UInt32 moduleSize = GetDwordIntel(entry + 8), moduleOffset = GetDwordIntel(entry + 12);
    if (moduleSize < sizeof(ippdef::tagPF_MODULE_HEADER) || !Fits(moduleOffset, moduleSize, size))
        return kAusmModuleSize;
    const UInt8* module = file + moduleOffset;
    if (std::memcmp(module, ippdef::kModuleTag, 8) != 0)
        return kAusmModuleTag;
    if (GetDwordIntel(module + 8) != ippdef::kModuleUnsharpMask)
        return kAusmNoModule;
    // The module repeats its id and size in its own header, and both must agree with the directory
    // entry that led here.
    if (GetDwordIntel(module + 12) != moduleSize)
        return kAusmModuleSize;
    const UInt32 productCount = GetDwordIntel(module + 16);
    if (productCount == 0)
        return kAusmModuleTag;
    if (!Fits(sizeof(ippdef::tagPF_MODULE_HEADER),
              UInt64(productCount) * sizeof(ippdef::tagPF_MODULE_2), moduleSize))
        return kAusmModuleSize;
    const UInt8* product = nullptr;
    for (UInt32 i = 0; i < productCount && !product; ++i) {
        const UInt8* p = module + sizeof(ippdef::tagPF_MODULE_HEADER) +
                         size_t(i) * sizeof(ippdef::tagPF_MODULE_2);
        // Compares a fixed number of bytes and does not stop at a zero, so the caller's productId
        // must have kProductIdLength readable bytes, padded as in the file.
        if (std::memcmp(p, productId, ippdef::kProductIdLength) == 0)
            product = p;
    }
    if (!product)
        return kAusmNoProduct;

    constexpr UInt32 kFrame =
        sizeof(ippdef::tagPF_PRODUCT_HEADER) + sizeof(ippdef::tagPF_PRODUCT_TRAILER);
    const UInt32 blockSize = GetDwordIntel(product + 24), blockOffset = GetDwordIntel(product + 28);
    if (blockSize < kFrame || !Fits(blockOffset, blockSize, moduleSize))
        return kAusmProductSize;
    const UInt8* b = module + blockOffset;
    if (std::memcmp(b, kAusmTag, 8) != 0 || GetDwordIntel(b + 8) != kAusmBlockVersion)
        return kAusmProductBlock;
    if (GetDwordIntel(b + 12) != blockSize)
        return kAusmProductSize;
    // The earlier test against kFrame guarantees room for header and trailer, so this pointer
    // cannot fall before the block.
    const UInt8* trailer = b + blockSize - sizeof(ippdef::tagPF_PRODUCT_TRAILER);
    if (std::memcmp(trailer, kAusmTag, 8) != 0 || GetDwordIntel(trailer + 8) != ippdef::kEndMark ||
        std::memcmp(trailer + 12, ippdef::kEndText, 4) != 0)
        return kAusmProductBlock;

    // The four tables, each found by stepping over the ones before it.
    const ippdef::tagPF_PRODUCT_BLOCK framed{b, blockSize, GetDwordIntel(product + 16), 0};
    ippdef::tagPF_TABLE t1, t2, t3, t4;
    if (ippdef::ProductTable_First(&t1, &framed, kTable1Entry) != ippdef::kPFNoError)
        return kAusmProductBlock;
    // Each step works on a copy, so the tables already found keep their entries and counts for the
    // result below. Table 1 is only stepped over.
    t2 = t1;
    if (ippdef::ProductTable_Next(&t2, kTable2Entry) != ippdef::kPFNoError)
        return kAusmProductBlock;
    t3 = t2;
    if (ippdef::ProductTable_Next(&t3, kTable3Entry) != ippdef::kPFNoError)
        return kAusmProductBlock;
    t4 = t3;
    if (ippdef::ProductTable_Next(&t4, kTable4Entry, 2) != ippdef::kPFNoError)
        return kAusmProductBlock;
    // The result is filled only after every check has passed. Its pointers lead into the file
    // buffer, which must outlive them.
    block->product = product;
    block->timeStamp = framed.timeStamp;
    block->classes = t2.entries;
    block->classCount = t2.entryCount;
    block->curves = t3.entries;
    block->curveCount = t3.entryCount;
    block->rows = t4.entries;
    block->rowCount = t4.entryCount;
    return kAusmNoError;
}

// The resolution in a row is an upper limit and the first fit wins, so row order matters: with
// otherwise equal rows limited to 300 and then 600, a request for 400 takes the second, but in the
// reverse order the 600 row would also serve 200.
const UInt8* FindParamRow(const tagPF_AUSM_INFO& block, const tagAUSM_PARAM& p, UInt32 xResolution)
{
    // A class that table 2 does not list leaves group 0, so such a request can still match rows of
    // group 0.
    UInt8 group = 0;
    for (UInt32 i = 0; i < block.classCount; ++i) {
        const UInt8* c = block.classes + size_t(i) * kTable2Entry;
        if (GetWordIntel(c) == (p.documentType & 0xF000)) {
            group = c[2];
            break;
        }
    }
    for (UInt32 i = 0; i < block.rowCount; ++i) {
        const UInt8* r = block.rows + size_t(i) * kTable4Entry;
        if (r[0] != p.sourceKind)
            continue;
        // The film sub-kind and the mode are compared for source kind 1 only; for kind 0 those two
        // bytes of the row are ignored.
        if (p.sourceKind == 1 && (r[1] != p.filmSubKind || r[2] != p.usmMode))
            continue;
        if (r[3] != group || r[4] != p.rmsFlag || GetDwordIntel(r + 6) < xResolution)
            continue;
        if (p.selector > 255 || r[10] != p.selector)
            continue;
        return r;
    }
    return nullptr;
}

int AusmParamAccess(void* record, tagAUSM_IMAGE_INFO* info, tagAUSM_PARAM* param,
                    char* productId, void* data, unsigned long size, unsigned long mode)
{
    if (!data || size == 0)
        return kAusmNoData;
    // Mode 0 would write into the borrowed file image that other holders share.
    if (mode > kAusmAccessCurve || mode == kAusmAccessWrite)
        return kAusmState;
    if (!productId)
        return kAusmNoProduct;
    if (!record || !info || !param)
        return kAusmNullPointer;
    tagPF_AUSM_INFO block{};
    if (int e = LocateAusmBlock(static_cast<const UInt8*>(data), size, productId, &block))
        return e;
    const UInt8* row = FindParamRow(block, *param, info->xResolution);
    if (!row)
        return kAusmProductBlock;
    tagSEEP_AUSM_DATA* out = static_cast<tagSEEP_AUSM_DATA*>(record);

    // Here the record is input too: its seepIndex picks the curve. Only the curve and the time
    // stamp are replaced, the weight table is not rebuilt, and a matching row is required although
    // its fields go unused.
    if (mode == kAusmAccessCurve) {
        const UInt32 index = out->seep.seepIndex;
        if (index >= block.curveCount)
            return kAusmProductBlock;
        UInt16 y[5], x[5];
        ReadCurve(block.curves + size_t(index) * kTable3Entry, y, x);
        if (CheckCurve(y, x) != kAusmNoError)
            return kAusmProductBlock;
        StoreCurve(&out->seep, y, x);
        out->timeStamp = block.timeStamp;
        return kAusmNoError;
    }

    // Mode 1: everything is read and checked in a scratch record first, so a failure leaves
    // the caller's record as it was.
    static tagSEEP_AUSM_DATA scratch;
    tagSEEP_AUSM_DATA& d = scratch;
    d.seep.onFlag = row[16] ? 1 : 0;
    d.seep.radius = GetWordIntel(row + 18) / 10.0;
    d.seep.seepIndex = GetDwordIntel(row + 20);
    d.ausm.onFlag = row[32] ? 1 : 0;
    d.ausm.radius = GetWordIntel(row + 34) / 10.0;
    d.ausm.variant = row[36];
    // Each channel set takes six words, 12 bytes, at the start of a 16-byte slot.
    const UInt32 setOffset[3] = {48, 64, 80};
    for (int s = 0; s < 3; ++s) {
        const UInt8* f = row + setOffset[s];
        tagAUSM_CHANNEL_SET& c = d.ausm.set[s];
        c.smoothAmount = GetWordIntel(f);
        c.middleAmount = GetWordIntel(f + 2);
        c.sharpenAmount = GetWordIntel(f + 4);
        c.lowLevel = GetWordIntel(f + 6) / 10.0;
        c.midLevel = GetWordIntel(f + 8) / 10.0;
        c.highLevel = GetWordIntel(f + 10) / 10.0;
    }
    // The index comes straight from the file and must be checked before it is used to address
    // table 3.
    if (d.seep.seepIndex >= block.curveCount)
        return kAusmProductBlock;
    UInt16 y[5], x[5];
    ReadCurve(block.curves + size_t(d.seep.seepIndex) * kTable3Entry, y, x);
    if (CheckCurve(y, x) != kAusmNoError)
        return kAusmProductBlock;
    StoreCurve(&d.seep, y, x);
    if (CheckSeepData(d.seep, block.curveCount) != kAusmNoError ||
        CheckAusmData(d.ausm) != kAusmNoError)
        return kAusmProductBlock;
    // The tables are built last because their divisions rely on the rising curve and ordered
    // levels that the checks have just confirmed.
    InitWeightTable(&d.seep);
    InitDosageTable(&d.ausm);
    d.timeStamp = block.timeStamp;
    if (out != &d)
        std::memcpy(out, &d, sizeof d);
    return kAusmNoError;
}

} // namespace ausm
