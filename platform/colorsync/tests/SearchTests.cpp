// The installed profiles searched across the three domains, by header fields and by filter.
#include "platform/colorsync/ColorSync.h"
#include "platform/core/MacErrors.h"
#include "platform/core/PascalStrings.h"
#include "testsupport/TempRoot.h"
#include "testsupport/TestProfiles.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using testsupport::RgbProfileSpec;

// Opens each result by its index, which counts from 1, and closes it again once the name is taken,
// so the caller is left with only the search to dispose of.
std::vector<std::string> Names(CMProfileSearchRef search, UInt32 count)
{
    std::vector<std::string> names;
    for (UInt32 i = 1; i <= count; ++i) {
        CMProfileRef prof = nullptr;
        EXPECT_EQ(CMSearchGetIndProfile(search, i, &prof), noErr);
        Str255 name;
        CMGetScriptProfileDescription(prof, name, nullptr);
        names.push_back(PascalToString(name));
        CMCloseProfile(prof);
    }
    return names;
}

// Drops everything that is not a display profile.
Boolean DropAllButDisplays(CMProfileRef prof, void* calls)
{
    // The caller's pointer arrives as the second argument and counts how often the search asked.
    ++*static_cast<int*>(calls);
    CMAppleProfileHeader h;
    CMGetProfileHeader(prof, &h);
    // True leaves the profile out of the result, so the test is for any class other than display.
    return h.cm2.profileClass != cmDisplayClass;
}

class SearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        using namespace testsupport;
        // b.icc is written before a.icc, yet the tests expect the profile in a.icc first. An order
        // that merely followed creation would not satisfy them.
        WriteProfile(SystemProfiles(m_root.root()) / "b.icc", RgbProfileSpec('mntr', 2.1, "System Display"));
        WriteProfile(SystemProfiles(m_root.root()) / "a.icc", RgbProfileSpec('scnr', 2.1, "System Scanner"));
        WriteProfile(LocalProfiles(m_root.root()) / "c.icc", CmykProfileSpec('prtr', 2.1, "Local Printer"));
        WriteProfile(UserProfiles(m_root.home()) / "d.icc", RgbProfileSpec('mntr', 4.3, "User Display"));
        // Not profiles: skipped without a word.
        std::ofstream(LocalProfiles(m_root.root()) / "notes.txt") << "not a profile";
        // Has the extension of a profile but not the contents, so a choice by extension alone
        // would let it through.
        std::ofstream(LocalProfiles(m_root.root()) / "._c.icc") << "companion";
    }
    testsupport::TempRoot m_root;
};

TEST_F(SearchTest, AllProfilesOfTheThreeDomainsInOrder)
{
    // A zeroed record has an empty mask and no filter, so no field is compared.
    CMSearchRecord spec{};
    UInt32 count = 0;
    CMProfileSearchRef search = nullptr;
    ASSERT_EQ(CMNewProfileSearch(&spec, nullptr, &count, &search), noErr);
    EXPECT_EQ(Names(search, count),
              (std::vector<std::string>{"System Scanner", "System Display", "Local Printer", "User Display"}));
    // Starts as a junk value so that the null check below shows that an index out of range clears
    // the reference.
    CMProfileRef prof = reinterpret_cast<CMProfileRef>(1);
    EXPECT_EQ(CMSearchGetIndProfile(search, 0, &prof), cmIndexRangeErr);
    // With 0 above, this tests both ends of the valid range, 1 to count.
    EXPECT_EQ(CMSearchGetIndProfile(search, count + 1, &prof), cmIndexRangeErr);
    EXPECT_EQ(prof, nullptr);
    CMDisposeProfileSearch(search);
}

TEST_F(SearchTest, MaskedFieldsAndTheFilterChooseProfiles)
{
    CMSearchRecord spec{};
    // Only fields named in the mask are compared. Here that is the data colour space, which leaves
    // out the CMYK printer.
    spec.searchMask = cmMatchDataColorSpace;
    spec.dataColorSpace = cmRGBData;
    UInt32 count = 0;
    CMProfileSearchRef search = nullptr;
    ASSERT_EQ(CMNewProfileSearch(&spec, nullptr, &count, &search), noErr);
    EXPECT_EQ(Names(search, count), (std::vector<std::string>{"System Scanner", "System Display", "User Display"}));
    CMDisposeProfileSearch(search);

    CMSearchRecord filtered{};
    filtered.filter = NewCMProfileFilterUPP(DropAllButDisplays);
    int calls = 0;
    // The second argument is handed to the filter on each call, here as its counter.
    ASSERT_EQ(CMNewProfileSearch(&filtered, &calls, &count, &search), noErr);
    // Four profiles are installed, and each reaches the filter once; the two other files never do.
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(Names(search, count), (std::vector<std::string>{"System Display", "User Display"}));
    CMDisposeProfileSearch(search);
    DisposeCMProfileFilterUPP(filtered.filter);
}

} // namespace
