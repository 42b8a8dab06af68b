// The driver's profile records: made from files and from the system profile, found again
// among the installed profiles (renamed, changed, twice installed), the search filter on real
// files, the colour world of a scan, and the default profiles by light path.
#include "framework/engine/CScanner.h"
#include "framework/engine/tests/FrameworkResources.h"
#include "framework/image/ColorProfiles.h"
#include "framework/twain/CapabilityTable.h"
#include "platform/core/MacErrors.h"
#include "platform/core/PascalStrings.h"
#include "platform/files/PosixBridge.h"
#include "testsupport/TempRoot.h"
#include "testsupport/TestProfiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>

namespace {

namespace fs = std::filesystem;
using testsupport::RgbProfileSpec;
using testsupport::WriteProfile;

// Runs the profile functions against real files: the tests write generated profiles into the
// system, local and user folders of a temporary root, then look them up and compare descriptions.
// A record holds a file name, a description and a header. GetProfileNameAndHeader fills it from a
// file, and GetProfileReference and cmm_Open later use it to find the profile again. The
// default-profile tests add a capability store and the second-device switch, which together decide
// the scanner profile that cmm_GetProfiles opens.
const auto* const sResources = ::testing::AddGlobalTestEnvironment(new FrameworkResources);

// Sets the file name and leaves the rest zero, which is the state in which a record goes into
// GetProfileNameAndHeader.
SCMMProfInfo Named(const std::string& name)
{
    SCMMProfInfo info{};
    SetPascalString(info.fileName, name);
    return info;
}

// Tells the tests which file was really opened, as the profiles they need to tell apart carry
// different descriptions. The caller keeps the reference and still has to close it.
std::string Description(CMProfileRef prof)
{
    Str255 name;
    CMGetScriptProfileDescription(prof, name, nullptr);
    return PascalToString(name);
}

// Googletest builds a new fixture for each test, so every test starts with its own temporary root
// and sees no profiles written by another. System and local folders hang off the root, the user
// folder off its home.
class ColorProfileTest : public ::testing::Test {
protected:
    fs::path System(const std::string& name) const { return testsupport::SystemProfiles(m_root.root()) / name; }
    fs::path Local(const std::string& name) const { return testsupport::LocalProfiles(m_root.root()) / name; }
    fs::path User(const std::string& name) const { return testsupport::UserProfiles(m_root.home()) / name; }

    // The record of an installed file, as the preferences would have stored it.
    SCMMProfInfo Record(const std::string& name)
    {
        SCMMProfInfo info = Named(name);
        // With 0 the stored file name selects the file; with 1 the system profile is taken. This
        // is EXPECT and not ASSERT because the function returns a value, and the fatal form needs
        // a void one.
        EXPECT_EQ(GetProfileNameAndHeader(&info, 0), noErr) << name;
        return info;
    }

    testsupport::TempRoot m_root;
};

TEST_F(ColorProfileTest, RecordsFromAFileAndFromTheSystemProfile)
{
    WriteProfile(System("Scanner.icc"), RgbProfileSpec('scnr', 2.1, "My Scanner"));
    WriteProfile(System("sRGB Profile.icc"), RgbProfileSpec('mntr', 2.1, "sRGB Profile"));
    SCMMProfInfo info = Record("Scanner.icc");
    EXPECT_EQ(PascalToString(info.description), "My Scanner");
    CMAppleProfileHeader h;
    // The record keeps the header as raw bytes, so it is copied into the typed header before a
    // field is read.
    std::memcpy(&h, info.header, sizeof h);
    EXPECT_EQ(h.cm2.profileClass, cmInputClass);

    // Starts empty on purpose: for the system profile the call fills in the file name as well.
    SCMMProfInfo system{};
    ASSERT_EQ(GetProfileNameAndHeader(&system, 1), noErr);
    EXPECT_EQ(PascalToString(system.fileName), "sRGB Profile.icc");
    EXPECT_EQ(PascalToString(system.description), "sRGB Profile");

    // A well-formed name without a file gives fnfErr, which keeps it distinct from the bdNamErr of
    // the malformed names below.
    SCMMProfInfo missing = Named("Nowhere.icc");
    EXPECT_EQ(GetProfileNameAndHeader(&missing, 0), fnfErr);
    // A stored name reaches no file outside the profiles folder.
    WriteProfile(m_root.root() / "System/Library/Outside.icc", RgbProfileSpec('scnr', 2.1, "Outside"));
    // Covers a parent step with colons, the classic Mac separator, one with slashes, a path with a
    // folder in it, and the empty name.
    for (const char* name : {"::Outside.icc", "../Outside.icc", ":Profiles:Scanner.icc", ""}) {
        SCMMProfInfo sneaky = Named(name);
        EXPECT_EQ(GetProfileNameAndHeader(&sneaky, 0), bdNamErr) << name;
    }
}

// The filter answers 0 to keep a profile and 1 to leave it out. As input it keeps version 2
// scanner profiles; as output, version 2 RGB displays and printers. A 4.3 scanner and a CMYK
// printer therefore fail both ways.
TEST_F(ColorProfileTest, FilterKeepsVersion2ScannersOrRgbOutputs)
{
    const struct {
        const char* name;
        iccbuild::ProfileSpec spec;
        bool asInput, asOutput;
    } cases[] = {
        {"scanner2.icc", RgbProfileSpec('scnr', 2.1, "Scanner 2"), true, false},
        {"scanner4.icc", RgbProfileSpec('scnr', 4.3, "Scanner 4"), false, false},
        {"display2.icc", RgbProfileSpec('mntr', 2.0, "Display 2"), false, true},
        {"display4.icc", RgbProfileSpec('mntr', 4.2, "Display 4"), false, false},
        {"printer2.icc", RgbProfileSpec('prtr', 2.4, "Printer 2"), false, true},
        {"cmykdisplay.icc", testsupport::CmykProfileSpec('mntr', 2.1, "CMYK Display"), false, false},
        {"cmykprinter.icc", testsupport::CmykProfileSpec('prtr', 2.1, "CMYK Printer"), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteProfile(Local(c.name), c.spec);
        CMProfileLocation loc{};
        // The location is a tagged union, so the type has to name the member that is filled in
        // next.
        loc.locType = cmFileBasedProfile;
        platform::files::SpecFromPath(Local(c.name).string(), loc.u.fileLoc.spec);
        CMProfileRef prof = nullptr;
        ASSERT_EQ(CMOpenProfile(&prof, &loc), noErr);
        // The filter gets its mode through a pointer to a byte: 1 searches for input profiles, 0
        // for output profiles.
        UInt8 input = 1, output = 0;
        EXPECT_EQ(CMMSearchFilterProc(prof, &input), c.asInput ? 0 : 1);
        EXPECT_EQ(CMMSearchFilterProc(prof, &output), c.asOutput ? 0 : 1);
        CMCloseProfile(prof);
    }
}

TEST_F(ColorProfileTest, StoredRecordsFoundAgain)
{
    WriteProfile(System("Scanner.icc"), RgbProfileSpec('scnr', 2.1, "Scanner"));
    // Taken while the file is still as installed. All the lookups below start from this unchanged
    // record while the files move and change around it.
    const SCMMProfInfo record = Record("Scanner.icc");

    // Renamed, otherwise unchanged: description and header still match.
    fs::remove(System("Scanner.icc"));
    WriteProfile(User("Renamed.icc"), RgbProfileSpec('scnr', 2.1, "Scanner"));
    // The 1 asks for an input profile. A reference that is not null belongs to the caller and is
    // closed after use.
    CMProfileRef prof = GetProfileReference(&record, 1);
    ASSERT_NE(prof, nullptr);
    EXPECT_EQ(Description(prof), "Scanner");
    CMCloseProfile(prof);

    // Another version of the profile under the old name: the name match.
    auto changed = RgbProfileSpec('scnr', 2.1, "Scanner, recalibrated");
    // With a different description the full match can no longer succeed, which leaves the file
    // name as the link to the record.
    changed.gamma = 2.0;
    WriteProfile(Local("Scanner.icc"), changed);
    // Has to go before the lookup: the renamed copy still matches by description and header, and
    // the name match would not be put to the test.
    fs::remove(User("Renamed.icc"));
    prof = GetProfileReference(&record, 1);
    ASSERT_NE(prof, nullptr);
    EXPECT_EQ(Description(prof), "Scanner, recalibrated");
    CMCloseProfile(prof);

    // Two files of that name, both changed: the last one found wins.
    auto user = changed;
    // A description of its own shows whether the local or the user copy was opened.
    user.description = "Scanner, user copy";
    WriteProfile(User("Scanner.icc"), user);
    prof = GetProfileReference(&record, 1);
    ASSERT_NE(prof, nullptr);
    EXPECT_EQ(Description(prof), "Scanner, user copy");
    CMCloseProfile(prof);

    // Searched as an output profile a scanner profile is not there at all.
    EXPECT_EQ(GetProfileReference(&record, 0), nullptr);
    SCMMProfInfo nothing = Named("None.icc");
    EXPECT_EQ(GetProfileReference(&nothing, 1), nullptr);
}

TEST_F(ColorProfileTest, ColourWorldOfTwoRecords)
{
    WriteProfile(System("Scanner.icc"), RgbProfileSpec('scnr', 2.1, "Scanner", 1.8));
    WriteProfile(System("Display.icc"), RgbProfileSpec('mntr', 2.1, "Display", 2.2));
    const SCMMProfInfo source = Record("Scanner.icc"), destination = Record("Display.icc");
    OpaqueCMWorldRef* world = nullptr;
    ASSERT_EQ(cmm_Open(&source, &destination, &world), noErr);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(cmm_Close(world), noErr);
    // Closing a null world is accepted and counts as success.
    EXPECT_EQ(cmm_Close(nullptr), noErr);

    const SCMMProfInfo missing = Named("Missing.icc");
    // A made-up non-null value, so the null found after the failure proves that cmm_Open cleared
    // it.
    world = reinterpret_cast<OpaqueCMWorldRef*>(1);
    EXPECT_EQ(cmm_Open(&missing, &destination, &world), kColorWorldNotMade);
    EXPECT_EQ(world, nullptr);
    // The scanner profile is no output profile.
    EXPECT_EQ(cmm_Open(&source, &source, &world), kColorWorldNotMade);
}

class DefaultProfilesTest : public ColorProfileTest {
protected:
    void SetUp() override
    {
        // The test sets capability values through static calls, so the store has to be built from
        // the table first.
        m_store = std::make_unique<CCapMgr>();
        m_store->MakeCapability(sCapDesc, sNumOfCapDesc);
    }
    // The mode is static and would outlive the fixture. Resetting it here also covers a test that
    // a failed ASSERT ended early.
    void TearDown() override { CScanner::Set2ndDeviceMode(false); }
    std::unique_ptr<CCapMgr> m_store;
};

TEST_F(DefaultProfilesTest, ByLightPathAndModel)
{
    WriteProfile(System("sRGB Profile.icc"), RgbProfileSpec('mntr', 2.1, "sRGB Profile"));
    for (const char* name : {"Velmora 5710K Flatbed.icc", "Velmora 5710K Negative.icc", "Velmora 5710K Positive.icc",
                             "Velmora 5720K Flatbed.icc"})
        WriteProfile(System(name), RgbProfileSpec('scnr', 2.1, name));
    const struct {
        // On light path 0 the negative setting makes no difference; on light path 1 it chooses
        // between the negative and the positive profile. The second model changes the file name
        // prefix.
        CapValue lightPath, negative;
        bool second;
        const char* expected;
    } cases[] = {
        {0, 0, false, "Velmora 5710K Flatbed.icc"},
        {0, 1, false, "Velmora 5710K Flatbed.icc"},
        {1, 1, false, "Velmora 5710K Negative.icc"},
        {1, 0, false, "Velmora 5710K Positive.icc"},
        {0, 0, true, "Velmora 5720K Flatbed.icc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        CCapMgr::SetCapValue(0x111E, c.lightPath, kCapNoType);
        CCapMgr::SetCapValue(0x1100, c.negative, kCapNoType);
        CScanner::Set2ndDeviceMode(c.second);
        CMProfileRef src = nullptr, dst = nullptr;
        ASSERT_EQ(cmm_GetProfiles(&src, &dst), noErr);
        EXPECT_EQ(Description(src), c.expected);
        EXPECT_EQ(Description(dst), "sRGB Profile");
        // Both references belong to the caller, so both are closed in each round.
        CMCloseProfile(src);
        CMCloseProfile(dst);
    }
    // Only a flatbed profile was written for the second model, and the lookup does not fall back
    // on the first model's negative profile.
    CScanner::Set2ndDeviceMode(true);
    CCapMgr::SetCapValue(0x111E, 1, kCapNoType);
    CCapMgr::SetCapValue(0x1100, 1, kCapNoType);
    CMProfileRef src = nullptr, dst = nullptr;
    EXPECT_EQ(cmm_GetProfiles(&src, &dst), kProfileFolderOrFileMissing);  // no second model's negative profile
    CScanner::Set2ndDeviceMode(false);
    // The file is still there but no longer a profile, so the error changes from missing to not
    // opened.
    std::ofstream(System("Velmora 5710K Negative.icc"), std::ios::trunc) << "damaged";
    EXPECT_EQ(cmm_GetProfiles(&src, &dst), kProfileNotOpened);
    EXPECT_EQ(src, nullptr);
    fs::remove(System("sRGB Profile.icc"));
    // Back to the flatbed profile, which is intact, so the failure now comes from the destination.
    // The source is still handed back as null.
    CCapMgr::SetCapValue(0x111E, 0, kCapNoType);
    EXPECT_EQ(cmm_GetProfiles(&src, &dst), kProfileNotOpened);  // no system profile
    EXPECT_EQ(src, nullptr);
}

} // namespace
