// CFPlugIn: the test plug-in made through its factory, its COM-style interface, instance
// counts that keep its code loaded, and damaged registrations.

#include "platform/cf/tests/BundleFixture.h"
#include "platform/cf/tests/TestPlugInIDs.h"

#include <gtest/gtest.h>

using namespace cftest;
namespace fs = std::filesystem;

namespace {

// Runs a test plug-in installed below a temporary root through the whole CFPlugIn path. Creating
// the plug-in registers the factories its Info.plist names, creating an instance loads the code
// and calls the factory, and QueryInterface on the instance gives the interface with the real
// functions. The fixture supplies the URL and the ids for this. Live instances keep the code
// loaded, so the tests watch reference counts and release in a deliberate order. The last two
// tests cover damaged registrations and factories registered from code without a bundle.
constexpr const char* kPlugInsFolder = "Library/Image Capture/TWAIN Data Sources/Sollary.ds/Contents/Plugins";

CFUUIDRef ID(const char* text)
{
    CFStringRef s = Str(text);
    CFUUIDRef uuid = CFUUIDCreateFromString(nullptr, s);
    CFRelease(s);
    return uuid;
}

// An instance points to a pointer to its function table, the COM layout, hence the two stars.
// Calls go through (*unknown) and pass unknown itself again as the first argument.
IUnknownVTbl** AsUnknown(void* instance) { return static_cast<IUnknownVTbl**>(instance); }

// GoogleTest builds a new fixture for each test, so a test that rewrites Info.plist does not
// affect the next. Members are destroyed in reverse order, which releases the ids and the URL
// before m_root goes.
class PlugIns : public ::testing::Test {
protected:
    void SetUp() override
    {
        Install(m_root, "CFTestPlugIn.plugin", kPlugInsFolder);
        // kPlugInsFolder has no leading slash so that it can be joined to the root; the URL needs
        // one and names the item by its /Library path.
        m_url.reset(FolderURL(std::string("/") + kPlugInsFolder + "/CFTestPlugIn.plugin"));
    }

    // Takes over the one reference SetUp passes to reset and gives it up in the destructor; reset
    // itself does not release what was held before.
    struct URLHolder {
        CFURLRef url = nullptr;
        void reset(CFURLRef u) { url = u; }
        ~URLHolder() { CFRelease(url); }
    };

    testsupport::TempRoot m_root;
    URLHolder m_url;
    CF<CFUUIDRef> m_factory{ID(kTestPlugInFactoryIDText)};
    CF<CFUUIDRef> m_type{ID(kTestPlugInTypeIDText)};
    CF<CFUUIDRef> m_interface{ID(kTestPlugInInterfaceIDText)};
};

TEST_F(PlugIns, MadeThroughItsFactoryAndAnswersQueryInterface)
{
    CF<CFPlugInRef> plugIn(CFPlugInCreate(nullptr, m_url.url));
    ASSERT_TRUE(plugIn);
    CF<CFArrayRef> factories(CFPlugInFindFactoriesForPlugInTypeInPlugIn(m_type, plugIn));
    ASSERT_EQ(CFArrayGetCount(factories), 1);
    EXPECT_TRUE(CFEqual(CFArrayGetValueAtIndex(factories, 0), m_factory));
    CF<CFArrayRef> everywhere(CFPlugInFindFactoriesForPlugInType(m_type));
    EXPECT_EQ(CFArrayGetCount(everywhere), 1);
    CF<CFArrayRef> none(CFPlugInFindFactoriesForPlugInType(m_interface));
    EXPECT_EQ(CFArrayGetCount(none), 0);

    void* instance = CFPlugInInstanceCreate(nullptr, m_factory, m_type);
    ASSERT_NE(instance, nullptr);
    IUnknownVTbl** unknown = AsUnknown(instance);
    EXPECT_TRUE(CFBundleIsExecutableLoaded(plugIn));

    void* same = nullptr;
    EXPECT_EQ((*unknown)->QueryInterface(unknown, CFUUIDGetUUIDBytes(kIUnknownUUID), &same), S_OK);
    EXPECT_EQ(same, instance);
    void* mine = nullptr;
    EXPECT_EQ((*unknown)->QueryInterface(unknown, CFUUIDGetUUIDBytes(m_interface), &mine), S_OK);
    auto** test = static_cast<TestPlugInInterface**>(mine);
    EXPECT_EQ((*test)->Multiply(test, 6, 7), 42);
    // Creation gave one reference and the two successful queries one each, making 3.
    EXPECT_EQ((*test)->RetainCount(test), 3u);
    // foreign starts out as a non-null pointer, so the null check below proves that a failed query
    // clears it.
    void* foreign = &same;
    EXPECT_EQ((*unknown)->QueryInterface(unknown, CFUUIDGetUUIDBytes(m_type), &foreign), E_NOINTERFACE);
    EXPECT_EQ(foreign, nullptr);
    EXPECT_EQ(E_NOINTERFACE, HRESULT(0x80000004u));
    EXPECT_EQ(E_UNEXPECTED, HRESULT(0x8000FFFFu));

    // While an instance lives, the code stays loaded.
    EXPECT_EQ((*unknown)->Release(unknown), 2u);
    // Two references are still out, so this request must have no effect; the same call succeeds
    // below once the count has reached 0.
    CFBundleUnloadExecutable(plugIn);
    EXPECT_TRUE(CFBundleIsExecutableLoaded(plugIn));
    EXPECT_EQ((*test)->Release(test), 1u);
    EXPECT_EQ((*unknown)->Release(unknown), 0u);
    CFBundleUnloadExecutable(plugIn);
    EXPECT_FALSE(CFBundleIsExecutableLoaded(plugIn));

    // A new instance loads the code again.
    void* again = CFPlugInInstanceCreate(nullptr, m_factory, m_type);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ((*AsUnknown(again))->Release(again), 0u);
}

TEST_F(PlugIns, TheFrameworkBindingSequence)
{
    // URL, type and interface ids, plug-in, factory id, instance, query, release of the factory
    // object; the interface outlives the plug-in reference, which is released last.
    CFPlugInRef plugIn = CFPlugInCreate(nullptr, m_url.url);
    ASSERT_NE(plugIn, nullptr);
    void* instance = CFPlugInInstanceCreate(nullptr, m_factory, m_type);
    ASSERT_NE(instance, nullptr);
    IUnknownVTbl** unknown = AsUnknown(instance);
    void* api = nullptr;
    ASSERT_EQ((*unknown)->QueryInterface(unknown, CFUUIDGetUUIDBytes(m_interface), &api), S_OK);
    (*unknown)->Release(unknown);
    auto** test = static_cast<TestPlugInInterface**>(api);
    CFRelease(plugIn);  // the live instance keeps the code
    EXPECT_EQ((*test)->Multiply(test, 3, 5), 15);
    EXPECT_EQ((*test)->Release(test), 0u);
    // The plug-in is gone, so are its factories.
    EXPECT_EQ(CFPlugInInstanceCreate(nullptr, m_factory, m_type), nullptr);
    CF<CFArrayRef> factories(CFPlugInFindFactoriesForPlugInType(m_type));
    EXPECT_EQ(CFArrayGetCount(factories), 0);
}

TEST_F(PlugIns, WrongTypesAndUnknownFactoriesMakeNothing)
{
    CF<CFPlugInRef> plugIn(CFPlugInCreate(nullptr, m_url.url));
    ASSERT_TRUE(plugIn);
    // In turn: a type the factory does not serve, an id under which no factory is registered, and
    // no factory at all.
    EXPECT_EQ(CFPlugInInstanceCreate(nullptr, m_factory, m_interface), nullptr);
    EXPECT_EQ(CFPlugInInstanceCreate(nullptr, m_interface, m_type), nullptr);
    EXPECT_EQ(CFPlugInInstanceCreate(nullptr, nullptr, m_type), nullptr);
    EXPECT_FALSE(CFBundleIsExecutableLoaded(plugIn));  // nothing was needed from the code
    CF<CFPlugInRef> same(CFPlugInCreate(nullptr, m_url.url));
    EXPECT_EQ(same.get(), plugIn.get());
}

TEST_F(PlugIns, DamagedRegistrationsAreRefused)
{
    fs::path plugInPath = m_root.root() / kPlugInsFolder / "CFTestPlugIn.plugin/Contents/Info.plist";
    const std::string exe = "<key>CFBundleExecutable</key><string>CFTestPlugIn</string>";
    // In order: an array where a dictionary belongs, a factory key that is not a UUID, a function
    // name given as an integer, and a type that lists an id with no registered factory.
    const std::string damaged[] = {
        "<key>CFPlugInFactories</key><array/>",
        "<key>CFPlugInFactories</key><dict><key>not-a-uuid</key><string>TestPlugInFactory</string></dict>",
        "<key>CFPlugInFactories</key><dict><key>" kTestPlugInFactoryIDText "</key><integer>1</integer></dict>",
        "<key>CFPlugInFactories</key><dict><key>" kTestPlugInFactoryIDText "</key><string>TestPlugInFactory</string></dict>"
        "<key>CFPlugInTypes</key><dict><key>" kTestPlugInTypeIDText "</key><array><string>" kTestPlugInInterfaceIDText
        "</string></array></dict>",
    };
    for (const std::string& extra : damaged) {
        WriteText(plugInPath, InfoPlist("com.velmora.tests.cfplugin", exe, extra));
        CFPlugInRef plugIn = CFPlugInCreate(nullptr, m_url.url);
        EXPECT_EQ(plugIn, nullptr) << extra;
        if (plugIn)
            CFRelease(plugIn);
    }
    // A factory whose function the code does not have.
    WriteText(plugInPath,
              InfoPlist("com.velmora.tests.cfplugin", exe,
                        "<key>CFPlugInFactories</key><dict><key>" kTestPlugInFactoryIDText
                        "</key><string>MissingFactory</string></dict><key>CFPlugInTypes</key><dict><key>" kTestPlugInTypeIDText
                        "</key><array><string>" kTestPlugInFactoryIDText "</string></array></dict>"));
    CF<CFPlugInRef> plugIn(CFPlugInCreate(nullptr, m_url.url));
    // The registration itself is well formed, so the plug-in is made; the absent function shows
    // only when an instance is wanted.
    ASSERT_TRUE(plugIn);
    EXPECT_EQ(CFPlugInInstanceCreate(nullptr, m_factory, m_type), nullptr);
}

TEST_F(PlugIns, FactoriesRegisteredInCode)
{
    // Static, so the lambda can use it without a capture and still convert to a plain function
    // pointer. Its address doubles as the instance, which shows that the result came from make.
    static int calls = 0;
    CF<CFUUIDRef> factory(CFUUIDCreate(nullptr));
    CF<CFUUIDRef> type(CFUUIDCreate(nullptr));
    auto make = [](CFAllocatorRef, CFUUIDRef) -> void* {
        ++calls;
        return &calls;
    };
    ASSERT_TRUE(CFPlugInRegisterFactoryFunction(factory, make));
    EXPECT_EQ(CFPlugInInstanceCreate(nullptr, factory, type), nullptr);  // type not registered
    ASSERT_TRUE(CFPlugInRegisterPlugInType(factory, type));
    EXPECT_EQ(CFPlugInInstanceCreate(nullptr, factory, type), &calls);
    EXPECT_EQ(calls, 1);
    // Removing more instances than were added leaves nothing negative behind.
    CFPlugInRemoveInstanceForFactory(factory);
    CFPlugInAddInstanceForFactory(factory);
    CFPlugInRemoveInstanceForFactory(factory);
    EXPECT_TRUE(CFPlugInUnregisterPlugInType(factory, type));
    EXPECT_TRUE(CFPlugInUnregisterFactory(factory));
    EXPECT_FALSE(CFPlugInUnregisterFactory(factory));
}

} // namespace
