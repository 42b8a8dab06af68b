// iccbuild: one ICC profile from its readable source.
//   iccbuild -o OUTPUT SOURCE
// The profile replaces OUTPUT atomically, so a failed build never leaves a half-written file.
#include "tools/iccbuild/ProfileBuilder.h"

#include "platform/files/AtomicFile.h"

#include <iostream>
#include <string>

namespace {

constexpr size_t kMaxSourceBytes = 1 << 16;

// Returns the exit status so that main can return it directly: 2 for a wrong command line, against
// 1 for a failed build.
int Usage()
{
    std::cerr << "usage: iccbuild -o OUTPUT SOURCE\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string output, source;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An -o in last place has no value to take; it falls through to the next branch, where its
        // leading dash leads to the usage text. If -o is repeated, the last one counts.
        if (arg == "-o" && i + 1 < argc)
            output = argv[++i];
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
    // Reading and building both report by exception, and the output is written only after
    // BuildProfile has returned, so a refused source leaves an existing output untouched.
    try {
        const iccbuild::ProfileSpec spec = iccbuild::ReadProfileSource(source, std::string(text.begin(), text.end()));
        if (platform::files::WriteFileAtomically(output, iccbuild::BuildProfile(spec)) != noErr) {
            std::cerr << "iccbuild: cannot write " << output << "\n";
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
