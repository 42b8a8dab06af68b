// StBundleRes publishes one bundle map process-wide; StCurResAndSetLVResFile makes it current.
#include "framework/engine/StBundleRes.h"
#include "framework/engine/StCurResAndSetLVResFile.h"
#include "platform/resources/MacResources.h"
#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// One root per program: a bundle found by identifier stays known to the process.
void InstallTestFramework()
{
    // Declared before the flag below because that initialiser uses it; being static, the folder is
    // still there for every later test in the program.
    static testsupport::TempRoot root;
    // The static initialiser runs the copy once. A second recursive copy onto the same files would
    // fail, since no overwrite option is given.
    static const bool installed = [] {
        const auto folder = root.root() / "Library" / "Frameworks";
        std::filesystem::create_directories(folder);
        std::filesystem::copy(KORVEX_TEST_FRAMEWORK, folder / "Korvex.framework",
                              std::filesystem::copy_options::recursive);
        return true;
    }();
    (void)installed;
}

TEST(StBundleResTest, TheLatestMapIsPublishedAndOnlyItsOwnerClearsIt)
{
    InstallTestFramework();
    // Kept so that the last line can make the same file current again for the tests that follow.
    const SInt16 before = CurResFile();
    EXPECT_EQ(StBundleRes::GetBundleRes(nullptr), -1);
    auto* first = new StBundleRes(CFSTR("com.frameworks.lumivast1020.tarvo"));
    // Stops here on -1, because the comparison with GetBundleRes below would also hold if nothing
    // had been published.
    ASSERT_NE(first->GetResRefNum(), -1);
    CFBundleRef bundle = nullptr;
    EXPECT_EQ(StBundleRes::GetBundleRes(&bundle), first->GetResRefNum());
    EXPECT_NE(bundle, nullptr);

    auto* second = new StBundleRes(CFSTR("com.frameworks.lumivast1020.tarvo"));
    ASSERT_NE(second->GetResRefNum(), -1);
    // Both objects name the same bundle, so only different reference numbers can show which of
    // them is published.
    EXPECT_NE(second->GetResRefNum(), first->GetResRefNum());
    EXPECT_EQ(StBundleRes::GetBundleRes(nullptr), second->GetResRefNum());

    delete first; // the statics name the second map: they stay
    EXPECT_EQ(StBundleRes::GetBundleRes(&bundle), second->GetResRefNum());
    EXPECT_NE(bundle, nullptr);
    delete second;
    // bundle was non-null just before, so the null afterwards shows that GetBundleRes overwrites
    // the caller's pointer even when it answers -1.
    EXPECT_EQ(StBundleRes::GetBundleRes(&bundle), -1);
    EXPECT_EQ(bundle, nullptr);
    UseResFile(before);
}

TEST(StBundleResTest, AnUnknownBundleLeavesTheStaticsAlone)
{
    InstallTestFramework();
    StBundleRes published(CFSTR("com.frameworks.lumivast1020.tarvo"));
    {
        StBundleRes missing(CFSTR("org.velmora.tests.no-such-bundle"));
        EXPECT_EQ(missing.GetResRefNum(), -1);
        EXPECT_EQ(StBundleRes::GetBundleRes(nullptr), published.GetResRefNum());
    }
    // Asked again after the block, because the destructor of the failed object must not clear the
    // published map either.
    EXPECT_EQ(StBundleRes::GetBundleRes(nullptr), published.GetResRefNum());
}

TEST(StCurResAndSetLVResFileTest, NestedScopesRestoreWhatWasCurrentAtTheirEntry)
{
    InstallTestFramework();
    const SInt16 outside = CurResFile();
    StBundleRes published(CFSTR("com.frameworks.lumivast1020.tarvo"));
    const SInt16 driver = published.GetResRefNum();
    ASSERT_NE(driver, -1);
    // The guard must start from a file other than the driver's; otherwise the next check would
    // pass without it.
    UseResFile(outside);
    {
        StCurResAndSetLVResFile outer;
        EXPECT_EQ(CurResFile(), driver);
        // Moves away from the driver inside the outer scope, giving the inner guard a different
        // file to put back.
        UseResFile(outside);
        {
            StCurResAndSetLVResFile inner;
            EXPECT_EQ(CurResFile(), driver);
        }
        EXPECT_EQ(CurResFile(), outside) << "what was current when the inner scope began";
        // Leaves the driver current, so the final check passes only if the outer guard really
        // restores.
        UseResFile(driver);
    }
    EXPECT_EQ(CurResFile(), outside);
}

} // namespace
