// The built Drevant plug-in (and Pondrel beside it) installed at their fixed paths in a
// temporary root, created through CFPlugIn as the framework does.
#pragma once

#include "devicemodule/api/DeviceStatus.h"
#include "devicemodule/api/DrevantPlugInIds.h"
#include "devicemodule/api/PlugInInterface.h"
#include "platform/cf/CoreFoundation.h"
#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace apitest {

inline const std::string kPlugInsFolder = "/Library/Image Capture/TWAIN Data Sources/Sollary.ds/Contents/Plugins";
// Pondrel goes inside the data source's own plug-in folder; FindScannerEx is given this same path
// in the scan test.
inline const std::string kPondrelPath = kPlugInsFolder + "/Pondrel.bundle";

inline CFUUIDRef MakeUUID(const char* text) { return CreateDrevantUUID(text); }

// The bytes are copied out by value before the UUID is released, so the result owns nothing and
// can be passed straight to QueryInterface.
inline CFUUIDBytes BytesOf(const char* text)
{
    CFUUIDRef uuid = MakeUUID(text);
    CFUUIDBytes bytes = CFUUIDGetUUIDBytes(uuid);
    CFRelease(uuid);
    return bytes;
}

// True while a bundle's code is mapped into the process.
inline bool Mapped(const char* code)
{
    // The map is read anew on each call, so the answer follows loads and unloads. Matching on the
    // tail of the path is enough, whatever temporary root stands before it.
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(code) != std::string::npos)
            return true;
    return false;
}
inline bool CodeLoaded() { return Mapped("Drevant.plugin/Contents/MacOS/Drevant"); }
inline bool PondrelLoaded() { return Mapped("Pondrel.bundle/Contents/MacOS/Pondrel"); }

// SetUp installs both bundles and then creates the plug-in; the interface is bound only when a
// test first uses calls() or status(). A test may also put its own reference in m_interface, and
// TearDown then releases it.
class PlugInTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        install(DREVANT_BUNDLE, kDrevantPlugInPath);
        install(PONDREL_BUNDLE, kPondrelPath);
        CFStringRef path = CFStringCreateWithCString(nullptr, kDrevantPlugInPath, kCFStringEncodingUTF8);
        CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, true);
        CFRelease(path);
        m_plugIn = CFPlugInCreate(nullptr, url);
        CFRelease(url);
        ASSERT_NE(m_plugIn, nullptr);
    }
    void TearDown() override
    {
        // The interface goes before the plug-in because its Release function is itself plug-in
        // code, reached through the object's table.
        if (m_interface)
            m_interface->table->Release(&m_interface);
        releasePlugIn();
    }

    void install(const std::string& built, const std::string& macPath)
    {
        namespace fs = std::filesystem;
        // The leading slash has to go: joining an absolute path with operator/ would discard the
        // root. "/Library/X" thus lands in root/Library/X.
        fs::path target = m_root.root() / macPath.substr(1);
        fs::create_directories(target.parent_path());
        // A bundle is a directory tree, so the copy must be recursive. Installing twice at one
        // path throws, since existing files are not overwritten.
        fs::copy(fs::path(built), target, fs::copy_options::recursive);
    }
    void releasePlugIn()
    {
        if (m_plugIn)
            CFRelease(m_plugIn);
        // Clearing the pointer lets a test release the plug-in early and TearDown call this again
        // without a second CFRelease.
        m_plugIn = nullptr;
    }

    // The factory's IUnknown instance for the plug-in type.
    IUnknownVTbl** makeInstance()
    {
        CFUUIDRef factory = MakeUUID(kDrevantFactoryIDText);
        CFUUIDRef type = MakeUUID(kDrevantTypeIDText);
        void* instance = CFPlugInInstanceCreate(nullptr, factory, type);
        CFRelease(factory);
        CFRelease(type);
        return static_cast<IUnknownVTbl**>(instance);
    }
    // The framework's binding: instance, interface query, instance released.
    PlugInHeaderInterface* bind()
    {
        IUnknownVTbl** instance = makeInstance();
        if (!instance)
            return nullptr;
        // The interface object keeps its own count, so the instance can be released at once. The
        // caller owns the one reference returned, or gets null if the query left this unset.
        void* out = nullptr;
        (*instance)->QueryInterface(instance, BytesOf(kDrevantInterfaceIDText), &out);
        (*instance)->Release(instance);
        return static_cast<PlugInHeaderInterface*>(out);
    }
    const PlugInHeaderInterfaceTable& calls()
    {
        // Bound once and then reused, so the calls of a test go through one interface object that
        // TearDown releases.
        if (!m_interface)
            m_interface = bind();
        return *m_interface->table;
    }
    UInt8 status()
    {
        // The odd starting value shows up in a failed comparison if the call writes nothing.
        UInt8 value = 0xEE;
        calls().GetScannerStatus(&value);
        return value;
    }
    std::filesystem::path markFile() const
    {
        return m_root.home() / "Library/Preferences/Sollary/RHV5417S.dat";
    }
    void writeMarkFile() const
    {
        // The fresh temporary home may not have this folder yet, and opening the stream would not
        // create it.
        std::filesystem::create_directories(markFile().parent_path());
        std::ofstream(markFile(), std::ios::binary).write("\x01\x6E\x05\xAC", 4);
    }

    testsupport::TempRoot m_root;
    CFPlugInRef m_plugIn = nullptr;
    // An owned reference: whatever is stored here is released once in TearDown.
    PlugInHeaderInterface* m_interface = nullptr;
};

} // namespace apitest
