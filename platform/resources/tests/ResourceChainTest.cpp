/*
 * Checks the chain of open resource files: the order in which lookups walk it, how files enter,
 * leave and move, and how long maps and handles live. Three small files hold the same type and id
 * with different text, so the text that comes back tells which file answered. The chain belongs to
 * the whole process, so the tests close what they open.
 */
#include "ResourceTestFiles.h"

namespace {

using namespace restest;

class ResourceChainTest : public ResourceTest {
protected:
    void SetUp() override
    {
        // 'STR ' 1 is in all three files, 2 only in a and 3 only in c, so lookups can show both a
        // nearer file hiding a farther one and a search falling through.
        ResourceForkImage a, b, c;
        a.resources = {Record('STR ', 1, "A1"), Record('STR ', 2, "A2"), Record('ICON', 5, "A-icon")};
        b.resources = {Record('STR ', 1, "B1", "Title")};
        c.resources = {Record('STR ', 1, "C1"), Record('STR ', 3, "C3")};
        m_a = file("a.rsrc", a);
        m_b = file("b.rsrc", b);
        m_c = file("c.rsrc", c);
    }
    std::string m_a, m_b, m_c;
};

// Walks from the top file down by asking for each one's successor. The system file ends the walk
// and is left out; an error ends it too, so a failed step is not repeated forever.
std::vector<SInt16> Chain()
{
    std::vector<SInt16> chain;
    SInt16 ref = -1;
    GetTopResourceFile(&ref);
    while (ref != kSystemResFile) {
        chain.push_back(ref);
        if (GetNextResourceFile(ref, &ref) != noErr)
            break;
    }
    return chain;
}

TEST_F(ResourceChainTest, SearchRunsFromTheCurrentFileDown)
{
    EXPECT_EQ(CurResFile(), kSystemResFile);
    SInt16 a = OpenResourceFileAtPath(m_a, fsRdPerm);
    SInt16 b = OpenResourceFileAtPath(m_b, fsRdPerm);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(CurResFile(), b);  // the newest file is current
    EXPECT_EQ(Chain(), (std::vector<SInt16>{b, a}));

    EXPECT_EQ(Text(GetResource('STR ', 1)), "B1");
    EXPECT_EQ(Text(GetResource('STR ', 2)), "A2");  // found further down
    EXPECT_EQ(Get1Resource('STR ', 2), nullptr);   // the current file only
    EXPECT_EQ(ResError(), resNotFound);
    // The name is a Pascal string, with its length 5 in front, and matches "Title" whatever the
    // case of its letters.
    EXPECT_EQ(Text(GetNamedResource('STR ', reinterpret_cast<const unsigned char*>("\x05tItLe"))), "B1");
    // Resources are counted per file, so 'STR ' 1 counts twice: one from b and two from a. Types
    // are counted once over the chain: 'STR ' and 'ICON' make 2.
    EXPECT_EQ(CountResources('STR '), 3);
    EXPECT_EQ(Count1Resources('STR '), 1);
    EXPECT_EQ(CountTypes(), 2);
    EXPECT_EQ(Count1Types(), 1);
    ResType type = 0;
    Get1IndType(&type, 1);
    EXPECT_EQ(type, ResType('STR '));
    Get1IndType(&type, 2);
    EXPECT_EQ(ResError(), resNotFound);
    // Index 1 is B1, then a follows with A1 and A2 as 2 and 3, which puts 4 past the end.
    EXPECT_EQ(Text(GetIndResource('STR ', 2)), "A1");  // index runs over the chain in order
    EXPECT_EQ(GetIndResource('STR ', 4), nullptr);

    UseResFile(a);
    EXPECT_EQ(CurResFile(), a);
    EXPECT_EQ(Text(GetResource('STR ', 1)), "A1");  // b lies above the current file: not searched
    UseResFile(999);
    EXPECT_EQ(ResError(), resFNotFound);
    EXPECT_EQ(CurResFile(), a);
    UseResFile(kSystemResFile);
    EXPECT_EQ(GetResource('STR ', 1), nullptr);  // the system file is empty

    UseResFile(b);
    CloseResFile(b);
    EXPECT_EQ(CurResFile(), a);  // closing the current file makes the top one current
    CloseResFile(a);
    EXPECT_EQ(CurResFile(), kSystemResFile);
    CloseResFile(a);
    EXPECT_EQ(ResError(), resFNotFound);
}

TEST_F(ResourceChainTest, InsertAndDetachPlaceFilesInTheChain)
{
    SInt16 a = OpenResourceFileAtPath(m_a, fsRdPerm);
    SInt16 b = OpenResourceFileAtPath(m_b, fsRdPerm);
    SInt16 c = OpenResourceFileAtPath(m_c, fsRdPerm);
    ASSERT_EQ(Chain(), (std::vector<SInt16>{c, b, a}));

    ASSERT_EQ(DetachResourceFile(c), noErr);
    EXPECT_EQ(Chain(), (std::vector<SInt16>{b, a}));
    EXPECT_EQ(CurResFile(), b);
    EXPECT_EQ(Text(GetResource('STR ', 1)), "B1");
    // A detached file stays open outside the chain: a second detach does not find it, yet its
    // number can still be inserted.
    EXPECT_EQ(DetachResourceFile(c), resFNotFound);

    // No application file named: below the application is the bottom of the chain.
    ASSERT_EQ(InsertResourceFile(c, kRsrcChainBelowApplicationMap), noErr);
    EXPECT_EQ(Chain(), (std::vector<SInt16>{b, a, c}));
    EXPECT_EQ(Text(GetResource('STR ', 3)), "C3");

    platform::resources::SetApplicationResourceFile(b);
    // Inserting a file that is already in the chain moves it: c leaves the bottom and lands right
    // below b, now the application file.
    ASSERT_EQ(InsertResourceFile(c, kRsrcChainBelowApplicationMap), noErr);
    EXPECT_EQ(Chain(), (std::vector<SInt16>{b, c, a}));
    EXPECT_EQ(Text(GetResource('STR ', 1)), "B1");
    UseResFile(c);
    EXPECT_EQ(Text(GetResource('STR ', 2)), "A2");  // from c down: c, then a

    ASSERT_EQ(InsertResourceFile(a, kRsrcChainAboveApplicationMap), noErr);
    EXPECT_EQ(Chain(), (std::vector<SInt16>{a, b, c}));
    ASSERT_EQ(InsertResourceFile(c, kRsrcChainAboveAllMaps), noErr);
    EXPECT_EQ(Chain(), (std::vector<SInt16>{c, a, b}));
    // The system file is not listed in the chain, so a place below it comes out as the bottom.
    ASSERT_EQ(InsertResourceFile(c, kRsrcChainBelowSystemMap), noErr);
    EXPECT_EQ(Chain(), (std::vector<SInt16>{a, b, c}));
    EXPECT_EQ(InsertResourceFile(c, 3), paramErr);
    EXPECT_EQ(InsertResourceFile(999, kRsrcChainAboveAllMaps), resFNotFound);

    for (SInt16 ref : {a, b, c})
        CloseResFile(ref);
    // The application number is process-wide and would go on naming a closed file in later tests;
    // -1 is its starting value.
    platform::resources::SetApplicationResourceFile(-1);
}

TEST_F(ResourceChainTest, SameFileTwiceGivesTwoNumbersOverOneMap)
{
    SInt16 first = OpenResourceFileAtPath(m_a, fsRdPerm);
    SInt16 second = OpenResourceFileAtPath(m_a, fsRdPerm);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    EXPECT_NE(first, second);
    Handle viaSecond = Get1Resource('STR ', 1);
    UseResFile(first);
    EXPECT_EQ(Get1Resource('STR ', 1), viaSecond);  // one map, one handle

    CloseResFile(first);  // the other number keeps the map and its handles
    EXPECT_TRUE(IsValidHandle(viaSecond));
    UseResFile(second);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(Get1Resource('STR ', 1), viaSecond);
    // The handle belongs to the map and not to the number it was loaded through, so its home is
    // now the one number left.
    EXPECT_EQ(HomeResFile(viaSecond), second);
    std::string where;
    EXPECT_TRUE(platform::resources::PathOfResourceFile(second, where));
    EXPECT_EQ(where, m_a);
    CloseResFile(second);
    EXPECT_FALSE(IsValidHandle(viaSecond));  // the last close disposes of the resources
    EXPECT_FALSE(platform::resources::PathOfResourceFile(second, where));
}

TEST_F(ResourceChainTest, HandlesAreResourcesOfTheirFile)
{
    SInt16 a = OpenResourceFileAtPath(m_a, fsRdPerm);
    Handle h = GetResource('ICON', 5);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetResource('ICON', 5), h);  // loaded once
    EXPECT_TRUE(HGetState(h) & (1 << kHandleIsResourceBit));
    EXPECT_EQ(HomeResFile(h), a);
    ResID id = 0;
    ResType type = 0;
    Str255 name;
    GetResInfo(h, &id, &type, name);
    EXPECT_EQ(id, 5);
    EXPECT_EQ(type, ResType('ICON'));
    EXPECT_EQ(name[0], 0);
    EXPECT_EQ(GetResourceSizeOnDisk(h), 6);
    EXPECT_EQ(GetMaxResourceSize(h), 6);

    ReleaseResource(h);
    EXPECT_EQ(ResError(), noErr);
    Handle again = GetResource('ICON', 5);
    EXPECT_EQ(Text(again), "A-icon");

    DetachResource(again);  // now the caller's
    EXPECT_EQ(HomeResFile(again), kResFileNotOpened);
    EXPECT_EQ(ResError(), resNotFound);
    Handle fresh = GetResource('ICON', 5);
    // The detached handle is still allocated, so a second load has to have an address of its own.
    EXPECT_NE(fresh, again);

    // Not loading: an empty handle that LoadResource fills.
    ReleaseResource(fresh);
    // The switch affects the whole process, so it is turned back on right after the one lookup;
    // otherwise later lookups would give empty handles as well.
    SetResLoad(false);
    Handle empty = GetResource('ICON', 5);
    SetResLoad(true);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(*empty, nullptr);
    LoadResource(empty);
    EXPECT_EQ(Text(empty), "A-icon");

    // A handle the caller disposed of behind the manager's back is loaded afresh.
    DisposeHandle(empty);
    EXPECT_EQ(Text(GetResource('ICON', 5)), "A-icon");

    CloseResFile(a);
    EXPECT_EQ(Text(again), "A-icon");  // a detached handle outlives its file
    DisposeHandle(again);
    // A handle the manager never took in is refused by ReleaseResource and stays the caller's to
    // dispose of.
    Handle plain = NewHandle(1);
    ReleaseResource(plain);
    EXPECT_EQ(ResError(), resNotFound);
    DisposeHandle(plain);
}

} // namespace
