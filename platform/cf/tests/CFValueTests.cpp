// CFNumber, CFBoolean, CFUUID, CFData and CFURL.

#include "platform/cf/MacPaths.h"
#include "platform/cf/tests/CFTestSupport.h"
#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

using cftest::CF;
using cftest::Str;
using cftest::Utf8;

namespace {

// Checks the value types of the CoreFoundation layer, mostly by making an object, reading it back
// in another form and comparing, then feeding the same calls input they must refuse with null or
// false. Results of Create and Copy calls are held in CF, which releases them at the end of the
// scope, while Get results are borrowed. The later tests put a TempRoot in place first, because
// paths such as /Library are then looked up beneath it instead of in the machine's own folders.
TEST(CFNumber, ConvertsAndTellsWhenAValueDoesNotFit)
{
    SInt16 shortValue = -2;
    CF<CFNumberRef> n(CFNumberCreate(nullptr, kCFNumberShortType, &shortValue));
    EXPECT_EQ(CFNumberGetType(n), kCFNumberShortType);
    EXPECT_EQ(CFNumberGetByteSize(n), 2);
    SInt64 wide = 0;
    EXPECT_TRUE(CFNumberGetValue(n, kCFNumberSInt64Type, &wide));
    EXPECT_EQ(wide, -2);

    SInt32 big = 70000;
    CF<CFNumberRef> b(CFNumberCreate(nullptr, kCFNumberSInt32Type, &big));
    SInt16 narrow = 0;
    EXPECT_FALSE(CFNumberGetValue(b, kCFNumberSInt16Type, &narrow));
    // A value that does not fit still writes its low bits: 70000 is 0x11170, and 0x1170 is 4464.
    // Callers have to look at the returned Boolean, since the output changes even on failure.
    EXPECT_EQ(narrow, SInt16(70000 & 0xFFFF));

    double fraction = 2.5;
    CF<CFNumberRef> f(CFNumberCreate(nullptr, kCFNumberDoubleType, &fraction));
    SInt32 whole = 0;
    EXPECT_FALSE(CFNumberGetValue(f, kCFNumberSInt32Type, &whole));
    EXPECT_EQ(whole, 2);
    EXPECT_TRUE(CFNumberIsFloatType(f));
    double huge = 1e300;
    CF<CFNumberRef> h(CFNumberCreate(nullptr, kCFNumberDoubleType, &huge));
    EXPECT_FALSE(CFNumberGetValue(h, kCFNumberSInt32Type, &whole));
    EXPECT_EQ(whole, INT32_MAX);  // saturates instead of undefined behaviour
    float single = 0;
    EXPECT_TRUE(CFNumberGetValue(f, kCFNumberFloatType, &single));
    EXPECT_EQ(single, 2.5f);

    EXPECT_EQ(CFNumberCreate(nullptr, CFNumberType(99), &big), nullptr);
    EXPECT_EQ(CFNumberCreate(nullptr, kCFNumberSInt32Type, nullptr), nullptr);
    double two = 2.0;
    SInt8 twoInt = 2;
    CF<CFNumberRef> d2(CFNumberCreate(nullptr, kCFNumberDoubleType, &two));
    CF<CFNumberRef> i2(CFNumberCreate(nullptr, kCFNumberSInt8Type, &twoInt));
    EXPECT_TRUE(CFEqual(d2, i2));
    // Equal objects must hash alike or dictionaries would miss them, so 2.0 as a double and 2 as
    // an SInt8 need one hash despite their different types.
    EXPECT_EQ(CFHash(d2), CFHash(i2));
    EXPECT_EQ(CFNumberCompare(i2, f, nullptr), kCFCompareLessThan);
}

TEST(CFBase, ReferenceCountsHoldAcrossThreads)
{
    // Str hands over one reference, and the dictionary adds a second. These two are what must be
    // left after the threads finish.
    CFStringRef shared = Str("shared");
    CF<CFMutableDictionaryRef> dict(
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    CFDictionarySetValue(dict, CFSTR("k"), shared);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            // A round takes two references, one by CFRetain and one by the array, and gives both
            // back: CFRelease drops the first, and the array drops the other when it leaves the
            // scope. Over 8 * 20000 = 160000 rounds, a count that was not atomic would very likely
            // drift from 2.
            for (int i = 0; i < 20000; ++i) {
                CFRetain(shared);
                CF<CFArrayRef> array(CFArrayCreate(nullptr, reinterpret_cast<const void**>(&shared), 1,
                                                   &kCFTypeArrayCallBacks));
                CFRelease(shared);
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(CFGetRetainCount(shared), 2);
    CFDictionaryRemoveValue(dict, CFSTR("k"));
    EXPECT_EQ(CFGetRetainCount(shared), 1);
    CFRelease(shared);
}

TEST(CFBoolean, TwoConstants)
{
    EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
    EXPECT_FALSE(CFBooleanGetValue(kCFBooleanFalse));
    EXPECT_EQ(CFGetTypeID(kCFBooleanTrue), CFBooleanGetTypeID());
    CFRelease(kCFBooleanTrue);
    EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
    EXPECT_FALSE(CFBooleanGetValue(reinterpret_cast<CFBooleanRef>(CFSTR("true"))));  // wrong type
}

TEST(CFUUID, TextBytesAndConstants)
{
    CF<CFUUIDRef> fromText(CFUUIDCreateFromString(nullptr, CFSTR("00000000-0000-0000-c000-000000000046")));
    ASSERT_TRUE(fromText);
    EXPECT_TRUE(CFEqual(fromText, kIUnknownUUID));
    EXPECT_EQ(kIUnknownUUID, kIUnknownUUID);  // one constant object per value
    CFUUIDBytes bytes = CFUUIDGetUUIDBytes(fromText);
    EXPECT_EQ(bytes.byte8, 0xC0);
    EXPECT_EQ(bytes.byte15, 0x46);
    CF<CFUUIDRef> fromBytes(CFUUIDCreateFromUUIDBytes(nullptr, bytes));
    EXPECT_TRUE(CFEqual(fromBytes, fromText));
    EXPECT_EQ(CFHash(fromBytes), CFHash(fromText));
    CF<CFStringRef> text(CFUUIDCreateString(nullptr, fromBytes));
    EXPECT_EQ(Utf8(text), "00000000-0000-0000-C000-000000000046");

    // In order: empty, one digit short, one digit long, a plus sign where a hyphen belongs, and a
    // letter that is not hexadecimal.
    for (const char* bad : {"", "00000000-0000-0000-C000-00000000004", "00000000-0000-0000-C000-0000000000466",
                            "00000000+0000-0000-C000-000000000046", "0000000g-0000-0000-C000-000000000046"})
        EXPECT_EQ(CFUUIDCreateFromString(nullptr, CF<CFStringRef>(Str(bad))), nullptr) << bad;

    CF<CFUUIDRef> a(CFUUIDCreate(nullptr)), b(CFUUIDCreate(nullptr));
    EXPECT_FALSE(CFEqual(a, b));
    // The high half of byte6 holds the UUID version, and 4 marks a random one.
    EXPECT_EQ(CFUUIDGetUUIDBytes(a).byte6 >> 4, 4);
}

TEST(CFData, BytesAndMutation)
{
    const UInt8 bytes[] = {1, 2, 3, 4};
    CF<CFDataRef> data(CFDataCreate(nullptr, bytes, 4));
    EXPECT_EQ(CFDataGetLength(data), 4);
    CF<CFMutableDataRef> m(CFDataCreateMutableCopy(nullptr, 0, data));
    // Appending makes 1 2 3 4 1 2; replacing the two bytes at offset 1 by a single 1 then closes
    // the gap, giving 1 1 4 1 2.
    CFDataAppendBytes(m, bytes, 2);
    CFDataReplaceBytes(m, CFRangeMake(1, 2), bytes, 1);
    const UInt8 expected[] = {1, 1, 4, 1, 2};
    ASSERT_EQ(CFDataGetLength(m), 5);
    EXPECT_EQ(std::memcmp(CFDataGetBytePtr(m), expected, 5), 0);
    CFDataDeleteBytes(m, CFRangeMake(4, 9));  // past the end: unchanged
    EXPECT_EQ(CFDataGetLength(m), 5);
    CFDataSetLength(m, 2);
    EXPECT_EQ(CFDataGetLength(m), 2);
    EXPECT_EQ(CFDataCreate(nullptr, nullptr, 3), nullptr);
    EXPECT_EQ(CFDataCreate(nullptr, bytes, -1), nullptr);
}

TEST(CFURL, FileSystemPathsInPosixStyle)
{
    // The doubled slash, the lone dot and the trailing slash are dropped from the path. That the
    // item is a directory is kept apart from the path and shows as the final slash of the URL
    // string.
    CF<CFURLRef> url(CFURLCreateWithFileSystemPath(nullptr, CFSTR("/Library//Frameworks/./Korvex.framework/"),
                                                   kCFURLPOSIXPathStyle, true));
    ASSERT_TRUE(url);
    CF<CFStringRef> path(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle));
    EXPECT_EQ(Utf8(path), "/Library/Frameworks/Korvex.framework");
    EXPECT_TRUE(CFURLHasDirectoryPath(url));
    EXPECT_EQ(Utf8(CFURLGetString(url)), "file:///Library/Frameworks/Korvex.framework/");
    CF<CFStringRef> ext(CFURLCopyPathExtension(url));
    EXPECT_EQ(Utf8(ext), "framework");
    CF<CFURLRef> inner(CFURLCreateCopyAppendingPathComponent(nullptr, url, CFSTR("Contents"), true));
    CF<CFStringRef> leaf(CFURLCopyLastPathComponent(inner));
    EXPECT_EQ(Utf8(leaf), "Contents");
    CF<CFURLRef> up(CFURLCreateCopyDeletingLastPathComponent(nullptr, inner));
    EXPECT_TRUE(CFEqual(up, url));

    UInt8 buffer[64];
    ASSERT_TRUE(CFURLGetFileSystemRepresentation(url, true, buffer, sizeof buffer));
    EXPECT_STREQ(reinterpret_cast<char*>(buffer), "/Library/Frameworks/Korvex.framework");
    // The path has 36 characters and needs a 37th byte for its terminator: 64 bytes are enough, 10
    // are not, and the call then answers false.
    EXPECT_FALSE(CFURLGetFileSystemRepresentation(url, true, buffer, 10));

    EXPECT_EQ(CFURLCreateWithFileSystemPath(nullptr, CFSTR("Mac HD:Library"), kCFURLHFSPathStyle, false), nullptr);
    EXPECT_EQ(CFURLCreateWithFileSystemPath(nullptr, CFSTR(""), kCFURLPOSIXPathStyle, false), nullptr);
}

TEST(CFURL, StringsWithEscapes)
{
    // The URL string keeps its escapes while the file system path has them decoded: %20 becomes a
    // space, and %C3%A9 is the two-byte UTF-8 form of é.
    CF<CFURLRef> url(CFURLCreateWithString(nullptr, CFSTR("file:///Library/Image%20Capture/a%C3%A9"), nullptr));
    ASSERT_TRUE(url);
    CF<CFStringRef> path(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle));
    EXPECT_EQ(Utf8(path), "/Library/Image Capture/a\u00E9");
    EXPECT_EQ(Utf8(CFURLGetString(url)), "file:///Library/Image%20Capture/a%C3%A9");
    EXPECT_EQ(CFURLCreateWithString(nullptr, CFSTR("http://example.invalid/"), nullptr), nullptr);
    EXPECT_EQ(CFURLCreateWithString(nullptr, CFSTR("file:///bad%2"), nullptr), nullptr);
}

TEST(CFURL, FSRefsOfItemsUnderTheRoot)
{
    testsupport::TempRoot root;
    std::filesystem::create_directories(root.root() / "Library/Preferences/Velmora 5710K");
    CF<CFURLRef> url(CFURLCreateWithFileSystemPath(nullptr, CFSTR("/Library/Preferences/Velmora 5710K"),
                                                   kCFURLPOSIXPathStyle, true));
    FSRef ref;
    ASSERT_TRUE(CFURLGetFSRef(url, &ref));
    CF<CFURLRef> back(CFURLCreateFromFSRef(nullptr, &ref));
    ASSERT_TRUE(back);
    CF<CFStringRef> path(CFURLCopyFileSystemPath(back, kCFURLPOSIXPathStyle));
    // The way back through the FSRef gives the path on the host, with the root in front, not the
    // /Library path that went in. canonical resolves symbolic links in the root's own path, as the
    // returned path is expected to have them resolved.
    EXPECT_EQ(Utf8(path), std::filesystem::canonical(root.root()).string() + "/Library/Preferences/Velmora 5710K");
    EXPECT_TRUE(CFURLHasDirectoryPath(back));
    CF<CFURLRef> missing(CFURLCreateWithFileSystemPath(nullptr, CFSTR("/Library/Nothing"), kCFURLPOSIXPathStyle, false));
    EXPECT_FALSE(CFURLGetFSRef(missing, &ref));
}

TEST(MacPaths, DomainPathsResolveUnderTheRoot)
{
    testsupport::TempRoot root;
    std::string r = root.root().string();
    EXPECT_EQ(platform::cf::HostPath("/Library/Image Capture/TWAIN Data Sources/Sollary.ds"),
              r + "/Library/Image Capture/TWAIN Data Sources/Sollary.ds");
    EXPECT_EQ(platform::cf::HostPath(r + "/Library/Frameworks"), r + "/Library/Frameworks");  // already inside
    EXPECT_EQ(platform::cf::HostPath("/usr/lib"), "/usr/lib");
    EXPECT_EQ(platform::cf::HostPath("/Library/../../etc/passwd"), "/etc/passwd");  // no way out through the root
    // A domain matches by whole path component, so a name that merely begins with /Library is left
    // alone.
    EXPECT_EQ(platform::cf::HostPath("/LibraryX"), "/LibraryX");
}

} // namespace
