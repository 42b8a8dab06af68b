// CFBundle: the test bundle found by identifier, loaded, bound and its resources read; bundles
// without code, with damaged information, and resource maps opened twice.

#include "platform/cf/tests/BundleFixture.h"

#include "platform/resources/MacResources.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>

using namespace cftest;
namespace fs = std::filesystem;

namespace {

// Each test installs a bundle below a temporary root, asks CFBundle for it by identifier or by
// URL, and checks what comes back. References from Get calls belong to CFBundle and stay raw,
// while those from Create and Copy calls go into CF guards that release them. The bundle object,
// its information and its loaded code are checked apart, since a bundle can exist without loadable
// code. Paths are compared with what Install returned, so a bundle found in another place fails
// the test.
constexpr const char* kTestID = "com.velmora.tests.cfbundle";

class Bundles : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so bundles installed by one test are
    // not under the root of the next. Guards local to a test body are released before this member
    // is destroyed.
    testsupport::TempRoot m_root;
};

TEST_F(Bundles, FoundByIdentifierLoadedAndBound)
{
    fs::path installed = Install(m_root, "CFTestBundle.bundle", "Library/Frameworks");
    CFBundleRef bundle = CFBundleGetBundleWithIdentifier(CFSTR("com.velmora.tests.cfbundle"));
    ASSERT_NE(bundle, nullptr);
    // A repeated lookup has to hand out the same object, because callers hold these pointers
    // without retaining them.
    EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("com.velmora.tests.cfbundle")), bundle);
    CF<CFURLRef> url(CFBundleCopyBundleURL(bundle));
    EXPECT_EQ(PathOf(url), installed.string());
    EXPECT_EQ(Utf8(CFBundleGetIdentifier(bundle)), kTestID);
    EXPECT_EQ(Utf8(CFBundleGetValueForInfoDictionaryKey(bundle, kCFBundleNameKey)), "CFTestBundle");
    EXPECT_EQ(CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("NSPrincipalClass")), nullptr);
    UInt32 type = 0;
    CFBundleGetPackageInfo(bundle, &type, nullptr);
    EXPECT_EQ(type, FourCC("BNDL"));
    // The packed form reads byte by byte: 01 is the major version, 00 the minor and fix digits,
    // 0x80 the final release stage and 00 the prerelease number.
    EXPECT_EQ(CFBundleGetVersionNumber(bundle), 0x01008000u);

    // The information above was read without loading code; only the explicit load changes this
    // state.
    EXPECT_FALSE(CFBundleIsExecutableLoaded(bundle));
    ASSERT_TRUE(CFBundleLoadExecutable(bundle));
    EXPECT_TRUE(CFBundleIsExecutableLoaded(bundle));
    // The result is the address of the variable itself, so an array symbol is cast to a pointer to
    // its element type and indexed directly.
    auto* table = static_cast<SInt32*>(CFBundleGetDataPointerForName(bundle, CFSTR("sTestBundleTable")));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table[2], 33);
    using Add = SInt32 (*)(SInt32, SInt32);
    // The lookup carries no signature. The cast must match the function as it was compiled, or the
    // call below is undefined.
    auto add = reinterpret_cast<Add>(CFBundleGetFunctionPointerForName(bundle, CFSTR("TestBundleAdd")));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(2, 40), 42);
    EXPECT_EQ(CFBundleGetFunctionPointerForName(bundle, CFSTR("NoSuchFunction")), nullptr);
    EXPECT_EQ(CFBundleGetDataPointerForName(bundle, CFSTR("")), nullptr);

    // Both table and add point into the loaded image, so neither may be used from here on.
    CFBundleUnloadExecutable(bundle);
    EXPECT_FALSE(CFBundleIsExecutableLoaded(bundle));
    CFBundleUnloadExecutable(bundle);  // a second unload does nothing
    // Looking a symbol up loads the code again.
    EXPECT_NE(CFBundleGetFunctionPointerForName(bundle, CFSTR("TestBundleAdd")), nullptr);
    EXPECT_TRUE(CFBundleIsExecutableLoaded(bundle));
}

TEST_F(Bundles, CreatedFromTheFixedMacPathUnderTheRoot)
{
    const std::string folder = "Library/Image Capture/TWAIN Data Sources/Test.ds/Contents/Plugins";
    fs::path installed = Install(m_root, "CFTestBundle.bundle", folder);
    // The URL names a plain absolute Mac path without the temporary root, yet the bundle must turn
    // out to be the copy installed below that root.
    CF<CFURLRef> url(FolderURL("/" + folder + "/CFTestBundle.bundle"));
    CF<CFBundleRef> bundle(CFBundleCreate(nullptr, url));
    ASSERT_TRUE(bundle);
    CF<CFURLRef> back(CFBundleCopyBundleURL(bundle));
    EXPECT_EQ(PathOf(back), installed.string());
    // One bundle per folder.
    CF<CFBundleRef> again(CFBundleCreate(nullptr, url));
    // Both creations give one object but two references, so each guard releases its own.
    EXPECT_EQ(again.get(), bundle.get());
    // The identifier lookup gives the object already made from the URL, not a second one for the
    // same folder.
    EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("com.velmora.tests.cfbundle")), bundle.get());
    CF<CFURLRef> resources(CFBundleCopyResourcesDirectoryURL(bundle));
    EXPECT_EQ(PathOf(resources), installed.string() + "/Contents/Resources");
}

TEST_F(Bundles, FoundInsideADataSourceBundle)
{
    fs::path ds = m_root.root() / "Library/Image Capture/TWAIN Data Sources/Test.ds";
    // The outer bundle consists of an Info.plist alone, which is enough for it to be found by
    // identifier.
    WriteText(ds / "Contents/Info.plist", InfoPlist("com.velmora.tests.ds", ""));
    Install(m_root, "CFTestBundle.bundle", "Library/Image Capture/TWAIN Data Sources/Test.ds/Contents/PlugIns");
    CFBundleRef outer = CFBundleGetBundleWithIdentifier(CFSTR("com.velmora.tests.ds"));
    ASSERT_NE(outer, nullptr);
    // The inner bundle lies in the PlugIns folder of the outer one, two levels below the data
    // source folder, so the search has to look inside bundles too.
    CFBundleRef inner = CFBundleGetBundleWithIdentifier(CFSTR("com.velmora.tests.cfbundle"));
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(CFBundleLoadExecutable(inner));
    EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("com.velmora.tests.nothing")), nullptr);
}

TEST_F(Bundles, AKeptBundleWhoseFolderWasRemovedGivesWayToTheCopyNowInstalled)
{
    // As a driver installed afresh while a program runs: the bundle handed out before stays
    // kept, but its folder is gone, and it would serve no resources.
    const fs::path first = Install(m_root, "CFTestBundle.bundle", "Library/Frameworks");
    CFBundleRef old = CFBundleGetBundleWithIdentifier(CFSTR("com.velmora.tests.cfbundle"));
    ASSERT_NE(old, nullptr);
    // From here the kept object names a folder that does not exist, so the next lookup cannot
    // simply answer from what it has kept.
    fs::remove_all(first);
    const fs::path second = Install(m_root, "CFTestBundle.bundle", "Library/Image Capture/TWAIN Data Sources");
    CFBundleRef now = CFBundleGetBundleWithIdentifier(CFSTR("com.velmora.tests.cfbundle"));
    ASSERT_NE(now, nullptr);
    CF<CFURLRef> url(CFBundleCopyBundleURL(now));
    // The check is on the path and not on the pointer, because what matters is that the bundle now
    // serves the second folder.
    EXPECT_EQ(PathOf(url), second.string());
}

TEST_F(Bundles, CodeLoadedByPathFindsItsOwnBundle)
{
    // As a data source loaded by the Source Manager finds itself: its bundle is in no folder the
    // search visits, but its code is loaded.
    fs::path installed = Install(m_root, "CFTestBundle.bundle", "Elsewhere");
    // This shows that the folder is not searched. The miss must not be remembered either, as the
    // same identifier has to be found after the dlopen below.
    EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("com.velmora.tests.cfbundle")), nullptr);
    // RTLD_LOCAL keeps the symbols out of the global scope, so a plain global symbol lookup would
    // not find them.
    void* handle = dlopen((installed / "Contents/MacOS/CFTestBundle").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    CFBundleRef bundle = CFBundleGetBundleWithIdentifier(CFSTR("com.velmora.tests.cfbundle"));
    ASSERT_NE(bundle, nullptr);
    CF<CFURLRef> url(CFBundleCopyBundleURL(bundle));
    EXPECT_EQ(PathOf(url), installed.string());
    // Equal addresses show that the bundle uses the image already loaded. A second copy would have
    // its own table at another address.
    EXPECT_EQ(CFBundleGetDataPointerForName(bundle, CFSTR("sTestBundleTable")), dlsym(handle, "sTestBundleTable"));
    dlclose(handle);
}

TEST_F(Bundles, ResourceMapsOpenedTwiceAreClosedEachOnItsOwn)
{
#if CF_HAVE_RESOURCE_COMPILER
    Install(m_root, "CFTestBundle.bundle", "Library/Frameworks");
    CFBundleRef bundle = CFBundleGetBundleWithIdentifier(CFSTR("com.velmora.tests.cfbundle"));
    ASSERT_NE(bundle, nullptr);
    CF<CFURLRef> rsrc(CFBundleCopyResourceURL(bundle, CFSTR("CFTestBundle"), CFSTR("rsrc"), nullptr));
    EXPECT_TRUE(rsrc);
    // Each open gives its own reference number, even for the same bundle, and -1 stands for
    // failure. Closing goes by that number.
    SInt16 first = CFBundleOpenBundleResourceMap(bundle);
    SInt16 second = CFBundleOpenBundleResourceMap(bundle);
    ASSERT_NE(first, -1);
    ASSERT_NE(second, -1);
    EXPECT_NE(first, second);
    Str255 text;
    // GetIndString searches from the current resource file, so the map to be read is made current
    // first. String indexes start at 1, which makes index 2 the second text.
    UseResFile(first);
    GetIndString(text, 128, 2);
    // A Pascal string keeps its length in byte 0 and its characters from byte 1, with no closing
    // NUL to rely on.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "second text");
    // The first guard closes its map; the second still reads its own.
    CFBundleCloseBundleResourceMap(bundle, first);
    CFBundleCloseBundleResourceMap(bundle, first);  // not open any more: ignored
    UseResFile(second);
    EXPECT_EQ(CurResFile(), second);
    GetIndString(text, 128, 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "first text");
    CFBundleCloseBundleResourceMap(bundle, second);
#else
    GTEST_SKIP() << "no resource compiler in this build";
#endif
}

TEST_F(Bundles, ABundleWithoutCodeLoadsNothing)
{
    fs::path folder = m_root.root() / "Library/Frameworks/NoCode.framework";
    // Only an Info.plist is written and no file in Contents/MacOS. That is no damage: the bundle
    // is created, and just the calls that need code or resources fail.
    WriteText(folder / "Contents/Info.plist", InfoPlist("com.velmora.tests.nocode", ""));
    CF<CFURLRef> url(FolderURL(folder.string()));
    CF<CFBundleRef> bundle(CFBundleCreate(nullptr, url));
    ASSERT_TRUE(bundle);
    EXPECT_FALSE(CFBundleLoadExecutable(bundle));
    EXPECT_EQ(CFBundleGetFunctionPointerForName(bundle, CFSTR("anything")), nullptr);
    EXPECT_EQ(CFBundleCopyExecutableURL(bundle), nullptr);
    EXPECT_EQ(CFBundleOpenBundleResourceMap(bundle), -1);

    // An executable that is no shared object, and one named outside Contents/MacOS.
    fs::path text = m_root.root() / "Library/Frameworks/Text.framework";
    WriteText(text / "Contents/Info.plist",
              InfoPlist("com.velmora.tests.text", "<key>CFBundleExecutable</key><string>Text</string>"));
    // The named file exists, so the failure comes from the loader, which accepts only a shared
    // object.
    WriteText(text / "Contents/MacOS/Text", "not an ELF file");
    CF<CFURLRef> textURL(FolderURL(text.string()));
    CF<CFBundleRef> textBundle(CFBundleCreate(nullptr, textURL));
    ASSERT_TRUE(textBundle);
    EXPECT_FALSE(CFBundleLoadExecutable(textBundle));

    fs::path escape = m_root.root() / "Library/Frameworks/Escape.framework";
    // Seen from Contents/MacOS, the executable name below climbs one level with .. and points at
    // this copy. The bundle itself is still created; the load is what gets refused.
    Install(m_root, "CFTestBundle.bundle", "Library/Frameworks/Escape.framework/Contents");
    WriteText(escape / "Contents/Info.plist",
              InfoPlist("com.velmora.tests.escape",
                        "<key>CFBundleExecutable</key><string>../CFTestBundle.bundle/Contents/MacOS/CFTestBundle</string>"));
    CF<CFURLRef> escapeURL(FolderURL(escape.string()));
    CF<CFBundleRef> escapeBundle(CFBundleCreate(nullptr, escapeURL));
    ASSERT_TRUE(escapeBundle);
    EXPECT_FALSE(CFBundleLoadExecutable(escapeBundle));
}

TEST_F(Bundles, ADamagedInfoPlistIsRefusedAndSkippedBySearches)
{
    fs::path folder = m_root.root() / "Library/Frameworks/Damaged.framework";
    // The XML breaks off inside a string, so it does not parse at all. The second text, further
    // down, is well formed but has an array where a dictionary is needed.
    WriteText(folder / "Contents/Info.plist", "<plist><dict><key>CFBundleIdentifier</key><string>com.velmora");
    Install(m_root, "CFTestBundle.bundle", "Library/Frameworks");
    CF<CFURLRef> url(FolderURL(folder.string()));
    EXPECT_EQ(CFBundleCreate(nullptr, url), nullptr);
    WriteText(folder / "Contents/Info.plist", "<plist><array/></plist>");
    EXPECT_EQ(CFBundleCreate(nullptr, url), nullptr);
    // The damaged folder lies beside the good bundle in Library/Frameworks. The search has to pass
    // over it and go on rather than give up.
    EXPECT_NE(CFBundleGetBundleWithIdentifier(CFSTR("com.velmora.tests.cfbundle")), nullptr);

    CF<CFURLRef> missing(FolderURL((m_root.root() / "Library/Frameworks/Missing.framework").string()));
    EXPECT_EQ(CFBundleCreate(nullptr, missing), nullptr);
    EXPECT_EQ(CFBundleCreate(nullptr, nullptr), nullptr);
}

TEST_F(Bundles, TheMainBundleIsTheRunningProgram)
{
    CFBundleRef main = CFBundleGetMainBundle();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(CFBundleGetMainBundle(), main);
    // The program's code runs already, so it counts as loaded with no load call before.
    EXPECT_TRUE(CFBundleIsExecutableLoaded(main));
    EXPECT_EQ(CFBundleGetValueForInfoDictionaryKey(main, CFSTR("NSPrincipalClass")), nullptr);
    // The expected text is the file name of this test program, so renaming the build target means
    // changing it here.
    EXPECT_EQ(Utf8(CFBundleGetValueForInfoDictionaryKey(main, kCFBundleExecutableKey)), "mac_cf_bundle_tests");
    // malloc normally comes from the C library, so the lookup reaches beyond the symbols the
    // program defines itself.
    EXPECT_NE(CFBundleGetFunctionPointerForName(main, CFSTR("malloc")), nullptr);
    CFBundleUnloadExecutable(main);  // the program stays
    EXPECT_TRUE(CFBundleIsExecutableLoaded(main));
}

TEST_F(Bundles, ResourceNamesStayInsideTheBundle)
{
    Install(m_root, "CFTestBundle.bundle", "Library/Frameworks");
    CFBundleRef bundle = CFBundleGetBundleWithIdentifier(CFSTR("com.velmora.tests.cfbundle"));
    ASSERT_NE(bundle, nullptr);
    // From Contents/Resources, the subfolder .. would lead to Contents/Info.plist. The next line
    // tries the same step through the name; both give null instead of a URL.
    EXPECT_EQ(CFBundleCopyResourceURL(bundle, CFSTR("Info"), CFSTR("plist"), CFSTR("..")), nullptr);
    EXPECT_EQ(CFBundleCopyResourceURL(bundle, CFSTR("../Info.plist"), nullptr, nullptr), nullptr);
    EXPECT_EQ(CFBundleCopyResourceURL(bundle, CFSTR("missing"), CFSTR("txt"), nullptr), nullptr);
    // The file appears after the bundle object was obtained, and lies in a language folder that
    // the lookup has to try without being told.
    WriteText(m_root.root() / "Library/Frameworks/CFTestBundle.bundle/Contents/Resources/English.lproj/Help.txt", "h");
    CF<CFURLRef> localized(CFBundleCopyResourceURL(bundle, CFSTR("Help"), CFSTR("txt"), nullptr));
    ASSERT_TRUE(localized);
    EXPECT_NE(PathOf(localized).find("English.lproj/Help.txt"), std::string::npos);
}

} // namespace
