// CFBundle: bundle folders, their information dictionary, their code (dlopen) and their
// resource maps.

#include "platform/cf/Bundle.h"

#include "platform/cf/MacPaths.h"
#include "platform/cf/PropertyListXML.h"
#include "platform/files/MacFiles.h"
#include "platform/resources/MacResources.h"
#include "platform/resources/ResourceFileAtPath.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <iterator>
#include <sstream>

using namespace platform::cf;

const CFStringRef kCFBundleInfoDictionaryVersionKey = CFSTR("CFBundleInfoDictionaryVersion");
const CFStringRef kCFBundleExecutableKey = CFSTR("CFBundleExecutable");
const CFStringRef kCFBundleIdentifierKey = CFSTR("CFBundleIdentifier");
const CFStringRef kCFBundleVersionKey = CFSTR("CFBundleVersion");
const CFStringRef kCFBundleDevelopmentRegionKey = CFSTR("CFBundleDevelopmentRegion");
const CFStringRef kCFBundleNameKey = CFSTR("CFBundleName");
const CFStringRef kCFBundleLocalizationsKey = CFSTR("CFBundleLocalizations");

namespace {

// Info.plist files past this size are not property lists a bundle would carry.
constexpr std::streamsize kMaxInfoPlistBytes = 4 << 20;

__CFBundle* BundleOf(CFTypeRef ref) { return Cast<__CFBundle>(ref); }

std::string InfoString(CFDictionaryRef info, CFStringRef key)
{
    return ToUTF8(CFDictionaryGetValue(info, key));
}

// A file name from Info.plist that stays inside its folder.
bool IsPlainName(const std::string& name)
{
    // The name is later joined to a folder path, so a slash or a dot entry could lead out of that
    // folder, and an embedded null character would cut the path short in C calls.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::string Stem(const std::string& leaf)
{
    // Only the last extension goes: "Foo.bundle" gives "Foo" and "a.b.c" gives "a.b". A leading
    // dot is part of the name, so ".hidden" stays whole.
    size_t dot = leaf.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? leaf : leaf.substr(0, dot);
}

CFURLRef URLForPath(const std::string& path, bool isDirectory)
{
    return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                   CFIndex(path.size()), isDirectory);
}

// Loads the bundle's code on demand, then finds the symbol. The main bundle has no handle of its
// own and is searched through the global symbol scope instead.
void* LookUp(__CFBundle* b, CFStringRef name)
{
    std::string symbol = ToUTF8(name);
    if (!b || symbol.empty() || !CFBundleLoadExecutable(b))
        return nullptr;
    std::lock_guard<std::recursive_mutex> guard(BundleLock());
    // CFBundleLoadExecutable has given up its lock by now, so another thread may have unloaded the
    // code in between. Without this test the null handle would equal RTLD_DEFAULT, and dlsym would
    // search the whole program instead of this bundle.
    if (!b->m_isMain && !b->m_handle)
        return nullptr;
    void* handle = b->m_isMain ? RTLD_DEFAULT : b->m_handle;  // RTLD_DEFAULT is null
    dlerror();
    void* address = dlsym(handle, symbol.c_str());
    if (!address)
        SetBundleError("no symbol " + symbol + " in " + b->m_path);
    return address;
}

} // namespace

std::string __CFBundle::executablePath() const
{
    if (m_executableName.empty())
        return {};
    // In a flat bundle m_contents equals m_path and the executable lies directly in the folder:
    // "/a/Foo" gives "/a/Foo/Foo". Otherwise it lies in the MacOS folder:
    // "/a/Foo.bundle/Contents/MacOS/Foo".
    return m_contents + (m_contents == m_path ? "/" : "/MacOS/") + m_executableName;
}

__CFBundle::~__CFBundle()
{
    {
        std::lock_guard<std::recursive_mutex> guard(BundleLock());
        // The bundle leaves the registry under the same lock that CFBundleCreate holds while it
        // searches, and before its members are torn down.
        UnregisterBundle(this);
        if (m_isPlugIn)
            ForgetFactoriesOf(this);
        // Code stays loaded when its bundle goes away (pointers into it may still be held),
        // except for a plug-in no instance of which is alive any more.
        if (m_handle && m_isPlugIn && m_instances == 0)
            dlclose(m_handle);
    }
    // Drops the reference the bundle took over from ReadInfoDictionary or CFDictionaryCreate.
    CFRelease(m_info);
}

namespace platform::cf {

namespace {
// Each thread has its own message, so a failure in one cannot overwrite what another is about to
// read. Successful calls here do not clear it, so it tells something only right after a failure.
thread_local std::string tLastError;
}

void SetBundleError(const std::string& message) { tLastError = message; }
std::string LastBundleError() { return tLastError; }

// Returns a dictionary the caller must release. A missing Info.plist is no error and gives an
// empty dictionary; null, with error filled in, means the file is there but unusable.
CFDictionaryRef ReadInfoDictionary(const std::string& contentsPath, std::string& error)
{
    std::string path = contentsPath + "/Info.plist";
    if (!IsRegularFile(path))
        return CFDictionaryCreate(nullptr, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                  &kCFTypeDictionaryValueCallBacks);
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    if (in) {
        // One byte more than the limit is asked for, so that a file that is too large can be told
        // from one that just fits: 4194304 bytes pass, 4194305 are refused below.
        bytes.resize(size_t(kMaxInfoPlistBytes) + 1);
        in.read(bytes.data(), kMaxInfoPlistBytes + 1);
        bytes.resize(size_t(in.gcount()));
    }
    // A file shorter than the request sets both the fail and the end-of-file flag, which is the
    // normal case. Failure without end of file means that opening or reading went wrong.
    if (!in && !in.eof()) {
        error = path + ": cannot be read";
        return nullptr;
    }
    if (bytes.size() > size_t(kMaxInfoPlistBytes)) {
        error = path + ": too large";
        return nullptr;
    }
    std::string why;
    CFPropertyListRef plist = ReadXMLPropertyList(reinterpret_cast<const UInt8*>(bytes.data()), bytes.size(),
                                                  kCFPropertyListImmutable, why);
    if (!plist) {
        error = path + ": " + why;
        return nullptr;
    }
    if (CFGetTypeID(plist) != CFDictionaryGetTypeID()) {
        // The parsed list is owned here, so it must be released before it is rejected.
        CFRelease(plist);
        error = path + ": not a dictionary";
        return nullptr;
    }
    return static_cast<CFDictionaryRef>(plist);
}

// Builds a bundle without registering it; CFBundleCreate does that under the lock. The caller owns
// the result.
CFBundleRef MakeBundle(const std::string& hostPath, std::string& error)
{
    if (!IsDirectory(hostPath)) {
        error = hostPath + ": no such folder";
        return nullptr;
    }
    std::string contents = hostPath + "/Contents";
    if (!IsDirectory(contents))
        contents = hostPath;  // a flat bundle
    // The dictionary is read before the bundle is allocated, so a failure leaves nothing to free.
    // From the assignment to m_info on, the bundle owns it.
    CFDictionaryRef info = ReadInfoDictionary(contents, error);
    if (!info)
        return nullptr;
    auto* b = new __CFBundle;
    b->m_path = hostPath;
    b->m_contents = contents;
    b->m_info = info;
    CFTypeRef executable = CFDictionaryGetValue(info, kCFBundleExecutableKey);
    // The folder name is used only when the key is absent: "/a/Foo.bundle" then gives "Foo". A key
    // that is present but holds an unusable name leaves the bundle without an executable.
    if (executable) {
        std::string name = ToUTF8(executable);
        // A name that would leave Contents/MacOS means no executable.
        b->m_executableName = IsPlainName(name) ? name : std::string();
    } else {
        b->m_executableName = Stem(LastComponent(hostPath));
    }
    return b;
}

CFBundleRef MakeMainBundle()
{
    char buffer[PATH_MAX];
    // readlink does not terminate the text, so the string is built from the returned length. If it
    // fails, "/" stands in for the program's path.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    std::string exe = n > 0 ? std::string(buffer, size_t(n)) : std::string("/");
    std::string folder = ParentPath(exe);
    std::string leaf = LastComponent(exe);
    // For "/a/Foo.app/Contents/MacOS/foo" the folder passes both tests, and two steps up from it
    // is the bundle folder "/a/Foo.app".
    if (LastComponent(folder) == "MacOS" && LastComponent(ParentPath(folder)) == "Contents") {
        std::string error;
        // When this fails, for example on a damaged Info.plist, the error is dropped and the
        // program is treated as one outside any bundle, so that a main bundle still results.
        if (CFBundleRef b = MakeBundle(ParentPath(ParentPath(folder)), error)) {
            b->m_isMain = true;
            // The file that is really running takes precedence over the name in Info.plist.
            b->m_executableName = leaf;
            return b;
        }
    }
    // A program outside any bundle: its folder is the main bundle, the program its executable.
    auto* b = new __CFBundle;
    b->m_path = folder;
    b->m_contents = folder;
    b->m_isMain = true;
    b->m_executableName = leaf;
    CFStringRef name = MakeString(leaf);
    const void* keys[] = {kCFBundleExecutableKey, kCFBundleNameKey};
    const void* values[] = {name, name};
    // Without a name string the dictionary is left empty, because a null value cannot be stored
    // under the type callbacks.
    b->m_info = name ? CFDictionaryCreate(nullptr, keys, values, 2, &kCFTypeDictionaryKeyCallBacks,
                                          &kCFTypeDictionaryValueCallBacks)
                     : CFDictionaryCreate(nullptr, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                          &kCFTypeDictionaryValueCallBacks);
    // The type callbacks made the dictionary retain the name for both keys, so the local reference
    // is given back.
    CFRelease(name);
    return b;
}

} // namespace platform::cf

CFTypeID CFBundleGetTypeID() { return kBundleTypeID; }

CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL)
{
    auto* url = Cast<__CFURL>(bundleURL);
    if (!url) {
        SetBundleError("no URL");
        return nullptr;
    }
    std::string host = HostPath(url->m_path);
    // The lock covers search, creation and registration together. If it were dropped in between,
    // two threads could both miss the folder and make two bundles for it.
    std::lock_guard<std::recursive_mutex> guard(BundleLock());
    if (CFBundleRef existing = FindLiveBundle(host))
        return existing;
    std::string error;
    CFBundleRef b = MakeBundle(host, error);
    if (!b) {
        SetBundleError(error);
        return nullptr;
    }
    RegisterBundle(b);
    return b;
}

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle)
{
    __CFBundle* b = BundleOf(bundle);
    return b ? URLForPath(b->m_path, true) : nullptr;
}

CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle)
{
    __CFBundle* b = BundleOf(bundle);
    return b ? URLForPath(b->resourcesPath(), true) : nullptr;
}

CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle)
{
    __CFBundle* b = BundleOf(bundle);
    // Unlike the folder URLs, which are given without looking at the disk, this one requires the
    // file to exist.
    if (!b || b->m_executableName.empty() || !IsRegularFile(b->executablePath()))
        return nullptr;
    return URLForPath(b->executablePath(), false);
}

CFURLRef CFBundleCopyBuiltInPlugInsURL(CFBundleRef bundle)
{
    __CFBundle* b = BundleOf(bundle);
    return b ? URLForPath(b->m_contents + "/PlugIns", true) : nullptr;
}

CFURLRef CFBundleCopySupportFilesDirectoryURL(CFBundleRef bundle)
{
    __CFBundle* b = BundleOf(bundle);
    return b ? URLForPath(b->m_contents, true) : nullptr;
}

CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName, CFStringRef resourceType,
                                 CFStringRef subDirName)
{
    __CFBundle* b = BundleOf(bundle);
    std::string name = ToUTF8(resourceName);
    std::string type = ToUTF8(resourceType);
    std::string sub = ToUTF8(subDirName);
    if (!b || name.empty())
        return nullptr;
    // The type may come with or without its dot: "icon" with "png" or ".png" gives "icon.png".
    std::string file = type.empty() ? name : name + (type[0] == '.' ? "" : ".") + type;
    // Resource names are relative to the Resources folder and stay inside it.
    if (NormalizePath("/x/" + sub + "/" + file).compare(0, 3, "/x/") != 0)
        return nullptr;
    // The order is the preference: the Resources folder itself, the development region, then the
    // fallbacks, and the first hit wins. A region of "en" adds "en.lproj/" here, and the loop
    // below does not add it a second time.
    std::vector<std::string> folders = {""};
    std::string region = InfoString(b->m_info, kCFBundleDevelopmentRegionKey);
    if (IsPlainName(region))
        folders.push_back(region + ".lproj/");
    for (const char* fallback : {"English.lproj/", "en.lproj/", "Base.lproj/"})
        if (std::find(folders.begin(), folders.end(), fallback) == folders.end())
            folders.push_back(fallback);
    for (const std::string& folder : folders) {
        std::string path = b->resourcesPath() + "/" + folder + (sub.empty() ? "" : sub + "/") + file;
        // A resource may be a folder, and the URL then has to be marked as a directory.
        if (IsRegularFile(path) || IsDirectory(path))
            return URLForPath(path, IsDirectory(path));
    }
    return nullptr;
}

CFStringRef CFBundleGetIdentifier(CFBundleRef bundle)
{
    __CFBundle* b = BundleOf(bundle);
    // The string belongs to the information dictionary, so a caller who needs it beyond the
    // bundle's life must retain it.
    return b ? Cast<__CFString>(CFDictionaryGetValue(b->m_info, kCFBundleIdentifierKey)) : nullptr;
}

CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle)
{
    __CFBundle* b = BundleOf(bundle);
    return b ? b->m_info : nullptr;
}

CFDictionaryRef CFBundleGetLocalInfoDictionary(CFBundleRef bundle) { return CFBundleGetInfoDictionary(bundle); }

CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key)
{
    __CFBundle* b = BundleOf(bundle);
    return b && key ? CFDictionaryGetValue(b->m_info, key) : nullptr;
}

void CFBundleGetPackageInfo(CFBundleRef bundle, UInt32* packageType, UInt32* packageCreator)
{
    __CFBundle* b = BundleOf(bundle);
    auto code = [&](CFStringRef key) -> UInt32 {
        std::string text = b ? InfoString(b->m_info, key) : std::string();
        if (text.size() != 4)
            return FourCC("????");
        // The first character ends up in the highest byte, so "BNDL" gives 0x424E444C. Going
        // through UInt8 keeps characters above 0x7F from being sign-extended into the other bytes.
        return UInt32(UInt8(text[0])) << 24 | UInt32(UInt8(text[1])) << 16 | UInt32(UInt8(text[2])) << 8 |
               UInt32(UInt8(text[3]));
    };
    if (packageType)
        *packageType = code(CFSTR("CFBundlePackageType"));
    if (packageCreator)
        *packageCreator = code(CFSTR("CFBundleSignature"));
}

// Packs the version text into one number whose parts compare in order of weight. "10.2.3b4" gives
// 0x10236004: major 10 as two decimal digits, minor 2, bugfix 3, stage 0x60 for b, build 4.
UInt32 CFBundleGetVersionNumber(CFBundleRef bundle)
{
    // "major.minor.bugfix" with an optional stage (d, a, b, fc) and build: the 'vers' form.
    __CFBundle* b = BundleOf(bundle);
    std::string text = b ? InfoString(b->m_info, kCFBundleVersionKey) : std::string();
    unsigned major = 0, minor = 0, bugfix = 0, build = 0;
    char stageText[4] = {0};
    int fields = std::sscanf(text.c_str(), "%u.%u.%u%3[a-z]%u", &major, &minor, &bugfix, stageText, &build);
    // With fewer than three fields there is no bugfix number, so the text is read again without
    // one. "1.2b3" stops after 2 in the first pattern; the second finds stage b and build 3,
    // giving 0x01206003.
    if (fields < 3) {
        bugfix = 0;
        fields = std::sscanf(text.c_str(), "%u.%u%3[a-z]%u", &major, &minor, stageText, &build);
    }
    // Each part must fit its place: two decimal digits for major, one each for minor and bugfix, a
    // byte for build. A larger value would spill into its neighbour, so the whole version becomes
    // 0.
    if (fields < 1 || major > 99 || minor > 9 || bugfix > 9 || build > 255)
        return 0;
    std::string stage = stageText;
    // No stage, "fc" and unknown letters all count as 0x80, above the d, a and b stages.
    UInt32 stageCode = stage.empty() ? 0x80 : stage == "d" ? 0x20 : stage == "a" ? 0x40 : stage == "b" ? 0x60 : 0x80;
    UInt32 majorBCD = (major / 10) << 4 | (major % 10);
    return majorBCD << 24 | minor << 20 | bugfix << 16 | stageCode << 8 | build;
}

Boolean CFBundleLoadExecutable(CFBundleRef bundle)
{
    __CFBundle* b = BundleOf(bundle);
    if (!b)
        return false;
    std::lock_guard<std::recursive_mutex> guard(BundleLock());
    // The main bundle's code is the running program, so it counts as loaded although its handle
    // stays null.
    if (b->m_isMain || b->m_handle)
        return true;
    std::string path = b->executablePath();
    if (path.empty() || !IsRegularFile(path)) {
        SetBundleError(b->m_path + ": no executable");
        return false;
    }
    // RTLD_NOW makes an unresolved function fail here, where it can be reported, and not at its
    // first call. RTLD_LOCAL keeps the symbols out of the global scope, so LookUp must search
    // through the handle.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror clears the message as it returns it, so it is called once and the result kept.
        const char* why = dlerror();
        SetBundleError(path + ": " + (why ? why : "cannot be loaded"));
        return false;
    }
    b->m_handle = handle;
    return true;
}

Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle)
{
    __CFBundle* b = BundleOf(bundle);
    if (!b)
        return false;
    std::lock_guard<std::recursive_mutex> guard(BundleLock());
    return b->m_isMain || b->m_handle;
}

void CFBundleUnloadExecutable(CFBundleRef bundle)
{
    __CFBundle* b = BundleOf(bundle);
    if (!b)
        return;
    std::lock_guard<std::recursive_mutex> guard(BundleLock());
    // A plug-in whose instances are alive keeps its code: they run it.
    if (b->m_isMain || !b->m_handle || b->m_instances > 0)
        return;
    // Factory functions point into the code about to be closed, so they have to be dropped before
    // dlclose.
    if (b->m_isPlugIn)
        ForgetFactoryFunctionsOf(b);
    dlclose(b->m_handle);
    // The null handle lets a later CFBundleLoadExecutable open the file again. Function and data
    // pointers obtained earlier must no longer be used.
    b->m_handle = nullptr;
}

void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName)
{
    return LookUp(BundleOf(bundle), functionName);
}

void* CFBundleGetDataPointerForName(CFBundleRef bundle, CFStringRef symbolName)
{
    return LookUp(BundleOf(bundle), symbolName);
}

CFBundleRefNum CFBundleOpenBundleResourceMap(CFBundleRef bundle)
{
    __CFBundle* b = BundleOf(bundle);
    if (!b)
        return -1;
    // A bundle without an executable uses its folder name: "/a/Foo.bundle" looks for "Foo.rsrc".
    std::string name = b->m_executableName.empty() ? Stem(LastComponent(b->m_path)) : b->m_executableName;
    std::string path = b->resourcesPath() + "/" + name + ".rsrc";
    if (!IsRegularFile(path)) {
        SetBundleError(path + ": no resource file");
        return -1;
    }
    SInt16 refNum = OpenResourceFileAtPath(path, fsRdPerm);
    if (refNum == -1)
        return -1;
    std::lock_guard<std::recursive_mutex> guard(BundleLock());
    // The number is remembered because CFBundleCloseBundleResourceMap refuses those not in this
    // list.
    b->m_openMaps.push_back(refNum);
    return refNum;
}

void CFBundleCloseBundleResourceMap(CFBundleRef bundle, CFBundleRefNum refNum)
{
    __CFBundle* b = BundleOf(bundle);
    if (!b)
        return;
    {
        std::lock_guard<std::recursive_mutex> guard(BundleLock());
        // Only a map this bundle opened, and only once per opening.
        auto found = std::find(b->m_openMaps.begin(), b->m_openMaps.end(), refNum);
        if (found == b->m_openMaps.end())
            return;
        // The entry goes before the file is closed, so of two threads closing the same opening
        // just one reaches CloseResFile.
        b->m_openMaps.erase(found);
    }
    CloseResFile(refNum);
}
