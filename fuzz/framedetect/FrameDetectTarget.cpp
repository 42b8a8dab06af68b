// The frame-detection parameter file: it lies in the driver's Preferences folder, where a user
// can change it. Each input is read as a first file (into an empty record) and then once more
// as a second file over what the first read kept.
#include "framework/detection/CapsParameterFile.h"
#include "fuzz/support/InputFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

void ReadInto(const uint8_t* data, size_t size, caps::CapsParameter& record, caps::CapsKeysSeen& seen)
{
    std::FILE* file = fuzz::OpenInputAsFile(data, size);
    if (!file)
        return;
    caps::ReadCapsParameterFile(file, record, seen);
    std::fclose(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto record = std::make_unique<caps::CapsParameter>();
    auto seen = std::make_unique<caps::CapsKeysSeen>();
    ReadInto(data, size, *record, *seen);
    ReadInto(data, size, *record, *seen);
    return 0;
}
