// rescompile: resource sources in, one resource file (classic fork format) out.
//   rescompile -o Korvex.rsrc [--depfile Korvex.rsrc.d] strings.r windows.r icons.r
#include "SourceParser.h"
#include "Templates.h"

#include "platform/resources/ResourceFork.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <unistd.h>

namespace {

// Hands its argument back so main can end with "return Usage(n)"; 0 is requested help and goes to
// stdout, anything else goes to stderr.
int Usage(int code)
{
    (code ? std::cerr : std::cout) << "usage: rescompile -o OUTPUT [--depfile FILE] SOURCE...\n"
                                      "Compiles resource sources into one resource file.\n";
    return code;
}

// Written beside the target and renamed into place: a failed run leaves the old file whole.
bool WriteAtomically(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // The process id keeps two runs with the same target from writing into one temporary file.
    // Staying in the target's directory keeps the rename within one file system.
    std::string temporary = path + ".tmp." + std::to_string(getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Closed before the test, because buffered bytes may reach the disk only here and a full
        // disk would otherwise go unnoticed.
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

std::string Escaped(const std::string& path)
{
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#' || c == '\\')
            out += '\\';
        if (c == '$')
            out += '$';
        out += c;
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    std::string output, depfile;
    std::vector<std::string> sources;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option given last, without its value, fails the i + 1 test, falls through to the '-'
        // branch and ends as a usage error.
        if ((arg == "-o" || arg == "--depfile") && i + 1 < argc)
            (arg == "-o" ? output : depfile) = argv[++i];
        else if (arg == "-h" || arg == "--help")
            return Usage(0);
        else if (!arg.empty() && arg[0] == '-')
            return Usage(2);
        else
            sources.push_back(arg);
    }
    if (output.empty() || sources.empty())
        return Usage(2);

    std::vector<std::string> dependencies;
    platform::resources::ResourceForkImage image;
    try {
        // Lives outside the source loop, so a type and id repeated in another source is caught
        // too. The value is the place of the first definition, for the message.
        std::map<std::pair<uint32_t, int16_t>, std::pair<std::string, int>> seen;
        for (const std::string& source : sources) {
            dependencies.push_back(source);
            for (const rescompile::Block& block : rescompile::ParseSource(source))
                for (rescompile::CompiledResource& r : rescompile::CompileBlock(block, dependencies)) {
                    auto key = std::make_pair(r.type, r.id);
                    if (auto it = seen.find(key); it != seen.end())
                        throw rescompile::CompileError(r.file, r.line,
                            rescompile::TypeName(r.type) + " " + std::to_string(r.id) + " defined twice (first at " +
                                it->second.first + ":" + std::to_string(it->second.second) + ")");
                    seen[key] = {r.file, r.line};
                    platform::resources::ResourceRecord record;
                    record.type = r.type;
                    record.id = r.id;
                    record.attributes = r.attributes;
                    record.hasName = r.hasName;
                    record.name = r.name;
                    // The vector from CompileBlock is a temporary that lasts for this loop, so its
                    // data can be moved out instead of copied.
                    record.data = std::move(r.data);
                    image.resources.push_back(std::move(record));
                }
        }
    } catch (const rescompile::CompileError& e) {
        // Nothing has been written at this point, so a source error leaves both the old output and
        // the old depfile as they were.
        std::cerr << e.file << ":" << e.line << ": error: " << e.what() << "\n";
        return 1;
    }

    std::vector<uint8_t> bytes;
    if (platform::resources::SerializeResourceFork(image, bytes) != 0) {
        std::cerr << output << ": error: the resources do not fit one resource file\n";
        return 1;
    }
    if (!WriteAtomically(output, bytes)) {
        std::cerr << output << ": error: cannot write: " << std::strerror(errno) << "\n";
        return 1;
    }
    if (!depfile.empty()) {
        // The set drops repeats, such as one PNG used by two blocks, and sorts the names, so their
        // order in the depfile does not follow the command line.
        std::set<std::string> unique(dependencies.begin(), dependencies.end());
        std::string text = Escaped(output) + ":";
        for (const std::string& d : unique)
            text += " " + Escaped(d);
        text += "\n";
        if (!WriteAtomically(depfile, std::vector<uint8_t>(text.begin(), text.end()))) {
            std::cerr << depfile << ": error: cannot write\n";
            return 1;
        }
    }
    return 0;
}
