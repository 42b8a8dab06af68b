/*
 * Converts between AppleDouble data in memory and a list of entries, each an id with its bytes.
 * Parse and ParseEntry both let Validate check the header and descriptors first, and only then
 * does Slice copy bytes out of the ranges it accepted. Serialize goes the other way: it sorts a
 * copy of the entries by Rank and works out the offsets as it writes. Ids stay unique on both
 * paths, since Validate refuses repeats and Set replaces an entry that exists.
 */
#include "platform/files/AppleDouble.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <unordered_set>

#include "platform/core/MacErrors.h"

namespace platform::files {

namespace {

// Builds the value byte by byte, so the host's byte order does not matter. Each byte is widened
// before the shift, because a byte shifted by 24 as a signed int could overflow. The caller makes
// sure that four bytes exist from at onwards.
UInt32 Get32(const std::vector<UInt8>& d, size_t at)
{
    return UInt32(d[at]) << 24 | UInt32(d[at + 1]) << 16 | UInt32(d[at + 2]) << 8 | UInt32(d[at + 3]);
}
UInt16 Get16(const std::vector<UInt8>& d, size_t at) { return UInt16(d[at] << 8 | d[at + 1]); }
void Put32(std::vector<UInt8>& d, UInt32 v)
{
    // Highest byte first: 0x00051607 is written as 00 05 16 07.
    for (int shift = 24; shift >= 0; shift -= 8)
        d.push_back(UInt8(v >> shift));
}
void Put16(std::vector<UInt8>& d, UInt16 v)
{
    d.push_back(UInt8(v >> 8));
    d.push_back(UInt8(v));
}

// Sort key for Serialize. All ids between the two ends share rank 1, and the stable sort keeps
// them in the order they were added.
int Rank(UInt32 id)
{
    if (id == kAppleDoubleFinderInfo)
        return 0;
    if (id == kAppleDoubleResourceFork)
        return 2;
    return 1;
}

} // namespace

// The pointer leads into m_entries, so it holds only until the next Set or Remove. Null means
// there is no such entry, while an entry without bytes gives an empty vector.
const std::vector<UInt8>* AppleDouble::Find(UInt32 id) const
{
    for (const auto& entry : m_entries)
        if (entry.id == id)
            return &entry.bytes;
    return nullptr;
}

// An existing entry is replaced in place and so keeps its position in the list.
void AppleDouble::Set(UInt32 id, std::vector<UInt8> bytes)
{
    for (auto& entry : m_entries)
        if (entry.id == id) {
            entry.bytes = std::move(bytes);
            return;
        }
    m_entries.push_back({id, std::move(bytes)});
}

void AppleDouble::Remove(UInt32 id)
{
    std::erase_if(m_entries, [id](const AppleDoubleEntry& e) { return e.id == id; });
}

// Fills descriptors only with ranges that lie inside data. On an error the list may hold the
// entries accepted so far, so callers must drop it, as both do.
OSErr AppleDouble::Validate(const std::vector<UInt8>& data, std::vector<Descriptor>& descriptors)
{
    descriptors.clear();
    // Get32 and Get16 do not check bounds, so the whole header must be present before the first
    // read.
    if (data.size() < kAppleDoubleHeaderSize)
        return eofErr;
    if (Get32(data, 0) != kAppleDoubleMagic)
        return ioErr;
    const UInt32 version = Get32(data, 4);
    if (version != kAppleDoubleVersion2 && version != 0x00010000)
        return ioErr;
    const size_t count = Get16(data, 24);
    // The count has 16 bits, so the table ends at 26 + 65535 * 12 = 786,446 at most and the sum
    // cannot overflow. Past the next check, every descriptor can be read without a further test.
    const size_t descriptorsEnd = kAppleDoubleHeaderSize + count * kAppleDoubleDescriptorSize;
    if (descriptorsEnd > data.size())
        return count > (data.size() - kAppleDoubleHeaderSize) / kAppleDoubleDescriptorSize ? ioErr : eofErr;

    // One pass in entry order; the first entry at fault decides the answer. Ids seen and the
    // spans taken (kept by start, never overlapping) are looked up, not searched.
    std::unordered_set<UInt32> ids;
    ids.reserve(count);
    std::map<UInt64, UInt64> spans;  // start -> end
    descriptors.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const size_t at = kAppleDoubleHeaderSize + i * kAppleDoubleDescriptorSize;
        Descriptor d{Get32(data, at), Get32(data, at + 4), Get32(data, at + 8)};
        if (d.id == 0 || !ids.insert(d.id).second)
            return ioErr;
        // Both values are 32 bits in the data but are held in 64, so the sum cannot wrap:
        // 0xFFFFFFFF + 2 stays large instead of becoming 1.
        if (d.offset + d.length > data.size())
            return eofErr;
        // An empty entry takes no space, so its offset may fall inside the table or another entry.
        if (d.length > 0) {
            if (d.offset < descriptorsEnd)
                return ioErr;
            const UInt64 end = d.offset + d.length;
            // Since the accepted spans never overlap, only the neighbours on either side can
            // clash. With 50 to 80 taken, a new span of 70 to 90 finds no later neighbour, but the
            // one before it ends at 80, past 70, so it is refused.
            auto next = spans.lower_bound(d.offset);
            if (next != spans.end() && next->first < end)
                return ioErr;
            if (next != spans.begin() && std::prev(next)->second > d.offset)
                return ioErr;
            spans.emplace_hint(next, d.offset, end);
        }
        descriptors.push_back(d);
    }
    return noErr;
}

OSErr AppleDouble::Parse(const std::vector<UInt8>& data, AppleDouble& out)
{
    // Emptied first, so a failed parse leaves no entries from an earlier one.
    out.m_entries.clear();
    std::vector<Descriptor> descriptors;
    if (OSErr err = Validate(data, descriptors); err != noErr)
        return err;
    out.m_entries.reserve(descriptors.size());
    for (const Descriptor& d : descriptors)
        out.m_entries.push_back({d.id, Slice(data, d)});
    return noErr;
}

OSErr AppleDouble::ParseEntry(const std::vector<UInt8>& data, UInt32 id, std::vector<UInt8>& bytes, bool& found)
{
    bytes.clear();
    found = false;
    std::vector<Descriptor> descriptors;
    if (OSErr err = Validate(data, descriptors); err != noErr)
        return err;
    // Validate has refused repeated ids, so at most one descriptor matches.
    for (const Descriptor& d : descriptors)
        if (d.id == id) {
            bytes = Slice(data, d);
            found = true;
        }
    return noErr;
}

// Valid only for descriptors that passed Validate, as the range is not checked again.
std::vector<UInt8> AppleDouble::Slice(const std::vector<UInt8>& data, const Descriptor& d)
{
    return std::vector<UInt8>(data.begin() + ptrdiff_t(d.offset), data.begin() + ptrdiff_t(d.offset + d.length));
}

std::vector<UInt8> AppleDouble::Serialize() const
{
    std::vector<AppleDoubleEntry> ordered = m_entries;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const AppleDoubleEntry& a, const AppleDoubleEntry& b) { return Rank(a.id) < Rank(b.id); });
    std::vector<UInt8> out;
    Put32(out, kAppleDoubleMagic);
    Put32(out, kAppleDoubleVersion2);
    static constexpr char kFiller[] = "Mac OS X        ";  // what macOS puts in the filler
    // The literal is 16 characters and a terminating zero; the zero is left out.
    out.insert(out.end(), kFiller, kFiller + 16);
    Put16(out, UInt16(ordered.size()));
    // Bytes start right after the table: with two entries at 26 + 24 = 50, and a first entry of 32
    // bytes puts the second at 82.
    UInt32 offset = UInt32(kAppleDoubleHeaderSize + ordered.size() * kAppleDoubleDescriptorSize);
    for (const auto& entry : ordered) {
        Put32(out, entry.id);
        Put32(out, offset);
        Put32(out, UInt32(entry.bytes.size()));
        offset += UInt32(entry.bytes.size());
    }
    // Must run in the same order as the descriptor loop, or the offsets written there would point
    // at the wrong bytes.
    for (const auto& entry : ordered)
        out.insert(out.end(), entry.bytes.begin(), entry.bytes.end());
    return out;
}

} // namespace platform::files
