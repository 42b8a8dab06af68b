// The window's record as the settings file holds it, with the tone windows and sections present
// or not as the first byte says: an accepted record has a tone file name and a locale that fit
// their fields and bounds of a real window, its aspect entries decode, its tone record is
// checked as the window checks it, and it swaps back to the same bytes.
#include "framework/ui/main/SUiInfo.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    SUiInfoPresence present;
    for (int i = 0; i < kUiToneWindowSlots; ++i)
        present.toneWindows[i] = (data[0] >> i) & 1;
    present.sections[0] = present.sections[1] = present.sections[2] = (data[0] >> 6) & 1;
    const uint8_t* record = data + 1;
    const size_t length = size - 1;
    SAspectStatus entries[kAspectEntryCount];
    DecodeAspectEntries(record, length, entries);
    SUiInfo info;
    if (!UiInfoFromResource(record, length, info, present))
        return 0;
    if (info.toneFile.name[0] > 63 || info.locale[0] > 63 || info.bounds[2] <= info.bounds[0] ||
        info.bounds[3] <= info.bounds[1])
        std::abort();
    SToneInfo tone = UiToneInfo(info);
    for (int c = 0; c < kToneChannels; ++c)
        tone.reciprocalGamma[c] = 1.0 / tone.gamma[c];
    (void)IsToneInfoSound(tone);
    SwapUiInfoFields(info, present);
    if (std::memcmp(&info, record, sizeof info) != 0)
        std::abort();
    return 0;
}
