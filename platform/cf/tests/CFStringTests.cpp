// CFString: encodings, Pascal and C strings, comparison, search, formatting.

#include "platform/cf/tests/CFTestSupport.h"

#include <gtest/gtest.h>

#include <climits>

using cftest::CF;
using cftest::Chars;
using cftest::Str;
using cftest::Utf8;

namespace {

// The tests build CFStrings from bytes, C strings, Pascal strings or formats and compare the
// result as UTF-8 or as UTF-16 units. Tables of cases drive those that differ only in data, such
// as Decoding, which pairs bytes and an encoding with the units expected. Lengths and ranges count
// UTF-16 units, while buffer sizes count bytes, and several tests rest on that difference. Failing
// input gives null or false, or leaves a string unchanged, and this is checked beside the good
// cases.
struct Decoding {
    const char* bytes;
    CFStringEncoding encoding;
    std::u16string chars;
};

TEST(CFString, DecodesEachEncodingToUnicode)
{
    const Decoding cases[] = {
        {"caf\xE9", kCFStringEncodingISOLatin1, u"caf\u00E9"},
        {"caf\x8E", kCFStringEncodingMacRoman, u"caf\u00E9"},
        {"caf\xC3\xA9", kCFStringEncodingUTF8, u"caf\u00E9"},
        {"\xDB", kCFStringEncodingMacRoman, u"\u20AC"},
        {"\xF0", kCFStringEncodingMacRoman, u"\uF8FF"},
        {"\xC9\xCA\xA5", kCFStringEncodingMacRoman, u"\u2026\u00A0\u2022"},
        {"\x80\x99", kCFStringEncodingWindowsLatin1, u"\u20AC\u2122"},
        {"\xF0\x9F\x98\x80", kCFStringEncodingUTF8, u"\U0001F600"},
        {"\xEF\xBB\xBFok", kCFStringEncodingUTF8, u"ok"},
        {"plain", kCFStringEncodingASCII, u"plain"},
    };
    for (const Decoding& c : cases) {
        CF<CFStringRef> s(CFStringCreateWithCString(nullptr, c.bytes, c.encoding));
        // Stops the test on null, because Chars asks for the length without a check of its own.
        ASSERT_TRUE(s) << c.bytes;
        EXPECT_EQ(Chars(s), c.chars) << c.bytes;
        // U+1F600 lies outside the basic plane and takes a surrogate pair, so its length is 2.
        EXPECT_EQ(CFStringGetLength(s), CFIndex(c.chars.size()));
    }
}

TEST(CFString, RefusesBytesInvalidInTheEncoding)
{
    // Decoded naively, C0 AF would give 0x2F, ED A0 80 would give 0xD800 and F4 90 80 80 would
    // give 0x110000. Each has the right bit pattern but is forbidden in UTF-8.
    const std::pair<const char*, CFStringEncoding> cases[] = {
        {"\xC3", kCFStringEncodingUTF8},              // cut short
        {"\xC0\xAF", kCFStringEncodingUTF8},          // overlong '/'
        {"\xED\xA0\x80", kCFStringEncodingUTF8},      // a surrogate
        {"\xF4\x90\x80\x80", kCFStringEncodingUTF8},  // past U+10FFFF
        {"\xFF", kCFStringEncodingUTF8},
        {"\xE9", kCFStringEncodingASCII},
        {"\x81", kCFStringEncodingWindowsLatin1},  // not in the code page
        {"x", 0x12345},                            // no such encoding
    };
    for (const auto& [bytes, encoding] : cases)
        EXPECT_EQ(CFStringCreateWithCString(nullptr, bytes, encoding), nullptr) << bytes;
    EXPECT_EQ(CFStringCreateWithCString(nullptr, nullptr, kCFStringEncodingUTF8), nullptr);
}

TEST(CFString, EveryMacRomanByteSurvivesTheTripThroughUtf8)
{
    // Starts at 1 because a zero byte would end the C string.
    for (int b = 1; b < 256; ++b) {
        char one[2] = {char(b), 0};
        CF<CFStringRef> roman(CFStringCreateWithCString(nullptr, one, kCFStringEncodingMacRoman));
        ASSERT_TRUE(roman);
        std::string utf8 = Utf8(roman);
        CF<CFStringRef> again(Str(utf8));
        char back[4] = {0};
        ASSERT_TRUE(CFStringGetCString(again, back, sizeof back, kCFStringEncodingMacRoman)) << b;
        // Plain char may be signed, so 0x8E could compare as a negative number without the cast.
        EXPECT_EQ(UInt8(back[0]), b);
        EXPECT_EQ(back[1], 0);
    }
}

TEST(CFString, CStringNeedsRoomAndARepresentableText)
{
    CF<CFStringRef> s(Str("caf\u00E9 \u20AC"));
    char buffer[16];
    // Three letters take 3 bytes, the accented one 2, the space 1 and the euro sign 3, which makes
    // 9.
    EXPECT_TRUE(CFStringGetCString(s, buffer, 10, kCFStringEncodingUTF8));  // 9 bytes + NUL
    EXPECT_STREQ(buffer, "caf\u00E9 \u20AC");
    // One byte short. The call leaves an empty string and not a cut one, so a caller that ignores
    // the result reads no half character.
    EXPECT_FALSE(CFStringGetCString(s, buffer, 9, kCFStringEncodingUTF8));
    EXPECT_STREQ(buffer, "");
    // MacRoman has both special characters, at one byte each, so the same text needs only 6 bytes
    // and the NUL.
    EXPECT_TRUE(CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingMacRoman));
    EXPECT_STREQ(buffer, "caf\x8E \xDB");
    EXPECT_FALSE(CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingISOLatin1));  // no euro sign
    EXPECT_FALSE(CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingASCII));
}

TEST(CFString, PascalStringsHoldAtMost255Bytes)
{
    // The leading 5 counts the bytes that follow it; the rest of the array is not part of the
    // string.
    Str255 pascal = {5, 'M', 'a', 'c', ' ', 0x8E};
    CF<CFStringRef> s(CFStringCreateWithPascalString(nullptr, pascal, kCFStringEncodingMacRoman));
    EXPECT_EQ(Utf8(s), "Mac \u00E9");
    Str255 out;
    ASSERT_TRUE(CFStringGetPascalString(s, out, sizeof out, kCFStringEncodingUTF8));
    // The length byte counts encoded bytes: four for Mac and the space, and two for the accented
    // letter in UTF-8.
    EXPECT_EQ(out[0], 6);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 1), 6), "Mac \u00E9");
    // Str15 has 16 bytes, one of them for the length, so 16 characters are one too many.
    Str15 small;
    EXPECT_FALSE(CFStringGetPascalString(CF<CFStringRef>(Str(std::string(16, 'x'))), small, sizeof small,
                                         kCFStringEncodingUTF8));
    EXPECT_TRUE(CFStringGetPascalString(CF<CFStringRef>(Str(std::string(255, 'x'))), out, sizeof out,
                                        kCFStringEncodingUTF8));
    EXPECT_EQ(out[0], 255);
    // The length byte ends at 255, so 256 characters cannot be stored.
    EXPECT_FALSE(CFStringGetPascalString(CF<CFStringRef>(Str(std::string(256, 'x'))), out, sizeof out,
                                         kCFStringEncodingUTF8));
}

TEST(CFString, ConstantStringsAreSharedAndIgnoreReleases)
{
    CFStringRef a = CFSTR("Korvex");
    EXPECT_EQ(a, CFSTR("Korvex"));
    // Neither release has a retain to match. Only a constant string takes this; one that was
    // created would be freed and then used.
    CFRelease(a);
    CFRelease(a);
    EXPECT_EQ(Utf8(a), "Korvex");
    CF<CFStringRef> made(Str("Korvex"));
    EXPECT_TRUE(CFEqual(a, made));
    // Equal strings must hash alike, or a constant could not find a dictionary entry stored under
    // a string made at run time.
    EXPECT_EQ(CFHash(a), CFHash(made));
    EXPECT_EQ(CFGetTypeID(a), CFStringGetTypeID());
}

TEST(CFString, CompareFollowsTheOptions)
{
    struct Case {
        const char* a;
        const char* b;
        CFOptionFlags options;
        CFComparisonResult expected;
    };
    // Without options the units decide: A (0x41) comes before a (0x61), and file10 before file9
    // because 1 is less than 9. Numeric comparison takes a run of digits as one number, so 10 is
    // greater than 9, and 007 equals 7. Ignoring case works beyond ASCII too.
    const Case cases[] = {
        {"abc", "abd", 0, kCFCompareLessThan},
        {"abc", "abc", 0, kCFCompareEqualTo},
        {"ab", "a", 0, kCFCompareGreaterThan},
        {"ABC", "abc", 0, kCFCompareLessThan},
        {"ABC", "abc", kCFCompareCaseInsensitive, kCFCompareEqualTo},
        {"\u00C9t\u00C9", "\u00E9t\u00E9", kCFCompareCaseInsensitive, kCFCompareEqualTo},
        {"file10", "file9", 0, kCFCompareLessThan},
        {"file10", "file9", kCFCompareNumerically, kCFCompareGreaterThan},
        {"file007", "file7", kCFCompareNumerically, kCFCompareEqualTo},
        {"/Applications/Hollin.app", "/applications/hollin.app", kCFCompareLocalized | kCFCompareCaseInsensitive,
         kCFCompareEqualTo},
        {"/Applications/Hollin.app", "/Applications/Other.app", kCFCompareLocalized, kCFCompareLessThan},
    };
    for (const Case& c : cases) {
        CF<CFStringRef> a(Str(c.a)), b(Str(c.b));
        EXPECT_EQ(CFStringCompare(a, b, c.options), c.expected) << c.a << " vs " << c.b;
    }
}

TEST(CFString, FindsPrefixesSuffixesAndSubstrings)
{
    CF<CFStringRef> s(Str("Velmora 5710K scanner"));
    EXPECT_TRUE(CFStringHasPrefix(s, CFSTR("Velmora")));
    EXPECT_FALSE(CFStringHasPrefix(s, CFSTR("velmora")));
    EXPECT_TRUE(CFStringHasSuffix(s, CFSTR("scanner")));
    // The word and its space take indexes 0 to 7, so the match starts at 8. Its range is used
    // again below to cut out the text in its original case.
    CFRange r = CFStringFind(s, CFSTR("5710k"), kCFCompareCaseInsensitive);
    EXPECT_EQ(r.location, 8);
    EXPECT_EQ(r.length, 5);
    // The last n is the second one in scanner, which starts at 14.
    EXPECT_EQ(CFStringFind(s, CFSTR("n"), kCFCompareBackwards).location, 18);
    // Anchored allows a match only at the start. Together with backwards it allows one only at the
    // end.
    EXPECT_EQ(CFStringFind(s, CFSTR("scanner"), kCFCompareAnchored).location, kCFNotFound);
    EXPECT_EQ(CFStringFind(s, CFSTR("scanner"), kCFCompareAnchored | kCFCompareBackwards).location, 14);
    CF<CFStringRef> sub(CFStringCreateWithSubstring(nullptr, s, r));
    EXPECT_EQ(Utf8(sub), "5710K");
    // The text has 21 units and the range would end at 28, so the result is null rather than a
    // shorter string.
    EXPECT_EQ(CFStringCreateWithSubstring(nullptr, s, CFRangeMake(18, 10)), nullptr);
}

TEST(CFString, FormatsTheConversionsTheDriverUses)
{
    SInt32 dpi = 1200;
    CF<CFNumberRef> number(CFNumberCreate(nullptr, kCFNumberSInt32Type, &dpi));
    double gammaValue = 2.2;
    CF<CFNumberRef> gamma(CFNumberCreate(nullptr, kCFNumberDoubleType, &gammaValue));
    struct Case {
        // Each row owns one reference, which the loop below releases.
        CFStringRef made;
        const char* expected;
    };
    // The short conversion keeps the low 16 bits: 70000 - 65536 is 4464. A negative precision
    // counts as none, so the whole text appears; a negative width of -3 means left-aligned in 3
    // columns. A lone percent sign at the end is copied as it stands.
    const Case cases[] = {
        {CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%d items"), 3), "3 items"},
        {CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@ at %@ dpi"), CFSTR("Scan"), number.get()),
         "Scan at 1200 dpi"},
        {CFStringCreateWithFormat(nullptr, nullptr, CFSTR("gamma %@"), gamma.get()), "gamma 2.2"},
        {CFStringCreateWithFormat(nullptr, nullptr, CFSTR("[%s]"), "caf\u00E9"), "[caf\u00E9]"},
        {CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%5.2f|%-4d|%04x"), 3.14159, 7, 255u), " 3.14|7   |00ff"},
        {CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%ld %lld %hd %u"), 123456789012L, -5LL, 70000, 4000000000u),
         "123456789012 -5 4464 4000000000"},
        {CFStringCreateWithFormat(nullptr, nullptr, CFSTR("100%% %C"), 0x20AC), "100% \u20AC"},
        {CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@"), nullptr), "(null)"},
        {CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%*d|%.*s"), 4, 9, 2, "abcdef"), "   9|ab"},
        {CFStringCreateWithFormat(nullptr, nullptr, CFSTR("cut %"), 1), "cut %"},
        {CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%.*s|%-*d|"), -1, "all", -3, 5), "all|5  |"},
    };
    for (const Case& c : cases) {
        // EXPECT and not ASSERT, so that a mismatch still reaches the release and the remaining
        // rows.
        EXPECT_EQ(Utf8(c.made), c.expected);
        CFRelease(c.made);
    }
    int ignored = 0;
    // The n conversion prints nothing and does not write through its pointer, so the variable
    // keeps its 0.
    CF<CFStringRef> n(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("a%nb"), &ignored));
    EXPECT_EQ(Utf8(n), "ab");
    EXPECT_EQ(ignored, 0);
    // A width taken from the arguments is limited: instead of two billion units the result has
    // 4096.
    CF<CFStringRef> wide(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%*d"), 2000000000, 1));
    EXPECT_EQ(CFStringGetLength(wide), 4096);
}

TEST(CFString, MutableStringsChangeInPlace)
{
    CF<CFMutableStringRef> s(CFStringCreateMutable(nullptr, 0));
    CFStringAppendCString(s, "Sol", kCFStringEncodingUTF8);
    // Source and target are the same object, so the text to add must not be disturbed while the
    // string grows.
    CFStringAppend(s, s);
    EXPECT_EQ(Utf8(s), "SolSol");
    Str255 pascal = {3, 'l', 'a', 'r'};
    CFStringAppendPascalString(s, pascal, kCFStringEncodingMacRoman);
    // The string is SolSollar by now, and index 3 falls between its two parts.
    CFStringInsert(s, 3, CFSTR("-"));
    EXPECT_EQ(Utf8(s), "Sol-Sollar");
    CFStringDelete(s, CFRangeMake(0, 4));
    CFStringUppercase(s, nullptr);
    EXPECT_EQ(Utf8(s), "SOLLAR");
    CFStringAppendFormat(s, nullptr, CFSTR(" %d"), 2);
    EXPECT_EQ(Utf8(s), "SOLLAR 2");
    // The start is valid, but 5 + 100 passes the length of 8, and the range is not trimmed.
    CFStringDelete(s, CFRangeMake(5, 100));  // out of range: unchanged
    EXPECT_EQ(Utf8(s), "SOLLAR 2");
    // Constant and immutable strings do not change.
    CFStringAppend(const_cast<CFMutableStringRef>(CFSTR("fixed")), CFSTR("!"));
    EXPECT_EQ(Utf8(CFSTR("fixed")), "fixed");
}

TEST(CFString, NumbersFromText)
{
    // Leading spaces are skipped and reading stops at the first character that is no digit.
    EXPECT_EQ(CFStringGetIntValue(CF<CFStringRef>(Str("  42abc"))), 42);
    EXPECT_EQ(CFStringGetIntValue(CF<CFStringRef>(Str("-7"))), -7);
    // Too large for 32 bits: the result stays at the limit instead of wrapping round.
    EXPECT_EQ(CFStringGetIntValue(CF<CFStringRef>(Str("99999999999"))), INT_MAX);
    EXPECT_EQ(CFStringGetIntValue(CF<CFStringRef>(Str("x"))), 0);
    EXPECT_DOUBLE_EQ(CFStringGetDoubleValue(CF<CFStringRef>(Str(" 2.5e2"))), 250.0);
}

TEST(CFString, BytesStopWhereTheBufferEnds)
{
    CF<CFStringRef> s(Str("a\u00E9b"));
    UInt8 buffer[3];
    CFIndex used = 0;
    // The text needs 1 + 2 + 1 bytes in UTF-8. After two characters the 3 bytes are used up; the
    // result counts characters, and used counts bytes.
    EXPECT_EQ(CFStringGetBytes(s, CFRangeMake(0, 3), kCFStringEncodingUTF8, 0, false, buffer, 3, &used), 2);
    EXPECT_EQ(used, 3);
    // The loss byte stands in for the character ASCII lacks, so the conversion goes on to the end.
    EXPECT_EQ(CFStringGetBytes(s, CFRangeMake(0, 3), kCFStringEncodingASCII, '?', false, buffer, 3, &used), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 3), "a?b");
    // With a loss byte of 0 the conversion stops before the first character that does not fit the
    // encoding. A null buffer only measures, so the size of 0 is no limit.
    EXPECT_EQ(CFStringGetBytes(s, CFRangeMake(0, 3), kCFStringEncodingASCII, 0, false, nullptr, 0, &used), 1);
    EXPECT_EQ(used, 1);
}

TEST(CFString, SplitsAndJoins)
{
    // Two separators in a row enclose an empty item, which is kept, so joining gives as many
    // separators as there were.
    CF<CFArrayRef> parts(CFStringCreateArrayBySeparatingStrings(nullptr, CFSTR("a:b::c"), CFSTR(":")));
    ASSERT_EQ(CFArrayGetCount(parts), 4);
    EXPECT_EQ(Utf8(CFArrayGetValueAtIndex(parts, 2)), "");
    CF<CFStringRef> joined(CFStringCreateByCombiningStrings(nullptr, parts, CFSTR("/")));
    EXPECT_EQ(Utf8(joined), "a/b//c");
}

} // namespace
