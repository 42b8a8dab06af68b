// The simple page in the scanning window the film controller opens over the virtual scanner,
// headless: its three menus as the item tree fills them, choices made on them reaching the
// capabilities through the advanced page's sections, the modes entered and left, its record
// in the settings file, and pictures of the page with each menu open.
#include "MainWindowFixture.h"
#include "framework/engine/CScanner.h"
#include "framework/twain/CCapMgr.h"
#include "framework/ui/pages/CAdvMain.h"
#include "framework/ui/pages/CPageAdvanced.h"
#include "framework/ui/pages/CPageSimple.h"
#include "framework/ui/pages/CSimItem.h"
#include "framework/ui/pages/SCustomItemData.h"
#include "framework/ui/pages/PageSimpleCaps.h"
#include "platform/core/MacMemory.h"
#include "platform/powerplant/LPopupButton.h"
#include "platform/powerplant/LTabsControl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using mainwindowtest::MainWindowTest;
namespace caps = simplecaps;

// Plays a user at the three menus of the simple page and checks what arrives in the capabilities,
// in the advanced page's main section and in the settings record. Choose sets a menu's value,
// which the page hears; a new source may then refill the purposes, and a new purpose the sizes, so
// tests look entries up by text and not by position. ToMode goes through the window's tabs, where
// settings are saved and given back. Record and Load pass the page's state through its big-endian
// file form, so a test can edit single fields in between.
const auto* const sResources = ::testing::AddGlobalTestEnvironment(new FrameworkResources);

std::vector<std::string> MenuTexts(LPopupButton* inPopup)
{
    // A missing popup or menu gives an empty list, so a caller sees a failed comparison and not a
    // crash.
    std::vector<std::string> texts;
    MenuRef menu = inPopup ? inPopup->GetMacMenuH() : nullptr;
    for (UInt16 i = 1; menu && i <= CountMenuItems(menu); ++i) {
        Str255 text = {0};
        GetMenuItemText(menu, i, text);
        // The length is passed along from the first byte because a Pascal string does not need a
        // terminating zero.
        texts.emplace_back(reinterpret_cast<const char*>(text + 1), text[0]);
    }
    return texts;
}

std::string Shown(LPopupButton* inPopup)
{
    const auto texts = MenuTexts(inPopup);
    const SInt32 value = inPopup ? inPopup->GetValue() : 0;
    // Control values count from 1 and the vector from 0: value 2 in the English print sizes reads
    // texts[1], "4 x 6 in". A value of 0 or one past the end gives an empty string.
    return value >= 1 && size_t(value) <= texts.size() ? texts[size_t(value) - 1] : "";
}

class PageSimpleTest : public MainWindowTest {
protected:
    CPageSimple* page = nullptr;
    LPopupButton* sources = nullptr;
    LPopupButton* purposes = nullptr;
    LPopupButton* sizes = nullptr;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The base SetUp may have stopped at a failed ASSERT, which ends that function but not
        // this one.
        if (HasFatalFailure())
            return;
        page = window->GetPageSimple();
        ASSERT_NE(page, nullptr);
        sources = page->GetSimImageSourceMenuPtr();
        purposes = page->GetSimPurposeMenuPtr();
        sizes = page->GetSimOutputSizeMenuPtr();
        ASSERT_TRUE(sources && purposes && sizes);
        // The tests start from the simple mode; those that need the advanced one switch to it
        // themselves.
        ASSERT_TRUE(window->IsSimpleMode());
    }

    // A choice as the user makes it: the menu's value set, its message heard by the page.
    static void Choose(LPopupButton* inPopup, const std::string& inText)
    {
        // The texts are read afresh for each choice, as an earlier choice may have refilled this
        // menu.
        const auto texts = MenuTexts(inPopup);
        for (size_t i = 0; i < texts.size(); ++i)
            if (texts[i] == inText) {
                inPopup->SetValue(SInt32(i + 1));
                return;
            }
        // Records the failure without ending the test, which then runs on with the old choice in
        // force; later failures may only be consequences of this one.
        ADD_FAILURE() << "no menu item " << inText;
    }
    void ToMode(SInt32 inTab)
    {
        LTabsControl* tabs = window->GetModeTabs();
        ASSERT_NE(tabs, nullptr);
        tabs->SetValue(inTab);
    }
    CAdvMain* Main() const { return window->GetPageAdvanced()->GetAdvMain(); }

    // The page's record as it goes into the file: big-endian.
    std::vector<UInt8> Record()
    {
        // Starts at size 0, so GetUIInfo has to bring the handle to the record's full size itself.
        Handle h = NewHandle(0);
        EXPECT_EQ(page->GetUIInfo(h), 1);
        CPageSimple::GetUIInfoSwapHostToBig(h);
        // Copied after the swap, which works in place, and before the handle is disposed of, since
        // the vector must not point into it.
        std::vector<UInt8> bytes(reinterpret_cast<UInt8*>(*h), reinterpret_cast<UInt8*>(*h) + GetHandleSize(h));
        DisposeHandle(h);
        return bytes;
    }
    void Load(std::vector<UInt8> inBytes)
    {
        // The swap also changes its buffer in place. Taking the vector by value leaves the
        // caller's bytes big-endian, so a test can edit the same record and load it again.
        CPageSimple::SetUIInfoSwapBigToHost(reinterpret_cast<char*>(inBytes.data()));
        page->SetUIInfo(reinterpret_cast<char*>(inBytes.data()));
    }
    static UInt32 Big32(const std::vector<UInt8>& inBytes, size_t inAt)
    {
        // The top bytes are widened before the shift; as a plain int, a first byte of 0x80 or more
        // would be shifted into the sign bit.
        return UInt32(inBytes[inAt]) << 24 | UInt32(inBytes[inAt + 1]) << 16 | UInt32(inBytes[inAt + 2]) << 8 |
               inBytes[inAt + 3];
    }
    static void Put32(std::vector<UInt8>& ioBytes, size_t inAt, UInt32 inValue)
    {
        // The shift runs 24, 16, 8, 0, so 0x11000040 is stored as 11 00 00 40.
        for (int i = 0; i < 4; ++i)
            ioBytes[inAt + size_t(i)] = UInt8(inValue >> (24 - 8 * i));
    }
    static void Put16(std::vector<UInt8>& ioBytes, size_t inAt, UInt16 inValue)
    {
        ioBytes[inAt] = UInt8(inValue >> 8);
        ioBytes[inAt + 1] = UInt8(inValue);
    }
};

// These four are also the whole source menu on a scanner without the film adapter.
const std::vector<std::string> kGlassSources = {"Colour Photo", "Magazine or Newspaper", "Text or Line Art",
                                                "Greyscale Photo"};

TEST_F(PageSimpleTest, OpensOnAColourPhotoForPrintAtItsOriginalSize)
{
    auto all = kGlassSources;
    all.insert(all.end(), {"Colour Negative Film", "Colour Slide Film"});
    EXPECT_EQ(MenuTexts(sources), all);
    EXPECT_EQ(MenuTexts(purposes), (std::vector<std::string>{"Print", "Screen or Web"}));
    EXPECT_EQ(MenuTexts(sizes), (std::vector<std::string>{"Original Size", "4 x 6 in", "A4 (210 x 297 mm)",
                                                          "US Letter (8.5 x 11 in)", "Custom Size..."}));
    EXPECT_EQ(Shown(sources), "Colour Photo");
    EXPECT_EQ(Shown(purposes), "Print");
    EXPECT_EQ(Shown(sizes), "Original Size");
    EXPECT_EQ(page->GetImageSourceItemID(), CPageSimple::kImageSourcePhoto);
    EXPECT_TRUE(page->UseFreeCropItem());
    // With no item given, the answer is for the choice in force: print, at 300.
    EXPECT_EQ(page->GetSimItemResolution(nullptr), 300u);
    // The window finds its items through the page.
    EXPECT_EQ(window->GetPurposePopupMenuControl(), purposes);
    // Compares the pointers: the window must hand out the very item the page has chosen, not one
    // like it.
    EXPECT_EQ(window->GetOutputSizeItem(nullptr, nullptr), page->ReturnSimOutputSizeItem());
    EXPECT_EQ(window->GetPurposeItem(nullptr, 0)->GetItemID(), kDefaultPurposeItemID);
}

TEST_F(PageSimpleTest, AnImageSourceSetsTheScanThroughTheAdvancedSections)
{
    struct Case {
        const char* source;
        UInt32 id, lightPath, colorMode, descreen, unsharp;
        std::vector<std::string> purposes;
    };
    const std::vector<std::string> two = {"Print", "Screen or Web"};
    const std::vector<std::string> three = {"Print", "Screen or Web", "Text Recognition (OCR)"};
    // The colour photo comes last because it is the choice the page opens with; choosing it first
    // would not show that it sets anything.
    const Case cases[] = {
        {"Magazine or Newspaper", 0x11000002, 0, kColorModeColor24, 1, 1, two},
        {"Text or Line Art", 0x11000004, 0, kColorModeBlackWhite, 0, 0, three},
        {"Greyscale Photo", 0x11000008, 0, kColorModeGray8, 0, 1, three},
        {"Colour Negative Film", 0x16000010, 1, kColorModeColor24, 0, 1, two},
        {"Colour Slide Film", 0x1A000020, 1, kColorModeColor24, 0, 1, two},
        {"Colour Photo", 0x11000001, 0, kColorModeColor24, 0, 1, two},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        Choose(sources, c.source);
        EXPECT_EQ(Shown(sources), c.source);
        EXPECT_EQ(page->GetImageSourceItemID(), c.id);
        EXPECT_EQ(caps::Get(caps::kLightPath), c.lightPath);
        EXPECT_EQ(caps::Get(caps::kColorMode), c.colorMode);
        EXPECT_EQ(caps::Get(caps::kDescreen), c.descreen);
        EXPECT_EQ(caps::Get(caps::kUnsharp), c.unsharp);
        // The source decides which purposes there are: text recognition is offered for black and
        // white and for grey, not for colour or film.
        EXPECT_EQ(MenuTexts(purposes), c.purposes);
        EXPECT_EQ(Shown(purposes), "Print");
        if (c.lightPath == 1) {
            // The two film sources differ in a pair of values: the negative has film type 0 with
            // the negative switch 1, the slide film type 1 with the switch 0.
            EXPECT_EQ(caps::Get(caps::kFilmType), c.id == 0x16000010 ? 0u : 1u);
            EXPECT_EQ(caps::Get(caps::kNegativeFilm), c.id == 0x16000010 ? 1u : 0u);
            EXPECT_EQ(CPageSimple::GetSourceItemFromAdvToSim(), c.id);
        } else {
            // The way back from the capabilities tells the films apart but not the glass sources:
            // grey and black and white on the glass also come back as the colour photo.
            EXPECT_EQ(CPageSimple::GetSourceItemFromAdvToSim(), CPageSimple::kImageSourcePhoto);
        }
    }
}

TEST_F(PageSimpleTest, APurposeOffersItsSizesAndTheSizeChosenIsKept)
{
    Choose(sizes, "A4 (210 x 297 mm)");
    // The choice must arrive in the advanced page's main section too, under the item's id; a fixed
    // size also ends the free crop checked on the next line.
    EXPECT_EQ(Main()->GetCurrentOutputSizeItemID(), 0x43000100u);
    EXPECT_FALSE(page->UseFreeCropItem());
    // Another source on the glass keeps the purpose and its size.
    Choose(sources, "Greyscale Photo");
    EXPECT_EQ(Shown(sizes), "A4 (210 x 297 mm)");

    Choose(purposes, "Screen or Web");
    EXPECT_EQ(MenuTexts(sizes), (std::vector<std::string>{"Original Size", "640 x 480 pixels", "800 x 600 pixels",
                                                          "1024 x 768 pixels", "1600 x 1200 pixels",
                                                          "2048 x 1536 pixels", "Custom Size..."}));
    // A new purpose refills the size menu and starts it at the original size, so the A4 chosen for
    // print does not carry over.
    EXPECT_EQ(Shown(sizes), "Original Size");
    EXPECT_EQ(Main()->GetCurrentPurposeItemID(), kScreenPurposeItemID);
    // The purpose sets the resolution as well: 150 for the screen, and 300 again for text
    // recognition below.
    EXPECT_EQ(CCapMgr::GetCapValue(ICAP_XRESOLUTION, TWTY_UINT32), 150);
    Choose(sizes, "1024 x 768 pixels");
    EXPECT_EQ(window->GetOutputSizeItem(nullptr, nullptr)->GetUnits(), kUnitsPixels);

    // On offer only because the grey source was chosen above; the colour photo does not have this
    // purpose.
    Choose(purposes, "Text Recognition (OCR)");
    EXPECT_EQ(MenuTexts(sizes), (std::vector<std::string>{"Original Size"}));
    EXPECT_EQ(CCapMgr::GetCapValue(ICAP_XRESOLUTION, TWTY_UINT32), 300);

    // A source without that purpose falls back to print.
    Choose(sources, "Colour Photo");
    EXPECT_EQ(Shown(purposes), "Print");
    EXPECT_EQ(Shown(sizes), "Original Size");
}

TEST_F(PageSimpleTest, BetweenGlassAndFilmThePurposeStaysTheSizeStartsOverFilmSizeAndScaleGo)
{
    Choose(purposes, "Screen or Web");
    Choose(sizes, "800 x 600 pixels");
    Choose(sources, "Colour Slide Film");
    EXPECT_EQ(Shown(purposes), "Screen or Web");
    EXPECT_EQ(Shown(sizes), "Original Size");
    // Chosen again because the change from glass to film has just put the size back to the
    // original one.
    Choose(sizes, "640 x 480 pixels");
    // Both values differ from the 0 and 100 expected at the end, so the same pair shows first that
    // film to film keeps them and then that the change to glass resets them.
    caps::Set(caps::kFilmSize, 3);
    window->SetSavedScale(250);
    // Film to film keeps all.
    Choose(sources, "Colour Negative Film");
    EXPECT_EQ(Shown(sizes), "640 x 480 pixels");
    EXPECT_EQ(caps::Get(caps::kFilmSize), 3u);
    EXPECT_EQ(window->GetSavedScale(), 250);
    Choose(sources, "Text or Line Art");
    EXPECT_EQ(Shown(purposes), "Screen or Web");
    EXPECT_EQ(Shown(sizes), "Original Size");
    EXPECT_EQ(caps::Get(caps::kFilmSize), 0u);
    EXPECT_EQ(window->GetSavedScale(), 100);
}

TEST_F(PageSimpleTest, TheMultiplePhotoButtonIsHiddenWhileFilmIsChosen)
{
    // The virtual scanner has the film frame tables: no several photos on film.
    ASSERT_NE(CScanner::GetDeviceType(kDeviceTypeFilmFrameTables), 0);
    LPane* button = page->FindPaneByID('MuPh');
    LPane* line = page->FindPaneByID('Sepl');
    ASSERT_TRUE(button && line);
    EXPECT_TRUE(button->IsVisible() && line->IsVisible());
    // The two films come first and the glass source last, so the button must stay hidden from one
    // film to the next and then come back.
    for (const auto& [source, shown] : {std::pair{"Colour Negative Film", false}, std::pair{"Colour Slide Film", false},
                                        std::pair{"Greyscale Photo", true}}) {
        Choose(sources, source);
        EXPECT_EQ(bool(button->IsVisible()), shown) << source;
        EXPECT_EQ(bool(line->IsVisible()), shown) << source;
    }
}

TEST_F(PageSimpleTest, EditedCustomSizesRebuildTheSizesOfThePurposeInForce)
{
    Choose(purposes, "Screen or Web");
    Choose(sizes, "800 x 600 pixels");
    // Reset-crop and append-custom both asked for: the purpose and its size stay chosen.
    page->HandleMessage(3104, 1 | 1 << 16, 0);
    EXPECT_EQ(Shown(purposes), "Screen or Web");
    EXPECT_EQ(Shown(sizes), "800 x 600 pixels");
    EXPECT_EQ(Main()->GetCurrentOutputSizeItemID(), 0x43008000u);
    // A purpose the source does not offer (the OCR one, kept by the advanced page while the
    // colour photo is chosen) falls back to print; other messages are not the page's.
    Main()->SetCurrentPurposeItemID(0x23000004);
    page->HandleMessage(3105, 0, 0);
    EXPECT_EQ(Shown(purposes), "Screen or Web");
    page->HandleMessage(3104, 0, 0);
    EXPECT_EQ(Shown(purposes), "Print");
    EXPECT_EQ(Main()->GetCurrentPurposeItemID(), kDefaultPurposeItemID);
}

TEST_F(PageSimpleTest, TheWindowTellsThePageShownOfEditedCustomSizes)
{
    SCustomItemData saved;
    saved.saved = 1;
    saved.currentItemID = 0x47000001;
    const SCustomItemData closed;
    // The loop covers no data at all, data as constructed, and data marked as saved. The casts
    // give the list a single element type, which a braced list in a range-for needs.
    for (const SCustomItemData* data : {static_cast<const SCustomItemData*>(nullptr), &closed,
                                        static_cast<const SCustomItemData*>(&saved)}) {
        // Chosen anew in each pass, because the fallback of the pass before leaves the menu on
        // print, where a second fallback could not be seen.
        Choose(purposes, "Screen or Web");
        // A purpose the source does not offer: the page, told, falls back to print.
        Main()->SetCurrentPurposeItemID(0x23000004);
        window->DistinguishPurpose(data);
        EXPECT_EQ(Shown(purposes), "Print");
    }
    // In the advanced mode the simple page is not the one told.
    Choose(purposes, "Screen or Web");
    // The menu going on showing the old purpose is the proof here: had the page been told, it
    // would have fallen back to print as in the loop.
    ToMode(2);
    Main()->SetCurrentPurposeItemID(0x23000004);
    window->DistinguishPurpose(&saved);
    EXPECT_EQ(Shown(purposes), "Screen or Web");
}

TEST_F(PageSimpleTest, SimpleSourcesMapToTheAdvancedImageSourceEntries)
{
    const struct {
        const char* source;
        long advanced;
    } cases[] = {{"Colour Photo", 1}, {"Greyscale Photo", 1}, {"Colour Negative Film", 2}, {"Colour Slide Film", 3}};
    const auto texts = MenuTexts(sources);
    for (const auto& c : cases) {
        // The index of the match plus 1, as menu positions count from 1.
        const auto at = std::find(texts.begin(), texts.end(), c.source) - texts.begin() + 1;
        // The start value is none of the expected answers, so a call that leaves the variable
        // alone fails, also in the check below where the answer is 0.
        long advanced = -9;
        page->SimpleToAdvanceIndex(at, advanced);
        EXPECT_EQ(advanced, c.advanced) << c.source;
    }
    long advanced = -9;
    // One past the last entry: a position without a source must give 0, not the entry of a
    // neighbour.
    page->SimpleToAdvanceIndex(long(texts.size() + 1), advanced);
    EXPECT_EQ(advanced, 0);
}

TEST_F(PageSimpleTest, TheMultiplePhotoResultPicksItsSource)
{
    // The light path is looked at first: on film, the film type picks negative or slide; on the
    // glass, the colour mode picks grey, black and white or the photo.
    const struct {
        SMultiParam param;
        UInt32 id;
    } cases[] = {
        {{1, 0, kColorModeColor24}, CPageSimple::kImageSourceNegative},
        {{1, 1, kColorModeColor24}, CPageSimple::kImageSourcePositive},
        {{0, 0, kColorModeGray8}, CPageSimple::kImageSourceGray},
        {{0, 0, kColorModeBlackWhite}, CPageSimple::kImageSourceBlackWhite},
        {{0, 0, kColorModeColor24}, CPageSimple::kImageSourcePhoto},
    };
    for (const auto& c : cases) {
        page->DoApplyMultiSetting(c.param);
        EXPECT_EQ(page->GetImageSourceItemID(), c.id) << c.param.lightPath << c.param.filmType << c.param.colorMode;
    }
}

TEST_F(PageSimpleTest, AModeSwitchRemembersTheAdvancedSettingsAndGivesThemBack)
{
    // Leaves descreen at 1 and unsharp at 1, so that the zeros set in the advanced mode below
    // differ from what the simple mode had.
    Choose(sources, "Magazine or Newspaper");  // descreen on
    ToMode(2);
    ASSERT_TRUE(window->IsAdvancedMode());
    // The advanced mode's own choices.
    caps::Set(caps::kDescreen, 0);
    caps::Set(caps::kUnsharp, 0);
    Main()->OnColorMode(Main()->GetColorModeItems()->GetIndex(kColorModeGray8), 0, 0);
    // Entering the simple mode is the moment the advanced values are saved; the capabilities then
    // take the simple mode's own. Unsharp goes 1, 0, 1, 0 over this test: magazine, advanced
    // choice, colour photo, given back.
    ToMode(1);
    ASSERT_TRUE(window->IsSimpleMode());
    EXPECT_EQ(page->GetSavedDescreen(), 0);
    EXPECT_EQ(page->GetSavedUnsharp(), 0);
    EXPECT_EQ(page->GetSavedColorMode(), UInt32(kColorModeGray8));
    // The simple mode starts from the glass's colour photo and its switches.
    EXPECT_EQ(Shown(sources), "Colour Photo");
    EXPECT_EQ(caps::Get(caps::kColorMode), UInt32(kColorModeColor24));
    EXPECT_EQ(caps::Get(caps::kUnsharp), 1u);
    // Back in the advanced mode the remembered switches are in force again.
    ToMode(2);
    EXPECT_EQ(caps::Get(caps::kDescreen), 0u);
    EXPECT_EQ(caps::Get(caps::kUnsharp), 0u);
}

TEST_F(PageSimpleTest, TheRecordIsSeventyTwoBigEndianBytesOfVersionFive)
{
    Choose(sources, "Greyscale Photo");
    std::vector<UInt8> bytes = Record();
    // Fatal on purpose, since the checks below read fixed offsets. The layout is the version at 0,
    // two 16-bit switches at 4 and 6, the colour mode at 8, the light path at 12 and the source at
    // 16; bytes 20 to 71 are zero.
    ASSERT_EQ(bytes.size(), kSimpleUIInfoSize);
    EXPECT_EQ(Big32(bytes, 0), 5u);
    EXPECT_EQ(bytes[4] << 8 | bytes[5], page->GetSavedDescreen());
    EXPECT_EQ(bytes[6] << 8 | bytes[7], page->GetSavedUnsharp());
    EXPECT_EQ(Big32(bytes, 8), page->GetSavedColorMode());
    EXPECT_EQ(Big32(bytes, 12), page->GetSavedLightPath());
    EXPECT_EQ(Big32(bytes, 16), 0x11000008u);
    for (size_t b = 20; b < bytes.size(); ++b)
        ASSERT_EQ(bytes[b], 0) << b;

    // A longer handle keeps its length; its bytes past the fields are zeroed too.
    Handle h = NewHandle(kSimpleUIInfoSize);
    // Filled with a value that is not zero, so that a byte GetUIInfo leaves untouched is seen. No
    // swap is needed before the check, as zeros read the same in either byte order.
    std::memset(*h, 0xAB, kSimpleUIInfoSize);
    EXPECT_EQ(page->GetUIInfo(h), 1);
    for (size_t b = 20; b < kSimpleUIInfoSize; ++b)
        ASSERT_EQ(UInt8((*h)[b]), 0) << b;
    DisposeHandle(h);

    // Read back: the source and the remembered settings.
    Put16(bytes, 4, 1);
    Put16(bytes, 6, 0);
    Put32(bytes, 8, kColorModeBlackWhite);
    Load(bytes);
    EXPECT_EQ(page->GetImageSourceItemID(), 0x11000008u);
    EXPECT_EQ(page->GetSavedDescreen(), 1);
    EXPECT_EQ(page->GetSavedUnsharp(), 0);
    EXPECT_EQ(page->GetSavedColorMode(), UInt32(kColorModeBlackWhite));
    // Of another version: none, the colour photo.
    Put32(bytes, 0, 4);
    Load(bytes);
    EXPECT_EQ(page->GetImageSourceItemID(), CPageSimple::kImageSourcePhoto);
}

TEST_F(PageSimpleTest, ARecordOfTheAdvancedModeOrADamagedOneLeavesTheSettingsInForce)
{
    ToMode(2);
    std::vector<UInt8> advanced = Record();
    // In the advanced mode the remembered fields are written as all ones, meaning that nothing is
    // remembered. This one read covers both 16-bit switches at once.
    EXPECT_EQ(Big32(advanced, 4), 0xFFFFFFFFu);  // both switches
    EXPECT_EQ(Big32(advanced, 8), 0xFFFFFFFFu);
    EXPECT_EQ(Big32(advanced, 12), 0xFFFFFFFFu);

    // A switch keeping the low byte of the marker (0x00FF), a colour mode and a source the
    // driver has none of.
    std::vector<UInt8> damaged = advanced;
    Put16(damaged, 4, 0x00FF);
    Put16(damaged, 6, 0x01FF);
    Put32(damaged, 8, 0x12345678);
    Put32(damaged, 16, 0x11000040);

    for (const auto& [what, bytes] : {std::pair{"advanced", advanced}, std::pair{"damaged", damaged}}) {
        SCOPED_TRACE(what);
        // The two switches get opposite values, so neither a fixed default nor a mix-up of the two
        // could pass. For every field the record does not supply, the saved value must come from
        // these capabilities.
        caps::Set(caps::kDescreen, 1);
        caps::Set(caps::kUnsharp, 0);
        caps::Set(caps::kColorMode, kColorModeColor24);
        Load(bytes);
        EXPECT_EQ(page->GetSavedDescreen(), 1);
        EXPECT_EQ(page->GetSavedUnsharp(), 0);
        EXPECT_EQ(page->GetSavedColorMode(), UInt32(kColorModeColor24));
        EXPECT_EQ(page->GetImageSourceItemID(), CPageSimple::kImageSourcePhoto);
        // Leaving the simple mode with what was read sets no switch from a missing position.
        EXPECT_NO_THROW(page->LeaveSimpleMode());
        EXPECT_EQ(caps::Get(caps::kDescreen), 1u);
        EXPECT_EQ(caps::Get(caps::kUnsharp), 0u);
    }
}

TEST_F(PageSimpleTest, AMenuItemIsFoundByItsItemsId)
{
    // Positions count from 1: this id is "4 x 6 in", the second print size, and the next line
    // finds US Letter, the fourth, through the page and the menu's pane id.
    EXPECT_EQ(CLumivastUI::FindItemFromSimID(sizes, 0x42000010), 2);
    EXPECT_EQ(CLumivastUI::FindItemFromSimID(page, 'sOsz', 0x43000200), 4);
    // Not there: past the items when the last is an item, none after the custom entry.
    EXPECT_EQ(CLumivastUI::FindItemFromSimID(purposes, 0x12345678), 3);
    EXPECT_EQ(CLumivastUI::FindItemFromSimID(sizes, 0x12345678), 0);
    EXPECT_EQ(CLumivastUI::FindItemFromSimID(nullptr, 0x42000010), 0);
}

// Pictures of the page with each menu open, for looking at.
TEST_F(PageSimpleTest, PicturesOfThePageWithItsMenusOpen)
{
    window->UpdatePort();
    EXPECT_EQ(uitest::WriteScreenPNG(OutputPath("simple-page-english.png")), noErr);
    for (auto [popup, name] : {std::pair{sources, "sources"}, std::pair{purposes, "purposes"},
                               std::pair{sizes, "sizes"}}) {
        Rect frame{};
        ASSERT_TRUE(popup->CalcPortFrameRect(frame));
        // A Point is vertical first, so this is the button's lower left corner; it is turned into
        // screen coordinates before the menu is placed there.
        Point topLeft{frame.bottom, frame.left};
        popup->PortToGlobalPoint(topLeft);
        uitest::ShowMenuOnScreen(popup->GetMacMenuH(), topLeft);
        EXPECT_EQ(uitest::WriteScreenPNG(OutputPath(std::string("simple-page-english-") + name + ".png")), noErr);
    }
    uitest::ShowMenuOnScreen(nullptr, Point{});
}

class PageSimpleWithoutFilmTest : public PageSimpleTest {
protected:
    void SetUp() override
    {
        // Has to be set before the base SetUp, which opens the window and fills the menus from
        // what the scanner has.
        m_filmAdapter = false;
        PageSimpleTest::SetUp();
    }
};

TEST_F(PageSimpleWithoutFilmTest, OffersTheGlassOnlyAndReadsAFilmRecordAsTheGlass)
{
    EXPECT_EQ(MenuTexts(sources), kGlassSources);
    std::vector<UInt8> bytes = Record();
    // Only the source field changes; the rest of the record stays valid, so the fallback is due to
    // the film source alone.
    Put32(bytes, 16, CPageSimple::kImageSourceNegative);
    Load(bytes);
    EXPECT_EQ(page->GetImageSourceItemID(), CPageSimple::kImageSourcePhoto);
    // Loading changes the page's source id; the menu is checked after this call, which sets the
    // page up from that id.
    page->InitializeSetting();
    EXPECT_EQ(Shown(sources), "Colour Photo");
}

}  // namespace
