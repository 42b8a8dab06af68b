// A test's own root and home with the local shared-libraries folder, and the login window's two
// property lists read and written by Python's plistlib.
#pragma once

#include "platform/files/DirectoryTable.h"
#include "platform/files/PosixBridge.h"
#include "testsupport/OutsideTool.h"
#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace loginitemtest {

namespace fs = std::filesystem;

inline std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One login item as the login window's list holds it, in the JSON the reader prints.
inline std::string Entry(const std::string& path, bool hide)
{
    return std::string("{\"Hide\": ") + (hide ? "true" : "false") + ", \"Path\": \"" + path + "\"}";
}

class LoginItemTest : public ::testing::Test {
protected:
    LoginItemTest()
    {
        platform::files::ForgetDirectoryTables();
        fs::create_directories(SharedLibraries());
        chmod(SharedLibraries().c_str(), 0755);
    }
    ~LoginItemTest() override { platform::files::ForgetDirectoryTables(); }

    fs::path SharedLibraries() const { return m_root.root() / "Library" / "CFMSupport"; }
    fs::path UserList() const { return m_root.home() / "Library" / "Preferences" / "loginwindow.plist"; }
    fs::path ByHost() const { return m_root.root() / "Library" / "Preferences" / "ByHost"; }
    // The all-users list of this host: the one loginwindow file in ByHost.
    fs::path AllUsersList() const
    {
        std::vector<fs::path> found;
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(ByHost(), ignored)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("loginwindow.", 0) == 0 && name.size() > 18 && name.ends_with(".plist"))
                found.push_back(entry.path());
        }
        EXPECT_LE(found.size(), 1u);
        return found.empty() ? ByHost() / "loginwindow.none.plist" : found.front();
    }

    // An application bundle (a folder) in the shared-libraries folder, with the mode given.
    fs::path MakeApp(const std::string& name, mode_t mode = 0755)
    {
        const fs::path app = SharedLibraries() / name;
        fs::create_directories(app / "Contents" / "MacOS");
        chmod(app.c_str(), mode);
        return app;
    }

    FSSpec SpecOf(const fs::path& path)
    {
        FSSpec spec{};
        const OSErr err = platform::files::SpecFromPath(path.string(), spec);
        EXPECT_TRUE(err == noErr || err == fnfErr) << path << " " << err;
        return spec;
    }

    // Each file's contents as JSON (keys sorted), "missing" for a file that is not there.
    std::vector<std::string> ReadWithPython(const std::vector<fs::path>& files)
    {
        std::vector<std::string> args{Script(), "read", Output()};
        for (const fs::path& f : files)
            args.push_back(f.string());
        EXPECT_EQ(testsupport::RunProgram(Python(), args), 0) << ReadText(Output());
        std::vector<std::string> lines;
        std::istringstream in(ReadText(Output()));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    void WriteWithPython(const fs::path& file, const std::string& json)
    {
        fs::create_directories(file.parent_path());
        ASSERT_EQ(testsupport::RunProgram(Python(), {Script(), "write", Output(), file.string(), json}), 0)
            << ReadText(Output());
    }

    testsupport::TempRoot m_root;

private:
    std::string Python()
    {
        const std::string python = testsupport::FindPython3();
        EXPECT_FALSE(python.empty()) << "python3 is needed to read the property lists back";
        return python;
    }
    std::string Script() const { return PLIST_IO_SCRIPT; }
    std::string Output() const { return (m_root.path() / "python-output.txt").string(); }
};

} // namespace loginitemtest
