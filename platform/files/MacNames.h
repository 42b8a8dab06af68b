// Names: Mac names are Mac Roman, POSIX names UTF-8. A Mac name that cannot be a single POSIX
// path component ('/', NUL, "." or "..") or that would clash with the volume's own bookkeeping
// (AppleDouble companions "._name", the state folder at the volume root) is refused.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/MacTypes.h"

namespace platform::files {

// The hidden folder at each volume root that holds the directory-id table.
inline constexpr std::string_view kVolumeStateFolder = ".carbon";

std::string MacRomanToUtf8(std::string_view macRoman);
// False when a character has no Mac Roman form or the UTF-8 is malformed.
bool Utf8ToMacRoman(std::string_view utf8, std::string& macRoman);

std::string Utf16ToUtf8(const UniChar* units, size_t count, bool& ok);
std::vector<UniChar> Utf8ToUtf16(std::string_view utf8, bool& ok);

// True for entries the File Manager never shows: companions, and the state folder at the root.
bool IsHiddenEntry(std::string_view name, bool atVolumeRoot);

// A single component as the File Manager accepts it (UTF-8): bdNamErr when it is refused.
OSErr CheckComponent(std::string_view utf8, bool atVolumeRoot);

// A POSIX leaf as a Mac name (Mac Roman, at most 63 bytes for an FSSpec): bdNamErr otherwise.
OSErr PosixLeafToMac(std::string_view utf8, std::string& macRoman);

std::string FromPascal(const unsigned char* pascal);
// Copies into a Pascal string of capacity bytes (length byte included); false when too long.
bool ToPascal(std::string_view text, unsigned char* pascal, size_t capacity);

} // namespace platform::files
