// The bundle object and the process-wide registry of bundles and plug-in factories. Internal
// to the family.
#pragma once

#include "platform/cf/CFInternal.h"
#include "platform/cf/CFPlugIn.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

struct __CFBundle : platform::cf::Object {
    static constexpr CFTypeID kTypeID = platform::cf::kBundleTypeID;
    __CFBundle() : Object(kTypeID) {}
    ~__CFBundle() override;
    std::string describe() const override { return "CFBundle <" + m_path + ">"; }

    std::string executablePath() const;
    std::string resourcesPath() const { return m_contents + "/Resources"; }

    std::string m_path;      // host path of the bundle folder
    std::string m_contents;  // its Contents folder (the folder itself for the main program's folder)
    std::string m_executableName;
    CFDictionaryRef m_info = nullptr;  // owned
    bool m_isMain = false;

    // Guarded by the registry lock.
    void* m_handle = nullptr;  // dlopen handle while the executable is loaded
    std::vector<SInt16> m_openMaps;
    bool m_isPlugIn = false;
    bool m_loadOnDemand = true;
    long m_instances = 0;  // live instances made by this plug-in's factories
};

namespace platform::cf {

// One lock for bundles, the registry and the factory table (recursive: releasing a bundle under
// the lock runs its destructor, which takes the lock too).
std::recursive_mutex& BundleLock();

// Registry of live bundles by host path (not owning) and of bundles the registry owns.
CFBundleRef FindLiveBundle(const std::string& hostPath);  // retained, or null
void RegisterBundle(CFBundleRef bundle);
void UnregisterBundle(CFBundleRef bundle);
void KeepBundle(CFBundleRef bundle);  // the registry holds a reference for the process's life
CFBundleRef FindBundleByIdentifier(const std::string& identifier);

// The bundle's Info.plist: an empty dictionary when it has none; null when it is damaged.
CFDictionaryRef ReadInfoDictionary(const std::string& contentsPath, std::string& error);
// Makes the bundle object of a folder (no registry lookup). Null for a damaged bundle.
CFBundleRef MakeBundle(const std::string& hostPath, std::string& error);
CFBundleRef MakeMainBundle();

// Plug-in side of a bundle that goes away: its factories leave the table.
void ForgetFactoriesOf(CFPlugInRef plugIn);
// Called when a plug-in's code is unloaded, so factory functions are looked up again.
void ForgetFactoryFunctionsOf(CFPlugInRef plugIn);

// Why the last bundle call failed (for diagnostics and tests).
void SetBundleError(const std::string& message);
std::string LastBundleError();

} // namespace platform::cf
