// twscan: a command-line TWAIN application; see Options.cpp for the command line.
#include "Options.h"
#include "Scan.h"

#include "platform/twain/TWAIN.h"

#include <cstdio>
#include <string>
#include <vector>

// Exits with 2 for a bad command line, 0 after help or version, and otherwise with what Run
// returns. Help is tested first, so it wins when both are given.
int main(int argc, char** argv)
{
    twscan::Options options;
    std::string error;
    // Starting at argv + 1 leaves out the program's name.
    if (!twscan::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "twscan: %s\n%s", error.c_str(), twscan::Usage());
        return 2;
    }
    if (options.help) {
        std::fputs(twscan::Usage(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("twscan %s (a TWAIN %d.%d application)\n", twscan::kTwscanVersion,
                    TWON_PROTOCOLMAJOR, TWON_PROTOCOLMINOR);
        return 0;
    }
    return twscan::Run(options);
}
