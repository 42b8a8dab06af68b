// Shared helpers of the File Manager tests: a fresh root per test, Pascal strings, small files.
#pragma once

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/files/DirectoryTable.h"
#include "platform/files/MacFiles.h"
#include "testsupport/TempRoot.h"

namespace filestest {

struct PStr {
    explicit PStr(const std::string& text)
    {
        bytes[0] = UInt8(text.size());
        std::copy(text.begin(), text.end(), bytes + 1);
    }
    operator const unsigned char*() const { return bytes; }
    unsigned char bytes[256]{};
};

inline std::string Name(const FSSpec& spec) { return std::string(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]); }

inline void WriteBytes(const std::filesystem::path& path, const std::vector<UInt8>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<UInt8> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<UInt8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every test starts as a new run would: its own root and nothing remembered.
class FilesTest : public ::testing::Test {
protected:
    FilesTest() { platform::files::ForgetDirectoryTables(); }
    ~FilesTest() override { platform::files::ForgetDirectoryTables(); }

    // A spec in the root folder of the root volume.
    FSSpec RootSpec(const std::string& name)
    {
        FSSpec spec{};
        FSMakeFSSpec(0, fsRtDirID, PStr(name), &spec);
        return spec;
    }

    testsupport::TempRoot m_root;
};

} // namespace filestest
