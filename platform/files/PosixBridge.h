// The bridge between FSSpecs and POSIX paths, for the other stand-in families
// (resources, bundles, preferences). Paths are absolute UTF-8 POSIX paths.
#pragma once

#include <string>
#include <vector>

#include "platform/files/MacFiles.h"

namespace platform::files {

// The POSIX path of an FSSpec; it may name a missing file (its folder must exist).
OSErr PathFromSpec(const FSSpec& spec, std::string& posixPath);
// The FSSpec of a path on one of the volumes; fnfErr (with the FSSpec filled in) when the
// leaf is missing, nsvErr when the path lies outside every volume.
OSErr SpecFromPath(const std::string& posixPath, FSSpec& spec);

// The resource fork kept in the file's AppleDouble companion. fnfErr if the file is missing;
// empty when it has no fork; ioErr/eofErr for a damaged companion.
OSErr ReadResourceFork(const std::string& posixPath, std::vector<UInt8>& bytes);
// Replaces the resource fork atomically (the Finder information is kept).
OSErr WriteResourceFork(const std::string& posixPath, const std::vector<UInt8>& bytes);

// The folder FindFolder answers, as a path (vRefNumOrDomain: a domain, a volume selector or a
// volume reference number).
OSErr FolderPath(SInt16 vRefNumOrDomain, OSType folderType, bool create, std::string& posixPath);

// Access path numbers another family hands out (the Resource Manager's open resource files):
// taken from the File Manager's own numbers (none below lowest), so no number names two
// things, and PBGetFCBInfoSync answers for them too.
OSErr ReserveAccessPathNumber(const std::string& posixPath, bool resourceFork, SInt16 lowest, SInt16& refNum);
void ReleaseAccessPathNumber(SInt16 refNum);
bool ReservedAccessPath(SInt16 refNum, std::string& posixPath, bool& resourceFork);

// The root of the local and system domains, and the home folder of the user domain.
std::string LocalRoot();
std::string UserHome();

} // namespace platform::files
