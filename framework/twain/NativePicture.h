// The native transfer's picture: the picture file the file transfer wrote, read back into a
// handle the client takes over.
#pragma once

#include "platform/core/MacTypes.h"
#include "platform/files/MacFiles.h"

// A new handle as long as the file, holding the file from byte 512 (the picture) at its start
// and zero bytes after it, so that its length agrees with the picture's size field. The file
// is opened read-only and never through a link. memFullErr when no handle can be had (nothing
// is read), eofErr for a file too short to hold a picture; the handle is null on any error.
OSErr ReadNativePicture(const FSSpec& file, Handle& picture);
