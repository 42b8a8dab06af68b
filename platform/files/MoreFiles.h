// Utilities of the MoreFiles sample library that callers use, built on the File Manager calls.
#pragma once

#include "platform/files/MacFiles.h"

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
