// framesbuild: the frame-detection parameter file from its readable source.
//   framesbuild -o OUTPUT SOURCE
// The file is written under a temporary name beside OUTPUT, read back with the driver's own
// reader (it must parse whole, with every key), and only then renamed into place.
#include "framework/detection/CapsParameterFile.h"
#include "tools/framesbuild/FramesSource.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

namespace {

int Usage()
{
    std::cerr << "usage: framesbuild -o OUTPUT SOURCE\n";
    return 2;
}

// The driver's reader on the written file, from an empty record.
bool ReadsWhole(const std::string& path, std::string& error)
{
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file) {
        error = "cannot read back " + path;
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

    std::ifstream in(sourcePath, std::ios::binary);
    if (!in) {
        std::cerr << sourcePath << ": cannot open\n";
        return 1;
    }
    std::ostringstream source;
    source << in.rdbuf();

    std::string text, error;
    if (!framesbuild::TranslateSource(source.str(), text, error)) {
        std::cerr << sourcePath << ":" << error << "\n";
        return 1;
    }
    const std::string temporary = output + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            std::cerr << temporary << ": cannot write\n";
            std::remove(temporary.c_str());
            return 1;
        }
    }
    if (!ReadsWhole(temporary, error)) {
        std::cerr << sourcePath << ": " << error << "\n";
        std::remove(temporary.c_str());
        return 1;
    }
    if (std::rename(temporary.c_str(), output.c_str()) != 0) {
        std::cerr << output << ": cannot put in place\n";
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
