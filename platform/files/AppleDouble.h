// The AppleDouble format (version 2), as macOS writes "._name" companions on foreign volumes:
// a big-endian header (magic 0x00051607, version 0x00020000, 16 filler bytes, entry count),
// entry descriptors (id, offset, length), then the entries' bytes.
#pragma once

#include <vector>

#include "platform/core/MacTypes.h"

namespace platform::files {

inline constexpr UInt32 kAppleDoubleMagic = 0x00051607;
inline constexpr UInt32 kAppleDoubleVersion2 = 0x00020000;
inline constexpr size_t kAppleDoubleHeaderSize = 26;
inline constexpr size_t kAppleDoubleDescriptorSize = 12;
inline constexpr size_t kFinderInfoSize = 32;

enum : UInt32 {
    kAppleDoubleResourceFork = 2,
    kAppleDoubleRealName = 3,
    kAppleDoubleComment = 4,
    kAppleDoubleFileDates = 8,
    kAppleDoubleFinderInfo = 9,
};

struct AppleDoubleEntry {
    UInt32 id = 0;
    std::vector<UInt8> bytes;
};

class AppleDouble {
public:
    const std::vector<UInt8>* Find(UInt32 id) const;
    void Set(UInt32 id, std::vector<UInt8> bytes);
    void Remove(UInt32 id);
    bool Empty() const { return m_entries.empty(); }
    const std::vector<AppleDoubleEntry>& Entries() const { return m_entries; }

    // Malformed input answers an error: ioErr for a wrong magic or version, an absurd entry
    // count, overlapping or repeated entries; eofErr for entries past the end of the data.
    // The first entry at fault decides. Time grows with the entry count times its logarithm.
    static OSErr Parse(const std::vector<UInt8>& data, AppleDouble& out);
    // The same checks, but only the bytes of one entry are copied out (found is false, and
    // bytes empty, when the companion has no such entry).
    static OSErr ParseEntry(const std::vector<UInt8>& data, UInt32 id, std::vector<UInt8>& bytes, bool& found);
    // Finder information first, the resource fork last (where it may grow), as macOS lays it.
    std::vector<UInt8> Serialize() const;

private:
    struct Descriptor {
        UInt32 id;
        UInt64 offset, length;
    };
    static OSErr Validate(const std::vector<UInt8>& data, std::vector<Descriptor>& descriptors);
    static std::vector<UInt8> Slice(const std::vector<UInt8>& data, const Descriptor& d);
    std::vector<AppleDoubleEntry> m_entries;
};

} // namespace platform::files
