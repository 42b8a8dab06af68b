// The framework: found in the local Frameworks folder by the name in STR# 16300, loaded by path,
// its entry table bound by name.
#include "entry/SollaryIdentity.h"

#include "platform/core/PascalStrings.h"
#include "platform/files/Folders.h"
#include "platform/resources/MacResources.h"

namespace sollary {
namespace {

// An FSSpec holds its name in a Str63, so a longer file name cannot be passed on.
constexpr size_t kMaxFileName = 63;
constexpr UInt32 kMaxPath = 512;

// A damaged table is no table: every entry the bundle calls must be there.
bool IsUsable(const STPMInterface* table)
{
    // The null test comes first, since the symbol may be absent from the bundle.
    return table && table->open && table->close && table->dispatch;
}

} // namespace

CFBundleRef sCoreModule = nullptr;
const STPMInterface* sTPMIntf = nullptr;

// Turns the name into a file name, an FSSpec, a path and a bundle in turn; a missing step ends
// with fnfErr. A failure after the bundle is created leaves sCoreModule set, so UnloadTPM has to
// run after a failed load too.
OSErr LoadTPM()
{
    StSollaryResFile resources;
    FSRef folder;
    OSErr err = FSFindFolder(kLocalDomain, kFrameworksFolderType, kDontCreateFolder, &folder);
    if (err != noErr)
        return err;

    Str255 name = {0};
    // GetIndString searches on through the open resource files, so without this test a client's
    // own list could name the framework. The name then stays empty and ends in fnfErr below.
    if (resources.IsOpen())
        GetIndString(name, kFrameworkNameStrings, 1);
    Str255 fileName = {0};
    CopyPascalString(fileName, name);
    // The suffix takes 10 characters: a name of 53 gives 63 and passes, one of 54 gives 64 and is
    // refused.
    if (name[0] == 0 || !AppendPascalString(fileName, ".framework") || fileName[0] > kMaxFileName)
        return fnfErr;

    FSCatalogInfo info;
    FSSpec spec;
    FSRef item;
    UInt8 path[kMaxPath];
    // The folder's node ID serves as the parent directory ID that FSMakeFSSpec expects.
    if (FSGetCatalogInfo(&folder, kFSCatInfoVolume | kFSCatInfoNodeID, &info, nullptr, nullptr,
                         nullptr) != noErr ||
        FSMakeFSSpec(info.volume, SInt32(info.nodeID), fileName, &spec) != noErr ||
        FSpMakeFSRef(&spec, &item) != noErr || FSRefMakePath(&item, path, kMaxPath) != noErr)
        return fnfErr;

    CFStringRef pathString = CFStringCreateWithCString(
        kCFAllocatorDefault, reinterpret_cast<const char*>(path), CFStringGetSystemEncoding());
    if (!pathString)
        return fnfErr;
    CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, pathString,
                                                 kCFURLPOSIXPathStyle, false);
    CFRelease(pathString);
    if (!url)
        return fnfErr;
    sCoreModule = CFBundleCreate(kCFAllocatorDefault, url);
    CFRelease(url);
    if (!sCoreModule)
        return fnfErr;
    // Cleared before loading, so that a failed load cannot leave an earlier table in use.
    sTPMIntf = nullptr;
    if (CFBundleLoadExecutable(sCoreModule)) {
        const auto* table = static_cast<const STPMInterface*>(
            CFBundleGetDataPointerForName(sCoreModule, CFSTR("sTPM")));
        if (IsUsable(table))
            sTPMIntf = table;
    }
    return sTPMIntf ? OSErr(noErr) : OSErr(fnfErr);
}

// Harmless when nothing is loaded. The table lies inside the bundle's image, so its close entry
// must be called before this, as DS_Entry does, and the pointer dropped with it.
void UnloadTPM()
{
    if (sCoreModule) {
        CFBundleUnloadExecutable(sCoreModule);
        CFRelease(sCoreModule);
    }
    sCoreModule = nullptr;
    sTPMIntf = nullptr;
}

} // namespace sollary
