// Linux entry points of the Resource Manager for the other stand-ins: resource files kept in a
// data fork (bundles' Contents/Resources/<name>.rsrc) opened by POSIX path.
#pragma once

#include "platform/core/MacTypes.h"
#include "platform/files/MacFiles.h"

#include <string>

// Opens a data-fork resource file and puts it on top of the chain as the current file.
// Answers its reference number, or -1 with ResError set. Opening a file that is open already
// gives a new reference number over the same map; each must be closed on its own.
SInt16 OpenResourceFileAtPath(const std::string& posixPath, SInt8 permission);

namespace platform::resources {

// The POSIX path of the file behind an open reference number (the data file for a resource
// fork kept in an AppleDouble companion). False when the number is not an open resource file.
bool PathOfResourceFile(SInt16 refNum, std::string& posixPath);

// The FSSpec behind an open reference number (what the File Manager's FCB
// information answers for a resource file): rfNumErr when the number is not open.
OSErr SpecOfResourceFile(SInt16 refNum, FSSpec& spec);

// Names the application's resource file for InsertResourceFile's placements relative to it;
// -1 (the default) means none: "above the application" is then the top of the chain and
// "below the application" its bottom.
void SetApplicationResourceFile(SInt16 refNum);

} // namespace platform::resources
