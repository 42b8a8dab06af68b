// Resources for the targets that read them through the Resource Manager (window layouts,
// controls, menus, alerts). A fuzz input names a set of resources as records, one after
// another:
//   type (4 bytes), id (16-bit, big-endian), length (16-bit, big-endian), the bytes
// (a record cut short by the end of the input keeps what there is). Records are easier to
// mutate than a whole resource fork, whose map the fork target fuzzes on its own.
#pragma once

#include "platform/resources/ResourceFork.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz {

// One resource for a seed: type, id, bytes and, when given, a name.
platform::resources::ResourceRecord Record(ResType type, SInt16 id, std::vector<uint8_t> data,
                                           const char* name = nullptr);

// The resources the records name; a type and id given twice keeps the first.
platform::resources::ResourceForkImage ReadResourceSet(const uint8_t* data, size_t size);
// The records of a fork's resources (for seeds made from the compiled resource files).
std::vector<uint8_t> WriteResourceSet(const platform::resources::ResourceForkImage& image);

// A fork written to a private temporary file and opened read-only on top of the chain for the
// object's life; the file that was current before is current again afterwards.
class ScopedResourceFile {
public:
    explicit ScopedResourceFile(const platform::resources::ResourceForkImage& image);
    ~ScopedResourceFile();
    ScopedResourceFile(const ScopedResourceFile&) = delete;
    ScopedResourceFile& operator=(const ScopedResourceFile&) = delete;
    bool IsOpen() const { return m_refNum > 0; }
    SInt16 RefNum() const { return m_refNum; }

private:
    SInt16 m_saved;
    SInt16 m_refNum = -1;
};

} // namespace fuzz
