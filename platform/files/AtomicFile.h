// Whole-file reads with a size cap, and writes that replace a file atomically (a temporary
// name in the same folder, then rename), so a reader never sees half a file.
#pragma once

#include <string>
#include <vector>

#include "platform/core/MacTypes.h"

namespace platform::files {

// fnfErr when missing; ioErr when larger than maxBytes or not a plain file; a link is not
// followed (afpAccessDenied).
OSErr ReadWholeFile(const std::string& path, std::vector<UInt8>& bytes, size_t maxBytes);
OSErr WriteFileAtomically(const std::string& path, const std::vector<UInt8>& bytes);

} // namespace platform::files
