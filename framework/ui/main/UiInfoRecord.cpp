#include "framework/ui/main/SUiInfo.h"

#include "framework/ui/pages/BigEndianFields.h"
#include "framework/ui/pages/ToneFile.h"

#include <cmath>
#include <cstring>

namespace {

// Window coordinates a screen can have; a window larger than this is no window left by a user.
constexpr SInt16 kFarthestCoordinate = 16000;
constexpr SInt16 kLargestSide = 8192;

template <class T, size_t N> void SwapAll(T (&ioFields)[N])
{
    for (T& field : ioFields)
        pagefields::SwapField(&field, sizeof field);
}

bool IsCoordinate(SInt32 inValue) { return inValue >= -kFarthestCoordinate && inValue <= kFarthestCoordinate; }

}  // namespace

void SwapUiInfoFields(SUiInfo& ioInfo, const SUiInfoPresence& inPresent)
{
    pagefields::Swap32(&ioInfo.version);
    pagefields::Swap32(&ioInfo.pageMode);
    pagefields::Swap32(&ioInfo.rulers);
    SwapAll(ioInfo.bounds);
    SwapAll(ioInfo.crop);
    pagefields::Swap16(&ioInfo.toneFile.vRefNum);
    pagefields::Swap32(&ioInfo.toneFile.parID);
    pagefields::Swap32(&ioInfo.savedScale);
    // The light path and film type are written in host order and overwritten when read.
    SwapAll(ioInfo.capsCrop);
    SwapAll(ioInfo.removeDust);
    SwapAll(ioInfo.deroD);
    SwapAll(ioInfo.vuvuR);
    SwapAll(ioInfo.backLight);
    // Each half of an id pair in place: the pair keeps its order.
    SwapAll(ioInfo.purposeIDs);
    SwapAll(ioInfo.outputSizeIDs);
    pagefields::Swap32(&ioInfo.swapItemID);
    for (SUiAspectEntry& entry : ioInfo.aspect) {
        pagefields::Swap64(&entry.rotatedRatio);
        pagefields::Swap64(&entry.ratio);
    }
    SwapToneInfoFields(ioInfo.tone);
    for (int i = 0; i < kUiToneWindowSlots; ++i)
        if (inPresent.toneWindows[i])
            SwapAll(ioInfo.tonePositions[i]);
    for (int i = 0; i < kUiSectionCount; ++i)
        if (inPresent.sections[i])
            pagefields::Swap16(&ioInfo.sectionExpanded[i]);
    SwapAll(ioInfo.infoPosition);
}

bool IsUiInfoSound(const SUiInfo& inInfo)
{
    if (inInfo.version != kUiInfoVersion)
        return false;
    if (inInfo.toneFile.name[0] > 63 || inInfo.locale[0] > 63)
        return false;
    const SInt16 top = inInfo.bounds[0], left = inInfo.bounds[1], bottom = inInfo.bounds[2], right = inInfo.bounds[3];
    if (!IsCoordinate(top) || !IsCoordinate(left) || !IsCoordinate(bottom) || !IsCoordinate(right))
        return false;
    if (bottom - top <= 0 || right - left <= 0 || bottom - top > kLargestSide || right - left > kLargestSide)
        return false;
    return true;
}

bool UiInfoFromResource(const UInt8* inBytes, size_t inSize, SUiInfo& outInfo, const SUiInfoPresence& inPresent)
{
    if (!inBytes || inSize != sizeof(SUiInfo))
        return false;
    SUiInfo info;
    std::memcpy(&info, inBytes, sizeof info);
    SwapUiInfoFields(info, inPresent);
    if (!IsUiInfoSound(info))
        return false;
    outInfo = info;
    return true;
}
