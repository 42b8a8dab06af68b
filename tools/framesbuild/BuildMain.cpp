// framesbuild: the frame-detection parameter file from its readable source.
//   framesbuild -o OUTPUT SOURCE
// The translated text is read with the driver's own reader (it must parse whole, with every
// key) before it replaces OUTPUT atomically.
#include "framework/detection/CapsParameterFile.h"
#include "tools/framesbuild/FramesSource.h"

#include "platform/files/AtomicFile.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace {

constexpr size_t kMaxSourceBytes = 1 << 20;

int Usage()
{
    std::cerr << "usage: framesbuild -o OUTPUT SOURCE\n";
    return 2;
}

// The driver's reader on the built text, from an empty record.
bool ReadsWhole(std::string text, std::string& error)
{
    std::FILE* file = fmemopen(text.data(), text.size(), "r");
    if (!file) {
        error = "cannot read the built file back";
        return false;
    }
    auto record = std::make_unique<caps::CapsParameter>();
    auto seen = std::make_unique<caps::CapsKeysSeen>();
    const caps::CapsReadReport report = caps::ReadCapsParameterFile(file, *record, *seen);
    std::fclose(file);
    if (report.status != caps::CapsReadStatus::ok) {
        error = "the driver refuses the file (line " + std::to_string(report.line) + "): " + report.reason;
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || std::string(argv[1]) != "-o")
        return Usage();
    const std::string output = argv[2], sourcePath = argv[3];

    std::vector<UInt8> bytes;
    if (platform::files::ReadWholeFile(sourcePath, bytes, kMaxSourceBytes) != noErr) {
        std::cerr << sourcePath << ": cannot read the source\n";
        return 1;
    }
    std::string text, error;
    if (!framesbuild::TranslateSource(std::string(bytes.begin(), bytes.end()), text, error)) {
        std::cerr << sourcePath << ":" << error << "\n";
        return 1;
    }
    if (!ReadsWhole(text, error)) {
        std::cerr << sourcePath << ": " << error << "\n";
        return 1;
    }
    if (platform::files::WriteFileAtomically(output, std::vector<UInt8>(text.begin(), text.end())) != noErr) {
        std::cerr << "framesbuild: cannot write " << output << "\n";
        return 1;
    }
    return 0;
}
