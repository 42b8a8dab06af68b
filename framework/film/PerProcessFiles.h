// The working files of the film and multi-scan modes (the multi-scan spool files, the two passes
// of the infrared dust removal): they live in the driver's private temporary folder under names
// that carry the process id ("~VisFile-4711.tmp"), so that two clients of one user never share
// one, are made owner-only and exclusively (PrivateTempFiles.h), and are removed by their
// owner. A start sweeps away what a process that is gone left under such names.
#pragma once

#include "platform/core/MacTypes.h"

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace perprocess {

// A name split where the process id goes: before its last dot (a dot that starts the name
// belongs to the stem).
struct SName {
    std::string stem;       // "~VisFile"
    std::string extension;  // ".tmp", or empty
};
SName SplitName(const std::string& name);

// "<stem>-<this process's id><extension>", the stem shortened so that the whole fits 63
// characters.
void MakeName(const SName& name, Str63 out);

// The process a file name belongs to: "<stem>-<pid><extension>", alone or followed by a
// dot-led suffix (a copy being written beside the file); 0 when the name is not one of these.
pid_t OwnerOf(const std::string& fileName, const SName& name);

// The POSIX path of the private temporary folder; false when there is none.
bool PrivateFolderPath(std::string& path);

// Removes from the private temporary folder every file of these names whose process is gone,
// and this process's own for which ownHeld (the name's index) answers false.
void DeleteLeft(const std::vector<SName>& names, const std::function<bool(size_t index)>& ownHeld);

} // namespace perprocess
