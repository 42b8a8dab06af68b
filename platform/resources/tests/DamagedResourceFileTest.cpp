/*
 * Writes forks with one deliberate fault each to disk, tries to open them, and checks that the
 * attempt changes neither the chain nor the file. A healthy file stays open throughout: it has to
 * remain current after each failure and still answer a lookup at the end.
 */
#include "ResourceTestFiles.h"

#include "platform/resources/BigEndian.h"

namespace {

using namespace restest;
using namespace platform::resources;

class DamagedResourceFileTest : public ResourceTest {};

TEST_F(DamagedResourceFileTest, OpeningADamagedFileAnswersAnErrorAndLeavesTheChain)
{
    ResourceForkImage image;
    image.resources = {Record('STR ', 1, "one"), Record('STR ', 2, "two"), Record('DATA', 1, "d")};
    const std::vector<UInt8> good = Bytes(image);
    // The map's offset is at byte 4 of the header. The type list holds a 16-bit count, then 8-byte
    // entries with their list offset at byte 6, so typeList + 2 + 8 + 6 is that field in the
    // second entry.
    const size_t map = ReadBE32(&good[4]), typeList = map + 28;

    SInt16 keep = OpenResourceFileAtPath(file("good.rsrc", image), fsRdPerm);
    ASSERT_GT(keep, 0);

    struct Case {
        const char* what;
        std::vector<UInt8> bytes;
        OSErr expected;
    } cases[] = {
        {"empty", {}, eofErr},
        {"truncated header", std::vector<UInt8>(good.begin(), good.begin() + 12), mapReadErr},
        {"cut short", std::vector<UInt8>(good.begin(), good.end() - 3), mapReadErr},
        {"bad data offset", [&] { auto b = good; SetBE32(b, 0, 0xFFFFFF00u); return b; }(), mapReadErr},
        {"map past the end", [&] { auto b = good; SetBE32(b, 4, uint32_t(b.size())); return b; }(), mapReadErr},
        {"types share a list", [&] { auto b = good; SetBE16(b, typeList + 2 + 8 + 6, ReadBE16(&b[typeList + 2 + 6])); return b; }(), mapReadErr},
        {"absurd count", [&] { auto b = good; SetBE16(b, typeList, 0x8000); return b; }(), mapReadErr},
    };
    for (const Case& c : cases) {
        std::string damaged = path("damaged.rsrc");
        WriteFile(damaged, c.bytes);
        // Opened for writing, since a read-only open could not show that the file is left alone.
        EXPECT_EQ(OpenResourceFileAtPath(damaged, fsRdWrPerm), kResFileNotOpened) << c.what;
        EXPECT_EQ(ResError(), c.expected) << c.what;
        EXPECT_EQ(CurResFile(), keep) << c.what;
        EXPECT_EQ(ReadFile(damaged), c.bytes) << c.what << ": a damaged file is never rewritten";
    }
    EXPECT_EQ(OpenResourceFileAtPath(path("missing.rsrc"), fsRdPerm), kResFileNotOpened);
    EXPECT_EQ(ResError(), fnfErr);
    EXPECT_EQ(OpenResourceFileAtPath(m_root.path().string(), fsRdPerm), kResFileNotOpened);
    EXPECT_NE(ResError(), noErr);
    EXPECT_EQ(Text(GetResource('STR ', 2)), "two");
    CloseResFile(keep);
}

} // namespace
