// The login window's list of items to launch: an array of dictionaries, each with the item's
// POSIX path under "Path" and whether it starts hidden under "Hide". The list comes from a
// preferences file anyone with the rights may have edited, so any entry may be anything.
#pragma once

#include "platform/cf/CFArray.h"
#include "platform/cf/CFString.h"

namespace loginitem {

extern const CFStringRef kLoginItemPathKey;  // "Path"
extern const CFStringRef kLoginItemHideKey;  // "Hide"

// The index of the first entry that is a dictionary whose "Path" is a string equal to path;
// kCFNotFound when there is none (or no list).
CFIndex FindLoginItem(CFArrayRef items, CFStringRef path);

// New lists (the caller releases them; null when one cannot be made): items, or an empty list
// when there is none, with a new entry for path at the end; items without the entry at index.
CFMutableArrayRef CopyWithLoginItemAdded(CFArrayRef items, CFStringRef path, bool hide);
CFMutableArrayRef CopyWithLoginItemRemoved(CFArrayRef items, CFIndex index);

} // namespace loginitem
