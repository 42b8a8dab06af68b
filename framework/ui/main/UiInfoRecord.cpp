/*
 * Brings the window's settings record between its stored bytes and a host-order structure, and
 * decides whether a loaded one can be used. Loading copies the bytes, swaps the fields and only
 * then checks the values, since the checks read host order. The swap undoes itself when repeated,
 * so one function serves reading and writing. The tone record inside passes through a separate
 * copy on its way.
 */
#include "framework/ui/main/SUiInfo.h"

#include "framework/ui/pages/BigEndianFields.h"
#include "framework/ui/pages/ToneFile.h"

#include <cmath>
#include <cstring>

namespace {

// Window coordinates a screen can have; a window larger than this is no window left by a user.
constexpr SInt16 kFarthestCoordinate = 16000;
constexpr SInt16 kLargestSide = 8192;

// The element count comes from the field's size, so the width must be that of one element: bounds
// has 8 bytes, which at width 2 makes 4 values.
#define SWAP_FIELD(info, field, width) \
    pagefields::SwapRun(&(info), offsetof(SUiInfo, field), sizeof(SUiInfo::field) / (width), width)

bool IsCoordinate(SInt32 inValue) { return inValue >= -kFarthestCoordinate && inValue <= kFarthestCoordinate; }

}  // namespace

SToneInfo UiToneInfo(const SUiInfo& inInfo)
{
    SToneInfo tone;
    std::memcpy(&tone, reinterpret_cast<const UInt8*>(&inInfo) + offsetof(SUiInfo, tone), sizeof tone);
    return tone;
}

void SetUiToneInfo(SUiInfo& ioInfo, const SToneInfo& inTone)
{
    std::memcpy(reinterpret_cast<UInt8*>(&ioInfo) + offsetof(SUiInfo, tone), &inTone, sizeof inTone);
}

// Both directions need the same inPresent, or a slot swapped one way stays swapped. Single-byte
// fields such as the names, the locale and the visibility flags have no order and are left alone.
void SwapUiInfoFields(SUiInfo& ioInfo, const SUiInfoPresence& inPresent)
{
    SWAP_FIELD(ioInfo, version, 4);
    SWAP_FIELD(ioInfo, pageMode, 4);
    SWAP_FIELD(ioInfo, rulers, 4);
    SWAP_FIELD(ioInfo, bounds, 2);
    SWAP_FIELD(ioInfo, crop, 8);
    // The file spec mixes widths, so its two numbers are swapped separately and its name is not
    // touched.
    pagefields::SwapRun(&ioInfo, offsetof(SUiInfo, toneFile) + offsetof(SUiFileSpec, vRefNum), 1, 2);
    pagefields::SwapRun(&ioInfo, offsetof(SUiInfo, toneFile) + offsetof(SUiFileSpec, parID), 1, 4);
    SWAP_FIELD(ioInfo, savedScale, 4);
    // The light path and film type are written in host order and overwritten when read.
    SWAP_FIELD(ioInfo, capsCrop, 4);
    SWAP_FIELD(ioInfo, removeDust, 4);
    SWAP_FIELD(ioInfo, deroD, 4);
    SWAP_FIELD(ioInfo, vuvuR, 4);
    SWAP_FIELD(ioInfo, backLight, 4);
    // Each half of an id pair in place: the pair keeps its order.
    SWAP_FIELD(ioInfo, purposeIDs, 4);
    SWAP_FIELD(ioInfo, outputSizeIDs, 4);
    SWAP_FIELD(ioInfo, swapItemID, 4);
    // Only the two doubles of each entry are swapped; the keep flag is a single byte.
    for (int i = 0; i < kAspectEntryCount; ++i) {
        const size_t entry = offsetof(SUiInfo, aspect) + size_t(i) * sizeof(SUiAspectEntry);
        pagefields::SwapRun(&ioInfo, entry + offsetof(SUiAspectEntry, rotatedRatio), 1, 8);
        pagefields::SwapRun(&ioInfo, entry + offsetof(SUiAspectEntry, ratio), 1, 8);
    }
    // The tone record is swapped in a properly aligned copy and then written back over the packed
    // bytes.
    SToneInfo tone = UiToneInfo(ioInfo);
    SwapToneInfoFields(tone);
    SetUiToneInfo(ioInfo, tone);
    // Each slot holds two 4-byte values, so slot 2 starts 16 bytes into the array. The bytes of an
    // absent window stay as they are.
    for (int i = 0; i < kUiToneWindowSlots; ++i)
        if (inPresent.toneWindows[i])
            pagefields::SwapRun(&ioInfo, offsetof(SUiInfo, tonePositions) + size_t(i) * 8, 2, 4);
    for (int i = 0; i < kUiSectionCount; ++i)
        if (inPresent.sections[i])
            pagefields::SwapRun(&ioInfo, offsetof(SUiInfo, sectionExpanded) + size_t(i) * 2, 1, 2);
    SWAP_FIELD(ioInfo, infoPosition, 2);
}

bool IsUiInfoSound(const SUiInfo& inInfo)
{
    // This also catches a record not yet swapped: on a little-endian host a stored 178 would read
    // as 2986344448.
    if (inInfo.version != kUiInfoVersion)
        return false;
    // The first byte of each is a length; 63 characters and that byte fill the 64-byte field.
    if (inInfo.toneFile.name[0] > 63 || inInfo.locale[0] > 63)
        return false;
    const SInt16 top = inInfo.bounds[0], left = inInfo.bounds[1], bottom = inInfo.bounds[2], right = inInfo.bounds[3];
    if (!IsCoordinate(top) || !IsCoordinate(left) || !IsCoordinate(bottom) || !IsCoordinate(right))
        return false;
    // The coordinate range alone would allow a width of 32000, from -16000 to 16000, so the sides
    // are limited too. The subtraction is done in int and cannot overflow 16 bits.
    if (bottom - top <= 0 || right - left <= 0 || bottom - top > kLargestSide || right - left > kLargestSide)
        return false;
    return true;
}

bool UiInfoFromResource(const UInt8* inBytes, size_t inSize, SUiInfo& outInfo, const SUiInfoPresence& inPresent)
{
    // The exact size is required before the copy below, which reads a whole record from inBytes.
    if (!inBytes || inSize != sizeof(SUiInfo))
        return false;
    // The work is done on a local record so that a refused one never reaches outInfo; the byte
    // copy also lets inBytes lie at any address.
    SUiInfo info;
    std::memcpy(&info, inBytes, sizeof info);
    SwapUiInfoFields(info, inPresent);
    if (!IsUiInfoSound(info))
        return false;
    outInfo = info;
    return true;
}
