// Utilities of the MoreFiles sample library that callers use, built on the File Manager calls:
// a folder's own id, full paths, catalog information without a name buffer, volume parameters
// and a folder's items a few at a time.
#pragma once

#include "platform/files/MacFiles.h"

// The directory id of the folder an FSSpec names (for a file: its parent's id, isDirectory
// false). fnfErr when nothing is there.
OSErr FSpGetDirectoryID(const FSSpec* spec, SInt32* theDirID, Boolean* isDirectory);

// The full path of what an FSSpec names, in the Mac form ("Macintosh HD:Folder:file"; a folder's
// path ends in ':'), Mac Roman, in a new handle the caller disposes of. When the item is
// missing the path is still made and fnfErr answered.
OSErr FSpGetFullPath(const FSSpec* spec, SInt16* fullPathLength, Handle* fullPath);

// PBGetCatInfo of a name in a folder; an empty or nil name is the folder itself.
OSErr GetCatInfoNoName(SInt16 vRefNum, SInt32 dirID, ConstStr255Param name, CInfoPBPtr pb);

// Volume parameters (version 3). vMServerAdr is non-zero for a volume on a network file
// system; the extended attributes say whether its medium can be ejected.
struct GetVolParmsInfoBuffer {
    SInt16 vMVersion;
    SInt32 vMAttrib;
    Handle vMLocalHand;
    SInt32 vMServerAdr;
    SInt32 vMVolumeGrade;
    SInt16 vMForeignPrivID;
    SInt32 vMExtendedAttributes;
    void* vMDeviceID;
};
enum : SInt32 { bIsEjectable = 0, bSupportsHFSPlusAPIs = 1, bIsOnInternalBus = 8, bIsOnExternalBus = 9,
                bIsRemovable = 11, bHasLocalVolume = 16 };
enum : SInt32 { bLimitFCBs = 31, bLocalWList = 30, bNoMiniFndr = 29, bNoVNEdit = 28, bNoLclSync = 27,
                bTrshOffLine = 26, bNoSwitchTo = 25, bNoDeskItems = 20, bNoBootBlks = 19, bAccessCntl = 18,
                bNoSysDir = 17, bHasExtFSVol = 16, bHasOpenDeny = 15, bHasCopyFile = 14, bHasMoveRename = 13,
                bHasDesktopMgr = 12, bHasShortName = 11, bHasFolderLock = 10, bHasPersonalAccessPrivileges = 9,
                bHasUserGroupList = 8, bHasCatSearch = 7, bHasFileIDs = 6, bHasBTreeMgr = 5, bHasBlankAccessPrivileges = 4 };
// The volume (by name, else by vRefNum) in *infoSize bytes of the buffer at most; *infoSize
// becomes the bytes filled.
OSErr HGetVolParms(ConstStr255Param volName, SInt16 vRefNum, GetVolParmsInfoBuffer* volParmsInfo,
                   SInt32* infoSize);
inline bool volIsEjectable(const GetVolParmsInfoBuffer* volParms)
{
    return (volParms->vMExtendedAttributes & (1 << bIsEjectable)) != 0;
}
inline bool volIsNetworkVolume(const GetVolParmsInfoBuffer* volParms) { return volParms->vMServerAdr != 0; }

// Lists the items of a folder (vRefNum, dirID and name name it as FSMakeFSSpec would; an empty
// or null name is the folder dirID itself). Starting at *itemIndex (1 for the first item), it
// looks at one item after another and keeps those of the kinds asked for in items, until
// reqItemCount are kept or the folder has no more; *itemIndex is left at the next item to look
// at, *actItemCount says how many were kept. noErr when reqItemCount items were kept; fnfErr
// when the folder ran out first (items kept so far are still valid); another error of the
// catalog call ends the listing the same way, at the item that failed. dirNFErr when the name
// is not a folder; paramErr for an index below 1, no room or a missing argument.
OSErr GetDirItems(SInt16 vRefNum, SInt32 dirID, ConstStr255Param name, Boolean getFiles,
                  Boolean getDirectories, FSSpecPtr items, SInt16 reqItemCount, SInt16* actItemCount,
                  SInt16* itemIndex);
