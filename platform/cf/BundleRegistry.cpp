// The registry of bundles: live bundles by folder, the bundles the registry owns, and the
// search for a bundle by identifier (live bundles, the main bundle, loaded bundle code, then the
// folders where the driver's bundles are installed).

#include "platform/cf/Bundle.h"

#include "platform/cf/MacPaths.h"
#include "platform/files/PosixBridge.h"

#include <dirent.h>
#include <link.h>

#include <algorithm>
#include <unordered_map>

namespace platform::cf {
namespace {

struct Registry {
    std::unordered_map<std::string, __CFBundle*> live;  // not owning
    std::vector<__CFBundle*> owned;                     // one reference each
    __CFBundle* main = nullptr;                         // owned as well
};

// Never destroyed: bundles outlive every static that holds one.
Registry& TheRegistry()
{
    static auto* registry = new Registry;
    return *registry;
}

// Retains b unless it is already on its way out (its count reached zero on another thread).
bool TryRetain(__CFBundle* b)
{
    CFIndex count = b->m_refs.load();
    while (count > 0)
        if (b->m_refs.compare_exchange_weak(count, count + 1))
            return true;
    return false;
}

std::vector<std::string> Children(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(folder + "/" + name);
        }
        closedir(dir);
    }
    return names;
}

bool LooksLikeBundle(const std::string& path) { return IsDirectory(path + "/Contents"); }

// The folders where the driver's bundles are installed, and the plug-ins inside them.
std::vector<std::string> CandidateFolders()
{
    std::vector<std::string> candidates;
    std::vector<std::string> bases;
    for (const std::string& domain : {platform::files::LocalRoot(), platform::files::UserHome()}) {
        if (domain.empty())
            continue;
        bases.push_back(domain + "/Library/Frameworks");
        bases.push_back(domain + "/Library/Image Capture/TWAIN Data Sources");
    }
    for (const std::string& base : bases) {
        for (const std::string& child : Children(base)) {
            if (!LooksLikeBundle(child))
                continue;
            candidates.push_back(child);
            for (const char* plugIns : {"/Contents/PlugIns", "/Contents/Plugins"})
                for (const std::string& inner : Children(child + plugIns))
                    if (LooksLikeBundle(inner))
                        candidates.push_back(inner);
        }
    }
    return candidates;
}

// Bundle folders of the loaded shared objects that live in a Contents/MacOS folder.
std::vector<std::string> LoadedBundleFolders()
{
    std::vector<std::string> folders;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* context) {
            if (info->dlpi_name && info->dlpi_name[0] == '/') {
                std::string macOS = ParentPath(info->dlpi_name);
                std::string contents = ParentPath(macOS);
                if (LastComponent(macOS) == "MacOS" && LastComponent(contents) == "Contents")
                    static_cast<std::vector<std::string>*>(context)->push_back(ParentPath(contents));
            }
            return 0;
        },
        &folders);
    return folders;
}

std::string IdentifierOf(CFBundleRef b) { return ToUTF8(CFBundleGetIdentifier(b)); }

// The bundle of a folder when it has the identifier (registered and owned), else null.
CFBundleRef AdoptIfMatching(const std::string& folder, const std::string& identifier)
{
    std::string host = NormalizePath(folder);
    CFBundleRef b = FindLiveBundle(host);
    if (!b) {
        std::string error;
        b = MakeBundle(host, error);
        if (!b)
            return nullptr;
        RegisterBundle(b);
    }
    if (IdentifierOf(b) != identifier) {
        CFRelease(b);
        return nullptr;
    }
    KeepBundle(b);
    CFRelease(b);
    return b;
}

} // namespace

std::recursive_mutex& BundleLock()
{
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

CFBundleRef FindLiveBundle(const std::string& hostPath)
{
    std::lock_guard<std::recursive_mutex> guard(BundleLock());
    auto& live = TheRegistry().live;
    auto found = live.find(hostPath);
    if (found == live.end() || !TryRetain(found->second))
        return nullptr;
    return found->second;
}

void RegisterBundle(CFBundleRef bundle)
{
    std::lock_guard<std::recursive_mutex> guard(BundleLock());
    TheRegistry().live[bundle->m_path] = bundle;
}

void UnregisterBundle(CFBundleRef bundle)
{
    std::lock_guard<std::recursive_mutex> guard(BundleLock());
    auto& live = TheRegistry().live;
    auto found = live.find(bundle->m_path);
    if (found != live.end() && found->second == bundle)
        live.erase(found);
}

void KeepBundle(CFBundleRef bundle)
{
    std::lock_guard<std::recursive_mutex> guard(BundleLock());
    auto& owned = TheRegistry().owned;
    if (std::find(owned.begin(), owned.end(), bundle) == owned.end()) {
        CFRetain(bundle);
        owned.push_back(bundle);
    }
}

CFBundleRef FindBundleByIdentifier(const std::string& identifier)
{
    if (identifier.empty())
        return nullptr;
    std::lock_guard<std::recursive_mutex> guard(BundleLock());
    Registry& registry = TheRegistry();
    for (const auto& [path, b] : registry.live) {
        // A bundle kept from a folder since removed (a driver moved or installed afresh) serves
        // no resources: the one now on disk is found instead.
        if (IdentifierOf(b) == identifier && LooksLikeBundle(path) && TryRetain(b)) {
            // A bundle handed out by identifier stays for the process: callers keep it unowned.
            KeepBundle(b);
            CFRelease(b);
            return b;
        }
    }
    CFBundleRef main = CFBundleGetMainBundle();
    if (IdentifierOf(main) == identifier)
        return main;
    for (const std::string& folder : LoadedBundleFolders())
        if (CFBundleRef b = AdoptIfMatching(folder, identifier))
            return b;
    for (const std::string& folder : CandidateFolders())
        if (CFBundleRef b = AdoptIfMatching(folder, identifier))
            return b;
    SetBundleError("no bundle with the identifier " + identifier);
    return nullptr;
}

} // namespace platform::cf

CFBundleRef CFBundleGetMainBundle()
{
    using namespace platform::cf;
    std::lock_guard<std::recursive_mutex> guard(BundleLock());
    Registry& registry = TheRegistry();
    if (!registry.main) {
        // The main bundle replaces a bundle made earlier for the same folder in the registry:
        // it knows that its program is the one running.
        registry.main = MakeMainBundle();
        RegisterBundle(registry.main);
    }
    return registry.main;
}

CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID)
{
    return platform::cf::FindBundleByIdentifier(platform::cf::ToUTF8(bundleID));
}
