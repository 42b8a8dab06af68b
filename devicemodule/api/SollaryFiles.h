// The files the device module keeps in the folder "Sollary" of the user's Preferences folder
// (the calibration mark and the calibration files), read and written whole.
#pragma once

#include "platform/core/MacTypes.h"

#include <cstddef>
#include <vector>

namespace drevant {

constexpr OSType kFileCreator = 'QW36';
constexpr OSType kFileType = 'Calb';

// True when the folder exists (made first when create is set).
bool SollaryFolderExists(bool create);
// The whole file when it holds exactly size bytes and agrees with its sum; false when it is
// missing, unreadable, of another length, or its sum file ("<name>.sum", beside it) is not its
// CRC-32 (a damaged file is never taken). A file without a sum file is taken on its length.
bool ReadSollaryFile(const char* name, std::vector<UInt8>& bytes, size_t size);
// Writes the bytes under a temporary name, then renames that file over the old one, so the
// old file stays whole until the new one is, and writes its sum beside it (the file's own
// format has no room for one); the folder is made when missing.
bool ReplaceSollaryFile(const char* name, const std::vector<UInt8>& bytes);

} // namespace drevant
