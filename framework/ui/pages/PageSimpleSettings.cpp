// The simple page's record in the window's settings file ('uInf' 1, 72 bytes, big-endian):
// version 5, the two switches (16-bit), the colour mode, the light path and the image-source
// id. Written in the advanced mode, the four saved fields hold all-ones markers; the
// reserved rest is zero.
#include "framework/ui/pages/CPageSimple.h"

#include "framework/engine/CScanner.h"
#include "framework/twain/CIop.h"
#include "framework/ui/main/CLumivastUI.h"
#include "framework/ui/pages/BigEndianFields.h"
#include "framework/ui/pages/CSimItem.h"
#include "framework/ui/pages/PageSimpleCaps.h"

#include <cstring>

namespace {

constexpr size_t kVersionAt = 0, kDescreenAt = 4, kUnsharpAt = 6, kColorModeAt = 8, kLightPathAt = 12,
                 kImageSourceAt = 16, kFilledBytes = 20;
constexpr UInt16 kNoSwitch = 0xFFFF;
constexpr UInt32 kNoValue = 0xFFFFFFFF;

template <class T> T Read(const char* inRecord, size_t inAt)
{
    T value{};
    std::memcpy(&value, inRecord + inAt, sizeof value);
    return value;
}
template <class T> void Write(char* ioRecord, size_t inAt, T inValue)
{
    std::memcpy(ioRecord + inAt, &inValue, sizeof inValue);
}

void SwapRecord(char* ioRecord)
{
    pagefields::Swap32(ioRecord + kVersionAt);
    pagefields::Swap16(ioRecord + kDescreenAt);
    pagefields::Swap16(ioRecord + kUnsharpAt);
    pagefields::Swap32(ioRecord + kColorModeAt);
    pagefields::Swap32(ioRecord + kLightPathAt);
    pagefields::Swap32(ioRecord + kImageSourceAt);
}

bool FilmUnitAvailable()
{
    CIop* iop = CIop::GetIop();
    CScanner* scanner = iop ? iop->GetScanner() : nullptr;
    return scanner && scanner->IsEnableFAU();
}

}  // namespace

UInt8 CPageSimple::GetUIInfo(Handle ioRecord)
{
    if (!ioRecord)
        return 0;
    if (GetHandleSize(ioRecord) < Size(kSimpleUIInfoSize)) {
        SetHandleSize(ioRecord, kSimpleUIInfoSize);
        if (MemError() != noErr || GetHandleSize(ioRecord) < Size(kSimpleUIInfoSize))
            return 0;
    }
    char* record = *ioRecord;
    // No stray bytes of memory in the file.
    std::memset(record + kFilledBytes, 0, kSimpleUIInfoSize - kFilledBytes);
    const bool simple = !sMainUI || sMainUI->IsSimpleMode();
    Write<UInt32>(record, kVersionAt, kSimpleUIInfoVersion);
    Write<UInt16>(record, kDescreenAt, simple ? UInt16(mDescreen) : kNoSwitch);
    Write<UInt16>(record, kUnsharpAt, simple ? UInt16(mUnsharp) : kNoSwitch);
    Write<UInt32>(record, kColorModeAt, simple ? mColorMode : kNoValue);
    Write<UInt32>(record, kLightPathAt, simple ? mLightPath : kNoValue);
    Write<UInt32>(record, kImageSourceAt, mImageSourceID);
    return 1;
}

void CPageSimple::GetUIInfoSwapHostToBig(Handle ioRecord)
{
    if (ioRecord && *ioRecord && GetHandleSize(ioRecord) >= Size(kFilledBytes))
        SwapRecord(*ioRecord);
}

void CPageSimple::SetUIInfoSwapBigToHost(char* ioRecord)
{
    if (ioRecord)
        SwapRecord(ioRecord);
}

void CPageSimple::SetUIInfo(char* inRecord)
{
    const bool present = inRecord && Read<UInt32>(inRecord, kVersionAt) == kSimpleUIInfoVersion;
    UInt32 source = present ? Read<UInt32>(inRecord, kImageSourceAt) : kImageSourcePhoto;
    if ((source & kItemRegionMask) == kItemOnFilm && !FilmUnitAvailable())
        source = kImageSourcePhoto;
    // An id this driver offers no source for (a damaged record) is the glass too.
    if (ImageSourcePosition(source) == 0 && ImageSourcePosition(kImageSourcePhoto) != 0)
        source = kImageSourcePhoto;
    mImageSourceID = source;

    // A switch or colour mode the record does not hold (the advanced mode's marker, or a
    // damaged value) is the one in force.
    const auto switchOf = [&](size_t inAt, UInt32 inCap) {
        const UInt8 stored = present ? UInt8(Read<UInt16>(inRecord, inAt) & 0xFF) : UInt8(0xFF);
        return sOnOffItems.GetIndex(stored) > 0 ? stored : UInt8(simplecaps::Get(inCap));
    };
    mDescreen = switchOf(kDescreenAt, simplecaps::kDescreen);
    mUnsharp = switchOf(kUnsharpAt, simplecaps::kUnsharp);
    const UInt32 mode = present ? Read<UInt32>(inRecord, kColorModeAt) : kNoValue;
    mColorMode = mode <= UInt32(kColorModeColor48) ? mode : simplecaps::Get(simplecaps::kColorMode);
    mLightPath = simplecaps::Get(simplecaps::kLightPath);
}
