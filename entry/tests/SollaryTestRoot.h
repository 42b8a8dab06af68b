// One temporary root per test program with the data-source bundle installed, and what the tests
// of the bundle look at: the framework's presence in the process, the alerts, the lock file.
#pragma once

#include "platform/alerts/AlertsTestAPI.h"
#include "platform/resources/MacResources.h"
#include "platform/resources/ResourceFileAtPath.h"
#include "testsupport/TempRoot.h"

#include <link.h>

#include <filesystem>
#include <string>

namespace sollarytest {

namespace fs = std::filesystem;

// Bundles found by identifier stay known to the process, so a program keeps one root.
inline testsupport::TempRoot& Root()
{
    static testsupport::TempRoot root;
    return root;
}

inline fs::path SourcesFolder() { return Root().root() / "Library/Image Capture/TWAIN Data Sources"; }
inline fs::path FrameworksFolder() { return Root().root() / "Library/Frameworks"; }
inline fs::path InstalledFramework() { return FrameworksFolder() / "Korvex.framework"; }

inline void InstallSollary()
{
    fs::create_directories(SourcesFolder());
    if (!fs::exists(SourcesFolder() / "Sollary.ds"))
        fs::copy(SOLLARY_BUNDLE, SourcesFolder() / "Sollary.ds", fs::copy_options::recursive);
}

// Puts a framework (a built bundle folder) in place as Korvex.framework; null removes it.
inline void InstallFramework(const char* bundle)
{
    fs::remove_all(InstalledFramework());
    if (!bundle)
        return;
    fs::create_directories(FrameworksFolder());
    fs::copy(bundle, InstalledFramework(), fs::copy_options::recursive);
}

// The framework's executable is mapped into this process.
inline bool FrameworkLoaded()
{
    bool found = false;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* context) {
            if (info->dlpi_name &&
                std::string(info->dlpi_name).find("Korvex.framework/Contents/MacOS/") !=
                    std::string::npos)
                *static_cast<bool*>(context) = true;
            return 0;
        },
        &found);
    return found;
}

// A string of the installed bundle's STR# lists, as the alerts must show it.
inline std::string SollaryString(SInt16 list, SInt16 index)
{
    const fs::path file = SourcesFolder() / "Sollary.ds/Contents/Resources/Sollary.rsrc";
    const SInt16 saved = CurResFile();
    const SInt16 ref = OpenResourceFileAtPath(file.string(), fsRdPerm);
    Str255 text = {0};
    if (ref != -1) {
        GetIndString(text, list, index);
        CloseResFile(ref);
    }
    UseResFile(saved);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

inline std::string LockPath() { return (Root().root() / "var/lock/com.twainds.lumivast1020.tarvo.lock").string(); }

} // namespace sollarytest
