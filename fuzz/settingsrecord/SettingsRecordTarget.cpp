// The saved-settings record as the source controller reads it from the user's file: the swap
// to host order, the signature and version, the base fields, the film mark and the film fields,
// each value checked against its capability before it is taken.
#include "framework/twain/CCapMgr.h"
#include "framework/twain/CapabilityTable.h"
#include "framework/twain/SettingsRecord.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Only a record of exactly the film controller's size is applied.
    if (size != kSettingsFilmSize)
        return 0;
    CCapMgr store;
    store.MakeCapability(sCapDesc, sNumOfCapDesc);
    std::vector<UInt8> record(data, data + size);
    UInt8* bytes = record.data();
    SwapWord(bytes);
    SwapWord(bytes + 4);
    SwapSettingsFields(bytes, sBaseSettingsFields, sNumOfBaseSettingsFields, false);
    SwapWord(bytes + kSettingsFilmMarkOffset);
    SwapSettingsFields(bytes, sFilmSettingsFields, sNumOfFilmSettingsFields, false);
    if (ReadHostWord(bytes) != kSettingsSignature || ReadHostWord(bytes + 4) != kSettingsVersion)
        return 0;
    LoadSettingsFields(bytes, sBaseSettingsFields, sNumOfBaseSettingsFields);
    if (SInt32(ReadHostWord(bytes + kSettingsFilmMarkOffset)) == kSettingsFilmMark)
        LoadSettingsFields(bytes, sFilmSettingsFields, sNumOfFilmSettingsFields);
    // What was taken is what a save writes back.
    std::vector<UInt8> saved(kSettingsFilmSize, 0);
    SaveSettingsFields(saved.data(), sBaseSettingsFields, sNumOfBaseSettingsFields);
    SaveSettingsFields(saved.data(), sFilmSettingsFields, sNumOfFilmSettingsFields);
    return 0;
}
