/*
 * Tests parsing and serializing of resource forks on byte vectors alone, with no handles or chain
 * involved. A small sample is serialized, then either parsed back and compared field by field, or
 * damaged and parsed again. A failed parse must answer an error code and, in the table of chosen
 * faults, leave the image without resources; a successful one must give an image the writer
 * accepts. The last test applies this to random damage.
 */
#include "platform/core/MacErrors.h"
#include "platform/resources/BigEndian.h"
#include "platform/resources/ResourceFork.h"
#include "tools/rescompile/tests/ForkReader.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace platform::resources;

// A null name leaves hasName false, while "" would make a resource with an empty name; the two are
// different states in a record.
ResourceRecord Record(ResType type, SInt16 id, const std::string& data, const char* name = nullptr, UInt8 attrs = 0)
{
    ResourceRecord r;
    r.type = type;
    r.id = id;
    r.attributes = attrs;
    r.data.assign(data.begin(), data.end());
    if (name) {
        r.hasName = true;
        r.name = name;
    }
    return r;
}

// Two types: 'AAAA' with two resources (one named), 'BBBB' with one.
ResourceForkImage Sample()
{
    // The sample covers a name, an attribute bit, a negative id and a block of 300 bytes, whose
    // length does not fit in a single byte.
    ResourceForkImage image;
    image.resources = {Record('AAAA', 1, "first", "one", kResAttrPurgeable), Record('AAAA', -2, "second"),
                       Record('BBBB', 128, std::string(300, 'x'))};
    return image;
}

// EXPECT is used because gtest's ASSERT macros return without a value and so do not compile in a
// function that returns one.
std::vector<UInt8> SampleBytes()
{
    std::vector<UInt8> bytes;
    EXPECT_EQ(SerializeResourceFork(Sample(), bytes), noErr);
    return bytes;
}

TEST(ResourceForkTest, RoundTripKeepsEveryField)
{
    std::vector<UInt8> bytes = SampleBytes();
    ResourceForkImage back;
    ASSERT_EQ(ParseResourceFork(bytes, back), noErr);
    ASSERT_EQ(back.resources.size(), 3u);
    ResourceForkImage sample = Sample();
    // Comparing by index also requires that the order of the resources survives the round trip.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.resources[i].type, sample.resources[i].type);
        EXPECT_EQ(back.resources[i].id, sample.resources[i].id);
        EXPECT_EQ(back.resources[i].attributes, sample.resources[i].attributes);
        EXPECT_EQ(back.resources[i].hasName, sample.resources[i].hasName);
        EXPECT_EQ(back.resources[i].name, sample.resources[i].name);
        EXPECT_EQ(back.resources[i].data, sample.resources[i].data);
    }
    // The reader written from the format alone agrees.
    auto independent = forkreader::Read(bytes);
    EXPECT_EQ(independent.at("AAAA 1").name, std::optional<std::string>("one"));
    EXPECT_EQ(independent.at("AAAA -2").data.size(), 6u);
    EXPECT_EQ(independent.at("BBBB 128").data.size(), 300u);
}

TEST(ResourceForkTest, EmptyMapAndChangedBitStayInMemory)
{
    std::vector<UInt8> bytes;
    ASSERT_EQ(SerializeResourceFork(ResourceForkImage{}, bytes), noErr);
    ResourceForkImage back;
    ASSERT_EQ(ParseResourceFork(bytes, back), noErr);
    EXPECT_TRUE(back.resources.empty());

    ResourceForkImage changed;
    // Map and resource each carry one bit that must be dropped on writing and one that must be
    // kept.
    changed.mapAttributes = kMapChanged | kMapReadOnly;
    changed.resources = {Record('AAAA', 1, "x", nullptr, kResAttrChanged | kResAttrLocked)};
    ASSERT_EQ(SerializeResourceFork(changed, bytes), noErr);
    ASSERT_EQ(ParseResourceFork(bytes, back), noErr);
    EXPECT_EQ(back.mapAttributes, kMapReadOnly);
    EXPECT_EQ(back.resources[0].attributes, kResAttrLocked);
}

TEST(ResourceForkTest, TooMuchForTheFormatIsRefused)
{
    ResourceForkImage big;
    // Each block starts with a 4-byte length, so the second one would begin at 0x1000004, above
    // the 24-bit limit of 0xFFFFFF. The first begins at 0, which is why a second resource is
    // needed to provoke the error.
    big.resources = {Record('AAAA', 1, std::string(0x1000000, 'a')), Record('AAAA', 2, "b")};
    std::vector<UInt8> bytes;
    EXPECT_EQ(SerializeResourceFork(big, bytes), mFulErr);  // the second block's offset needs 25 bits
    ResourceForkImage longName;
    // A name's length is stored in one byte, so 255 is the longest and 256 is one too many.
    longName.resources = {Record('AAAA', 1, "", std::string(256, 'n').c_str())};
    EXPECT_EQ(SerializeResourceFork(longName, bytes), paramErr);
}

// Offsets inside a fork this writer made: the map follows the data, the type list is at 28.
struct Layout {
    size_t map, typeList, refList, nameList, dataStart;
    // Holds only for forks with exactly two types, like the sample: the count takes 2 bytes and
    // the two entries 8 each, so the first reference list starts 18 bytes after the type list. The
    // members are initialized in the order they are declared, so map has to stay first. Build it
    // before damaging the offsets it reads.
    explicit Layout(const std::vector<UInt8>& b)
        : map(ReadBE32(&b[4])), typeList(map + 28), refList(typeList + 2 + 2 * 8),
          nameList(map + ReadBE16(&b[map + 26])), dataStart(ReadBE32(&b[0])) {}
};

TEST(ResourceForkTest, DamagedForksAnswerErrors)
{
    // Each function breaks one rule of the layout. A type entry has its type at byte 0, its count
    // at 4 and its list offset at 6. A reference entry is 12 bytes long, with the name offset at
    // byte 2 and the 24-bit data offset in bytes 5 to 7, so the second entry's data offset begins
    // at refList + 17.
    struct Case {
        const char* what;
        void (*damage)(std::vector<UInt8>&);
        OSErr expected;
    } cases[] = {
        {"empty fork", [](std::vector<UInt8>& b) { b.clear(); }, eofErr},
        {"truncated header", [](std::vector<UInt8>& b) { b.resize(10); }, mapReadErr},
        {"truncated file", [](std::vector<UInt8>& b) { b.pop_back(); }, mapReadErr},
        {"data offset past the end", [](std::vector<UInt8>& b) { SetBE32(b, 0, uint32_t(b.size())); }, mapReadErr},
        {"data offset inside the header", [](std::vector<UInt8>& b) { SetBE32(b, 0, 4); }, mapReadErr},
        {"data length past the end", [](std::vector<UInt8>& b) { SetBE32(b, 8, 0xFFFFFFF0u); }, mapReadErr},
        {"map length past the end", [](std::vector<UInt8>& b) { SetBE32(b, 12, ReadBE32(&b[12]) + 1); }, mapReadErr},
        {"map too short", [](std::vector<UInt8>& b) { SetBE32(b, 12, 20); }, mapReadErr},
        {"map over the data", [](std::vector<UInt8>& b) { SetBE32(b, 4, ReadBE32(&b[0])); }, mapReadErr},
        {"type list offset past the map", [](std::vector<UInt8>& b) { SetBE16(b, Layout(b).map + 24, 0xFFFF); }, mapReadErr},
        {"absurd type count", [](std::vector<UInt8>& b) { SetBE16(b, Layout(b).typeList, 0x7FFF); }, mapReadErr},
        {"absurd reference count", [](std::vector<UInt8>& b) { SetBE16(b, Layout(b).typeList + 2 + 4, 0xFFFE); }, mapReadErr},
        {"two types share one reference list (a loop)",
         [](std::vector<UInt8>& b) { Layout l(b); SetBE16(b, l.typeList + 2 + 8 + 6, ReadBE16(&b[l.typeList + 2 + 6])); },
         mapReadErr},
        {"reference list over the type list",
         [](std::vector<UInt8>& b) { SetBE16(b, Layout(b).typeList + 2 + 6, 2); }, mapReadErr},
        {"reference list past the map", [](std::vector<UInt8>& b) { SetBE16(b, Layout(b).typeList + 2 + 6, 0xFFF0); }, mapReadErr},
        {"data block offset past the data",
         [](std::vector<UInt8>& b) { Layout l(b); b[l.refList + 5] = 0xFF; b[l.refList + 6] = 0xFF; b[l.refList + 7] = 0xFF; },
         mapReadErr},
        {"data block length past the data", [](std::vector<UInt8>& b) { SetBE32(b, Layout(b).dataStart, 0x7FFFFFFF); }, mapReadErr},
        {"two resources share one data block",
         [](std::vector<UInt8>& b) { Layout l(b); for (int i = 5; i < 8; ++i) b[l.refList + 12 + size_t(i)] = b[l.refList + size_t(i)]; },
         mapReadErr},
        {"name offset past the name list", [](std::vector<UInt8>& b) { SetBE16(b, Layout(b).refList + 2, 0xFFF0); }, mapReadErr},
        {"name length past the map", [](std::vector<UInt8>& b) { b[Layout(b).nameList] = 0xFF; }, mapReadErr},
        {"one type listed twice", [](std::vector<UInt8>& b) { Layout l(b); SetBE32(b, l.typeList + 2 + 8, ReadBE32(&b[l.typeList + 2])); }, mapReadErr},
    };
    for (const Case& c : cases) {
        // A new copy for each case, because the damage is done in place and must not add up.
        std::vector<UInt8> bytes = SampleBytes();
        c.damage(bytes);
        ResourceForkImage image;
        EXPECT_EQ(ParseResourceFork(bytes, image), c.expected) << c.what;
        EXPECT_TRUE(image.resources.empty()) << c.what;
    }
}

// Random damage anywhere: every answer is a clean result, never a read out of bounds (the
// sanitizers watch), and what parses can be written again.
TEST(ResourceForkTest, RandomDamageNeverReadsOutOfBounds)
{
    const std::vector<UInt8> good = SampleBytes();
    // A fixed seed gives the same sequence on each run, so a failing round can be repeated.
    std::mt19937 random(5710);
    int parsed = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<UInt8> bytes = good;
        // One to four bytes are replaced. A new value may equal the old one or hit the same place
        // twice, so some rounds change less than they seem to.
        int flips = 1 + int(random() % 4);
        for (int i = 0; i < flips; ++i)
            bytes[random() % bytes.size()] = UInt8(random());
        // Every tenth round, starting with the first, also cuts the fork to between 0 and size - 1
        // bytes. Length 0 is why eofErr is among the accepted answers.
        if (round % 10 == 0)
            bytes.resize(random() % bytes.size());
        ResourceForkImage image;
        OSErr err = ParseResourceFork(bytes, image);
        ASSERT_TRUE(err == noErr || err == mapReadErr || err == eofErr) << err;
        if (err == noErr) {
            ++parsed;
            std::vector<UInt8> again;
            EXPECT_EQ(SerializeResourceFork(image, again), noErr);
        }
    }
    // Without this the test could pass with each round refused and the rewriting step never
    // reached.
    EXPECT_GT(parsed, 0);  // damage to data bytes alone still parses
}

} // namespace
