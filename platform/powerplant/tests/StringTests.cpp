// LString and its fixed-room types: cutting at the room, concatenation, searching and editing,
// the Mac's comparison order, and the conversions between text and numbers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/powerplant/LString.h"

namespace {

// Takes the length from the string itself and so does not rely on a terminating zero.
std::string Text(const LString& s)
{
    return std::string(reinterpret_cast<const char*>(s.ConstTextPtr()), s.Length());
}

TEST(String, TextIsCutAtTheRoom)
{
    // Longer than the largest room, so each of the three types has to cut it.
    const std::string long300(300, 'x');
    LStr255 s255(long300.c_str());
    LStr63 s63(long300.c_str());
    LStr32 s32(long300.c_str());
    EXPECT_EQ(s255.Length(), 255);
    EXPECT_EQ(s63.Length(), 63);
    EXPECT_EQ(s32.Length(), 32);

    LStr32 joined("0123456789012345678901234567");  // 28
    // After 28 characters there is room for 4 more, so "abcd" is kept and "efgh" is dropped. The
    // string is then full, and the 'z' below changes nothing.
    joined += "abcdefgh";
    EXPECT_EQ(Text(joined), "0123456789012345678901234567abcd");
    joined += 'z';
    EXPECT_EQ(joined.Length(), 32);

    LStr255 big(s63);
    // Source and destination are the same storage, so the append must go by the length from before
    // it began: 63 + 63 = 126.
    big += big;  // appending itself
    EXPECT_EQ(big.Length(), 126);
    const LStr255 sum = LStr255("ab") + "cd" + LStr63("ef");
    EXPECT_EQ(Text(sum), "abcdef");
}

TEST(String, CopiesOwnTheirStorage)
{
    LStr255 a("first");
    LStr255 b(a);
    // Index 1 is the first character. Changing it in the copy must leave the original alone.
    b[1] = 'F';
    EXPECT_EQ(Text(a), "first");
    EXPECT_EQ(Text(b), "First");
    LStr63 c;
    c = a;
    a = "changed";
    EXPECT_EQ(Text(c), "first");
}

TEST(String, FindAndEdit)
{
    LStr255 s("scan-to-scan");
    const unsigned char scan[] = {4, 's', 'c', 'a', 'n'};
    // Positions count from 1, which leaves 0 free to mean not found. A search that starts at 2
    // misses the first "scan" and still reports its find, 9, from the start of the string.
    EXPECT_EQ(s.Find(scan), 1);
    EXPECT_EQ(s.Find(scan, 2), 9);
    EXPECT_EQ(s.ReverseFind(scan), 9);
    EXPECT_EQ(s.Find((unsigned char)'-'), 5);
    EXPECT_EQ(s.Find((unsigned char)'q'), 0);
    EXPECT_TRUE(s.BeginsWith(scan));
    EXPECT_TRUE(s.EndsWith(scan));

    // Counts and positions beyond the text are held to what is there: removing 200 characters from
    // 9 takes just the last four, and inserting at 200 appends.
    struct Case {
        const char* what;
        std::function<void(LString&)> edit;
        const char* expected;
    } cases[] = {
        {"remove middle", [](LString& t) { t.Remove(5, 4); }, "scanscan"},
        {"remove past the end", [](LString& t) { t.Remove(9, 200); }, "scan-to-"},
        {"insert at start", [](LString& t) { t.Insert("[", 1, 1); }, "[scan-to-scan"},
        {"insert past the end appends", [](LString& t) { t.Insert("!", 1, 200); }, "scan-to-scan!"},
        {"replace", [](LString& t) { t.Replace(6, 2, "from", 4); }, "scan-from-scan"},
        {"truncate", [](LString& t) { t.Truncate(4); }, "scan"},
    };
    for (const Case& c : cases) {
        LStr255 t("scan-to-scan");
        c.edit(t);
        EXPECT_EQ(Text(t), c.expected) << c.what;
    }
    LStr32 small("0123456789012345678901234567890");  // 31
    // 31 + 3 makes 34, two more than the room, so the last two characters fall off the end and the
    // inserted text stays whole.
    small.Insert("abc", 3, 1);
    EXPECT_EQ(Text(small), "abc01234567890123456789012345678");
}

TEST(String, ComparisonFollowsTheMacOrder)
{
    // Case only breaks ties: "ABC" comes before "abd" and "apple" before "Banana", but where the
    // letters are the same the capital comes first, so "abc" is greater than "ABC".
    struct Case {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"abc", "abc", 0},  {"abc", "ABC", 1},   {"ABC", "abd", -1}, {"apple", "Banana", -1},
        {"ab", "abc", -1},  {"", "", 0},         {"", "a", -1},      {"Scan", "scan", -1},
    };
    for (const Case& c : cases) {
        const LStr255 a(c.a), b(c.b);
        const int order = a.CompareTo(b);
        // Only the sign of the result is compared, as its size is not part of the promise.
        EXPECT_EQ(order < 0 ? -1 : (order > 0 ? 1 : 0), c.order) << c.a << " vs " << c.b;
        EXPECT_EQ(a == b, c.order == 0) << c.a << " vs " << c.b;
        EXPECT_EQ(a < b, c.order < 0) << c.a << " vs " << c.b;
    }
    EXPECT_TRUE(LStr255("x") == "x");
    EXPECT_TRUE(LStr255("x") != "X");
}

TEST(String, ToolboxNumbers)
{
    struct Case {
        SInt32 number;
        const char* text;
    } cases[] = {{0, "0"}, {-1, "-1"}, {2147483647, "2147483647"}, {-2147483647 - 1, "-2147483648"}};
    // The lowest value is written as -2147483647 - 1 because 2147483648 does not fit an int before
    // the minus is applied.
    for (const Case& c : cases) {
        EXPECT_EQ(Text(LStr255(c.number)), c.text);
        EXPECT_EQ(SInt32(LStr255(c.text)), c.number) << c.text;
    }
    LStr255 s("Item ");
    s.Append(SInt32(12));
    EXPECT_EQ(Text(s), "Item 12");
}

TEST(String, DecimalNumbersWithTheNumberParts)
{
    const NumberParts parts = LString::GetSystemNumberParts();
    const NumFormatStringRec format = LString::GetFreeFormFormat();
    struct Case {
        const char* text;
        long double value;
    } cases[] = {{"12.5", 12.5L}, {"-0.25", -0.25L}, {"1,000.5", 1000.5L}, {"3e2", 300.0L},
                 {"abc", 0.0L}, {"", 0.0L}};
    // Each text is converted twice, with explicit parts and through the plain conversion to
    // double, and both must agree. Text that is empty or not a number gives 0.
    for (const Case& c : cases) {
        const LStr255 text(c.text);
        EXPECT_NEAR(double(LString::StringToLongDouble(text, format, parts)), double(c.value), 1e-9)
            << c.text;
        EXPECT_NEAR(double(text), double(c.value), 1e-9) << c.text;
    }
    const LStr255 written(2.75L, format, parts);
    EXPECT_NEAR(double(written), 2.75, 1e-12);
}

TEST(String, LocalisedDecimalPoint)
{
    // A comma as the decimal point and a full stop between thousands.
    NumberParts parts = LString::GetSystemNumberParts();
    // The token codes count from 1 and the array from 0, hence the - 1. The parts are a local
    // copy, so the swapped marks stay within this test.
    parts.data[tokDecPoint - 1] = WideChar{{',', 0}};
    parts.data[tokThousands - 1] = WideChar{{'.', 0}};
    NumFormatStringRec format{};
    const unsigned char empty[1] = {0};
    StringToFormatRec(empty, &parts, &format);  // the free-form record
    EXPECT_NEAR(double(LString::StringToLongDouble(LStr255("12,5"), format, parts)), 12.5, 1e-12);
    // The full stop is skipped as a thousands mark and the comma starts the fraction, giving
    // 1000.25.
    EXPECT_NEAR(double(LString::StringToLongDouble(LStr255("1.000,25"), format, parts)), 1000.25,
                1e-12);
    const LStr255 written(0.5L, format, parts);
    // Looks only for the comma, so the rest of the written form is left open.
    EXPECT_NE(written.Find((unsigned char)','), 0);
}

TEST(String, FourCharCodesAndPascalHelpers)
{
    LStr255 code;
    code.AssignFourCharCode('nilP');
    EXPECT_EQ(Text(code), "nilP");
    EXPECT_EQ(code.ToFourCharCode(), FourCharCode('nilP'));
    // A code shorter than four characters is filled up with spaces on the right.
    EXPECT_EQ(LStr255("ab").ToFourCharCode(), FourCharCode('ab  '));

    Str255 dest;
    const unsigned char hello[] = {5, 'h', 'e', 'l', 'l', 'o'};
    LString::CopyPStr(hello, dest, 4);  // room for 3 characters
    EXPECT_EQ(dest[0], 3);
    // The room of 6 includes the length byte, so 5 characters fit. Three are there already and
    // only "he" is added, which makes "helhe".
    LString::AppendPStr(dest, hello, 6);
    EXPECT_EQ(dest[0], 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(dest + 1), 5), "helhe");
}

} // namespace
