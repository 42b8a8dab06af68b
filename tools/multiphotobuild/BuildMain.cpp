// multiphotobuild: the multi-photo parameter file from its readable source.
//   multiphotobuild -o OUTPUT SOURCE
// The translated text is read back with the driver's own reader, which must find all 27 keys,
// before it replaces OUTPUT atomically.
#include "framework/detection/MultiPhotoParameterFile.h"
#include "tools/multiphotobuild/MultiPhotoSource.h"

#include "platform/files/AtomicFile.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace {

constexpr size_t kMaxSourceBytes = 1 << 20;

int Usage()
{
    std::cerr << "usage: multiphotobuild -o OUTPUT SOURCE\n";
    return 2;
}

bool ReaderFindsEveryKey(std::string text)
{
    std::FILE* file = fmemopen(text.data(), text.size(), "r");
    if (!file)
        return false;
    caps::MC_PARAM record{};
    const uint32_t given = caps::ReadMultiPhotoParameters(file, record);
    std::fclose(file);
    return given == (uint32_t(1) << caps::kMcKeyCount) - 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || std::string(argv[1]) != "-o")
        return Usage();
    const std::string output = argv[2], source = argv[3];

    std::vector<UInt8> bytes;
    if (platform::files::ReadWholeFile(source, bytes, kMaxSourceBytes) != noErr) {
        std::cerr << source << ": error: cannot read the source\n";
        return 1;
    }
    std::string text, error;
    if (!multiphotobuild::TranslateSource(std::string(bytes.begin(), bytes.end()), text, error)) {
        std::cerr << source << ": " << error << "\n";
        return 1;
    }
    if (!ReaderFindsEveryKey(text)) {
        std::cerr << source << ": error: the driver's reader does not find every key in the built file\n";
        return 1;
    }
    if (platform::files::WriteFileAtomically(output, std::vector<UInt8>(text.begin(), text.end())) != noErr) {
        std::cerr << "multiphotobuild: cannot write " << output << "\n";
        return 1;
    }
    return 0;
}
