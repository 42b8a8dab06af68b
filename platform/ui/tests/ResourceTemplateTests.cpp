// 'WIND', 'CNTL', 'MENU' and 'tab#' resources read field by field from a real resource file;
// truncated records are refused or cut where the data ends.
#include "UITestSupport.h"

#include "platform/resources/MacResources.h"
#include "platform/resources/ResourceFileAtPath.h"
#include "platform/resources/ResourceFork.h"
#include "platform/ui/Controls.h"
#include "platform/ui/IconServices.h"
#include "platform/ui/Menus.h"
#include "testsupport/TempRoot.h"

#include <fstream>

#include "platform/core/MacMemory.h"
#include "platform/files/MacFiles.h"

using namespace uitests;

namespace {

// Builds a resource record in memory in field order. Numbers go in high byte first, as resource
// files store them, so u32(0xFFFFFFFB) appends FF FF FF FB. Each call returns the object itself,
// which lets one chain spell out a whole record.
struct Bytes {
    std::vector<UInt8> b;
    Bytes& u8(int v) { b.push_back(UInt8(v)); return *this; }
    Bytes& u16(int v) { b.push_back(UInt8(v >> 8)); b.push_back(UInt8(v)); return *this; }
    Bytes& u32(UInt32 v) { u16(int(v >> 16)); return u16(int(v & 0xFFFF)); }
    // Writes a Pascal string: one length byte, then the characters, with no padding after them.
    // The length is cut to eight bits, so a string must stay within 255 characters to be read back
    // whole.
    Bytes& str(const std::string& s) { u8(int(s.size())); b.insert(b.end(), s.begin(), s.end()); return *this; }
    Bytes& rect(int t, int l, int bo, int r) { return u16(t).u16(l).u16(bo).u16(r); }
};

// Copies the bytes into the record, so one built from a local Bytes stays valid after that local
// is gone. Type and id are the key the tests later look it up by.
platform::resources::ResourceRecord Rec(ResType type, SInt16 id, const Bytes& data)
{
    platform::resources::ResourceRecord r;
    r.type = type;
    r.id = id;
    r.data = data.b;
    return r;
}

class ResourceTemplates : public UITest {
protected:
    testsupport::TempRoot root;
    // Stays -1 until the fork is open, which tells TearDown whether there is anything to close.
    SInt16 file = -1;

    // Builds a fork in memory, serializes it, writes it to a temporary folder and opens it, so the
    // tests go through the real file reader. A failed ASSERT here makes gtest skip the test body
    // but still run TearDown.
    void SetUp() override
    {
        UITest::SetUp();
        platform::resources::ResourceForkImage image;
        Bytes menu;
        // Bit n of the flags enables item n and bit 0 the menu itself. 0xFFFFFFFB has just bit 2
        // clear, so "Negative" is greyed.
        menu.u16(16031).u16(0).u16(0).u16(0).u16(0).u32(0xFFFFFFFB).str("Film");  // item 2 disabled
        // Four bytes follow an item's text: icon, command key, mark and style. The three items
        // fill a different one each, so a reader that mixes up the order fails.
        menu.str("Positive").u8(0).u8('P').u8(0).u8(0);
        menu.str("Negative").u8(0).u8(0).u8(0).u8(bold);
        menu.str("Slide").u8(0).u8(0).u8(checkMark).u8(0);
        // An empty item text ends the list.
        menu.u8(0);
        image.resources.push_back(Rec('MENU', 16031, menu));
        Bytes cut;
        cut.u16(16032).u16(0).u16(0).u16(0).u16(0).u32(0xFFFFFFFF).str("Cut").str("Whole").u8(0).u8(0).u8(0).u8(0);
        // The length byte promises 20 characters and one follows. There is no closing zero either,
        // so the reader has to stop at the end of the data.
        cut.u8(20).u8('x');  // an item running past the end
        image.resources.push_back(Rec('MENU', 16032, cut));
        Bytes popup;
        // The value and maximum are zero and the minimum carries the menu ID 16031. The final
        // value and maximum must therefore come from the menu, not from this record.
        popup.rect(20, 20, 40, 220).u16(0).u8(1).u8(0).u16(0).u16(16031).u16(kControlPopupButtonProc).u32(7).str("Film:");
        image.resources.push_back(Rec('CNTL', 200, popup));
        Bytes tabsCntl;
        // Here the value field carries 300, the ID of the tab list added next.
        tabsCntl.rect(60, 10, 200, 300).u16(300).u8(1).u8(0).u16(0).u16(0).u16(kControlTabLargeProc).u32(0).str("");
        image.resources.push_back(Rec('CNTL', 201, tabsCntl));
        Bytes tabs;
        // The header announces three entries. Each has an icon ID, a name and six reserved bytes,
        // and the third stops after its name, so two are complete.
        tabs.u16(1).u16(3).u16(0).str("General").u32(0).u16(0).u16(300).str("Film").u32(0).u16(0);
        tabs.u16(0).str("Cut off");  // the third entry lacks its reserved bytes
        image.resources.push_back(Rec('tab#', 300, tabs));
        Bytes wind;
        wind.rect(100, 100, 300, 500).u16(zoomDocProc).u16(1).u16(1).u32(42).str("Scanner").u8(0).u16(0);
        image.resources.push_back(Rec('WIND', 128, wind));
        Bytes shortWind;
        // Ten bytes: the rectangle and the window kind. The record ends before the visible flag.
        shortWind.rect(0, 0, 10, 10).u16(0);
        image.resources.push_back(Rec('WIND', 129, shortWind));
        Bytes icn;  // black, masked to the left half
        // An 'ICN#' is a 1-bit image followed by its mask, each 32 rows of 4 bytes. The mask rows
        // 0xFFFF0000 keep columns 0 to 15 and hide 16 to 31.
        for (int row = 0; row < 32; ++row)
            icn.u32(0xFFFFFFFF);
        for (int row = 0; row < 32; ++row)
            icn.u32(0xFFFF0000);
        image.resources.push_back(Rec('ICN#', 19000, icn));
        Bytes icl8;  // colour 5 of the system table (a yellow) everywhere
        // One byte per pixel, 32 x 32 = 1024. This record has no mask of its own, so the shape
        // comes from the 'ICN#' with the same ID.
        for (int i = 0; i < 1024; ++i)
            icl8.u8(5);
        image.resources.push_back(Rec('icl8', 19000, icl8));
        std::vector<UInt8> bytes;
        ASSERT_EQ(platform::resources::SerializeResourceFork(image, bytes), noErr);
        std::string path = (root.root() / "ui.rsrc").string();
        // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
        // before the next line opens the file.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        file = OpenResourceFileAtPath(path, fsRdPerm);
        ASSERT_NE(file, -1);
    }
    void TearDown() override
    {
        uitest::Reset();
        if (file != -1)
            CloseResFile(file);
        UITest::TearDown();
    }
};

TEST_F(ResourceTemplates, WindowsControlsMenusAndTabListsFromResources)
{
    // A front argument of -1 asks for a place in front of the other windows.
    WindowRef w = GetNewCWindow(128, nullptr, reinterpret_cast<WindowRef>(-1));
    ASSERT_NE(w, nullptr);
    Rect content{};
    GetWindowBounds(w, kWindowContentRgn, &content);
    EXPECT_EQ(content.left, 100);
    EXPECT_EQ(content.bottom, 300);
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(GetWRefCon(w), 42);
    WindowAttributes attrs = 0;
    GetWindowAttributes(w, &attrs);
    EXPECT_TRUE(attrs & kWindowCloseBoxAttribute);
    EXPECT_TRUE(attrs & kWindowResizableAttribute);
    Str255 title{};
    GetWTitle(w, title);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Scanner");
    EXPECT_EQ(GetNewCWindow(129, nullptr, nullptr), nullptr);  // too short
    EXPECT_EQ(GetNewCWindow(999, nullptr, nullptr), nullptr);

    MenuRef menu = GetMenu(16031);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuID(menu), 16031);
    EXPECT_EQ(CountMenuItems(menu), 3);
    EXPECT_TRUE(IsMenuItemEnabled(menu, 1));
    EXPECT_FALSE(IsMenuItemEnabled(menu, 2));
    CharParameter key = 0;
    GetItemCmd(menu, 1, &key);
    EXPECT_EQ(key, 'P');
    Style style = 0;
    GetItemStyle(menu, 2, &style);
    EXPECT_EQ(style, bold);
    CharParameter mark = 0;
    GetItemMark(menu, 3, &mark);
    EXPECT_EQ(mark, checkMark);
    MenuRef cut = GetMenu(16032);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(CountMenuItems(cut), 1);  // the item running past the end is dropped
    DisposeMenu(cut);

    // The popup's minimum names its menu: read from the resources when not in the menu list.
    ControlRef popup = GetNewControl(200, w);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(GetControlReference(popup), 7);
    ASSERT_NE(GetControlPopupMenuHandle(popup), nullptr);
    // Both numbers come from the menu: three items give the maximum, and the zero value in the
    // record becomes the first item.
    EXPECT_EQ(GetControlMaximum(popup), 3);
    EXPECT_EQ(GetControlValue(popup), 1);
    DisposeMenu(menu);

    // The tab control's value names its 'tab#': the complete entries become tabs.
    ControlRef tabs = GetNewControl(201, w);
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(GetControlMaximum(tabs), 2);
    ControlTabInfoRec info{};
    Size actual = 0;
    // Part code 2 picks the second tab, whose icon ID 300 came from the list entry.
    ASSERT_EQ(GetControlData(tabs, 2, kControlTabInfoTag, sizeof info, &info, &actual), noErr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(info.name + 1), info.name[0]), "Film");
    EXPECT_EQ(info.iconSuiteID, 300);
    EXPECT_EQ(GetNewControl(999, w), nullptr);
}

}  // namespace

namespace {

// Registers the same icon family twice, once from the open resource files and once from a file
// made here, then draws it by reference and as a suite to compare the pixels.
TEST_F(ResourceTemplates, IconsRegisteredFromTheChainOrAFile)
{
    IconRef fromChain = nullptr;
    ASSERT_EQ(RegisterIconRefFromResource('Velm', 'J500', nullptr, 19000, &fromChain), noErr);
    // A file whose resource fork holds the family.
    std::string path = (root.root() / "Icons").string();
    // The file must exist before a path can become an FSRef, so one byte goes into its data fork.
    std::ofstream(path).put('x');
    FSRef ref{};
    FSSpec spec{};
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
    ASSERT_EQ(FSGetCatalogInfo(&ref, 0, nullptr, nullptr, &spec, nullptr), noErr);
    FSpCreateResFile(&spec, 'Velm', 'rsrc', 0);
    SInt16 fork = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_NE(fork, -1);
    Handle icn = Get1Resource('ICN#', 19000);
    EXPECT_EQ(icn, nullptr);  // only this file is searched
    // GetResource goes on through the other open files and finds the icon in the fixture's one.
    Handle src = GetResource('ICN#', 19000);
    ASSERT_NE(src, nullptr);
    Handle copy = src;
    // The loaded handle already belongs to the fixture's file, and AddResource does not take a
    // handle that is a resource. HandToHand makes an independent copy of the bytes.
    HandToHand(&copy);
    UseResFile(fork);
    AddResource(copy, 'ICN#', 19000, reinterpret_cast<const UInt8*>("\0"));
    // Closing writes the added icon to disk, where the registration below reads it.
    CloseResFile(fork);
    UseResFile(file);
    IconRef fromFile = nullptr;
    ASSERT_EQ(RegisterIconRefFromResource('Velm', 'J501', &spec, 19000, &fromFile), noErr);
    EXPECT_EQ(CurResFile(), file);  // the current file is restored
    IconRef missing = nullptr;
    EXPECT_EQ(RegisterIconRefFromResource('Velm', 'J502', nullptr, 19999, &missing), resNotFound);
    EXPECT_EQ(missing, nullptr);

    Canvas canvas(80, 40);
    Rect box = R(0, 0, 32, 32), box2 = R(0, 40, 32, 72);
    // White replaces the canvas's starting colour, so a masked pixel can be recognised as white.
    canvas.Fill(R(0, 0, 40, 80), RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
    PlotIconRef(&box, kAlignAbsoluteCenter, kTransformNone, 0, fromChain);
    IconSuiteRef suite = nullptr;
    ASSERT_EQ(GetIconSuite(&suite, 19000, kSelectorAllAvailableData), noErr);
    ASSERT_EQ(PlotIconSuite(&box2, kAlignAbsoluteCenter, kTransformNone, suite), noErr);
    auto px = canvas.Pixels();
    // Three bytes per pixel and 80 pixels per row: (5, 10) starts at byte (10 * 80 + 5) * 3 =
    // 2415.
    auto at = [&](int x, int y) { return std::vector<UInt8>(&px[size_t((y * 80 + x) * 3)], &px[size_t((y * 80 + x) * 3)] + 3); };
    EXPECT_EQ(at(5, 10), at(45, 10));                            // the same colour icon both ways
    EXPECT_NE(at(5, 10), (std::vector<UInt8>{255, 255, 255}));  // the colour data, not the 1-bit image
    EXPECT_EQ(at(25, 10), (std::vector<UInt8>{255, 255, 255}));  // masked out
    DisposeIconSuite(suite, true);
    EXPECT_EQ(GetIconSuite(&suite, 19999, kSelectorAllAvailableData), resNotFound);
    // Unregistering ends the creator and type pairing. The references obtained above are still
    // held here and are released separately.
    UnregisterIconRef('Velm', 'J500');
    UnregisterIconRef('Velm', 'J501');
    ReleaseIconRef(fromChain);
    ReleaseIconRef(fromFile);
}

}  // namespace
