// The image-processing parameter file as the framework reads it whole: an installed file that
// whoever can write the driver's folder can replace. The input is the file; a block that is
// handed out is read to its end and freed.
#include "framework/engine/CTarvoParam.h"
#include "framework/engine/MemoryBlocks.h"
#include "fuzz/support/ReadThrough.h"
#include "platform/files/Folders.h"
#include "testsupport/TempRoot.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

std::unique_ptr<testsupport::TempRoot> gRoot;
SInt16 gVolume = 0;
SInt32 gFolder = 0;
const unsigned char kName[] = "\x0Eparameters.dat";

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gRoot = std::make_unique<testsupport::TempRoot>();
    FindFolder(kLocalDomain, kPreferencesFolderType, kCreateFolder, &gVolume, &gFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto path = gRoot->root() / "Library/Preferences/parameters.dat";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));

    UInt32 blockSize = 0;
    SInt16 err = 0;
    auto* block = static_cast<const uint8_t*>(ReadParamFileFrom(gVolume, gFolder, kName, &blockSize, &err));
    if (block) {
        fuzz::ReadThrough(block, blockSize);
        kDisposePtr(reinterpret_cast<char*>(const_cast<uint8_t*>(block)));
    }
    return 0;
}
