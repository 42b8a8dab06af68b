/*
 * Turns fuzz bytes into resources and puts them where the Resource Manager finds them.
 * ReadResourceSet decodes records into an image, and ScopedResourceFile serializes an image into
 * the scratch folder and opens that file. WriteResourceSet goes the other way for seeds and
 * carries only type, id and bytes, so names and attributes are lost.
 */
#include "fuzz/support/ResourceSet.h"

#include "fuzz/support/Files.h"
#include "platform/resources/MacResources.h"
#include "platform/resources/ResourceFileAtPath.h"

#include <fstream>
#include <set>
#include <utility>

namespace fuzz {

using platform::resources::ResourceForkImage;
using platform::resources::ResourceRecord;

ResourceRecord Record(ResType type, SInt16 id, std::vector<uint8_t> data, const char* name)
{
    ResourceRecord r;
    r.type = type;
    r.id = id;
    r.data = std::move(data);
    if (name) {
        r.hasName = true;
        r.name = name;
    }
    return r;
}

ResourceForkImage ReadResourceSet(const uint8_t* data, size_t size)
{
    ResourceForkImage image;
    std::set<std::pair<ResType, SInt16>> seen;
    size_t at = 0;
    // A tail shorter than the 8-byte record header is ignored.
    while (data && at + 8 <= size) {
        ResourceRecord r;
        r.type = ResType(uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 |
                         data[at + 3]);
        r.id = SInt16(data[at + 4] << 8 | data[at + 5]);
        size_t length = size_t(data[at + 6]) << 8 | data[at + 7];
        at += 8;
        // A length of 256 with 10 bytes left becomes 10, which puts at on size and ends the loop.
        length = std::min(length, size - at);
        r.data.assign(data + at, data + at + length);
        at += length;
        // A repeated type and id is dropped only after its bytes have been stepped over, so the
        // next record is still read from its proper start.
        if (seen.insert({r.type, r.id}).second)
            image.resources.push_back(std::move(r));
    }
    return image;
}

std::vector<uint8_t> WriteResourceSet(const ResourceForkImage& image)
{
    std::vector<uint8_t> out;
    for (const ResourceRecord& r : image.resources) {
        // The length field has 16 bits. A larger resource would get a cut length, and a reader
        // would take the rest of its bytes for new records.
        if (r.data.size() > 0xFFFF)
            continue;
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(uint8_t(r.type >> shift));
        out.push_back(uint8_t(uint16_t(r.id) >> 8));
        out.push_back(uint8_t(r.id));
        out.push_back(uint8_t(r.data.size() >> 8));
        out.push_back(uint8_t(r.data.size()));
        out.insert(out.end(), r.data.begin(), r.data.end());
    }
    return out;
}

// The current file is noted before anything is opened. If a step fails, m_refNum stays -1, IsOpen
// is false and the destructor only restores the noted file.
ScopedResourceFile::ScopedResourceFile(const ResourceForkImage& image) : m_saved(CurResFile())
{
    std::vector<UInt8> bytes;
    if (platform::resources::SerializeResourceFork(image, bytes) != noErr)
        return;
    const std::string path = ScratchFolder() + "/set.rsrc";
    {
        // The stream has to be closed before the file is opened by path, hence the block.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out)
            return;
    }
    m_refNum = OpenResourceFileAtPath(path, fsRdPerm);
}

ScopedResourceFile::~ScopedResourceFile()
{
    if (m_refNum > 0)
        CloseResFile(m_refNum);
    UseResFile(m_saved);
}

} // namespace fuzz
