// The advanced page in the scanning window the film controller opens over the virtual scanner,
// headless: its sections made, collapsed and stacked; expanded and collapsed; shown where they
// apply; the main section filled from the capabilities, also from values its menus lack; its
// messages; a picture of the page.
#include "MainWindowFixture.h"
#include "framework/twain/CCapMgr.h"
#include "framework/ui/pages/CAdvMain.h"
#include "framework/ui/pages/CPageAdvanced.h"
#include "framework/ui/pages/CSimItem.h"
#include "framework/ui/pages/PageSimpleCaps.h"
#include "framework/ui/toolkit/CLVEditText.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/windows/CAfterHistWindow.h"
#include "framework/ui/windows/CHalftoneWindow.h"
#include "framework/ui/windows/CHistWindow.h"
#include "framework/ui/windows/CToneCurveWindow.h"
#include "framework/ui/windows/CToneWindow.h"
#include "platform/powerplant/LPopupButton.h"
#include "platform/powerplant/LTabsControl.h"
#include "platform/twain/TWAIN.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using mainwindowtest::MainWindowTest;
namespace caps = simplecaps;

// Drives the advanced page of a live scanning window through the capabilities and the page's own
// messages, then reads back panes, frames and capabilities. The fixture borrows the page and its
// image container from the window that MainWindowTest opens. Apply is the way a scan setup reaches
// the layout: four capabilities first, then the message that lays the page out for them; Shown,
// ExpectStacked and ImageHeight measure the result. The main section is driven directly through
// Initialize, ListenToMessage and OnColorMode. Registration at namespace scope puts the resources
// in place before the first test, and GoogleTest owns the environment object from then on.
const auto* const sResources = ::testing::AddGlobalTestEnvironment(new FrameworkResources);

// TWAIN leaves the numbers from 0x8000 up to a driver's own capabilities, so the standard header
// has no names for these two.
constexpr UInt32 kCapColorSetting = 0x8013;
constexpr UInt32 kCapFilmType = 0x8067;

// Shown by its view, even while the page is hidden.
bool Shows(const LPane* inPane) { return inPane->GetVisibleState() != triState_Off; }

// Unpacks a four-character code from the high byte down: 'Vie4' is 0x56696534 and gives "Vie4".
// This rests on the compiler placing the first character in the top byte, as GCC and Clang do.
std::string Id(PaneIDT inID)
{
    return {char(inID >> 24), char(inID >> 16), char(inID >> 8), char(inID)};
}

class PageAdvancedTest : public MainWindowTest {
protected:
    CPageAdvanced* page = nullptr;
    LView* container = nullptr;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the next line could use a window that was never opened.
        if (HasFatalFailure())
            return;
        page = window->GetPageAdvanced();
        ASSERT_NE(page, nullptr);
        container = dynamic_cast<LView*>(page->FindPaneByID('imaP'));
        ASSERT_NE(container, nullptr);
        // Shown and ExpectStacked walk this list and can only judge the sections in it, so a
        // section that was never made has to be caught here.
        ASSERT_EQ(page->GetSections().size(), size_t(CPageAdvanced::kSectionCount));
    }
    void ToMode(SInt32 inTab) { window->GetModeTabs()->SetValue(inTab); }

    // The shown sections' ids in page order.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> ids;
        for (LView* section : page->GetSections())
            if (Shows(section))
                ids.push_back(Id(section->GetPaneID()));
        return ids;
    }
    // Every shown section starts where the one before ends, the first at the image's top; the
    // image is as high as they are together.
    void ExpectStacked() const
    {
        SPoint32 image{};
        container->GetImageLocation(image);
        // Two sums run side by side: bottom is a port coordinate and starts at the image's top,
        // while height does not depend on where the image lies. With the image at 20 and sections
        // 100 and 50 high, the frames run 20 to 120 and 120 to 170, and the image must be 150
        // high.
        SInt32 bottom = image.v, height = 0;
        for (LView* section : page->GetSections()) {
            if (!Shows(section))
                continue;
            Rect frame{};
            section->CalcPortFrameRect(frame);
            EXPECT_EQ(frame.top, bottom) << Id(section->GetPaneID());
            // Going on from the real bottom, not the expected one, makes a single gap fail once
            // instead of failing for all the sections below it as well.
            bottom = frame.bottom;
            height += frame.bottom - frame.top;
        }
        SDimension32 size{};
        container->GetImageSize(size);
        EXPECT_EQ(size.height, height);
    }
    SInt32 ImageHeight() const
    {
        SDimension32 size{};
        container->GetImageSize(size);
        return size.height;
    }
    // Writes all four capabilities each time, with film type and colour setting back at 0 unless
    // given, so a case inherits nothing from the one before. The message has to come last, because
    // the layout follows the values in force when the page hears it.
    void Apply(UInt32 inLightPath, EColorMode inMode, UInt32 inFilmType = 0, UInt32 inColorSetting = 0)
    {
        caps::Set(ICAP_LIGHTPATH, inLightPath);
        caps::Set(caps::kColorMode, inMode);
        caps::Set(kCapFilmType, inFilmType);
        caps::Set(kCapColorSetting, inColorSetting);
        page->HandleMessage(4003, 0, 0);
    }
};

TEST_F(PageAdvancedTest, SectionsStartCollapsedAndStackWithoutGaps)
{
    for (PaneIDT id : {'Vie3', 'Vie4', 'Vie5'}) {
        LView* section = page->FindSection(id);
        ASSERT_NE(section, nullptr);
        // The user constant of 'vExp' holds the state, 0 for collapsed and 1 for expanded; 'vISt'
        // is the part of the section that shows only when expanded.
        EXPECT_EQ(section->FindPaneByID('vExp')->GetUserCon(), 0) << Id(id);
        EXPECT_FALSE(Shows(section->FindPaneByID('vISt'))) << Id(id);
        SDimension16 size{};
        section->GetFrameSize(size);
        EXPECT_EQ(section->GetUserCon(), size.height) << "the section records its height";
    }
    // The window's index is not the place on the page: index 1 is 'Vie4', which stands last of the
    // eight sections shown for glass in colour.
    EXPECT_EQ(window->GetSectionView(1), page->FindSection('Vie4'));
    ExpectStacked();
}

TEST_F(PageAdvancedTest, ExpandingTwiceGivesTheHeightBackAndKeepsTheStack)
{
    // Fixes which sections show before anything is measured. The image height is a sum over the
    // shown sections, so a change in the set would spoil the comparisons below.
    Apply(0, kColorModeColor24);
    LView* tone = page->FindSection('Vie4');
    const SInt32 collapsed = ImageHeight();
    // The section's own id serves as the message of its expand control, and the same message sent
    // again collapses it.
    page->ListenToMessage('Vie4', nullptr);  // the expand control
    EXPECT_EQ(tone->FindPaneByID('vExp')->GetUserCon(), 1);
    EXPECT_TRUE(Shows(tone->FindPaneByID('vISt')));
    // 'Vie4' is the last section shown in this mode, so nothing below it has to move; the stack
    // check that follows proves that the image grew by exactly what the section did.
    EXPECT_GT(ImageHeight(), collapsed);
    ExpectStacked();
    page->ListenToMessage('Vie4', nullptr);
    EXPECT_EQ(ImageHeight(), collapsed);
    ExpectStacked();
    // Sections without an expand control stay as they are.
    const SInt32 before = ImageHeight();
    // 'Vie7' is among the sections shown for glass in colour, so a change in its height would show
    // in the image height.
    page->OnExpandView(page->FindSection('Vie7'), -1);
    EXPECT_EQ(ImageHeight(), before);
}

// The cases run one after another on the same page, so each also tests the change from the layout
// before it. The last repeats the first, which proves that no section stays hidden or shown from
// the film cases.
TEST_F(PageAdvancedTest, OnlyTheSectionsThatApplyShowAndTheFirstUnderTheCorrectionsLosesItsLine)
{
    struct Case {
        const char* name;
        UInt32 lightPath;
        EColorMode mode;
        UInt32 filmType;
        UInt32 colorSetting;
        std::vector<std::string> shown;
    };
    // The expected lists are in page order, which is not the order of the ids: 'Vie4' comes after
    // 'Vi12', and on film 'Vie5' comes before 'Vie3'.
    const std::vector<std::string> glassColour = {"Vie6", "Vie7", "Vie8", "Vie9", "Vi10", "Vi11", "Vi12", "Vie4"};
    // Measured against glass in colour, grey drops 'Vi10', and colour setting 2 drops 'Vie6',
    // 'Vi10' and 'Vi12'. The colour negative drops 'Vie8' and adds 'Vie5' and 'Vie3'; the grey
    // negative also loses 'Vie9' and 'Vi10' and gets 'Vie5' without 'Vie3'.
    const Case cases[] = {
        {"glass, colour", 0, kColorModeColor24, 0, 0, glassColour},
        {"glass, black and white", 0, kColorModeBlackWhite, 0, 0, {"Vie4"}},
        {"glass, grey", 0, kColorModeGray8, 0, 0, {"Vie6", "Vie7", "Vie8", "Vie9", "Vi11", "Vi12", "Vie4"}},
        {"glass, colour setting 2", 0, kColorModeColor24, 0, 2, {"Vie7", "Vie8", "Vie9", "Vi11", "Vie4"}},
        // The virtual scanner has the film section (device type 6).
        {"colour negative", 1, kColorModeColor24, 0, 0,
         {"Vie6", "Vie7", "Vie9", "Vi10", "Vi11", "Vi12", "Vie4", "Vie5", "Vie3"}},
        {"grey negative", 1, kColorModeGray8, 2, 0, {"Vie6", "Vie7", "Vi11", "Vi12", "Vie4", "Vie5"}},
        {"glass, colour again", 0, kColorModeColor24, 0, 0, glassColour},
    };
    // Looked up inside 'Vie4' and not from the page, so that the line found is the one belonging
    // to the tone section.
    LPane* toneLine = page->FindSection('Vie4')->FindPaneByID('Sepa');
    ASSERT_NE(toneLine, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Apply(c.lightPath, c.mode, c.filmType, c.colorSetting);
        EXPECT_EQ(Shown(), c.shown);
        ExpectStacked();
        // Black and white on the glass: nothing above the tone section, so no line over it.
        EXPECT_EQ(Shows(toneLine), !(c.lightPath == 0 && c.mode == kColorModeBlackWhite));
    }
    // A hidden section keeps its height and does not count.
    LView* descreen = page->FindSection('Vie8');
    // Film type and colour setting fall back to 0 here, which is the colour negative row above,
    // where 'Vie8' is missing from the shown sections.
    Apply(1, kColorModeColor24);
    SDimension16 size{};
    descreen->GetFrameSize(size);
    EXPECT_EQ(descreen->GetUserCon(), size.height);
}

TEST_F(PageAdvancedTest, EachToneButtonOpensItsWindow)
{
    const short* table = nullptr;
    // The call returns the count and points table at the ids. A place in that table is also the
    // index GetToneWindow takes, so the order matters: index 4 is 1008 and index 5 is 1007.
    ASSERT_EQ(CPageAdvanced::GetFloatingWindowID(&table), 6);
    EXPECT_EQ(std::vector<short>(table, table + 6), (std::vector<short>{1003, 1004, 1005, 1006, 1008, 1007}));
    const struct {
        MessageT button;
        SInt32 index;
    } cases[] = {{'TnBC', 0}, {'TnGm', 1}, {'TnHg', 2}, {'TnCv', 3}, {'ToSe', 4}, {'TnBW', 5}};
    for (const auto& c : cases) {
        CToneWindow* tone = window->GetToneWindow(c.index);
        ASSERT_NE(tone, nullptr) << c.index;
        EXPECT_EQ(tone->GetPaneID(), table[c.index]);
        // Checked before the button is pressed, since a window already open would make the check
        // after it prove nothing.
        EXPECT_FALSE(tone->IsVisible()) << table[c.index];
        page->ListenToMessage(c.button, nullptr);
        EXPECT_TRUE(tone->IsVisible()) << table[c.index];
        // Closed again so that the next pass does not start with this window still open.
        tone->Hide();
    }
    // The loop above is satisfied by any CToneWindow with the right id, so the indexes with a
    // class of their own are checked for it here.
    EXPECT_NE(dynamic_cast<CHistWindow*>(window->GetToneWindow(2)), nullptr);
    EXPECT_NE(dynamic_cast<CToneCurveWindow*>(window->GetToneWindow(3)), nullptr);
    EXPECT_NE(dynamic_cast<CAfterHistWindow*>(window->GetToneWindow(4)), nullptr);
    EXPECT_NE(dynamic_cast<CHalftoneWindow*>(window->GetToneWindow(5)), nullptr);
}

TEST_F(PageAdvancedTest, AColourModeRoundTripReopensTheToneWindowsThatWereOpen)
{
    CAdvMain* main = page->GetAdvMain();
    CToneWindow* briCont = window->GetToneWindow(0);
    CToneWindow* gamma = window->GetToneWindow(1);
    ASSERT_TRUE(briCont && gamma);
    const auto& modes = *main->GetColorModeItems();
    // The menu positions are looked up by mode because the message carries a position, not a mode,
    // and the positions depend on what the menu offers.
    SInt32 colour = modes.GetIndex(kColorModeColor24), blackWhite = modes.GetIndex(kColorModeBlackWhite);
    main->ListenToMessage('CrMd', &colour);
    // Gamma alone is opened; the window at index 0 stays closed as the counterpart, to show that
    // the return to colour does not simply open them all.
    gamma->Show();
    main->ListenToMessage('CrMd', &blackWhite);
    window->UpdateControls();  // black and white hides the grey and colour windows
    EXPECT_FALSE(gamma->IsVisible());
    // The reopening is expected from the message itself: unlike the hiding, it is checked with no
    // UpdateControls in between.
    main->ListenToMessage('CrMd', &colour);
    EXPECT_TRUE(gamma->IsVisible()) << "open before, open again";
    EXPECT_FALSE(briCont->IsVisible()) << "closed before, closed still";
}

TEST_F(PageAdvancedTest, TheMainSectionTakesValuesItsMenusLack)
{
    CAdvMain* main = page->GetAdvMain();
    ASSERT_NE(main, nullptr);
    struct Case {
        const char* name;
        UInt32 lightPath, filmType, mode, units;
        SInt32 source, colorMode;  // the popups' positions after Initialize
        UInt32 modeAfter;
    };
    // The glass menu runs black and white 1, grey 2, colour 3; without black and white on film,
    // grey moves to 1 and colour to 2. So grey 16 on the glass lands on position 2 and the
    // capability is rewritten to grey 8. On film the source position is the film type plus 2: type
    // 1 gives 3 and type 3 gives 5, except in black and white, where it is the glass's 1.
    const Case cases[] = {
        {"colour on the glass", 0, 0, kColorModeColor24, 1, 1, 3, kColorModeColor24},
        // Grey 16 has no menu entry: the nearest 8-bit one.
        {"grey 16", 0, 0, kColorModeGray16, 0, 1, 2, kColorModeGray8},
        // Film without 48-bit output offers grey and colour only.
        {"slide film", 1, 1, kColorModeColor24, 0, 3, 2, kColorModeColor24},
        {"monochrome slide film", 1, 3, kColorModeGray8, 0, 5, 1, kColorModeGray8},
        // Film in black and white shows the glass's entry.
        {"film in black and white", 1, 0, kColorModeBlackWhite, 0, 1, 1, kColorModeBlackWhite},
        {"pixels", 0, 0, kColorModeColor24, 5, 1, 3, kColorModeColor24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        caps::Set(ICAP_LIGHTPATH, c.lightPath);
        caps::Set(kCapFilmType, c.filmType);
        caps::Set(caps::kColorMode, c.mode);
        caps::Set(0x8023, c.units);
        // Initialize reads the capabilities set just above, so they must all be written first. A
        // value without a menu entry has to be settled inside it, not thrown out of it.
        EXPECT_NO_THROW(main->Initialize());
        EXPECT_EQ(page->FindPaneByID('aIms')->GetValue(), c.source);
        EXPECT_EQ(page->FindPaneByID('aCMd')->GetValue(), c.colorMode);
        EXPECT_EQ(caps::Get(caps::kColorMode), c.modeAfter);
        EXPECT_EQ(page->FindPaneByID('aUnt')->GetValue(), sUnitsItems.GetIndex(c.units));
    }
    // The output-size menu holds the advanced purpose's sizes: the free size first.
    auto* sizes = dynamic_cast<LPopupButton*>(page->FindPaneByID('SOSz'));
    ASSERT_NE(sizes, nullptr);
    EXPECT_GT(CountMenuItems(sizes->GetMacMenuH()), 10);
    // Menu items count from 1, and the item object behind an entry is reached through the entry's
    // reference constant.
    EXPECT_EQ(CSimItem::FromMenuRefCon(UUI::GetMenuItemRefCon(sizes, 1))->GetItemID(), kDefaultOutputSizeItemID);
    // The paper sizes of the language: the twelve of any language but Japanese.
    auto* papers = dynamic_cast<LPopupButton*>(page->FindPaneByID('aPSz'));
    ASSERT_NE(papers, nullptr);
    EXPECT_EQ(CountMenuItems(papers->GetMacMenuH()), sPaperSizeItems.GetCount());
}

TEST_F(PageAdvancedTest, MessagesOfOtherCodesAndFieldsChangeNothing)
{
    CAdvMain* main = page->GetAdvMain();
    caps::Set(caps::kColorMode, kColorModeColor24);
    main->HandleMessage(1234, 1, 2);
    main->ListenToMessage('zzzz', nullptr);
    auto* field = dynamic_cast<CLVEditText*>(page->FindPaneByID('aCRs'));
    ASSERT_NE(field, nullptr);
    SConfParam param{field, false, true};
    // The field sent here is not one the main section refuses a value for, so reject must come
    // back false.
    main->ListenToMessage(msg_ConfirmValue, &param);
    EXPECT_FALSE(param.reject);
    // A confirm message without a field must be survived as well. The colour mode read after it is
    // the witness that none of the four messages changed the scan.
    SConfParam none{nullptr, false, true};
    main->ListenToMessage(msg_ConfirmValue, &none);
    EXPECT_EQ(caps::Get(caps::kColorMode), UInt32(kColorModeColor24));
    // The correction memories flip with the light path, both entries kept.
    main->SetCurDeroDItem(kDeroDHigh);
    // This call switches which entry is the current one. High is stored before it and low after
    // it, so the two land in different entries, 0 and 1, and neither overwrites the other.
    main->ChangeAdaptationItemMenu();
    main->SetCurDeroDItem(kDeroDLow);
    EXPECT_EQ(main->GetDeroDItem(0), kDeroDHigh);
    EXPECT_EQ(main->GetDeroDItem(1), kDeroDLow);
    // Nothing in this test sets the dust entry, so it must come through the switch with the value
    // it already had.
    EXPECT_EQ(main->GetReMoveDustItem(0), kRemoveDustHigh);
}

TEST_F(PageAdvancedTest, PictureOfTheAdvancedPage)
{
    // The other tests work on the page's state while it may be hidden; a picture needs the page
    // really shown, so the window goes to the advanced tab first.
    ToMode(2);
    ASSERT_TRUE(window->IsAdvancedMode());
    window->UpdateControls();
    page->ListenToMessage('Vie4', nullptr);
    // The picture is taken from the screen, so the window has to be drawn after the last change
    // and before the file is written.
    window->Draw(nullptr);
    EXPECT_EQ(uitest::WriteScreenPNG(OutputPath("advanced-page-glass-colour.png")), noErr);
    CAdvMain* main = page->GetAdvMain();
    main->OnColorMode(main->GetColorModeItems()->GetIndex(kColorModeBlackWhite), 0, 0);
    window->UpdateControls();
    window->Draw(nullptr);
    EXPECT_EQ(uitest::WriteScreenPNG(OutputPath("advanced-page-glass-black-and-white.png")), noErr);
    // Reached through OnColorMode, with no layout message sent by the test, this must agree with
    // the black and white row of the layout test.
    EXPECT_EQ(Shown(), std::vector<std::string>{"Vie4"});
}

}  // namespace
