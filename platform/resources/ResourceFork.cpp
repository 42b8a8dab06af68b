/*
 * Turns the bytes of a resource fork into a list of records and back again. Reading checks each
 * offset and length against the fork or map before following it, copies names and data into the
 * records, and at the end rejects overlapping lists or blocks. Writing groups the records by type,
 * builds the data, names, reference lists and type list in separate buffers, and joins them once
 * their sizes give the final offsets. The two directions share the layout constants and keep no
 * state between calls.
 */
#include "platform/resources/ResourceFork.h"

#include "platform/core/MacErrors.h"
#include "platform/resources/BigEndian.h"

#include <algorithm>
#include <map>

namespace platform::resources {

namespace {

constexpr size_t kHeaderSize = 16;
constexpr size_t kMapHeaderSize = 28;  // header copy, next-map handle, file ref, attrs, 2 offsets
// Four bytes of type, the reference count less one, and the offset of the reference list.
constexpr size_t kTypeEntrySize = 8;
// Two bytes of ID, two of name offset, one of attributes, three of data offset, and four written
// as zero and not read back.
constexpr size_t kRefEntrySize = 12;
constexpr uint64_t kMaxDataOffset = 0xFFFFFF;

// Half-open: end is the first byte past the range, so {0, 4} and {4, 9} do not overlap.
struct Range {
    uint64_t begin;
    uint64_t end;
};

// True when no two ranges share a byte (empty ranges never overlap).
bool Disjoint(std::vector<Range> ranges)
{
    // Once sorted by start, a range can only collide with what came before it if it begins before
    // the last end reached. {0, 5} and {4, 9} fail because 4 < 5.
    std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.begin < b.begin; });
    uint64_t reached = 0;
    bool first = true;
    for (const Range& r : ranges) {
        if (r.begin == r.end)
            continue;
        if (!first && r.begin < reached)
            return false;
        reached = r.end;
        first = false;
    }
    return true;
}

} // namespace

namespace {

// Fills image as it goes, so a failure can leave it partly filled; ParseResourceFork clears it
// then.
OSErr ParseInto(const std::vector<UInt8>& bytes, ResourceForkImage& image)
{
    const uint64_t size = bytes.size();
    if (size == 0)
        return eofErr;
    if (size < kHeaderSize)
        return mapReadErr;
    const uint8_t* b = bytes.data();
    // Held in 64 bits so that the sum of two 32-bit fields cannot wrap and slip past the bounds
    // checks below.
    const uint64_t dataOffset = ReadBE32(b);
    const uint64_t mapOffset = ReadBE32(b + 4);
    const uint64_t dataLength = ReadBE32(b + 8);
    const uint64_t mapLength = ReadBE32(b + 12);
    if (dataOffset < kHeaderSize || mapOffset < kHeaderSize)
        return mapReadErr;
    if (dataOffset + dataLength > size || mapOffset + mapLength > size)
        return mapReadErr;
    // The two extra bytes are the type count, the least a map with no types still holds.
    if (mapLength < kMapHeaderSize + 2)
        return mapReadErr;
    if (!Disjoint({{dataOffset, dataOffset + dataLength}, {mapOffset, mapOffset + mapLength}}))
        return mapReadErr;

    const uint8_t* map = b + mapOffset;
    image.mapAttributes = ReadBE16(map + 22);
    const uint64_t typeListOffset = ReadBE16(map + 24);
    const uint64_t nameListOffset = ReadBE16(map + 26);
    if (typeListOffset < kMapHeaderSize || typeListOffset + 2 > mapLength || nameListOffset > mapLength)
        return mapReadErr;

    const uint8_t* typeList = map + typeListOffset;
    // The cast back to 16 bits makes a stored 0xFFFF wrap to 0, which is how an empty map is
    // written.
    const uint64_t typeCount = uint16_t(ReadBE16(typeList) + 1);  // stored as count - 1
    if (typeListOffset + 2 + typeCount * kTypeEntrySize > mapLength)
        return mapReadErr;

    // Every list must lie in the map on its own: a reference list shared between types, or one
    // running into the type list, is a damaged (or hostile) map.
    std::vector<Range> mapRanges{{typeListOffset, typeListOffset + 2 + typeCount * kTypeEntrySize}};
    std::vector<Range> dataRanges;
    std::map<uint64_t, bool> typesSeen;
    for (uint64_t t = 0; t < typeCount; ++t) {
        const uint8_t* entry = typeList + 2 + t * kTypeEntrySize;
        const ResType type = ReadBE32(entry);
        // Unlike the type count, this sum is not cut to 16 bits: a listed type has at least one
        // resource, and 0xFFFF means 65536.
        const uint64_t refCount = uint64_t(ReadBE16(entry + 4)) + 1;
        // Reference lists are located from the start of the type list, not from the start of the
        // map.
        const uint64_t refListOffset = typeListOffset + ReadBE16(entry + 6);
        if (typesSeen.count(type))
            return mapReadErr;
        typesSeen[type] = true;
        if (refListOffset + refCount * kRefEntrySize > mapLength)
            return mapReadErr;
        mapRanges.push_back({refListOffset, refListOffset + refCount * kRefEntrySize});
        for (uint64_t r = 0; r < refCount; ++r) {
            const uint8_t* ref = map + refListOffset + r * kRefEntrySize;
            ResourceRecord record;
            record.type = type;
            record.id = SInt16(ReadBE16(ref));
            const uint16_t nameOffset = ReadBE16(ref + 2);
            record.attributes = ref[4];
            const uint64_t blockOffset = ReadBE24(ref + 5);
            // The length word itself must lie inside the data area before it can be read.
            if (blockOffset + 4 > dataLength)
                return mapReadErr;
            const uint64_t length = ReadBE32(b + dataOffset + blockOffset);
            if (blockOffset + 4 + length > dataLength)
                return mapReadErr;
            // Ranges are relative to the data area and include the length word, so two references
            // to one block are rejected as an overlap.
            dataRanges.push_back({blockOffset, blockOffset + 4 + length});
            const uint8_t* block = b + dataOffset + blockOffset + 4;
            record.data.assign(block, block + length);
            if (nameOffset != 0xFFFF) {
                const uint64_t nameAt = nameListOffset + nameOffset;
                // The first test must come first: it shows that the length byte at nameAt is
                // inside the map before the second test reads it.
                if (nameAt + 1 > mapLength || nameAt + 1 + map[nameAt] > mapLength)
                    return mapReadErr;
                record.hasName = true;
                record.name.assign(reinterpret_cast<const char*>(map + nameAt + 1), map[nameAt]);
            }
            image.resources.push_back(std::move(record));
        }
    }
    if (!Disjoint(mapRanges) || !Disjoint(dataRanges))
        return mapReadErr;
    return noErr;
}

} // namespace

OSErr ParseResourceFork(const std::vector<UInt8>& bytes, ResourceForkImage& image)
{
    image = ResourceForkImage{};
    OSErr err = ParseInto(bytes, image);
    if (err != noErr)
        image = ResourceForkImage{};  // nothing half-read is handed out
    return err;
}

OSErr SerializeResourceFork(const ResourceForkImage& image, std::vector<UInt8>& bytes)
{
    // Group by type in the order each type first appears.
    std::vector<ResType> types;
    // Points into image.resources, so the records are not copied while they are being sorted into
    // groups.
    std::vector<std::vector<const ResourceRecord*>> byType;
    for (const ResourceRecord& r : image.resources) {
        if (r.hasName && r.name.size() > 255)
            return paramErr;
        auto it = std::find(types.begin(), types.end(), r.type);
        if (it == types.end()) {
            types.push_back(r.type);
            byType.emplace_back();
            // The push_back may have moved the vector's storage, so the iterator is taken afresh.
            it = types.end() - 1;
        }
        byType[size_t(it - types.begin())].push_back(&r);
    }
    if (types.size() > 0x10000)
        return mFulErr;

    std::vector<UInt8> data;
    std::vector<UInt8> names;
    std::vector<UInt8> refLists;
    std::vector<UInt8> typeList;
    // With no types the subtraction wraps and PutBE16 keeps the low half, 0xFFFF, which ParseInto
    // turns back into 0.
    PutBE16(typeList, uint32_t(types.size()) - 1);  // 0xFFFF for an empty map
    const size_t typeListBytes = 2 + types.size() * kTypeEntrySize;
    for (size_t t = 0; t < types.size(); ++t) {
        const auto& refs = byType[t];
        if (refs.size() > 0x10000)
            return mFulErr;
        // With two types the type list takes 2 + 2 * 8 = 18 bytes, so the first reference list is
        // at 18; if it holds three entries, the second is at 18 + 36 = 54.
        const size_t refListOffset = typeListBytes + refLists.size();
        if (refListOffset > 0xFFFF)
            return mFulErr;
        PutBE32(typeList, types[t]);
        PutBE16(typeList, uint32_t(refs.size()) - 1);
        PutBE16(typeList, uint32_t(refListOffset));
        for (const ResourceRecord* r : refs) {
            // Only the start of a block has to fit in 24 bits, so the last one may run past that
            // limit.
            if (data.size() > kMaxDataOffset || r->data.size() > 0xFFFFFFFFull - 4)
                return mFulErr;
            PutBE16(refLists, uint16_t(r->id));
            if (r->hasName) {
                // 0xFFFF marks a resource without a name, so the last usable name offset is
                // 0xFFFE.
                if (names.size() > 0xFFFE)
                    return mFulErr;
                PutBE16(refLists, uint32_t(names.size()));
                names.push_back(uint8_t(r->name.size()));
                names.insert(names.end(), r->name.begin(), r->name.end());
            } else {
                PutBE16(refLists, 0xFFFF);
            }
            // The changed bit lives only in memory.
            refLists.push_back(r->attributes & UInt8(~kResAttrChanged));
            PutBE24(refLists, uint32_t(data.size()));
            PutBE32(refLists, 0);
            PutBE32(data, uint32_t(r->data.size()));
            data.insert(data.end(), r->data.begin(), r->data.end());
        }
    }
    // Counted from the start of the map, hence the map header is included here but not in
    // refListOffset.
    const size_t nameListOffset = kMapHeaderSize + typeListBytes + refLists.size();
    const size_t mapLength = nameListOffset + names.size();
    if (nameListOffset > 0xFFFF || mapLength > 0xFFFFFFFFull)
        return mFulErr;
    const uint64_t mapOffset = uint64_t(kForkDataStart) + data.size();
    if (mapOffset + mapLength > 0xFFFFFFFFull)
        return mFulErr;

    std::vector<UInt8> header;
    PutBE32(header, kForkDataStart);
    PutBE32(header, uint32_t(mapOffset));
    PutBE32(header, uint32_t(data.size()));
    PutBE32(header, uint32_t(mapLength));

    // The output is first touched here, after the last check, so a failed call leaves the caller's
    // buffer as it was. An empty image gives 256 bytes of header and padding plus a 30-byte map,
    // 286 in all.
    bytes.clear();
    bytes.reserve(size_t(mapOffset + mapLength));
    bytes.insert(bytes.end(), header.begin(), header.end());
    // Pads the 16-byte header with zeros up to where the data blocks begin.
    bytes.resize(kForkDataStart, 0);
    bytes.insert(bytes.end(), data.begin(), data.end());
    bytes.insert(bytes.end(), header.begin(), header.end());  // the map starts with a header copy
    PutBE32(bytes, 0);                                         // next map handle
    PutBE16(bytes, 0);                                         // file reference number
    PutBE16(bytes, image.mapAttributes & UInt16(~kMapChanged));
    // The type list follows the map header directly.
    PutBE16(bytes, kMapHeaderSize);
    PutBE16(bytes, uint32_t(nameListOffset));
    bytes.insert(bytes.end(), typeList.begin(), typeList.end());
    bytes.insert(bytes.end(), refLists.begin(), refLists.end());
    bytes.insert(bytes.end(), names.begin(), names.end());
    return noErr;
}

} // namespace platform::resources
