// The login items of one user and host, kept by the login window in its preferences
// ("loginwindow", key "AutoLaunchedApplicationDictionary").
#pragma once

#include "platform/cf/CFPreferences.h"
#include "platform/files/MacFiles.h"

namespace loginitem {

extern const CFStringRef kLoginWindowApplication;  // "loginwindow"
extern const CFStringRef kLoginItemsKey;           // "AutoLaunchedApplicationDictionary"

enum class LoginItemsResult {
    done,        // the item is in (or out of) the list now, or already was
    noPath,      // the item has no POSIX path: nothing was changed
    notAList,    // the stored value is not a list: it is left as it is
    noMemory,    // a new list could not be made
    notWritten,  // the preferences file could not be written
};

const char* Describe(LoginItemsResult result);

// Adds the item (starting hidden or not) to the login items of user and host, or removes its
// entry. An item already there is not added again, one absent is not removed.
LoginItemsResult SetLoginPreferences(const FSSpec* item, Boolean hide, Boolean add, CFStringRef user,
                                     CFStringRef host);

} // namespace loginitem
