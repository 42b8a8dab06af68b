// The user's custom output sizes kept between uses of the driver: a folder "Data_" + the
// interface's language word in the driver's preferences folder, holding "PCustomFile_" + word
// (print sizes) and "SCustomFile_" + word (screen sizes), each a plain run of 104-byte records.
#pragma once

#include "platform/core/MacTypes.h"

#include <string>

class CPurposeItem;
class CSimItem;

// At most this many custom sizes are written per save (ten of each kind).
inline constexpr size_t kCustomSizesPerSave = 20;

// The two files of a language's folder, as paths.
struct SCustomSizeFiles {
    std::string print;
    std::string screen;
};

// The folder of the interface's language inside the driver's preferences folder, created when
// missing; its two files (which may not exist).
OSErr FindCustomSizeFiles(SCustomSizeFiles& outFiles);

// The purpose's custom sub-items give way to the sizes of the files that serve it (print
// sizes first). A file that cannot be read adds nothing of its kind; damaged records are
// dropped one by one. Items are reused per id, so loading again makes no new ones.
void LoadCustomSizes(CPurposeItem& ioPurpose, const SCustomSizeFiles& inFiles);

// Writes the purpose's custom sub-items, in order, into the file of their kind; a kind without
// sizes has no file. Each file is replaced whole or left as it was.
OSErr SaveCustomSizes(const CSimItem& inPurpose, const SCustomSizeFiles& inFiles);
