// A temporary root with the test bundles copied to where the driver's bundles are installed.
#pragma once

#include "platform/cf/tests/CFTestSupport.h"
#include "testsupport/TempRoot.h"

#include <filesystem>
#include <fstream>

namespace cftest {

inline const std::filesystem::path kBuiltBundles = CF_TEST_BUNDLES;

// Copies a built bundle to root/folder/bundle and returns that path. Parent folders are made first
// because copy does not create them. Installing the same bundle twice in one folder throws, as
// existing files are not overwritten.
inline std::filesystem::path Install(const testsupport::TempRoot& root, const std::string& bundle,
                                     const std::string& folder)
{
    std::filesystem::path target = root.root() / folder / bundle;
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy(kBuiltBundles / bundle, target, std::filesystem::copy_options::recursive);
    return target;
}

inline void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps line endings as given. The temporary stream closes at the end of the
    // statement, so the file can be read on return.
    std::ofstream(path, std::ios::binary) << text;
}

// Arguments go in unescaped; executableEntry and extra are complete key and value elements, or
// empty.
inline std::string InfoPlist(const std::string& identifier, const std::string& executableEntry,
                             const std::string& extra = "")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "<key>CFBundleIdentifier</key><string>" +
           identifier + "</string>\n" + executableEntry + extra + "</dict>\n</plist>\n";
}

// The caller owns the returned URL and must release it.
inline CFURLRef FolderURL(const std::string& path)
{
    CFStringRef text = Str(path);
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, text, kCFURLPOSIXPathStyle, true);
    CFRelease(text);
    return url;
}

inline std::string PathOf(CFURLRef url)
{
    CFStringRef path = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
    std::string text = Utf8(path);
    // The copied path is released here; url stays the caller's.
    CFRelease(path);
    return text;
}

} // namespace cftest
