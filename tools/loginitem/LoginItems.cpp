/*
 * Adds an item to the login window's launch list or takes it out, in the preferences of the given
 * user and host. The path is derived first, then the stored list is read, searched, copied with
 * the change and written back. A return before that last step leaves the preferences untouched.
 */
#include "tools/loginitem/LoginItems.h"

#include "platform/cf/CFOwned.h"
#include "tools/loginitem/ItemPath.h"
#include "tools/loginitem/LoginItemList.h"

namespace loginitem {

using platform::cf::Owned;

const CFStringRef kLoginWindowApplication = CFSTR("loginwindow");
const CFStringRef kLoginItemsKey = CFSTR("AutoLaunchedApplicationDictionary");

const char* Describe(LoginItemsResult result)
{
    switch (result) {
    case LoginItemsResult::done:
        return "done";
    case LoginItemsResult::noPath:
        return "the item has no path";
    case LoginItemsResult::notAList:
        return "the login items stored there are not a list";
    case LoginItemsResult::noMemory:
        return "out of memory";
    case LoginItemsResult::notWritten:
        return "the login window's preferences could not be written";
    }
    return "unknown failure";
}

LoginItemsResult SetLoginPreferences(const FSSpec* item, Boolean hide, Boolean add, CFStringRef user,
                                     CFStringRef host)
{
    // Without a path the entry would name nothing, and a new one would be added at every run.
    Owned<CFStringRef> path(PathFromFSSpec(item));
    if (!path)
        return LoginItemsResult::noPath;

    Owned<CFPropertyListRef> stored(CFPreferencesCopyValue(kLoginItemsKey, kLoginWindowApplication, user, host));
    if (stored && CFGetTypeID(stored.get()) != CFArrayGetTypeID())
        return LoginItemsResult::notAList;
    // Null when nothing is stored, which counts as an empty list: an add starts a new one, a
    // removal has nothing to do.
    const auto items = static_cast<CFArrayRef>(stored.get());
    const CFIndex found = FindLoginItem(items, path.get());
    // Nothing to do when an add finds the path or a removal does not. An entry already there keeps
    // its Hide value, even if hide differs.
    if (bool(add) == (found != kCFNotFound))
        return LoginItemsResult::done;

    Owned<CFMutableArrayRef> changed(add ? CopyWithLoginItemAdded(items, path.get(), hide)
                                         : CopyWithLoginItemRemoved(items, found));
    if (!changed)
        return LoginItemsResult::noMemory;
    CFPreferencesSetValue(kLoginItemsKey, changed.get(), kLoginWindowApplication, user, host);
    // Setting the value changes the cached preferences; synchronizing is what writes them out.
    if (!CFPreferencesSynchronize(kLoginWindowApplication, user, host))
        return LoginItemsResult::notWritten;
    return LoginItemsResult::done;
}

} // namespace loginitem
