// The XML property list format, read and written. The reader takes damaged input without harm:
// every fault (bad syntax, unknown element, bad number, bad base64, nesting past a limit)
// answers null with a description.
#pragma once

#include "platform/cf/CFPropertyList.h"

#include <string>

namespace platform::cf {

constexpr int kMaxPropertyListDepth = 256;

CFPropertyListRef ReadXMLPropertyList(const UInt8* bytes, size_t length, CFOptionFlags mutability, std::string& error);
// False when plist holds something a property list cannot (a non-string key, a URL, a cycle).
bool WriteXMLPropertyList(CFPropertyListRef plist, std::string& out);

} // namespace platform::cf
