// What an FSRef holds: the volume, the parent folder's id and the leaf name (inline when it fits,
// otherwise interned for the life of the process). It names a place, so a file renamed behind
// the stand-in's back is not followed; folders keep their ids.
#pragma once

#include "platform/files/PathResolver.h"

namespace platform::files {

// The location must exist (fnfErr otherwise).
OSErr MakeRef(const Location& location, FSRef& ref);
// errFSBadFSRef for a record that is not an FSRef of ours; fnfErr when it names nothing now.
OSErr LocationFromRef(const FSRef* ref, Location& location);

} // namespace platform::files
