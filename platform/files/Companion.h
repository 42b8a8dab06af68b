// The AppleDouble companion "._name" beside a file or folder: its Finder information and its
// resource fork. A file without either has no companion.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/files/AppleDouble.h"

namespace platform::files {

using FinderInfoBytes = std::array<UInt8, kFinderInfoSize>;  // FInfo+FXInfo, big-endian

// Largest companion read: resource forks stay below 16 MB on the Mac.
inline constexpr size_t kMaxCompanionBytes = 64u << 20;

std::string CompanionPath(const std::string& path);

// A missing companion reads as empty.
OSErr ReadCompanion(const std::string& path, AppleDouble& companion);
// Atomic; an empty companion (no Finder information, no fork, nothing else) is removed.
OSErr WriteCompanion(const std::string& path, const AppleDouble& companion);

OSErr ReadFinderInfo(const std::string& path, FinderInfoBytes& info);
OSErr WriteFinderInfo(const std::string& path, const FinderInfoBytes& info);
OSErr ReadResourceForkBytes(const std::string& path, std::vector<UInt8>& bytes);
OSErr WriteResourceForkBytes(const std::string& path, const std::vector<UInt8>& bytes);

// The companion follows its file; both do nothing when there is no companion.
OSErr MoveCompanion(const std::string& from, const std::string& to);
OSErr DeleteCompanion(const std::string& path);

} // namespace platform::files
