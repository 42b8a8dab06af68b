/*
 * Builds a resource file record by record and checks string lookup against good, truncated and
 * missing lists, then runs similar lookups on a ready-made sample file. List encodes the list
 * data, Record wraps it, and the fixture's file() writes it to a path that is opened for reading.
 * Lookups go through the current resource file, so each test opens its file first and closes it
 * last; the fixture's TearDown checks the close.
 */
#include "ResourceTestFiles.h"

namespace {

using namespace restest;

// Writes a big-endian two-byte count, then each item behind a length byte, so items may hold at
// most 255 characters. Passing count makes the header disagree with the items.
std::string List(std::initializer_list<std::string> items, int count = -1)
{
    std::string out;
    int n = count < 0 ? int(items.size()) : count;
    out += char(n >> 8);
    out += char(n & 0xFF);
    for (const std::string& s : items)
        out += char(s.size()) + s;
    return out;
}

class ResourceStringsTest : public ResourceTest {};

TEST_F(ResourceStringsTest, GetIndStringAnswersThePascalStringOrAnEmptyOne)
{
    ResourceForkImage image;
    // For 16301 the cut keeps the count 5, "only" with its length byte, then length 3 and just the
    // "c" of "cut".
    image.resources = {Record('STR#', 16300, List({"Korvex", "", "Velmora 5710K"})),
                       Record('STR#', 16301, List({"only", "cut"}, 5).substr(0, 2 + 5 + 2)),  // cut short
                       Record('STR#', 16302, std::string("\x00", 1)),                        // not even a count
                       Record('STR ', 128, std::string("\x06single", 7))};
    SInt16 ref = OpenResourceFileAtPath(file("strings.rsrc", image), fsRdPerm);
    ASSERT_GT(ref, 0);
    struct Case {
        SInt16 list, index;
        const char* expected;
    } cases[] = {
        {16300, 1, "Korvex"}, {16300, 2, ""}, {16300, 3, "Velmora 5710K"},
        {16300, 0, ""},       {16300, 4, ""}, {16300, -1, ""},
        {16301, 1, "only"},   {16301, 2, ""}, {16301, 5, ""},  // the list ends inside item 2
        {16302, 1, ""},       {999, 1, ""},
    };
    for (const Case& c : cases) {
        Str255 s;
        // With stale 0x7F bytes a call that wrote nothing would read as 127 characters, not as
        // empty.
        std::memset(s, 0x7F, sizeof s);
        GetIndString(s, c.list, c.index);
        EXPECT_EQ(Pascal(s), c.expected) << c.list << "/" << c.index;
    }
    StringHandle single = GetString(128);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(Pascal(*single), "single");
    EXPECT_EQ(GetString(129), nullptr);
    CloseResFile(ref);
}

TEST_F(ResourceStringsTest, CompiledFileReadsBack)
{
    SInt16 ref = OpenResourceFileAtPath(SAMPLE_RESOURCE_FILE, fsRdPerm);
    ASSERT_GT(ref, 0) << ResError();
    Str255 s;
    GetIndString(s, 16300, 2);
    EXPECT_EQ(Pascal(s), "Velmora 5710K");
    Handle list = Get1NamedResource('STR#', reinterpret_cast<const unsigned char*>("\x09" "Greetings"));
    EXPECT_NE(list, nullptr);
    Handle vers = Get1Resource('vers', 1);
    ASSERT_NE(vers, nullptr);
    EXPECT_EQ(UInt8((*vers)[0]), 0x01);
    EXPECT_EQ(UInt8((*vers)[1]), 0x02);
    Handle type = Get1Resource('LVtp', 128);
    ASSERT_NE(type, nullptr);
    // Stops here on a wrong size, before offsets 4 and 6 are read.
    ASSERT_EQ(GetHandleSize(type), 20);
    EXPECT_EQ(UInt8((*type)[4]), 1);  // ccdSensor: the byte at offset 4
    EXPECT_EQ(UInt8((*type)[6]), 1);  // filmUnit: offset 6
    CloseResFile(ref);
}

} // namespace
