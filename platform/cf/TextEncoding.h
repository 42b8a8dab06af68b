// Conversions between the byte encodings CFString supports and UTF-16.
#pragma once

#include "platform/cf/CFString.h"

#include <string>

namespace platform::cf {

bool IsSupportedEncoding(CFStringEncoding encoding);
// False for bytes that are not valid in the encoding (bad UTF-8, non-ASCII in ASCII, an odd
// UTF-16 length, unpaired surrogates).
bool DecodeText(const UInt8* bytes, size_t length, CFStringEncoding encoding, std::u16string& out);
// Converts chars; a character without a form in the encoding becomes lossByte, or fails the
// conversion when lossByte is 0. UTF-16 output is in host order unless BE/LE is named.
bool EncodeText(const char16_t* chars, size_t count, CFStringEncoding encoding, UInt8 lossByte, std::string& out);

// UTF-8 <-> UTF-16 (strict: no overlong forms, no surrogates in UTF-8, no unpaired surrogates).
bool Utf8ToUtf16(const char* bytes, size_t length, std::u16string& out);
bool Utf16ToUtf8(const char16_t* chars, size_t count, std::string& out);

} // namespace platform::cf
