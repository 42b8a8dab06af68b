// MoreFiles utilities over the catalog calls and the volumes' media.
#include "platform/files/MoreFiles.h"

#include "platform/core/MacMemory.h"
#include "platform/files/MacNames.h"
#include "platform/files/PathResolver.h"
#include "platform/files/VolumeMedia.h"
#include "platform/files/Volumes.h"

#include <cstring>

using namespace platform::files;

OSErr FSpGetDirectoryID(const FSSpec* spec, SInt32* theDirID, Boolean* isDirectory)
{
    // isDirectory may be null when the caller does not care; the other two are required.
    if (!spec || !theDirID)
        return paramErr;
    CInfoPBRec pb{};
    if (OSErr err = GetCatInfoNoName(spec->vRefNum, spec->parID, spec->name, &pb); err != noErr)
        return err;
    const bool folder = (pb.hFileInfo.ioFlAttrib & ioDirMask) != 0;
    // A folder answers its own id; a file its parent's.
    *theDirID = folder ? pb.dirInfo.ioDrDirID : pb.hFileInfo.ioFlParID;
    if (isDirectory)
        *isDirectory = folder;
    return noErr;
}

OSErr FSpGetFullPath(const FSSpec* spec, SInt16* fullPathLength, Handle* fullPath)
{
    if (!spec || !fullPathLength || !fullPath)
        return paramErr;
    *fullPathLength = 0;
    *fullPath = nullptr;
    Location location;
    if (OSErr err = LocationFromSpec(*spec, location); err != noErr)
        return err;
    // A missing item arrives as a kind rather than an error, which is what lets the path still be
    // built for it.
    NodeKind kind = NodeKind::missing;
    if (OSErr err = Inspect(location, kind); err != noErr)
        return err;
    // The volume's name, then each folder and the leaf, all Mac Roman.
    std::string path = location.volume.macName;
    std::string relative = location.Relative();
    // Turns each '/'-separated component into ':' plus its Mac Roman form: "Docs/a.txt" on
    // "Macintosh HD" becomes "Macintosh HD:Docs:a.txt". For the volume root the relative path is
    // empty and the loop does not run.
    for (size_t at = 0; at < relative.size();) {
        const size_t slash = relative.find('/', at);
        const std::string component = relative.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
        std::string mac;
        if (!Utf8ToMacRoman(component, mac))
            return bdNamErr;
        path += ":" + mac;
        at = slash == std::string::npos ? relative.size() : slash + 1;
    }
    // The closing ':' marks a folder, and turns a bare volume name into a path.
    if (kind == NodeKind::directory || location.IsVolumeRoot())
        path += ":";
    if (path.size() > 0x7FFF)
        return paramErr;  // its length would not fit the length answered
    Handle h = NewHandle(Size(path.size()));
    // MemError may report nothing although the handle is nil; memFullErr then stands in, so a
    // failure is not answered as noErr.
    if (!h)
        return MemError() ? MemError() : OSErr(memFullErr);
    if (!path.empty())
        std::memcpy(*h, path.data(), path.size());
    *fullPath = h;
    *fullPathLength = SInt16(path.size());
    // fnfErr comes with a filled handle, so a caller that stops on errors must still dispose of
    // it.
    return kind == NodeKind::missing ? OSErr(fnfErr) : OSErr(noErr);
}

OSErr GetCatInfoNoName(SInt16 vRefNum, SInt32 dirID, ConstStr255Param name, CInfoPBPtr pb)
{
    if (!pb)
        return paramErr;
    // The catalog call writes the item's name back through ioNamePtr, so it gets a full-size
    // buffer of its own and the caller's const name stays unchanged.
    Str255 scratch{};
    const bool byName = name && name[0] > 0;
    if (byName)
        std::memcpy(scratch, name, size_t(name[0]) + 1);
    std::memset(pb, 0, sizeof *pb);
    pb->hFileInfo.ioNamePtr = scratch;
    pb->hFileInfo.ioVRefNum = vRefNum;
    pb->hFileInfo.ioDirID = dirID;
    // Index 0 looks the name up in dirID; -1 ignores the name and describes dirID itself.
    pb->hFileInfo.ioFDirIndex = byName ? 0 : -1;
    // scratch dies when this function returns, so its pointer is taken out of the block whether or
    // not the call succeeded.
    const OSErr err = PBGetCatInfoSync(pb);
    // The name buffer was this call's own.
    pb->hFileInfo.ioNamePtr = nullptr;
    return err;
}

OSErr HGetVolParms(ConstStr255Param volName, SInt16 vRefNum, GetVolParmsInfoBuffer* volParmsInfo, SInt32* infoSize)
{
    if (!volParmsInfo || !infoSize || *infoSize <= 0)
        return paramErr;
    Volume volume;
    if (OSErr err = FindVolumeByNameOrNumber(volName, vRefNum, volume); err != noErr)
        return err;
    const VolumeMedia media = MediaOf(volume.root);
    GetVolParmsInfoBuffer info{};
    info.vMVersion = 3;
    info.vMAttrib = (1 << bHasExtFSVol) | (1 << bHasOpenDeny) | (1 << bHasMoveRename) | (1 << bNoDeskItems) |
                    (1 << bNoBootBlks);
    info.vMServerAdr = media.network ? 1 : 0;
    // Ejectable and removable are set together, and the local-volume bit is set exactly when
    // vMServerAdr is zero.
    info.vMExtendedAttributes = (1 << bSupportsHFSPlusAPIs) | (media.ejectable ? (1 << bIsEjectable) | (1 << bIsRemovable) : 0) |
                                (media.network ? 0 : (1 << bHasLocalVolume));
    // A caller with a shorter record gets just the leading fields: with 8 bytes, the version and
    // vMAttrib. Later fields are cut off, so the returned size has to be checked before reading
    // them.
    const SInt32 size = *infoSize < SInt32(sizeof info) ? *infoSize : SInt32(sizeof info);
    std::memcpy(volParmsInfo, &info, size_t(size));
    *infoSize = size;
    return noErr;
}

OSErr GetDirItems(SInt16 vRefNum, SInt32 dirID, ConstStr255Param name, Boolean getFiles,
                  Boolean getDirectories, FSSpecPtr items, SInt16 reqItemCount, SInt16* actItemCount,
                  SInt16* itemIndex)
{
    if (!items || !actItemCount || !itemIndex || reqItemCount < 1)
        return paramErr;
    *actItemCount = 0;
    if (*itemIndex < 1)
        return paramErr;
    CInfoPBRec folder{};
    if (OSErr err = GetCatInfoNoName(vRefNum, dirID, name, &folder); err != noErr)
        return err;
    if (!(folder.dirInfo.ioFlAttrib & kioFlAttribDirMask))
        return dirNFErr;
    // The walk uses the numbers the lookup answered, so the name is resolved once and each spec
    // holds the folder's own id as parID.
    const SInt16 folderVRefNum = folder.dirInfo.ioVRefNum;
    const SInt32 folderID = folder.dirInfo.ioDrDirID;

    while (*actItemCount < reqItemCount) {
        // After item 32767 the increment wraps to a negative number. Without this test, that index
        // would no longer ask for an item of the folder.
        if (*itemIndex < 1)
            return fnfErr;  // the index ran past the last one it can hold
        Str63 leaf{};
        // A fresh block for each item, because the call overwrites ioDirID with a found folder's
        // own id.
        CInfoPBRec pb{};
        pb.hFileInfo.ioNamePtr = leaf;
        pb.hFileInfo.ioVRefNum = folderVRefNum;
        pb.hFileInfo.ioDirID = folderID;
        pb.hFileInfo.ioFDirIndex = *itemIndex;
        if (OSErr err = PBGetCatInfoSync(&pb); err != noErr)
            return err;
        *itemIndex = SInt16(*itemIndex + 1);
        // The index has already moved on, so an item of an unwanted kind is not looked at again
        // when a later call resumes from *itemIndex.
        const bool isFolder = pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask;
        if (isFolder ? !getDirectories : !getFiles)
            continue;
        FSSpec& item = items[*actItemCount];
        item.vRefNum = folderVRefNum;
        item.parID = folderID;
        // Copies all 64 bytes; leaf started zeroed, so nothing stale follows the name.
        std::memcpy(item.name, leaf, sizeof item.name);
        ++*actItemCount;
    }
    return noErr;
}
