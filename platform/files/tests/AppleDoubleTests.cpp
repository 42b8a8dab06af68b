// AppleDouble companions: what the stand-in writes is read by a reader written here from the
// format alone, what is built here is read by the stand-in, and damaged companions answer
// errors.
#include <algorithm>
#include <cstring>
#include <map>

#include "FilesTestSupport.h"
#include "platform/files/AppleDouble.h"
#include "platform/files/PosixBridge.h"

using namespace filestest;
namespace fs = std::filesystem;

namespace {

// An AppleDouble file as the format describes it: big-endian header, descriptors, data.
struct Decoded {
    // Set at the very end of Decode. After an early return it is still false, although entries may
    // already hold those read before the bad one.
    bool valid = false;
    UInt32 version = 0;
    std::map<UInt32, std::vector<UInt8>> entries;
};

// Reads the high byte first. The caller must have made sure that at + 3 lies inside d.
UInt32 Be32(const std::vector<UInt8>& d, size_t at)
{
    return UInt32(d[at]) << 24 | UInt32(d[at + 1]) << 16 | UInt32(d[at + 2]) << 8 | d[at + 3];
}

Decoded Decode(const std::vector<UInt8>& d)
{
    Decoded out;
    // The fixed header takes 26 bytes: magic 4, version 4, filler 16 and the entry count 2.
    if (d.size() < 26 || Be32(d, 0) != 0x00051607)
        return out;
    out.version = Be32(d, 4);
    const size_t count = size_t(d[24]) << 8 | d[25];
    // Each descriptor takes 12 bytes, so two entries need 26 + 24 = 50 bytes before the data
    // begins.
    if (26 + 12 * count > d.size())
        return out;
    for (size_t i = 0; i < count; ++i) {
        const size_t at = 26 + 12 * i;
        const UInt32 id = Be32(d, at), offset = Be32(d, at + 4), length = Be32(d, at + 8);
        // The sum is made in 64 bits. In 32 bits, offset 0xFFFFFFF0 plus length 0x20 would wrap to
        // 0x10 and pass the test.
        if (UInt64(offset) + length > d.size())
            return out;
        out.entries[id] = std::vector<UInt8>(d.begin() + offset, d.begin() + offset + length);
    }
    out.valid = true;
    return out;
}

// Writes entries in the order they were added, with their data packed right behind the
// descriptors. declaredCount changes nothing but the number in the header; offsets still follow
// the real entries, so a test can declare descriptors that are not there.
struct Builder {
    std::vector<std::pair<UInt32, std::vector<UInt8>>> entries;
    UInt16 declaredCount = 0xFFFF;  // 0xFFFF: the real count
    UInt32 magic = 0x00051607;

    static void Put32(std::vector<UInt8>& d, UInt32 v)
    {
        // The shifts 24, 16, 8 and 0 put the high byte first.
        for (int s = 24; s >= 0; s -= 8)
            d.push_back(UInt8(v >> s));
    }
    std::vector<UInt8> Build() const
    {
        std::vector<UInt8> d;
        Put32(d, magic);
        Put32(d, 0x00020000);
        d.insert(d.end(), 16, 0);
        const UInt16 count = declaredCount == 0xFFFF ? UInt16(entries.size()) : declaredCount;
        d.push_back(UInt8(count >> 8));
        d.push_back(UInt8(count));
        // The data starts after the last descriptor, at byte 50 for two entries, and each entry
        // then moves the offset on by its own length.
        UInt32 offset = UInt32(26 + 12 * entries.size());
        for (const auto& [id, bytes] : entries) {
            Put32(d, id);
            Put32(d, offset);
            Put32(d, UInt32(bytes.size()));
            offset += UInt32(bytes.size());
        }
        // The data must follow in the same order as the descriptors, or the offsets written above
        // would point at the wrong bytes.
        for (const auto& [id, bytes] : entries)
            d.insert(d.end(), bytes.begin(), bytes.end());
        return d;
    }
};

// Builds the 32-byte record: type in bytes 0 to 3, creator in 4 to 7, flags high byte first in 8
// and 9, and zeros for the rest.
std::vector<UInt8> FinderInfo(const char type[5], const char creator[5], UInt16 flags)
{
    std::vector<UInt8> info(32, 0);
    std::memcpy(info.data(), type, 4);
    std::memcpy(info.data() + 4, creator, 4);
    info[8] = UInt8(flags >> 8);
    info[9] = UInt8(flags);
    return info;
}

class AppleDoubleFiles : public FilesTest {};

TEST_F(AppleDoubleFiles, WhatTheStandInWritesReadsByTheFormat)
{
    FSSpec spec = RootSpec("Settings");
    // FSpCreate takes the creator before the type, but the stored record has the type first, hence
    // "CalbQW36" below.
    ASSERT_EQ(FSpCreate(&spec, 'QW36', 'Calb', smRoman), noErr);
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    // The flag is added to the information just read, so that type and creator survive the write
    // back.
    info.fdFlags |= kHasCustomIcon;
    ASSERT_EQ(FSpSetFInfo(&spec, &info), noErr);
    // Zeros and 0xFF in the fork show that it is kept as raw bytes, not as text.
    const std::vector<UInt8> fork = {0, 0, 1, 0, 'r', 'e', 's', 0xFF};
    const std::string path = (m_root.root() / "Settings").string();
    ASSERT_EQ(platform::files::WriteResourceFork(path, fork), noErr);

    const Decoded d = Decode(ReadBytes(m_root.root() / "._Settings"));
    ASSERT_TRUE(d.valid);
    EXPECT_EQ(d.version, 0x00020000u);
    // In AppleDouble, entry 9 is the Finder information and entry 2 the resource fork.
    ASSERT_TRUE(d.entries.count(9));
    const auto& finder = d.entries.at(9);
    ASSERT_EQ(finder.size(), 32u);
    EXPECT_EQ(std::string(finder.begin(), finder.begin() + 8), "CalbQW36");
    EXPECT_EQ(UInt16(finder[8] << 8 | finder[9]), kHasCustomIcon);
    // The extended half of the record starts at byte 16, and fdScript lies 8 bytes into it.
    EXPECT_EQ(finder[24], 0x80);  // fdScript: Roman, marked as set
    ASSERT_TRUE(d.entries.count(2));
    EXPECT_EQ(d.entries.at(2), fork);
    // The data fork is untouched and no temporary file is left behind.
    EXPECT_EQ(fs::file_size(path), 0u);
    for (const auto& entry : fs::directory_iterator(m_root.root()))
        EXPECT_EQ(entry.path().filename().string().find(".carbon-tmp"), std::string::npos);

    // Emptying the fork and the Finder information removes the companion.
    ASSERT_EQ(platform::files::WriteResourceFork(path, {}), noErr);
    // A zeroed FInfo clears type, creator and flags, the first half of the Finder information.
    FInfo blank{};
    ASSERT_EQ(FSpSetFInfo(&spec, &blank), noErr);
    // fdScript stays in the extended info, so the companion stays until that is clear too.
    FSRef ref;
    ASSERT_EQ(FSpMakeFSRef(&spec, &ref), noErr);
    // The zeroed catalog record clears the extended half. With the fork emptied as well, nothing
    // is left for the companion to hold.
    FSCatalogInfo catalog{};
    ASSERT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoFinderXInfo, &catalog), noErr);
    EXPECT_FALSE(fs::exists(m_root.root() / "._Settings"));
}

TEST_F(AppleDoubleFiles, WhatTheFormatDescribesReadsByTheStandIn)
{
    WriteBytes(m_root.root() / "Foreign", {'d', 'a', 't', 'a'});
    Builder b;
    // Finder information longer than 32 bytes, as macOS writes it with extended attributes,
    // and an entry the stand-in does not know: both must survive a rewrite.
    std::vector<UInt8> finder = FinderInfo("TEXT", "ttxt", kHasCustomIcon | kIsInvisible);
    // Seven more bytes make this entry 39 bytes long. The check after the rewrite starts at byte
    // 32 to find them again.
    finder.insert(finder.end(), {'A', 'T', 'T', 'R', 1, 2, 3});
    b.entries.push_back({9, finder});
    b.entries.push_back({4, {'c', 'o', 'm', 'm', 'e', 'n', 't'}});
    b.entries.push_back({2, {'f', 'o', 'r', 'k'}});
    WriteBytes(m_root.root() / "._Foreign", b.Build());

    FSSpec spec = RootSpec("Foreign");
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    EXPECT_EQ(info.fdType, 'TEXT');
    EXPECT_EQ(info.fdCreator, 'ttxt');
    EXPECT_EQ(info.fdFlags, kHasCustomIcon | kIsInvisible);
    std::vector<UInt8> fork;
    ASSERT_EQ(platform::files::ReadResourceFork((m_root.root() / "Foreign").string(), fork), noErr);
    EXPECT_EQ(std::string(fork.begin(), fork.end()), "fork");

    info.fdCreator = 'R*ch';
    ASSERT_EQ(FSpSetFInfo(&spec, &info), noErr);
    const Decoded d = Decode(ReadBytes(m_root.root() / "._Foreign"));
    ASSERT_TRUE(d.valid);
    EXPECT_EQ(std::string(d.entries.at(9).begin() + 4, d.entries.at(9).begin() + 8), "R*ch");
    EXPECT_EQ(std::vector<UInt8>(d.entries.at(9).begin() + 32, d.entries.at(9).end()),
              (std::vector<UInt8>{'A', 'T', 'T', 'R', 1, 2, 3}));
    EXPECT_EQ(std::string(d.entries.at(4).begin(), d.entries.at(4).end()), "comment");
    EXPECT_EQ(std::string(d.entries.at(2).begin(), d.entries.at(2).end()), "fork");
}

TEST_F(AppleDoubleFiles, DamagedCompanionsAnswerErrors)
{
    // Layout of the sound file, which the patches below rely on: header at 0, descriptor of entry
    // 9 at 26, descriptor of entry 2 at 38, Finder information at 50 to 81, fork at 82 to 85, so
    // 86 bytes in all.
    auto valid = [] {
        Builder b;
        b.entries.push_back({9, FinderInfo("TEXT", "ttxt", 0)});
        b.entries.push_back({2, {1, 2, 3, 4}});
        return b.Build();
    };
    // Overwrites bytes in a fresh copy and keeps its length, so at plus the patch size must stay
    // within the 86 bytes.
    auto patched = [&](size_t at, std::vector<UInt8> bytes) {
        auto d = valid();
        std::copy(bytes.begin(), bytes.end(), d.begin() + ptrdiff_t(at));
        return d;
    };
    struct Case {
        const char* what;
        std::vector<UInt8> bytes;
        OSErr expected;
    };
    Builder absurd;
    // One less than 0xFFFF, which Builder would replace by the real count. The file has a header
    // and no descriptors at all.
    absurd.declaredCount = 0xFFFE;
    Builder duplicate;
    // The two entries have data of their own that does not overlap, so the repeated id is the one
    // fault.
    duplicate.entries = {{2, {1}}, {2, {2}}};
    // In the second descriptor, at 38, the offset is at +4 and the length at +8. Length 0x1000
    // runs past 86 bytes, offset 4 lies in the header, and offset 58 falls inside the Finder
    // information at 50 to 81. Data that ends too soon expects eofErr, contents that contradict
    // the format expect ioErr.
    const Case cases[] = {
        {"empty", {}, eofErr},
        {"short header", {0x00, 0x05, 0x16, 0x07, 0, 2}, eofErr},
        {"bad magic", patched(0, {0x00, 0x05, 0x16, 0x00}), ioErr},
        {"bad version", patched(4, {0x00, 0x03, 0x00, 0x00}), ioErr},
        {"absurd count", absurd.Build(), ioErr},
        {"entry past the end", patched(26 + 12 + 8, {0x00, 0x00, 0x10, 0x00}), eofErr},
        {"offset past 4 GB", patched(26 + 12 + 4, {0xFF, 0xFF, 0xFF, 0xF0}), eofErr},
        {"entry inside the header", patched(26 + 12 + 4, {0x00, 0x00, 0x00, 0x04}), ioErr},
        {"overlapping entries", patched(26 + 12 + 4, {0x00, 0x00, 0x00, 26 + 24 + 8}), ioErr},
        {"repeated entry", duplicate.Build(), ioErr},
    };
    const std::string path = (m_root.root() / "Damaged").string();
    WriteBytes(path, {'d'});
    FSSpec spec = RootSpec("Damaged");
    for (const auto& c : cases) {
        WriteBytes(m_root.root() / "._Damaged", c.bytes);
        std::vector<UInt8> fork;
        EXPECT_EQ(platform::files::ReadResourceFork(path, fork), c.expected) << c.what;
        EXPECT_TRUE(fork.empty()) << c.what;
        FInfo info{};
        EXPECT_EQ(FSpGetFInfo(&spec, &info), c.expected) << c.what;
        SInt16 ref = 0;
        EXPECT_EQ(FSpOpenRF(&spec, fsRdPerm, &ref), c.expected) << c.what;
        // A damaged companion is not overwritten by a partial update.
        EXPECT_EQ(FSpSetFInfo(&spec, &info), c.expected) << c.what;
        // The bytes are compared after the refused FSpSetFInfo, so even a partly rewritten
        // companion would show.
        EXPECT_EQ(ReadBytes(m_root.root() / "._Damaged"), c.bytes) << c.what;
        // The data fork stays usable.
        EXPECT_EQ(FSpOpenDF(&spec, fsRdPerm, &ref), noErr) << c.what;
        // The data path has to be closed before the next case, which opens the same file again.
        EXPECT_EQ(FSClose(ref), noErr);
    }
    // A companion that is a link is not read through.
    fs::remove(m_root.root() / "._Damaged");
    const fs::path outside = m_root.path() / "outside-companion";
    // The target is a sound companion, so the error below comes from the link and not from damage.
    WriteBytes(outside, valid());
    fs::create_symlink(outside, m_root.root() / "._Damaged");
    std::vector<UInt8> linked;
    EXPECT_EQ(platform::files::ReadResourceFork(path, linked), afpAccessDenied);
    EXPECT_TRUE(linked.empty());
    // Deleting the file gets rid of the damage.
    ASSERT_EQ(FSpDelete(&spec), noErr);
    EXPECT_FALSE(fs::exists(m_root.root() / "._Damaged"));
    std::vector<UInt8> fork;
    // With the file gone, the bridge refuses both ways; writing a fork does not bring the file
    // back.
    EXPECT_EQ(platform::files::ReadResourceFork(path, fork), fnfErr);
    EXPECT_EQ(platform::files::WriteResourceFork(path, {1}), fnfErr);
}

} // namespace

TEST(AppleDoubleParse, EveryEntryOfTheLargestCountIsChecked)
{
    // 65,535 entries, the most the count holds: ids and spans are looked up, not searched, so
    // the last entry's fault is found as surely as the first's.
    Builder many;
    // Ids start at 1. Every third entry holds one byte, the low byte of its id, and the others are
    // empty. 65,535 is divisible by 3, so the last entry has data too: 0xFF.
    for (UInt32 id = 1; id <= 0xFFFF; ++id)
        many.entries.push_back({id, id % 3 ? std::vector<UInt8>{} : std::vector<UInt8>{UInt8(id)}});
    const std::vector<UInt8> sound = many.Build();
    platform::files::AppleDouble parsed;
    ASSERT_EQ(platform::files::AppleDouble::Parse(sound, parsed), noErr);
    ASSERT_EQ(parsed.Entries().size(), 0xFFFFu);
    EXPECT_EQ(*parsed.Find(0xFFFF), std::vector<UInt8>{0xFF});

    // index counts from 0 while ids count from 1, so id 3 has its descriptor at index 2, byte 50.
    auto descriptor = [](UInt32 index) { return 26 + 12 * size_t(index); };
    struct Case {
        const char* what;
        size_t at;
        std::vector<UInt8> bytes;
        OSErr expected;
    };
    const UInt32 last = 0xFFFE, first = 2;  // descriptors of ids 65,535 and 3 (both one byte long)
    // Copies the four offset bytes of id 3. Given to the last entry as well, they make both claim
    // the same byte.
    std::vector<UInt8> firstOffset(sound.begin() + ptrdiff_t(descriptor(first) + 4),
                                   sound.begin() + ptrdiff_t(descriptor(first) + 8));
    // The last entry's single byte is also the last byte of the file, so raising its length to 256
    // is sure to pass the end.
    const Case cases[] = {
        {"the last id repeats the first", descriptor(last), {0, 0, 0, 1}, ioErr},
        {"the last entry overlaps the first", descriptor(last) + 4, firstOffset, ioErr},
        {"the last entry runs past the end", descriptor(last) + 8, {0, 0, 1, 0}, eofErr},
    };
    for (const Case& c : cases) {
        std::vector<UInt8> bad = sound;
        std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + ptrdiff_t(c.at));
        EXPECT_EQ(platform::files::AppleDouble::Parse(bad, parsed), c.expected) << c.what;
        // parsed still holds the sound entries when the first case runs, so a failed Parse has to
        // empty it.
        EXPECT_TRUE(parsed.Entries().empty()) << c.what;
        std::vector<UInt8> one;
        // Starts as true so that the false checked below must have been written by ParseEntry.
        bool found = true;
        // Asks for id 3, whose own descriptor is unchanged; a fault elsewhere in the table still
        // has to be reported.
        EXPECT_EQ(platform::files::AppleDouble::ParseEntry(bad, 3, one, found), c.expected) << c.what;
        EXPECT_FALSE(found) << c.what;
    }
    // The first entry at fault decides: one past the end before a repeated id.
    std::vector<UInt8> both = sound;
    const std::vector<UInt8> huge{1, 0, 0, 0}, repeated{0, 0, 0, 1};
    // Index 10 gets a length of 16,777,216, far more than the file holds, and index 20 gets the id
    // of the first entry. eofErr shows that the lower index was judged first.
    std::copy(huge.begin(), huge.end(), both.begin() + ptrdiff_t(descriptor(10) + 8));
    std::copy(repeated.begin(), repeated.end(), both.begin() + ptrdiff_t(descriptor(20)));
    EXPECT_EQ(platform::files::AppleDouble::Parse(both, parsed), eofErr);

    std::vector<UInt8> one;
    bool found = false;
    ASSERT_EQ(platform::files::AppleDouble::ParseEntry(sound, 0xFFFF, one, found), noErr);
    EXPECT_TRUE(found);
    EXPECT_EQ(one, std::vector<UInt8>{0xFF});
    // An id that is not in the table is no error: the result is noErr with found false, and the
    // 0xFF left in one is cleared.
    ASSERT_EQ(platform::files::AppleDouble::ParseEntry(sound, 0x10000, one, found), noErr);
    EXPECT_FALSE(found);
    EXPECT_TRUE(one.empty());
}
