// Files of the source and build trees, named relative to the build tree. The build passes such
// names to tests (target_tree_paths in cmake/Testing.cmake) instead of absolute paths, so the
// compiled tests do not depend on where the clone lies and a fresh clone reuses the compiler
// cache of another.
#pragma once

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

namespace testsupport {

// The build tree: VELMORA_BUILD_DIR when ctest set it, else the folder above the running
// program's own (programs live in build/tests, build/bin, build/fuzz or build/benchmarks).
inline std::filesystem::path BuildTree()
{
    if (const char* dir = std::getenv("VELMORA_BUILD_DIR"); dir && *dir)
        return dir;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path() : self.parent_path().parent_path();
}

// The absolute path of a file named relative to the build tree (absolute names pass through).
// The text lives as long as the program, so it can stand where a string literal stood.
inline const char* TreePath(const char* relative)
{
    if (relative[0] == '/')
        return relative;
    static std::mutex lock;
    static std::deque<std::string> paths;
    const std::string path = (BuildTree() / relative).lexically_normal().string();
    std::lock_guard<std::mutex> guard(lock);
    for (const std::string& known : paths)
        if (known == path)
            return known.c_str();
    return paths.emplace_back(path).c_str();
}

} // namespace testsupport
