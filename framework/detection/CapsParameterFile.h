// Reading the frame-detection parameter file into `param`.
//
// The file lies in the driver's Preferences folder, where the user can change it, so a file
// the detectors cannot work with is refused as a whole: CAPS2_Initialize then answers 1, as
// for a file that does not open, and `param` keeps what it held (the driver goes on without
// frame detection). Refused are a file cut short inside a block or before a template's line,
// a key without a value, a block count or template size beyond its table, a value the
// detectors would loop or divide by (DetectLength or a film length of 0 or less,
// FilmGuideNumber outside 0 to 4), and a key that no read has given yet. A key a later file
// leaves out keeps the earlier file's value.
#pragma once

#include "framework/detection/CapsParameter.h"
#include "framework/detection/CapsParameterKeys.h"
#include "platform/files/MacFiles.h"

#include <cstdio>

namespace caps {

// The file's name: this item of STR# 16060 (16061 for the second model), in the driver's
// Preferences folder.
inline constexpr SInt16 kFramesFileItem = 11;

// 0 when the file was read to its end and kept, 1 when it does not open or is refused.
int CAPS2_Initialize(FSSpec* spec);

// Which keys the reads so far have given (a key given once counts for every later read).
struct CapsKeysSeen {
    bool value[kCapsValueKeyCount];
    bool map[kFilmGuideMaps];
    bool count[kCapsBlockCount];
    bool entry[kCapsBlockCount][kDebugEntries][kCapsMaxEntryKeys]; // block, entry, key of the entry
};

enum class CapsReadStatus {
    ok,
    notOpened,  // the file does not open
    damaged,    // cut short, a key without a value, a count beyond its table
    incomplete, // a key no read has given
    unusable,   // a value the detectors cannot work with
};

struct CapsReadReport {
    CapsReadStatus status = CapsReadStatus::ok;
    int line = 0;         // the line at fault (pieces of long lines count), 0 for the whole file
    char reason[160] = {}; // what is wrong, for the user and the log
};

// Reads an open file into record and seen, on copies that replace them only when the file is
// whole and usable. Not reentrant (the copies are kept in one place).
CapsReadReport ReadCapsParameterFile(std::FILE* file, CapsParameter& record, CapsKeysSeen& seen);

// What the last CAPS2_Initialize found.
const CapsReadReport& LastCapsReadReport();

// `param` and the keys seen as when the framework is loaded (for tests).
void ResetCapsParameters();

} // namespace caps
