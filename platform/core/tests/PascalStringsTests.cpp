/*
 * Covers strings that store their length in the first byte: filling, appending, comparing,
 * converting to and from C strings, and packing four-character codes. Most checks sit at the
 * limits, where text is cut to what the destination can hold and the length byte must match what
 * was kept. Null sources are expected to behave as empty strings. The last test moves codes
 * through std::string, which can carry zero bytes.
 */
#include "platform/core/PascalStrings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(PascalStrings, RoundTripAndTruncateToEachBuffer)
{
    const std::string longText(300, 'x');
    Str255 s255;
    Str63 s63;
    Str32 s32;
    Str31 s31;
    // No capacity is passed, so it has to come from the array type. The result is the number of
    // characters kept, not the number offered.
    EXPECT_EQ(SetPascalString(s255, longText), 255u);
    EXPECT_EQ(SetPascalString(s63, longText), 63u);
    EXPECT_EQ(SetPascalString(s32, longText), 32u);
    EXPECT_EQ(SetPascalString(s31, longText), 31u);
    EXPECT_EQ(PascalToString(s255), std::string(255, 'x'));
    EXPECT_EQ(s63[0], 63);
    EXPECT_EQ(s32[0], 32);
    EXPECT_EQ(s31[0], 31);

    EXPECT_EQ(SetPascalString(s31, ""), 0u);
    EXPECT_EQ(PascalToString(s31), "");
    EXPECT_EQ(PascalToString(nullptr), "");

    // A 255-character string copied into a Str31 keeps 31 and leaves the guard byte alone.
    struct {
        Str31 buffer;
        // A Str31 takes 32 bytes, the length and 31 characters, so guard lies directly behind it
        // and would catch a write one byte too far.
        unsigned char guard;
    } guarded{{}, 0xAB};
    EXPECT_EQ(CopyPascalString(guarded.buffer, s255), 31u);
    EXPECT_EQ(guarded.guard, 0xAB);
    EXPECT_EQ(PascalToString(guarded.buffer), std::string(31, 'x'));
}

TEST(PascalStrings, AppendStopsAtCapacity)
{
    Str32 s;
    SetPascalString(s, "Velmora");
    EXPECT_TRUE(AppendPascalString(s, " 5710K"));
    EXPECT_EQ(PascalToString(s), "Velmora 5710K");
    // False means the text was cut, not that nothing was added: 13 characters are in place, so 19
    // of the 40 marks fit in 32.
    EXPECT_FALSE(AppendPascalString(s, std::string(40, '!')));
    EXPECT_EQ(s[0], 32);
    EXPECT_EQ(PascalToString(s), "Velmora 5710K" + std::string(19, '!'));

    Str255 self;
    SetPascalString(self, "ab");
    // Source and destination are the same buffer, so the copy has to go by the old length of 2;
    // following the growing length byte would not end at "abab".
    EXPECT_TRUE(AppendPascalString(self, self));
    EXPECT_EQ(PascalToString(self), "abab");
}

TEST(PascalStrings, CompareIsBytewiseWithShorterFirst)
{
    Str255 a, b;
    struct Case {
        const char* x;
        const char* y;
        int expected;
    } cases[] = {
        {"", "", 0}, {"", "a", -1}, {"abc", "abc", 0}, {"abc", "abd", -1},
        {"abd", "abc", 1}, {"ab", "abc", -1}, {"B", "a", -1}, {"\xFF", "a", 1},
    };
    // Bytes compare as unsigned values without case folding: B (0x42) comes before a (0x61), and
    // 0xFF comes last although it is negative as a signed char.
    for (const Case& c : cases) {
        SetPascalString(a, c.x);
        SetPascalString(b, c.y);
        EXPECT_EQ(ComparePascalStrings(a, b), c.expected) << c.x << " vs " << c.y;
    }
}

TEST(PascalStrings, CarbonConversionsWorkInPlace)
{
    Str255 p;
    CopyCStringToPascal("scanner", p);
    EXPECT_EQ(PascalToString(p), "scanner");
    // Room for the longest Pascal string, 255 characters, and the terminating zero.
    char c[256];
    CopyPascalStringToC(p, c);
    EXPECT_STREQ(c, "scanner");

    std::string longText(400, 'y');
    CopyCStringToPascal(longText.c_str(), p);
    EXPECT_EQ(p[0], 255);
    CopyPascalStringToC(p, c);
    EXPECT_EQ(std::strlen(c), 255u);

    char buffer[256] = "in place";
    // The text moves up one byte to make room for the length, which takes the place of the
    // terminator, so the buffer does not need to grow. p2cstr undoes the move.
    StringPtr asPascal = c2pstr(buffer);
    EXPECT_EQ(asPascal[0], 8);
    EXPECT_EQ(PascalToString(asPascal), "in place");
    EXPECT_STREQ(p2cstr(asPascal), "in place");

    CopyCStringToPascal(nullptr, p);
    EXPECT_EQ(p[0], 0);
    CopyPascalStringToC(nullptr, c);
    EXPECT_STREQ(c, "");
}

TEST(PascalStrings, FourCharCodes)
{
    EXPECT_EQ(FourCCToString('SCAN'), "SCAN");
    EXPECT_EQ(StringToFourCC("SCAN"), FourCharCode('SCAN'));
    // Short codes are padded with spaces on the right, long ones cut after four characters.
    EXPECT_EQ(StringToFourCC("qd"), FourCharCode('qd  '));
    EXPECT_EQ(StringToFourCC("TOOLONG"), FourCharCode('TOOL'));
    EXPECT_EQ(FourCCToString(0x3F3F3F3F), "????");
    // The first byte is zero, so the string must be handled by its length; as a C string it would
    // look empty.
    EXPECT_EQ(StringToFourCC(FourCCToString(0x00FF7F01)), 0x00FF7F01u) << "any byte survives";
}

}  // namespace
