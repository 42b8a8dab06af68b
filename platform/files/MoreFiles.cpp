// MoreFiles utilities over the catalog calls.
#include "platform/files/MoreFiles.h"

#include <cstring>

namespace {

// The real volume and directory id of the folder the caller names.
OSErr ResolveFolder(SInt16 vRefNum, SInt32 dirID, ConstStr255Param name, SInt16& folderVRefNum,
                    SInt32& folderID)
{
    Str255 nameCopy{};
    const bool named = name && name[0] > 0;
    if (named)
        std::memcpy(nameCopy, name, size_t(name[0]) + 1);
    CInfoPBRec pb{};
    pb.dirInfo.ioNamePtr = named ? nameCopy : nullptr;
    pb.dirInfo.ioVRefNum = vRefNum;
    pb.dirInfo.ioDrDirID = dirID;
    pb.dirInfo.ioFDirIndex = named ? 0 : -1;  // by name, or the folder dirID itself
    if (OSErr err = PBGetCatInfoSync(&pb); err != noErr)
        return err;
    if (!(pb.dirInfo.ioFlAttrib & kioFlAttribDirMask))
        return dirNFErr;
    folderVRefNum = pb.dirInfo.ioVRefNum;
    folderID = pb.dirInfo.ioDrDirID;
    return noErr;
}

} // namespace

OSErr GetDirItems(SInt16 vRefNum, SInt32 dirID, ConstStr255Param name, Boolean getFiles,
                  Boolean getDirectories, FSSpecPtr items, SInt16 reqItemCount, SInt16* actItemCount,
                  SInt16* itemIndex)
{
    if (!items || !actItemCount || !itemIndex || reqItemCount < 1)
        return paramErr;
    *actItemCount = 0;
    if (*itemIndex < 1)
        return paramErr;
    SInt16 folderVRefNum = 0;
    SInt32 folderID = 0;
    if (OSErr err = ResolveFolder(vRefNum, dirID, name, folderVRefNum, folderID); err != noErr)
        return err;

    while (*actItemCount < reqItemCount) {
        if (*itemIndex < 1)
            return fnfErr;  // the index ran past the last one it can hold
        Str63 leaf{};
        CInfoPBRec pb{};
        pb.hFileInfo.ioNamePtr = leaf;
        pb.hFileInfo.ioVRefNum = folderVRefNum;
        pb.hFileInfo.ioDirID = folderID;
        pb.hFileInfo.ioFDirIndex = *itemIndex;
        if (OSErr err = PBGetCatInfoSync(&pb); err != noErr)
            return err;
        *itemIndex = SInt16(*itemIndex + 1);
        const bool isFolder = pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask;
        if (isFolder ? !getDirectories : !getFiles)
            continue;
        FSSpec& item = items[*actItemCount];
        item.vRefNum = folderVRefNum;
        item.parID = folderID;
        std::memcpy(item.name, leaf, sizeof item.name);
        ++*actItemCount;
    }
    return noErr;
}
