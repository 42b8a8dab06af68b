// The image utilities' process-wide tables and the masking records of the parameter database.
#include "framework/engine/CCommonRoutine.h"
#include "framework/engine/CParamDB.h"
#include "framework/engine/MemoryBlocks.h"
#include "framework/image/UImage.h"
#include "platform/core/Gestalt.h"
#include "platform/core/MacErrors.h"
#include "platform/core/MacMemory.h"

#include <cstring>

// Owns the gamma tables and the soft-masking matrix that the image code shares, and turns
// parameter database records into masking coefficients. Initialize frees what an earlier call left
// and builds the three tables; Terminate frees them together with the cached masking. Soft masking
// keeps the last matrix and its key, so a repeated request skips the database, while download
// masking copies its words straight to the caller's buffer.
UInt8* UImage::sDegammaCurve8 = nullptr;
UInt16* UImage::sDegammaCurve16 = nullptr;
UInt16* UImage::sSoftGamma18Curve = nullptr;
UInt8 UImage::sColorSync48bit = 0;
SMasking* UImage::sMasking = nullptr;
SPDBHeader* UImage::sMaskHeader = nullptr;

namespace {

constexpr UInt32 kMaskingKind = 0x10000007;
constexpr SInt32 kColorSync48bitVersion = 0x25F;

// MemError can report no error even though an allocation gave null; the fallback keeps such a
// failure from being returned as success.
OSErr MemoryError()
{
    const OSErr err = MemError();
    return err ? err : OSErr(memFullErr);
}

template <class T> T* NewTable(size_t count) { return reinterpret_cast<T*>(kNewPtr(SInt32(count * sizeof(T)))); }

template <class T> void Dispose(T*& p)
{
    kDisposePtr(reinterpret_cast<char*>(p));
    p = nullptr;
}

// Compared field by field, so padding bytes in the structure cannot make equal keys differ.
bool SameKey(const SPDBHeader& a, const SPDBHeader& b)
{
    return a.kind == b.kind && a.id == b.id && a.longKey == b.longKey && a.byteKey == b.byteKey &&
           a.flags == b.flags;
}

void SetIdentity(SMasking& m)
{
    // Clearing first leaves the off-diagonal terms at 0; with a count of 3, each output colour is
    // then its own input times one unit.
    m = SMasking{};
    m.count = 3;
    for (int c = 0; c < 3; ++c)
        m.coefficient[c][c] = kMaskingUnit;
}

} // namespace

// A Gestalt error does not stop the tables from being built, but it is still the result. When an
// allocation fails, the tables made before it stay until Terminate.
OSErr UImage::Initialize()
{
    SInt32 version = 0;
    const OSErr status = Gestalt(gestaltColorMatchingVersion, &version);
    sColorSync48bit = status == noErr && version > kColorSync48bitVersion;
    Terminate();
    // The default de-gamma: the inverse of gamma 1.8, in 8 and 16 bits from 256 entries.
    constexpr double kDegamma = 1 / 1.8;
    sDegammaCurve8 = NewTable<UInt8>(256);
    if (!sDegammaCurve8)
        return MemoryError();
    // Create_GammaTable fills 16-bit entries, so the 8-bit curve is made here first and then
    // narrowed.
    UInt16 narrow[256];
    Create_GammaTable(narrow, 256, 256, kDegamma);
    for (int i = 0; i < 256; ++i)
        sDegammaCurve8[i] = UInt8(narrow[i]);
    sDegammaCurve16 = NewTable<UInt16>(256);
    if (!sDegammaCurve16)
        return MemoryError();
    Create_GammaTable(sDegammaCurve16, 256, 65536, kDegamma);
    sSoftGamma18Curve = NewTable<UInt16>(65536);
    if (!sSoftGamma18Curve)
        return MemoryError();
    Create_GammaTable(sSoftGamma18Curve, 65536, 65536, 1.8);
    return status;
}

void UImage::Terminate()
{
    Dispose(sDegammaCurve8);
    Dispose(sDegammaCurve16);
    Dispose(sSoftGamma18Curve);
    Dispose(sMasking);
    Dispose(sMaskHeader);
}

// Without a database or a record, out is returned as it came, so a caller wanting defaults must
// fill it beforehand.
UInt16* UImage::GetDownloadMaskingData(SInt32 id, UInt8 byteKey, SInt32 longKey, UInt8 flag, UInt16* out)
{
    CParamDB* db = CParamDB::GetDB();
    if (!db || !out)
        return out;
    const SPDBHeader key{kMaskingKind, SInt16(id), UInt32(longKey), byteKey, flag ? kPDBDeviceMasking2 : kPDBDeviceMasking};
    if (const void* data = db->GetData(key))
        std::memcpy(out, data, kMaskingCoefficients * sizeof(UInt16));
    return out;
}

// The result points to the shared matrix: a request with another key overwrites it and Terminate
// frees it. Null means that the cache could not be allocated.
SMasking* UImage::GetSoftMaskingData(SInt32 id, UInt8 byteKey, SInt32 longKey, UInt8 flag)
{
    const SPDBHeader key{kMaskingKind, SInt16(id), UInt32(longKey), byteKey, flag ? kPDBSoftMasking2 : kPDBSoftMasking};
    if (sMasking && sMaskHeader && SameKey(*sMaskHeader, key))
        return sMasking;
    if (!sMasking)
        sMasking = NewTable<SMasking>(1);
    if (!sMaskHeader)
        sMaskHeader = NewTable<SPDBHeader>(1);
    if (!sMasking || !sMaskHeader)
        return nullptr;
    CParamDB* db = CParamDB::GetDB();
    const void* data = db ? db->GetData(key) : nullptr;
    // The extra word at the end of a record is the divisor common to its coefficients.
    SInt16 values[kMaskingCoefficients + 1];
    if (data)
        std::memcpy(values, data, sizeof values);
    const SInt32 divisor = data ? values[kMaskingCoefficients] : 0;
    // Without a record, or with one that would divide by 0, the colours stay as scanned; the
    // key is not kept, so the next request asks the database again.
    if (divisor == 0) {
        SetIdentity(*sMasking);
        *sMaskHeader = SPDBHeader{};
        return sMasking;
    }
    sMasking->count = 9;
    // Multiplying before dividing keeps fractions: a value of 500 with divisor 1000 gives half of
    // kMaskingUnit, where dividing first would give 0.
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 9; ++k)
            sMasking->coefficient[c][k] = SInt32(values[c * 9 + k]) * kMaskingUnit / divisor;
    *sMaskHeader = key;
    return sMasking;
}

UInt16* UImage::MakeLinearMasking(UInt16* out)
{
    // The coefficients lie in three rows of nine, so the diagonal is at 0, 9 + 1 = 10 and 18 + 2 =
    // 20.
    for (UInt32 i = 0; i < kMaskingCoefficients; ++i)
        out[i] = (i == 0 || i == 10 || i == 20) ? UInt16(kMaskingUnit) : 0;
    return out;
}
