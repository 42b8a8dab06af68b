// XML property lists: a round trip of every type, mutability, and damaged input.

#include "platform/cf/tests/CFTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using cftest::CF;
using cftest::Str;
using cftest::Utf8;

namespace {

// Turns property lists into XML and back and compares the two sides, then gives parser and writer
// input they must refuse. Parse and Write wrap the two CoreFoundation calls in std::string; Parse
// answers a reference the caller must release, or null with a reason in error if one was asked
// for, and Write answers an empty string when the writer refuses. Text goes in with its length, so
// zero bytes reach the parser. Several tests rely on Wrap for the surrounding document and on null
// as the sign of refusal.
CFPropertyListRef Parse(const std::string& text, CFOptionFlags options = kCFPropertyListImmutable,
                        std::string* error = nullptr)
{
    CF<CFDataRef> data(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text.data()), CFIndex(text.size())));
    CFStringRef why = nullptr;
    CFPropertyListRef plist = CFPropertyListCreateFromXMLData(nullptr, data, options, &why);
    if (error)
        *error = why ? Utf8(why) : "";
    if (why)
        CFRelease(why);
    return plist;
}

// The line break after the closing tag matters to EveryCutAndEveryDamagedByteOfAGoodFileIsSafe,
// which counts on exactly one character that can be cut off the end without damage.
std::string Wrap(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

std::string Write(CFPropertyListRef plist)
{
    CF<CFDataRef> data(CFPropertyListCreateXMLData(nullptr, plist));
    if (!data)
        return "";
    return std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), size_t(CFDataGetLength(data)));
}

TEST(PropertyList, EveryTypeSurvivesARoundTrip)
{
    CF<CFMutableDictionaryRef> dict(
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    // This is -(2^53 + 1), just past the range where a double holds every whole number: passing
    // through one would change the last digit from 3 to 2.
    SInt64 big = -9007199254740993LL;
    // 0.1 has no exact binary form, so the writer must print enough digits to get the same double
    // back; infinity below needs a spelling of its own.
    double real = 0.1;
    double infinite = INFINITY;
    CF<CFNumberRef> n1(CFNumberCreate(nullptr, kCFNumberSInt64Type, &big));
    CF<CFNumberRef> n2(CFNumberCreate(nullptr, kCFNumberDoubleType, &real));
    CF<CFNumberRef> n3(CFNumberCreate(nullptr, kCFNumberDoubleType, &infinite));
    CF<CFStringRef> text(Str("<Velmora> & \"caf\u00E9\" \U0001F600\n\ttabs"));
    const UInt8 bytes[] = {0, 1, 2, 0xFF, 0xFE, 0x80, 7};
    CF<CFDataRef> data(CFDataCreate(nullptr, bytes, sizeof bytes));
    CF<CFDateRef> date(CFDateCreate(nullptr, 123456789.0));
    CF<CFMutableArrayRef> array(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    CFArrayAppendValue(array, kCFBooleanTrue);
    CFArrayAppendValue(array, kCFBooleanFalse);
    CF<CFArrayRef> emptyArray(CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks));
    CFArrayAppendValue(array, emptyArray);
    CFDictionarySetValue(dict, CFSTR("integer"), n1);
    CFDictionarySetValue(dict, CFSTR("real"), n2);
    CFDictionarySetValue(dict, CFSTR("infinite"), n3);
    CFDictionarySetValue(dict, CFSTR("text & <key>"), text);
    CFDictionarySetValue(dict, CFSTR("data"), data);
    CFDictionarySetValue(dict, CFSTR("date"), date);
    CFDictionarySetValue(dict, CFSTR("array"), array);
    CF<CFDictionaryRef> emptyDict(
        CFDictionaryCreate(nullptr, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    CFDictionarySetValue(dict, CFSTR("empty"), emptyDict);

    std::string xml = Write(dict);
    ASSERT_FALSE(xml.empty());
    EXPECT_NE(xml.find("<key>text &amp; &lt;key&gt;</key>"), std::string::npos);
    // data was put in before array, so this order comes from sorting the keys, not from insertion.
    // A fixed order also helps the second Write below to match byte for byte.
    EXPECT_LT(xml.find("<key>array</key>"), xml.find("<key>data</key>"));  // keys in order
    std::string error;
    CF<CFPropertyListRef> back(Parse(xml, kCFPropertyListImmutable, &error));
    ASSERT_TRUE(back) << error;
    EXPECT_TRUE(CFEqual(back, dict)) << xml;
    EXPECT_EQ(Write(back), xml);  // stable output
}

TEST(PropertyList, ReadsTheFormsOtherWritersUse)
{
    std::string error;
    // The text opens with a UTF-8 byte order mark, then has a document type and a comment, which
    // the parser must skip. Other things it must accept are a hexadecimal integer with spaces
    // around it, an exponent, an empty element, and base64 broken over lines.
    CF<CFPropertyListRef> plist(Parse(
        "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<!-- a comment -->\n<plist version=\"1.0\"><dict>\n"
        "<key>hex</key><integer> 0x1F </integer>\n"
        "<key>neg</key><integer>-12</integer>\n"
        "<key>exp</key><real>1e3</real>\n"
        "<key>text</key><string>a&#233;&#x20AC;<![CDATA[<raw>]]><!-- c --></string>\n"
        "<key>empty</key><string/>\n"
        "<key>data</key><data>\n  AAEC\n  /w==\n</data>\n"
        "<key>date</key><date>2001-01-01T00:01:00Z</date>\n"
        "</dict></plist>",
        kCFPropertyListImmutable, &error));
    ASSERT_TRUE(plist) << error;
    auto dict = static_cast<CFDictionaryRef>(plist.get());
    SInt32 value = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(dict, CFSTR("hex"))), kCFNumberSInt32Type, &value);
    EXPECT_EQ(value, 31);
    CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(dict, CFSTR("neg"))), kCFNumberSInt32Type, &value);
    EXPECT_EQ(value, -12);
    // Character references 233 and 0x20AC give é and €, the CDATA part is taken literally, and the
    // comment inside the string adds nothing.
    EXPECT_EQ(Utf8(CFDictionaryGetValue(dict, CFSTR("text"))), "a\u00E9\u20AC<raw>");
    EXPECT_EQ(Utf8(CFDictionaryGetValue(dict, CFSTR("empty"))), "");
    auto data = static_cast<CFDataRef>(CFDictionaryGetValue(dict, CFSTR("data")));
    ASSERT_EQ(CFDataGetLength(data), 4);
    // AAEC holds the bytes 0 1 2 and /w== the single byte 0xFF, which makes 4 with the line breaks
    // ignored.
    EXPECT_EQ(CFDataGetBytePtr(data)[3], 0xFF);
    EXPECT_DOUBLE_EQ(CFDateGetAbsoluteTime(static_cast<CFDateRef>(CFDictionaryGetValue(dict, CFSTR("date")))), 60.0);
    EXPECT_EQ(CFGetTypeID(CFDictionaryGetValue(dict, CFSTR("exp"))), CFNumberGetTypeID());
}

TEST(PropertyList, MutabilityOptions)
{
    const std::string xml = Wrap("<dict><key>list</key><array><string>a</string></array></dict>");
    CF<CFPropertyListRef> fixed(Parse(xml, kCFPropertyListImmutable));
    auto fixedList = static_cast<CFMutableArrayRef>(
        const_cast<void*>(CFDictionaryGetValue(static_cast<CFDictionaryRef>(fixed.get()), CFSTR("list"))));
    // Appending to an array parsed as immutable is ignored, so the cast does not make it writable
    // and the count stays 1.
    CFArrayAppendValue(fixedList, CFSTR("b"));
    EXPECT_EQ(CFArrayGetCount(fixedList), 1);

    CF<CFPropertyListRef> open(Parse(xml, kCFPropertyListMutableContainersAndLeaves));
    auto list = static_cast<CFMutableArrayRef>(
        const_cast<void*>(CFDictionaryGetValue(static_cast<CFDictionaryRef>(open.get()), CFSTR("list"))));
    CFArrayAppendValue(list, CFSTR("b"));
    EXPECT_EQ(CFArrayGetCount(list), 2);
    CFStringAppend(static_cast<CFMutableStringRef>(const_cast<void*>(CFArrayGetValueAtIndex(list, 0))), CFSTR("!"));
    EXPECT_EQ(Utf8(CFArrayGetValueAtIndex(list, 0)), "a!");
}

TEST(PropertyList, DamagedInputAnswersAnErrorNeverACrash)
{
    // Some entries are wrong only in their value: 99999999999999999999999 is past 64 bits, a
    // single base64 character carries 6 bits and no whole byte, month 13 does not exist, character
    // 0 and the surrogate 0xD800 are not allowed in XML, and 0xC3 is a UTF-8 lead byte with no
    // valid byte after it. Others break the structure, such as a key without a value, two top
    // values, or text after the closing tag.
    const char* const damaged[] = {
        "",
        "not xml at all",
        "<plist version=\"1.0\">",
        "<plist><dict><key>a</key></dict></plist>",
        "<plist><dict><string>no key</string></dict></plist>",
        "<plist><dict><key>a</key><string>x</string>",
        "<plist><array><string>unclosed</array></plist>",
        "<plist><integer>12x</integer></plist>",
        "<plist><integer>99999999999999999999999</integer></plist>",
        "<plist><integer></integer></plist>",
        "<plist><real>1.5.2</real></plist>",
        "<plist><data>@@@@</data></plist>",
        "<plist><data>A</data></plist>",
        "<plist><date>yesterday</date></plist>",
        "<plist><date>2001-13-01T00:00:00Z</date></plist>",
        "<plist><string>&bogus;</string></plist>",
        "<plist><string>&#0;</string></plist>",
        "<plist><string>&#xD800;</string></plist>",
        "<plist><string>\xC3</string></plist>",
        "<plist><string><b>bold</b></string></plist>",
        "<plist><key>lonely</key></plist>",
        "<plist><mystery/></plist>",
        "<plist><string>a</string><string>b</string></plist>",
        "<plist><true>yes</true></plist>",
        "<plist></plist>",
        "<plist/>",
        "<plist><string>x</string></plist> trailing",
        "<!-- unterminated",
        "<plist><string attr=\"unterminated></string></plist>",
        "<plist><dict><key>a</key><string>1</string></dict><",
    };
    for (const char* text : damaged) {
        std::string error;
        CFPropertyListRef plist = Parse(text, kCFPropertyListImmutable, &error);
        EXPECT_EQ(plist, nullptr) << text;
        EXPECT_FALSE(error.empty()) << text;
        if (plist)
            CFRelease(plist);
    }
    EXPECT_EQ(CFPropertyListCreateFromXMLData(nullptr, nullptr, 0, nullptr), nullptr);
}

TEST(PropertyList, EveryCutAndEveryDamagedByteOfAGoodFileIsSafe)
{
    const std::string good = Wrap(
        "<dict><key>CFBundleIdentifier</key><string>com.frameworks.lumivast1020.tarvo</string>"
        "<key>CFPlugInTypes</key><dict><key>A1B2C3D4-E5F6-4789-8ABC-DEF012345678</key>"
        "<array><string>4B2D3A10-5E6F-4C21-9A3B-7D8E9F0A1B2C</string></array></dict>"
        "<key>n</key><integer>-42</integer><key>r</key><real>2.5</real><key>d</key><data>AAECAw==</data>"
        "<key>t</key><date>2020-02-29T12:00:00Z</date><key>e</key><string>&lt;&#x20AC;</string>"
        "<key>x</key><true/></dict>");
    CF<CFPropertyListRef> whole(Parse(good));
    ASSERT_TRUE(whole);
    // Only the whole text, and the text without its last line break, is a property list.
    for (size_t cut = 0; cut + 1 < good.size(); ++cut) {
        // The loop ends at size - 2, which cuts off the line break and the last bracket. At size -
        // 1 only the line break would be missing, and that text still parses.
        CFPropertyListRef plist = Parse(good.substr(0, cut));
        EXPECT_EQ(plist, nullptr) << cut;
        if (plist)
            CFRelease(plist);
    }
    for (size_t at = 0; at < good.size(); ++at) {
        for (char c : {'<', '>', '&', '/', '\0', '"', char(0xC3)}) {
            std::string damaged = good;
            damaged[at] = c;
            // Some replacements leave a valid list, such as a slash in place of a letter inside a
            // string, so the result is not checked; the point is that parsing returns, and
            // whatever it made is released.
            CFPropertyListRef plist = Parse(damaged);
            if (plist)
                CFRelease(plist);
        }
    }
}

TEST(PropertyList, NestingIsBounded)
{
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<array>";
    // A parser that calls itself for each level could run out of stack at 100000 arrays, so it
    // must give up at a limit. That limit may not be below the 200 levels accepted further down.
    EXPECT_EQ(Parse(Wrap(deep)), nullptr);
    std::string fine;
    for (int i = 0; i < 200; ++i)
        fine += "<array>";
    for (int i = 0; i < 200; ++i)
        fine += "</array>";
    CF<CFPropertyListRef> plist(Parse(Wrap(fine)));
    EXPECT_TRUE(plist);
}

TEST(PropertyList, WriterRefusesWhatAPropertyListCannotHold)
{
    CF<CFMutableArrayRef> loop(CFArrayCreateMutable(nullptr, 0, nullptr));  // no retain: no leak
    // The array now holds itself. A writer that simply followed its contents would never finish.
    CFArrayAppendValue(loop, loop);
    EXPECT_EQ(CFPropertyListCreateXMLData(nullptr, loop), nullptr);
    CF<CFURLRef> url(CFURLCreateWithFileSystemPath(nullptr, CFSTR("/tmp"), kCFURLPOSIXPathStyle, true));
    EXPECT_EQ(CFPropertyListCreateXMLData(nullptr, url), nullptr);
    CF<CFMutableDictionaryRef> numericKey(
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    SInt32 one = 1;
    CF<CFNumberRef> key(CFNumberCreate(nullptr, kCFNumberSInt32Type, &one));
    // A dictionary may have a number as key, but a property list key has to be a string, so both
    // the writer and the validity check refuse it.
    CFDictionarySetValue(numericKey, key, kCFBooleanTrue);
    EXPECT_EQ(CFPropertyListCreateXMLData(nullptr, numericKey), nullptr);
    EXPECT_FALSE(CFPropertyListIsValid(numericKey, kCFPropertyListXMLFormat_v1_0));
    EXPECT_TRUE(CFPropertyListIsValid(kCFBooleanTrue, kCFPropertyListXMLFormat_v1_0));
}

} // namespace
