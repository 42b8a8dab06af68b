// The driver's folder inside Preferences, the folder for temporary files, and the preferences
// file. Files the driver writes live in the user domain; installed files are looked up with
// localFirst, which tries the local domain before the user's.
#pragma once

#include "platform/core/MacTypes.h"
#include "platform/files/MacFiles.h"

// String lists of the folder and file names: item 2 of 16060 (16061 for the second model) is
// the driver folder, item 2 of 16062 the preferences file.
inline constexpr SInt16 kDriverFilesStrings = 16060;
inline constexpr SInt16 kDriverFilesStrings2nd = 16061;
inline constexpr SInt16 kSettingsFilesStrings = 16062;
inline constexpr SInt16 kDriverFolderItem = 2;
inline constexpr SInt16 kPrefFileItem = 2;
inline constexpr SInt16 kDriverIconFamily = 18000;

// Without a source controller: the Preferences folder itself.
OSErr kFindPrefDriverFolder(SInt16* vRefNum, SInt32* dirID, bool localFirst);
// The controller's temporary folder, else the user's driver folder; without a controller 0
// with both outputs unchanged.
OSErr kFindTempFolder(SInt16* vRefNum, SInt32* dirID);
// The name of the folder that holds spec; name unchanged on failure.
OSErr kGetCommonFloderName(FSSpec spec, Str255 name);
// The parent id of the folder spec names.
OSErr kGetCommonFloderID(FSSpec spec, SInt32& dirID);
// The preferences file in the user's driver folder; create makes a missing one, with the
// driver's icon. A missing file without create answers fnfErr.
OSErr GetPrefFileSpec(FSSpec& spec, bool create);
