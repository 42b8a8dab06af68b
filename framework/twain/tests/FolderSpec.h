// A file's specification by its leaf name, a C string, in a folder of a volume: for the tests
// that make files in the driver's folders.
#pragma once

#include "platform/files/MacFiles.h"

#include <cstring>

namespace twaintest {

inline FSSpec FolderSpec(SInt16 volume, SInt32 folder, const char* leaf)
{
    FSSpec spec{};
    Str255 name = {UInt8(std::strlen(leaf))};
    std::memcpy(name + 1, leaf, name[0]);
    FSMakeFSSpec(volume, folder, name, &spec);
    return spec;
}

} // namespace twaintest
