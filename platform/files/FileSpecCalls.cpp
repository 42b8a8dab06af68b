// The FSSpec and H calls of the File Manager.
#include <cstring>

#include "platform/files/Companion.h"
#include "platform/files/FileObjects.h"
#include "platform/files/FinderInfo.h"
#include "platform/files/MacFiles.h"
#include "platform/files/MacNames.h"
#include "platform/files/PathResolver.h"

using namespace platform::files;

namespace {

// Shared front end of FSpGetFInfo and FSpSetFInfo. It tests spec for null itself, which is why
// those two test only their record pointer before calling it.
OSErr ResolveExistingFile(const FSSpec* spec, Location& location)
{
    if (!spec)
        return paramErr;
    if (OSErr err = LocationFromSpec(*spec, location); err != noErr)
        return err;
    NodeKind kind;
    if (OSErr err = InspectExisting(location, kind); err != noErr)
        return err;
    // A folder answers fnfErr as well: its Finder bytes hold DInfo and DXInfo, so reading them
    // through DecodeFileInfo would give nonsense.
    return kind == NodeKind::file ? OSErr(noErr) : OSErr(fnfErr);
}

// Turns a Pascal string into the checked UTF-8 leaf that RenameAt requires. The length and
// character tests run on the Mac Roman form, before conversion can change the byte count.
OSErr NewLeafName(ConstStr255Param newName, bool atRoot, std::string& leaf)
{
    // The first byte is the length, so 0 means an empty name and 63 is the longest name accepted.
    if (!newName || newName[0] == 0 || newName[0] > 63)
        return bdNamErr;
    const std::string mac = FromPascal(newName);
    // A colon separates parts of a Mac path, and a zero byte would end a POSIX path early; neither
    // may be part of a leaf.
    if (mac.find(':') != std::string::npos || mac.find('\0') != std::string::npos)
        return bdNamErr;
    leaf = MacRomanToUtf8(mac);
    return CheckComponent(leaf, atRoot);
}

} // namespace

OSErr FSMakeFSSpec(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, FSSpec* spec)
{
    if (!spec)
        return paramErr;
    Location location;
    if (OSErr err = ResolveMacPath(vRefNum, dirID, fileName, location); err != noErr)
        return err;
    // Filled before the existence test, so a caller that gets fnfErr still holds a complete spec
    // and can pass it to FSpCreate or FSpDirCreate.
    if (OSErr err = SpecFromLocation(location, *spec); err != noErr)
        return err;
    NodeKind kind;
    if (OSErr err = Inspect(location, kind); err != noErr)
        return err;
    return kind == NodeKind::missing ? OSErr(fnfErr) : OSErr(noErr);
}

OSErr FSpCreate(const FSSpec* spec, OSType creator, OSType fileType, ScriptCode scriptTag)
{
    if (!spec)
        return paramErr;
    Location location;
    if (OSErr err = LocationFromSpec(*spec, location); err != noErr)
        return err;
    return CreateFileAt(location, creator, fileType, scriptTag);
}

OSErr HCreate(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, OSType creator, OSType fileType)
{
    Location location;
    if (OSErr err = ResolveMacPath(vRefNum, dirID, fileName, location); err != noErr)
        return err;
    // This call has no script parameter, so the system script stands in for the one FSpCreate
    // receives.
    return CreateFileAt(location, creator, fileType, smSystemScript);
}

OSErr FSpDirCreate(const FSSpec* spec, ScriptCode scriptTag, SInt32* createdDirID)
{
    if (!spec)
        return paramErr;
    Location location;
    if (OSErr err = LocationFromSpec(*spec, location); err != noErr)
        return err;
    // The id goes through a local, so createdDirID may be null and is left untouched when creation
    // fails.
    SInt32 id = 0;
    if (OSErr err = CreateFolderAt(location, id); err != noErr)
        return err;
    if (createdDirID)
        *createdDirID = id;
    return noErr;
}

OSErr DirCreate(SInt16 vRefNum, SInt32 parentDirID, ConstStr255Param directoryName, SInt32* createdDirID)
{
    Location location;
    if (OSErr err = ResolveMacPath(vRefNum, parentDirID, directoryName, location); err != noErr)
        return err;
    SInt32 id = 0;
    if (OSErr err = CreateFolderAt(location, id); err != noErr)
        return err;
    if (createdDirID)
        *createdDirID = id;
    return noErr;
}

OSErr FSpDelete(const FSSpec* spec)
{
    if (!spec)
        return paramErr;
    Location location;
    if (OSErr err = LocationFromSpec(*spec, location); err != noErr)
        return err;
    return DeleteAt(location);
}

OSErr HDelete(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName)
{
    Location location;
    if (OSErr err = ResolveMacPath(vRefNum, dirID, fileName, location); err != noErr)
        return err;
    return DeleteAt(location);
}

OSErr FSpRename(const FSSpec* spec, ConstStr255Param newName)
{
    if (!spec)
        return paramErr;
    Location location;
    if (OSErr err = LocationFromSpec(*spec, location); err != noErr)
        return err;
    std::string leaf;
    // An empty parent means the item sits directly in the volume's root, which CheckComponent is
    // told about.
    if (OSErr err = NewLeafName(newName, location.parent.empty(), leaf); err != noErr)
        return err;
    Location renamed;
    // The new location is dropped: the caller's spec is const and goes on naming the old leaf
    // after a successful rename.
    return RenameAt(location, leaf, renamed);
}

OSErr FSpGetFInfo(const FSSpec* spec, FInfo* fndrInfo)
{
    if (!fndrInfo)
        return paramErr;
    Location location;
    if (OSErr err = ResolveExistingFile(spec, location); err != noErr)
        return err;
    FinderInfoBytes bytes;
    if (OSErr err = ReadFinderInfo(location.Path(), bytes); err != noErr)
        return err;
    FXInfo extended;
    // Both halves are decoded together; the extended half is discarded because this call returns
    // only FInfo.
    DecodeFileInfo(bytes, *fndrInfo, extended);
    return noErr;
}

OSErr FSpSetFInfo(const FSSpec* spec, const FInfo* fndrInfo)
{
    if (!fndrInfo)
        return paramErr;
    Location location;
    if (OSErr err = ResolveExistingFile(spec, location); err != noErr)
        return err;
    // Read, change and write back: the stored block also holds FXInfo, which the caller does not
    // supply. Encoding fndrInfo alone would lose it, so the old extended half is decoded first and
    // written again unchanged.
    FinderInfoBytes bytes;
    if (OSErr err = ReadFinderInfo(location.Path(), bytes); err != noErr)
        return err;
    FInfo info;
    FXInfo extended;
    DecodeFileInfo(bytes, info, extended);
    EncodeFileInfo(*fndrInfo, extended, bytes);
    return WriteFinderInfo(location.Path(), bytes);
}
