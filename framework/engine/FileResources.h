// Small resources in a file's resource fork, and the driver's custom icon on its settings files.
// None throws; the current resource file is the same afterwards.
#pragma once

#include "platform/core/MacTypes.h"
#include "platform/files/MacFiles.h"

#include <cstdint>

// Replaces type/id in the file's fork (made when the file has none) with size bytes of data.
bool SetResource(const FSSpec& file, ResType type, SInt16 id, const void* data, uint32_t size);
// The first size bytes of type/id from the file's own fork; false when it is missing or shorter.
bool GetResource(const FSSpec& file, ResType type, SInt16 id, void* data, uint32_t size);
// Copies icon family iconID of the current resource chain into the file as its custom icon.
bool SetCustomIcon(const FSSpec& file, SInt16 iconID);

// Where the Finder looks for a file's own icon.
inline constexpr SInt16 kCustomIconResource = -16455;
