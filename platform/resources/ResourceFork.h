// The classic resource-fork format over byte buffers: a 16-byte header, the data blocks (each a
// 4-byte big-endian length and its bytes) and the resource map (type list, reference lists,
// name list). Used by the Resource Manager and by the resource compiler.
#pragma once

#include "platform/core/MacTypes.h"

#include <string>
#include <vector>

namespace platform::resources {

// Resource attribute bits as they are stored in the map.
enum : UInt8 {
    kResAttrSysHeap = 64,
    kResAttrPurgeable = 32,
    kResAttrLocked = 16,
    kResAttrProtected = 8,
    kResAttrPreload = 4,
    kResAttrChanged = 2,
};

// Resource map attribute bits.
enum : UInt16 { kMapReadOnly = 128, kMapCompact = 64, kMapChanged = 32 };

struct ResourceRecord {
    ResType type = 0;
    SInt16 id = 0;
    UInt8 attributes = 0;
    bool hasName = false;
    std::string name;  // the bytes of the Pascal string, at most 255
    std::vector<UInt8> data;
};

struct ResourceForkImage {
    UInt16 mapAttributes = 0;
    std::vector<ResourceRecord> resources;  // grouped by type when written, order kept within
};

// Reads a whole fork. An empty buffer answers eofErr; anything inconsistent (offsets or lengths
// outside the fork, overlapping lists or data blocks, counts that cannot fit) answers mapReadErr.
OSErr ParseResourceFork(const std::vector<UInt8>& bytes, ResourceForkImage& image);

// Writes a whole fork. Answers mFulErr when the resources do not fit the format's 24-bit data
// offsets or 16-bit map offsets, paramErr for a name longer than 255 bytes.
OSErr SerializeResourceFork(const ResourceForkImage& image, std::vector<UInt8>& bytes);

// Where the data blocks start in forks this code writes: the header plus the reserved areas.
constexpr UInt32 kForkDataStart = 256;

} // namespace platform::resources
