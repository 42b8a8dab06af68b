// parambuild: one gamma and masking parameter file from its readable source.
//   parambuild [--item N] -o OUTPUT SOURCE
// With --item the source must describe that item of STR# 16060. The file replaces OUTPUT
// atomically, so a failed build never leaves a half-written file in its place.
#include "tools/parambuild/ParamSource.h"

#include "platform/files/AtomicFile.h"

#include <cstdlib>
#include <iostream>
#include <string>

namespace {

constexpr size_t kMaxSourceBytes = 1 << 20;

int Usage()
{
    std::cerr << "usage: parambuild [--item N] -o OUTPUT SOURCE\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string output, source;
    long item = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-o" && i + 1 < argc)
            output = argv[++i];
        else if (arg == "--item" && i + 1 < argc)
            item = std::strtol(argv[++i], nullptr, 10);
        else if (arg.empty() || arg[0] == '-' || !source.empty())
            return Usage();
        else
            source = arg;
    }
    if (output.empty() || source.empty())
        return Usage();

    std::vector<UInt8> text;
    if (platform::files::ReadWholeFile(source, text, kMaxSourceBytes) != noErr) {
        std::cerr << source << ": error: cannot read the source\n";
        return 1;
    }
    try {
        const parambuild::ParamFile file =
            parambuild::BuildParamFile(source, std::string(text.begin(), text.end()));
        if (item && file.item != item) {
            std::cerr << source << ": error: the source builds item " << file.item << ", not " << item << "\n";
            return 1;
        }
        if (platform::files::WriteFileAtomically(output, file.bytes) != noErr) {
            std::cerr << "parambuild: cannot write " << output << "\n";
            return 1;
        }
    } catch (const parambuild::SourceError& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
