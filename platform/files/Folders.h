// Folder Manager. The local and system domains live on the root volume ("Macintosh HD"), the
// user domain in the home folder (see README.md for the layout).
#pragma once

#include "platform/files/MacFiles.h"

// Domains and volume selectors.
enum : SInt16 {
    kOnSystemDisk = -32768,
    kOnAppropriateDisk = -32767,
    kSystemDomain = -32766,
    kLocalDomain = -32765,
    kNetworkDomain = -32764,
    kUserDomain = -32763,
    kClassicDomain = -32762,
};

enum : Boolean { kDontCreateFolder = 0, kCreateFolder = 1 };

// Folder types.
enum : OSType {
    kSystemFolderType = 'macs',
    kDesktopFolderType = 'desk',
    kTrashFolderType = 'trsh',
    kDocumentsFolderType = 'docs',
    kPreferencesFolderType = 'pref',
    kTemporaryFolderType = 'temp',
    kChewableItemsFolderType = 'flnt',
    kFontsFolderType = 'font',
    kFrameworksFolderType = 'fram',
    kApplicationSupportFolderType = 'asup',
    kColorSyncFolderType = 'sync',
    kColorSyncProfilesFolderType = 'prof',
    kSharedLibrariesFolderType = 0xC46C6962,  // 'ƒlib' in Mac Roman
    kSystemSoundsFolderType = 'ssnd',
    kDomainLibraryFolderType = 'dlib',
    kCachedDataFolderType = 'cach',
    kUsersFolderType = 'usrs',
    kCurrentUserFolderType = 'cusr',
    kApplicationsFolderType = 'apps',
    // The stand-in's own types for the Image Capture folders the TWAIN manager searches.
    kImageCaptureFolderType = 'icap',
    kTWAINDataSourcesFolderType = 'twds',
};

OSErr FindFolder(SInt16 vRefNum, OSType folderType, Boolean createFolder, SInt16* foundVRefNum,
                 SInt32* foundDirID);
OSErr FSFindFolder(SInt16 vRefNum, OSType folderType, Boolean createFolder, FSRef* foundRef);
