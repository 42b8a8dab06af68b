// FindFolder over the domains. Domain folders: system <root>/System, local <root>, user <home>.
// kOnSystemDisk and kOnAppropriateDisk answer as Mac OS X does: the user's own folders
// (Preferences, Desktop, Documents, Trash, temporary items) come from the user domain, so no
// folder is shared writable between users; the rest from the system domain, or the local one
// when the system domain has no such folder.
#include "platform/files/Folders.h"

#include <cerrno>
#include <sys/stat.h>

#include "platform/files/FSRefs.h"
#include "platform/files/PathResolver.h"
#include "platform/files/PosixBridge.h"
#include "platform/files/Volumes.h"

namespace platform::files {

namespace {

enum DomainBits : unsigned { kSys = 1, kLoc = 2, kUsr = 4, kAll = 7 };

struct FolderRule {
    OSType type;
    const char* path;  // below the domain folder
    unsigned domains;
    bool userOnSystemDisk;
};

constexpr FolderRule kRules[] = {
    {kPreferencesFolderType, "Library/Preferences", kAll, true},
    {kTemporaryFolderType, "Library/Caches/TemporaryItems", kAll, true},
    {kChewableItemsFolderType, "Library/Caches/TemporaryItems/Cleanup At Startup", kAll, true},
    {kDesktopFolderType, "Desktop", kUsr, true},
    {kDocumentsFolderType, "Documents", kUsr, true},
    {kTrashFolderType, ".Trash", kUsr, true},
    {kCurrentUserFolderType, "", kUsr, true},
    {kFrameworksFolderType, "Library/Frameworks", kAll, false},
    {kColorSyncFolderType, "Library/ColorSync", kAll, false},
    {kColorSyncProfilesFolderType, "Library/ColorSync/Profiles", kAll, false},
    {kApplicationSupportFolderType, "Library/Application Support", kAll, false},
    {kFontsFolderType, "Library/Fonts", kAll, false},
    {kSharedLibrariesFolderType, "Library/CFMSupport", kAll, false},
    {kSystemSoundsFolderType, "Library/Sounds", kAll, false},
    {kDomainLibraryFolderType, "Library", kAll, false},
    {kCachedDataFolderType, "Library/Caches", kAll, false},
    {kImageCaptureFolderType, "Library/Image Capture", kAll, false},
    {kTWAINDataSourcesFolderType, "Library/Image Capture/TWAIN Data Sources", kAll, false},
    {kSystemFolderType, "", kSys, false},
    {kApplicationsFolderType, "Applications", kLoc | kUsr, false},
    {kUsersFolderType, "Users", kLoc, false},
};

const FolderRule* RuleFor(OSType type)
{
    for (const auto& rule : kRules)
        if (rule.type == type)
            return &rule;
    return nullptr;
}

std::string DomainFolder(unsigned domain)
{
    if (domain == kUsr)
        return UserHome();
    if (domain == kSys)
        return JoinPath(LocalRoot(), "System");
    return LocalRoot();
}

OSErr ChooseDomain(SInt16 selector, const FolderRule& rule, unsigned& domain)
{
    switch (selector) {
    case kSystemDomain:
        domain = kSys;
        break;
    case kLocalDomain:
        domain = kLoc;
        break;
    case kUserDomain:
        domain = kUsr;
        break;
    case kNetworkDomain:
    case kClassicDomain:
        return fnfErr;  // neither exists here
    case kOnSystemDisk:
    case kOnAppropriateDisk:
    case kRootVRefNum:
    case 0:
        domain = rule.userOnSystemDisk ? unsigned(kUsr) : (rule.domains & kSys) ? unsigned(kSys) : unsigned(kLoc);
        break;
    default: {
        Volume volume;
        if (OSErr err = FindVolume(selector, volume); err != noErr)
            return err;
        domain = kUsr;  // the home volume
        break;
    }
    }
    return (rule.domains & domain) ? OSErr(noErr) : OSErr(fnfErr);
}

// Creates the folders below base one by one. Each new folder's parent must lie on a volume, so
// a link on the way cannot make us create folders elsewhere.
OSErr MakeFolders(const std::string& base, const std::string& below)
{
    // The home (or the System folder) may itself be missing: it is where the configuration says.
    std::vector<std::string> steps;
    for (std::string up = base; !up.empty() && up != "/";) {
        struct stat st;
        if (stat(up.c_str(), &st) == 0)
            break;
        steps.insert(steps.begin(), up);
        up = up.substr(0, up.find_last_of('/'));
    }
    const size_t checkedFrom = steps.size();
    std::string path = base;
    for (size_t i = 0; i < below.size();) {
        size_t j = below.find('/', i);
        if (j == std::string::npos)
            j = below.size();
        path = JoinPath(path, below.substr(i, j - i));
        steps.push_back(path);
        i = j + 1;
    }
    for (size_t k = 0; k < steps.size(); ++k) {
        const std::string& step = steps[k];
        if (k >= checkedFrom) {
            Volume volume;
            std::string relative;
            const std::string parent = CanonicalPath(step.substr(0, step.find_last_of('/')));
            if (VolumeForPath(parent, volume, relative) != noErr)
                return afpAccessDenied;
        }
        if (mkdir(step.c_str(), 0755) == 0 || errno == EEXIST)
            continue;
        return errno == EACCES || errno == EPERM || errno == EROFS ? OSErr(afpAccessDenied) : OSErr(ioErr);
    }
    return noErr;
}

} // namespace

OSErr FolderPath(SInt16 vRefNumOrDomain, OSType folderType, bool create, std::string& posixPath)
{
    const FolderRule* rule = RuleFor(folderType);
    if (!rule)
        return fnfErr;
    unsigned domain;
    if (OSErr err = ChooseDomain(vRefNumOrDomain, *rule, domain); err != noErr)
        return err;
    const std::string base = DomainFolder(domain);
    const std::string path = JoinPath(base, rule->path);
    if (create)
        if (OSErr err = MakeFolders(base, rule->path); err != noErr)
            return err;
    // The folder must be a folder on its volume (a link may not lead elsewhere).
    Location location;
    if (OSErr err = LocationFromPosix(path, location); err != noErr)
        return err == dirNFErr ? OSErr(fnfErr) : err;
    NodeKind kind;
    if (OSErr err = Inspect(location, kind); err != noErr)
        return err;
    if (kind == NodeKind::missing)
        return fnfErr;
    if (kind != NodeKind::directory)
        return create ? dupFNErr : fnfErr;
    posixPath = location.Path();
    return noErr;
}

} // namespace platform::files

using namespace platform::files;

OSErr FindFolder(SInt16 vRefNum, OSType folderType, Boolean createFolder, SInt16* foundVRefNum, SInt32* foundDirID)
{
    std::string path;
    if (OSErr err = FolderPath(vRefNum, folderType, createFolder, path); err != noErr)
        return err;
    Location location;
    SInt32 dirID;
    if (OSErr err = LocationFromPosix(path, location); err != noErr)
        return err;
    if (OSErr err = FolderIDOf(location, dirID); err != noErr)
        return err;
    if (foundVRefNum)
        *foundVRefNum = location.volume.vRefNum;
    if (foundDirID)
        *foundDirID = dirID;
    return noErr;
}

OSErr FSFindFolder(SInt16 vRefNum, OSType folderType, Boolean createFolder, FSRef* foundRef)
{
    if (!foundRef)
        return paramErr;
    std::string path;
    if (OSErr err = FolderPath(vRefNum, folderType, createFolder, path); err != noErr)
        return err;
    Location location;
    if (OSErr err = LocationFromPosix(path, location); err != noErr)
        return err;
    return MakeRef(location, *foundRef);
}
