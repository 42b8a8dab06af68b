// The login window's preferences: anyone with the rights may edit the file, so the list of
// login items in it may hold anything. The list is looked through, added to and taken from as
// the registration tool does, and what comes out must still be a property list.
#include "platform/cf/CFDictionary.h"
#include "platform/cf/CFOwned.h"
#include "platform/cf/PropertyListXML.h"
#include "tools/loginitem/LoginItemList.h"
#include "tools/loginitem/LoginItems.h"

#include <cstddef>
#include <cstdint>
#include <string>

using platform::cf::Owned;

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void Exercise(CFArrayRef items, CFStringRef path)
{
    const CFIndex count = items ? CFArrayGetCount(items) : 0;
    const CFIndex found = loginitem::FindLoginItem(items, path);
    Check(found == kCFNotFound || (found >= 0 && found < count));

    Owned<CFMutableArrayRef> added(loginitem::CopyWithLoginItemAdded(items, path, true));
    Check(added && CFArrayGetCount(added.get()) == count + 1);
    const CFIndex foundAfter = loginitem::FindLoginItem(added.get(), path);
    Check(foundAfter == (found == kCFNotFound ? count : found));
    std::string written;
    Check(platform::cf::WriteXMLPropertyList(added.get(), written));

    if (found != kCFNotFound) {
        Owned<CFMutableArrayRef> removed(loginitem::CopyWithLoginItemRemoved(items, found));
        Check(removed && CFArrayGetCount(removed.get()) == count - 1);
        Check(platform::cf::WriteXMLPropertyList(removed.get(), written));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    Owned<CFPropertyListRef> plist(platform::cf::ReadXMLPropertyList(data, size, kCFPropertyListImmutable, error));
    if (!plist)
        return 0;
    CFTypeRef value = plist.get();
    if (CFGetTypeID(value) == CFDictionaryGetTypeID())
        value = CFDictionaryGetValue(static_cast<CFDictionaryRef>(value), loginitem::kLoginItemsKey);
    if (value && CFGetTypeID(value) != CFArrayGetTypeID())
        return 0;  // not a list: the tool leaves it alone
    const auto items = static_cast<CFArrayRef>(value);
    Exercise(items, CFSTR("/Library/CFMSupport/Velmora_Quillorantine.app"));
    // And with the path of an entry the file holds, when its first one has a string path.
    if (items && CFArrayGetCount(items) > 0) {
        CFTypeRef first = CFArrayGetValueAtIndex(items, 0);
        if (CFGetTypeID(first) == CFDictionaryGetTypeID()) {
            CFTypeRef path = CFDictionaryGetValue(static_cast<CFDictionaryRef>(first), loginitem::kLoginItemPathKey);
            if (path && CFGetTypeID(path) == CFStringGetTypeID())
                Exercise(items, static_cast<CFStringRef>(path));
        }
    }
    return 0;
}
