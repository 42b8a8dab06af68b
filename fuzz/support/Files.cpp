/*
 * Gives fuzz targets and seed programs their file access. Function-local statics hold the scratch
 * folder's name and the files already read, so both last for the whole process. ReadFileOnce fills
 * its cache through ReadFile and ends the process on an empty result, while a seed program takes
 * its folder from SeedFolder and hands it to WriteSeed.
 */
#include "fuzz/support/Files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <unistd.h>

namespace fuzz {

const std::string& ScratchFolder()
{
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-fuzz-XXXXXX").string();
        // mkdtemp creates the folder and replaces the X's inside pattern itself.
        if (!mkdtemp(pattern.data()))
            std::abort();
        // The exit handler can capture nothing, so it reaches the name through a static. That
        // static is built before the handler is registered and is therefore destroyed only after
        // the handler has run.
        static std::string made = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        });
        return pattern;
    }();
    return folder;
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The reference stays valid as more files are added, since a map does not move its elements.
// Callers share the one vector, so a change made through it is seen by later callers.
std::vector<uint8_t>& ReadFileOnce(const char* path)
{
    static std::map<std::string, std::vector<uint8_t>> files;
    auto it = files.find(path);
    if (it == files.end()) {
        std::vector<uint8_t> bytes = ReadFile(path);
        // An empty file counts as unreadable, because ReadFile answers both the same way.
        if (bytes.empty()) {
            std::fprintf(stderr, "cannot read %s (build it first)\n", path);
            std::abort();
        }
        it = files.emplace(path, std::move(bytes)).first;
    }
    return it->second;
}

std::string SeedFolder(int argc, char** argv, const char* variable, std::string* value)
{
    const char* set = variable ? std::getenv(variable) : nullptr;
    if (argc != 2 || (variable && !set)) {
        std::fprintf(stderr, "usage: %s%s%s FOLDER\n", variable ? variable : "", variable ? "=... " : "", argv[0]);
        std::exit(2);
    }
    if (value && set)
        *value = set;
    return argv[1];
}

bool WriteSeed(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s/%s\n", folder.c_str(), name.c_str());
        return false;
    }
    return true;
}

} // namespace fuzz
