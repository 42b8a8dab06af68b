/*
 * Searches the login window's list and makes changed copies of it; the list passed in is left as
 * it was. An index from FindLoginItem is meant for CopyWithLoginItemRemoved on the same list. The
 * casts to Core Foundation types are not checked at run time, so type ids are compared before an
 * element is used as a dictionary or a string.
 */
#include "tools/loginitem/LoginItemList.h"

#include "platform/cf/CFDictionary.h"
#include "platform/cf/CFNumber.h"
#include "platform/cf/CFOwned.h"

namespace loginitem {

using platform::cf::Owned;

const CFStringRef kLoginItemPathKey = CFSTR("Path");
const CFStringRef kLoginItemHideKey = CFSTR("Hide");

CFIndex FindLoginItem(CFArrayRef items, CFStringRef path)
{
    if (!items || !path || CFGetTypeID(items) != CFArrayGetTypeID())
        return kCFNotFound;
    const CFIndex count = CFArrayGetCount(items);
    for (CFIndex i = 0; i < count; ++i) {
        CFTypeRef entry = CFArrayGetValueAtIndex(items, i);
        // A malformed entry is passed over but still counted: i stays the index in the full list,
        // as removal needs.
        if (!entry || CFGetTypeID(entry) != CFDictionaryGetTypeID())
            continue;
        CFTypeRef entryPath = CFDictionaryGetValue(static_cast<CFDictionaryRef>(entry), kLoginItemPathKey);
        if (!entryPath || CFGetTypeID(entryPath) != CFStringGetTypeID())
            continue;
        if (CFStringCompare(static_cast<CFStringRef>(entryPath), path, kCFCompareLocalized) == kCFCompareEqualTo)
            return i;
    }
    return kCFNotFound;
}

CFMutableArrayRef CopyWithLoginItemAdded(CFArrayRef items, CFStringRef path, bool hide)
{
    if (!path)
        return nullptr;
    Owned<CFMutableDictionaryRef> entry(
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    if (!entry)
        return nullptr;
    CFDictionarySetValue(entry.get(), kLoginItemHideKey, hide ? kCFBooleanTrue : kCFBooleanFalse);
    CFDictionarySetValue(entry.get(), kLoginItemPathKey, path);
    CFMutableArrayRef changed = items ? CFArrayCreateMutableCopy(nullptr, 0, items)
                                      : CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    // The array retains the entry, so it outlives the reference that Owned gives up on return.
    if (changed)
        CFArrayAppendValue(changed, entry.get());
    return changed;
}

CFMutableArrayRef CopyWithLoginItemRemoved(CFArrayRef items, CFIndex index)
{
    // kCFNotFound is -1, so the result of a failed search is turned away here as well.
    if (!items || index < 0 || index >= CFArrayGetCount(items))
        return nullptr;
    CFMutableArrayRef changed = CFArrayCreateMutableCopy(nullptr, 0, items);
    if (changed)
        CFArrayRemoveValueAtIndex(changed, index);
    return changed;
}

} // namespace loginitem
