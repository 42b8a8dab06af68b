// CFPreferences: domains on disk, the search order, runs that follow each other, damaged files.

#include "platform/cf/tests/CFTestSupport.h"
#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using cftest::CF;
using cftest::Str;
using cftest::Utf8;

namespace {

// Exercises preferences through two processes: this one calls CFPreferences directly, while Probe
// starts a small program that sets, reads or removes one value and exits, so whatever it reports
// came from the files. A test puts a TempRoot in place before anything else, since the files are
// expected below its home and root folders. ReadFile and WriteFile reach those files past the API,
// to look at what was stored or to damage it. A value set here stays in memory until a synchronize
// call writes it.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary, so the file is written and closed when the statement ends, before a
// probe process opens it. Old contents are replaced.
void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Runs the probe program (another process: a later "run" of a program) and answers its output.
std::string Probe(const std::string& arguments)
{
    // Only the program path is quoted. The arguments reach the shell as they are, so they must be
    // plain words without shell characters.
    std::string command = "'" + std::string(CF_PREFS_PROBE) + "' " + arguments;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "<no probe>";
    std::string out;
    std::array<char, 256> buffer;
    while (fgets(buffer.data(), int(buffer.size()), pipe))
        out += buffer.data();
    int status = pclose(pipe);
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    // The answers stay distinguishable: a missing value is the probe's own (none), a successful
    // set or remove prints nothing and gives an empty string, and an exit status other than 0
    // gives the failed marker.
    return status == 0 ? out : "<failed>";
}

// Builds the host part of a ByHost file name: characters other than letters, digits and hyphens
// become underscores, so mac.local gives mac_local. An empty name falls back to localhost. It has
// to agree with the names the preferences code makes, or EachScopeHasItsOwnFile looks for the
// wrong file.
std::string HostName()
{
    char name[256] = {0};
    gethostname(name, sizeof name - 1);
    std::string id = name[0] ? name : "localhost";
    for (char& c : id)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
            c = '_';
    return id;
}

TEST(Preferences, ValuesCrossFromOneRunToTheNext)
{
    testsupport::TempRoot root;
    EXPECT_EQ(Probe("set com.velmora.test Resolution 1200"), "");
    EXPECT_EQ(Probe("get com.velmora.test Resolution"), "1200");
    EXPECT_TRUE(fs::exists(root.home() / "Library/Preferences/com.velmora.test.plist"));

    // This process reads what the other run wrote, adds to it, and the next run sees both.
    CF<CFPropertyListRef> value(CFPreferencesCopyAppValue(CFSTR("Resolution"), CFSTR("com.velmora.test")));
    EXPECT_EQ(Utf8(value), "1200");
    CFPreferencesSetAppValue(CFSTR("Mode"), CFSTR("color"), CFSTR("com.velmora.test"));
    EXPECT_EQ(Probe("get com.velmora.test Mode"), "(none)");  // not written before a synchronize
    ASSERT_TRUE(CFPreferencesAppSynchronize(CFSTR("com.velmora.test")));
    EXPECT_EQ(Probe("get com.velmora.test Mode"), "color");
    EXPECT_EQ(Probe("get com.velmora.test Resolution"), "1200");

    // A change made by another run while this one holds the domain is merged, not lost.
    EXPECT_EQ(Probe("set com.velmora.test Gamma 2.2"), "");
    // This process last read the file before Gamma was there. Synchronize must take in the file's
    // present contents and apply the changed Mode to them; writing the remembered domain whole
    // would erase the other run's value.
    CFPreferencesSetAppValue(CFSTR("Mode"), CFSTR("gray"), CFSTR("com.velmora.test"));
    ASSERT_TRUE(CFPreferencesAppSynchronize(CFSTR("com.velmora.test")));
    EXPECT_EQ(Probe("get com.velmora.test Gamma"), "2.2");
    EXPECT_EQ(Probe("get com.velmora.test Mode"), "gray");
    CF<CFPropertyListRef> gamma(CFPreferencesCopyAppValue(CFSTR("Gamma"), CFSTR("com.velmora.test")));
    EXPECT_EQ(Utf8(gamma), "2.2");

    EXPECT_EQ(Probe("remove com.velmora.test Gamma"), "");
    EXPECT_EQ(Probe("get com.velmora.test Gamma"), "(none)");

    // No temporary file is left beside the preferences.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(root.home() / "Library/Preferences"))
        files += entry.is_regular_file();
    // One application in one scope means one file; a leftover from an unfinished replacement would
    // make it 2.
    EXPECT_EQ(files, 1);
}

TEST(Preferences, EachScopeHasItsOwnFile)
{
    testsupport::TempRoot root;
    CFStringRef app = CFSTR("loginwindow");
    // The same key gets a different value in each scope, so the text found in a file tells which
    // scope wrote it.
    CFPreferencesSetValue(CFSTR("Where"), CFSTR("user-any"), app, kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
    CFPreferencesSetValue(CFSTR("Where"), CFSTR("user-host"), app, kCFPreferencesCurrentUser,
                          kCFPreferencesCurrentHost);
    CFPreferencesSetValue(CFSTR("Where"), CFSTR("all-any"), app, kCFPreferencesAnyUser, kCFPreferencesAnyHost);
    EXPECT_TRUE(CFPreferencesSynchronize(app, kCFPreferencesCurrentUser, kCFPreferencesAnyHost));
    EXPECT_TRUE(CFPreferencesSynchronize(app, kCFPreferencesCurrentUser, kCFPreferencesCurrentHost));
    EXPECT_TRUE(CFPreferencesSynchronize(app, kCFPreferencesAnyUser, kCFPreferencesAnyHost));

    EXPECT_NE(ReadFile(root.home() / "Library/Preferences/loginwindow.plist").find("user-any"), std::string::npos);
    EXPECT_NE(ReadFile(root.home() / ("Library/Preferences/ByHost/loginwindow." + HostName() + ".plist")).find("user-host"),
              std::string::npos);
    EXPECT_NE(ReadFile(root.root() / "Library/Preferences/loginwindow.plist").find("all-any"), std::string::npos);

    // The app value search: current user and current host first.
    CF<CFPropertyListRef> found(CFPreferencesCopyAppValue(CFSTR("Where"), app));
    EXPECT_EQ(Utf8(found), "user-host");
    CF<CFPropertyListRef> exact(
        CFPreferencesCopyValue(CFSTR("Where"), app, kCFPreferencesAnyUser, kCFPreferencesAnyHost));
    EXPECT_EQ(Utf8(exact), "all-any");
    EXPECT_EQ(CFPreferencesCopyValue(CFSTR("Where"), app, CFSTR("someone-else"), kCFPreferencesAnyHost), nullptr);

    // The global domain answers for every application.
    CFPreferencesSetValue(CFSTR("AppleLocale"), CFSTR("en_GB"), kCFPreferencesAnyApplication,
                          kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
    // loginwindow has no AppleLocale of its own, so the search goes on to the global domain. It
    // finds the value without a synchronize, because this process set it.
    CF<CFPropertyListRef> locale(CFPreferencesCopyAppValue(CFSTR("AppleLocale"), app));
    EXPECT_EQ(Utf8(locale), "en_GB");
}

TEST(Preferences, ValuesAreCopiesAndStructuredValuesRoundTrip)
{
    testsupport::TempRoot root;
    CFStringRef app = CFSTR("loginwindow");
    CFStringRef key = CFSTR("AutoLaunchedApplicationDictionary");
    CF<CFMutableArrayRef> items(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    CF<CFMutableDictionaryRef> item(
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    CFDictionarySetValue(item, CFSTR("Path"), CFSTR("/Applications/Hollin.app"));
    CFDictionarySetValue(item, CFSTR("Hide"), kCFBooleanFalse);
    CFArrayAppendValue(items, item);
    CFPreferencesSetValue(key, items, app, kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
    CFArrayRemoveAllValues(items);  // the domain kept its own copy
    ASSERT_TRUE(CFPreferencesSynchronize(app, kCFPreferencesCurrentUser, kCFPreferencesAnyHost));

    CF<CFPropertyListRef> back(CFPreferencesCopyValue(key, app, kCFPreferencesCurrentUser, kCFPreferencesAnyHost));
    ASSERT_EQ(CFGetTypeID(back), CFArrayGetTypeID());
    ASSERT_EQ(CFArrayGetCount(static_cast<CFArrayRef>(back.get())), 1);
    auto first = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(static_cast<CFArrayRef>(back.get()), 0));
    EXPECT_EQ(Utf8(CFDictionaryGetValue(first, CFSTR("Path"))), "/Applications/Hollin.app");
    EXPECT_EQ(CFDictionaryGetValue(first, CFSTR("Hide")), kCFBooleanFalse);

    CF<CFArrayRef> keys(CFPreferencesCopyKeyList(app, kCFPreferencesCurrentUser, kCFPreferencesAnyHost));
    // Where, set for the same application by the test before this, must not show up: a new root
    // starts with empty domains, even when both tests run in one process.
    ASSERT_EQ(CFArrayGetCount(keys), 1);
    EXPECT_TRUE(CFEqual(CFArrayGetValueAtIndex(keys, 0), key));

    // Setting a value a property list cannot hold changes nothing.
    CF<CFURLRef> url(CFURLCreateWithFileSystemPath(nullptr, CFSTR("/tmp"), kCFURLPOSIXPathStyle, true));
    // A URL is not a property list type, so the call is ignored and the array set earlier stays.
    CFPreferencesSetValue(key, url, app, kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
    CF<CFPropertyListRef> still(CFPreferencesCopyValue(key, app, kCFPreferencesCurrentUser, kCFPreferencesAnyHost));
    EXPECT_EQ(CFGetTypeID(still), CFArrayGetTypeID());
}

TEST(Preferences, DamagedFilesReadAsEmptyAndAreReplacedWhole)
{
    testsupport::TempRoot root;
    fs::path file = root.home() / "Library/Preferences/com.velmora.damaged.plist";
    // An unfinished document, binary bytes, and a well-formed list whose top is an array where a
    // domain needs a dictionary. The length 9 is given because the second text starts with a zero
    // byte, which would otherwise end it at once.
    const std::string damages[] = {"<plist><dict><key>A</key>", std::string("\x00\x01garbage", 9), "<plist><array/></plist>"};
    for (const std::string& damage : damages) {
        WriteFile(file, damage);
        EXPECT_EQ(Probe("get com.velmora.damaged A"), "(none)") << damage;
        EXPECT_EQ(Probe("set com.velmora.damaged A fixed"), "") << damage;
        EXPECT_EQ(Probe("get com.velmora.damaged A"), "fixed") << damage;
        std::string error;
        std::string text = ReadFile(file);
        CF<CFDataRef> data(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text.data()), CFIndex(text.size())));
        CF<CFPropertyListRef> plist(CFPropertyListCreateFromXMLData(nullptr, data, 0, nullptr));
        EXPECT_EQ(CFGetTypeID(plist), CFDictionaryGetTypeID());
    }
}

TEST(Preferences, ApplicationIdsCannotLeaveThePreferencesFolder)
{
    testsupport::TempRoot root;
    for (const char* id : {"../escape", "a/b", "..", "."}) {
        CF<CFStringRef> app(Str(id));
        CFPreferencesSetValue(CFSTR("K"), CFSTR("V"), app, kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
        EXPECT_FALSE(CFPreferencesSynchronize(app, kCFPreferencesCurrentUser, kCFPreferencesAnyHost)) << id;
        EXPECT_EQ(CFPreferencesCopyValue(CFSTR("K"), app, kCFPreferencesCurrentUser, kCFPreferencesAnyHost), nullptr);
    }
    // Used as a file name, ../escape would land in Library, one level above Preferences, and a/b
    // would make a folder named a.
    EXPECT_FALSE(fs::exists(root.home() / "Library/escape.plist"));
    EXPECT_FALSE(fs::exists(root.home() / "Library/Preferences/a"));
}

TEST(Preferences, TypedAppValues)
{
    testsupport::TempRoot root;
    CFStringRef app = CFSTR("com.velmora.typed");
    SInt32 twelve = 12;
    CF<CFNumberRef> n(CFNumberCreate(nullptr, kCFNumberSInt32Type, &twelve));
    CFPreferencesSetAppValue(CFSTR("Count"), n, app);
    // The string YES counts as true for the Boolean getter, though it is no CFBoolean.
    CFPreferencesSetAppValue(CFSTR("Flag"), CFSTR("YES"), app);
    Boolean valid = false;
    EXPECT_EQ(CFPreferencesGetAppIntegerValue(CFSTR("Count"), app, &valid), 12);
    EXPECT_TRUE(valid);
    EXPECT_TRUE(CFPreferencesGetAppBooleanValue(CFSTR("Flag"), app, &valid));
    EXPECT_TRUE(valid);
    EXPECT_FALSE(CFPreferencesGetAppBooleanValue(CFSTR("Missing"), app, &valid));
    // valid tells a missing key from a stored false; it still held true from the call before, so
    // the function must have cleared it.
    EXPECT_FALSE(valid);
}

} // namespace
