// ippbuild: turns the readable sources of the image-processing parameter file into the file.
//   ippbuild -o OUTPUT [SOURCE.ipp ...]
// Sources of one module keep the order given (the build passes them sorted by name). The file
// is written under a temporary name beside OUTPUT and renamed, so a failed build never leaves
// a half-written file in its place.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tools/ippbuild/BlockSource.h"
#include "tools/ippbuild/Container.h"

namespace {

int Usage()
{
    std::cerr << "usage: ippbuild -o OUTPUT [SOURCE.ipp ...]\n";
    return 2;
}

bool ReadText(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return !in.bad();
}

bool WriteAll(int fd, const std::vector<uint8_t>& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// Temporary file beside the output, then rename over it.
bool WriteReplacing(const std::string& output, const std::vector<uint8_t>& bytes)
{
    std::string temp = output + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        std::cerr << "ippbuild: cannot create " << temp << ": " << std::strerror(errno) << "\n";
        return false;
    }
    bool ok = WriteAll(fd, bytes) && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temp.c_str(), output.c_str()) == 0)
        return true;
    std::cerr << "ippbuild: cannot write " << output << ": " << std::strerror(errno) << "\n";
    ::unlink(temp.c_str());
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    std::string output;
    std::vector<std::string> sources;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-o" && i + 1 < argc)
            output = argv[++i];
        else if (arg == "-h" || arg == "--help")
            return Usage();
        else if (!arg.empty() && arg[0] == '-')
            return Usage();
        else
            sources.push_back(arg);
    }
    if (output.empty())
        return Usage();

    try {
        std::vector<ippbuild::BlockSource> blocks;
        for (const std::string& path : sources) {
            std::string text;
            if (!ReadText(path, text)) {
                std::cerr << path << ": error: cannot read the source\n";
                return 1;
            }
            blocks.push_back(ippbuild::ParseBlockSource(path, text));
        }
        if (!WriteReplacing(output, ippbuild::BuildContainer(blocks)))
            return 1;
    } catch (const ippbuild::SourceError& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
