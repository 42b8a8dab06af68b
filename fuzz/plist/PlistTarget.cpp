// XML property lists: preferences, Info.plist files and the virtual USB configuration are
// property lists a user can edit.
#include "platform/cf/CFBase.h"
#include "platform/cf/PropertyListXML.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    CFPropertyListRef plist =
        platform::cf::ReadXMLPropertyList(data, size, kCFPropertyListImmutable, error);
    if (plist) {
        std::string written;
        platform::cf::WriteXMLPropertyList(plist, written);
        CFRelease(plist);
    }
    return 0;
}
