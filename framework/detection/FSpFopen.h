// Opening a file named by an FSSpec with the C library, for the readers of the detection
// parameter files.
#pragma once

#include "platform/files/MacFiles.h"

#include <cstdio>

namespace caps {

// The file's folder as a POSIX path (at most 512 bytes), "/" and the file's name, opened with
// mode; null on any failure. A name that is not a single file name ('/', ':' or NUL in it,
// "." or "..", or empty) is refused rather than let it reach another folder.
std::FILE* FSp_fopen(const FSSpec* file, const char* mode);

} // namespace caps
