// A tone file as the tone section loads it, wanted as a colour and as a grey file: a record
// that is accepted is one the tone windows can hold, and it is written and read back unchanged.
#include "framework/ui/pages/ToneFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (OSType wanted : {kToneInfoColor, kToneInfoGray}) {
        SToneInfo info;
        if (ToneInfoFromFileBytes(data, size, wanted, info) != noErr)
            continue;
        if (!IsToneInfoSound(info) || info.kind != wanted)
            std::abort();
        const std::vector<UInt8> bytes = ToneFileBytes(info);
        SToneInfo again;
        if (ToneInfoFromFileBytes(bytes.data(), bytes.size(), wanted, again) != noErr ||
            std::memcmp(&again, &info, sizeof info) != 0)
            std::abort();
    }
    return 0;
}
