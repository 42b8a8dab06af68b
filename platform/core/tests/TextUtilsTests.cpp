#include "platform/core/IntlResources.h"
#include "platform/core/PascalStrings.h"
#include "platform/core/TextUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

struct P {
    Str255 s;
    explicit P(const std::string& text) { SetPascalString(s, text); }
};

// MacRoman: \x8E é, \x83 É, \x87 á, \xE7 Á, \x9A ö, \x85 Ö, \xBF ø, \xAF Ø, \xA7 ß, \xBE æ, \xAE Æ.
TEST(TextUtils, EqualStringCaseAndDiacriticTable)
{
    struct Case {
        const char* a;
        const char* b;
        bool caseSens, diacSens, equal;
    } cases[] = {
        {"Scanner", "Scanner", true, true, true},
        {"Scanner", "scanner", true, true, false},
        {"Scanner", "scanner", false, true, true},
        {"caf\x8E", "caf\x83", false, true, true},   // é and É differ only in case
        {"caf\x8E", "caf\x83", true, true, false},
        {"caf\x8E", "cafe", false, true, false},     // the accent counts
        {"caf\x8E", "cafe", true, false, true},      // ... unless diacritics are ignored
        {"caf\x83", "cafe", true, false, false},     // É stripped is E, still not e
        {"caf\x83", "cafe", false, false, true},
        {"\x87", "\xE7", false, true, true},         // á / Á
        {"\x9A", "O", false, false, true},           // ö ~ O
        {"\xBF", "\xAF", false, true, true},         // ø / Ø
        {"\xBF", "o", true, false, true},            // ø stripped is o
        {"\xBE", "\xAE", false, true, true},         // æ / Æ
        {"\xBE", "ae", false, false, false},         // a ligature is not two letters
        {"\xA7", "SS", false, false, false},         // ß has no upper case here
        {"", "", true, true, true},
        {"abc", "ab", false, false, false},          // lengths differ
        {"[", "{", false, false, false},             // only letters fold
    };
    for (const Case& c : cases) {
        P a(c.a), b(c.b);
        EXPECT_EQ(bool(EqualString(a.s, b.s, c.caseSens, c.diacSens)), c.equal)
            << c.a << " / " << c.b << " case " << c.caseSens << " diac " << c.diacSens;
        EXPECT_EQ(bool(EqualString(b.s, a.s, c.caseSens, c.diacSens)), c.equal) << "symmetric";
    }
}

TEST(TextUtils, RelStringOrdersByBaseLetterThenAccentThenCase)
{
    struct Case {
        const char* a;
        const char* b;
        bool caseSens, diacSens;
        int expected;
    } cases[] = {
        {"apple", "banana", true, true, -1},
        {"Banana", "apple", false, false, 1},
        {"Banana", "apple", true, true, 1},        // base letters first, not byte order
        {"caf\x8E", "cafe", false, false, 0},
        {"cafe", "caf\x8E", false, true, -1},      // plain before accented
        {"caf\x8E", "cafz", true, true, -1},       // é sorts with e, before z
        {"A", "a", true, true, -1},                // upper before lower
        {"a", "A", false, true, 0},
        {"ab", "abc", true, true, -1},
        {"", "", true, true, 0},
    };
    for (const Case& c : cases) {
        P a(c.a), b(c.b);
        EXPECT_EQ(RelString(a.s, b.s, c.caseSens, c.diacSens), c.expected) << c.a << " / " << c.b;
        EXPECT_EQ(RelString(b.s, a.s, c.caseSens, c.diacSens), -c.expected) << "antisymmetric";
    }
    P x("Film"), y("film");
    EXPECT_EQ(IdenticalString(x.s, x.s, nullptr), 0);
    EXPECT_EQ(IdenticalString(x.s, y.s, nullptr), 1);
}

TEST(TextUtils, UpperStringAndTextCase)
{
    P s("caf\x8E \x9A\xBF \xA7-x");
    UpperString(s.s, true);
    EXPECT_EQ(PascalToString(s.s), "CAF\x83 \x85\xAF \xA7-X");
    UpperString(s.s, false);
    EXPECT_EQ(PascalToString(s.s), "CAFE OO \xA7-X");

    char text[] = "\x83t\x83";
    LowercaseText(text, 3, smRoman);
    EXPECT_STREQ(text, "\x8Et\x8E");
    UppercaseText(text, 3, smRoman);
    EXPECT_STREQ(text, "\x83T\x83");
    StripDiacritics(text, 3, smRoman);
    EXPECT_STREQ(text, "ETE");
    UppercaseText(nullptr, 5, smRoman);
    UppercaseText(text, -1, smRoman);
}

TEST(TextUtils, NumToStringEdges)
{
    struct Case {
        SInt32 n;
        const char* text;
    } cases[] = {
        {0, "0"}, {7, "7"}, {-1, "-1"}, {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"},
    };
    for (const Case& c : cases) {
        Str255 s;
        NumToString(c.n, s);
        EXPECT_EQ(PascalToString(s), c.text);
        SInt32 back = 12345;
        StringToNum(s, &back);
        EXPECT_EQ(back, c.n) << c.text;
    }
}

TEST(TextUtils, StringToNumIsTheUncheckedToolboxConversion)
{
    struct Case {
        const char* text;
        SInt32 expected;
    } cases[] = {
        {"", 0},
        {"-", 0},
        {"+42", 42},
        {"-42", -42},
        {"007", 7},
        {"2:", 30},                      // ':' is 0x3A: digit 10
        {"1a", 11},                      // 'a' is 0x61: digit 1
        {" 5", 5},                       // ' ' is 0x20: digit 0
        {"2147483648", INT32_MIN},       // wraps
        {"-2147483648", INT32_MIN},
        {"4294967297", 1},
        {"--1", -131},                   // one sign is read; the second - (0x2D) is digit 13
    };
    for (const Case& c : cases) {
        P s(c.text);
        SInt32 n = 999;
        StringToNum(s.s, &n);
        EXPECT_EQ(n, c.expected) << '"' << c.text << '"';
    }
    P longDigits(std::string(255, '9'));
    SInt32 n = 0;
    StringToNum(longDigits.s, &n);  // wraps many times without undefined behaviour
    StringToNum(nullptr, &n);
    EXPECT_EQ(n, 0);
    StringToNum(longDigits.s, nullptr);
}

}  // namespace
