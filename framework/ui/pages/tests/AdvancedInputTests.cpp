// The advanced page's input settings in the scanning window the film controller opens over the
// virtual scanner (with its film adapter), headless: image source, film type, film and paper
// size, colour mode with its lists and colour settings, resolution, units and scale with their
// limits and alerts; pictures of the page on the glass, on film and in pixels.
#include "MainWindowFixture.h"
#include "framework/twain/CCapMgr.h"
#include "framework/twain/CCapRange.h"
#include "framework/ui/pages/CAdvMain.h"
#include "framework/ui/pages/CPageAdvanced.h"
#include "framework/ui/pages/PageSimpleCaps.h"
#include "framework/ui/toolkit/CLVEditText.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/toolkit/UUIKeyFilters.h"
#include "platform/alerts/AlertsTestAPI.h"
#include "platform/powerplant/LPopupButton.h"
#include "platform/powerplant/LTabsControl.h"
#include "platform/twain/TWAIN.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using mainwindowtest::MainWindowTest;
using mainwindowtest::TestPicture;
namespace caps = simplecaps;

// Registered during static initialisation, before any test runs; googletest owns the environment
// from then on, so nothing here may delete it.
const auto* const sResources = ::testing::AddGlobalTestEnvironment(new FrameworkResources);

// Holds the setting in force, while the next two keep a value each for the colour and the grey
// modes. The page swaps them when the mode changes class.
constexpr UInt32 kCapColorSetting = 0x8013;
constexpr UInt32 kCapColorSettingColour = 0x8020;
constexpr UInt32 kCapColorSettingGrey = 0x802F;
constexpr UInt32 kCapUnits = 0x8023;
constexpr UInt32 kCapHighBit = 0x8025;
// The film unit's colour mode is kept per kind of film: this one for colour film, the next for
// monochrome.
constexpr UInt32 kCapColourFilmMode = 0x8076;
constexpr UInt32 kCapMonoFilmMode = 0x8077;

// The window's preview image, which only its preview flow sets.
struct WindowAccess : CLumivastUI {
    // Naming the inherited member through the derived struct gives access to it, yet the pointer's
    // type belongs to the class that declares it. It can therefore be applied to the window
    // without a cast.
    static constexpr auto kPreviewImage = &WindowAccess::mPreviewImage;
};

// Reads the horizontal value only; the vertical one is a capability of its own and is compared
// separately where it matters.
UInt32 Resolution() { return UInt32(CCapMgr::GetCapValue(ICAP_XRESOLUTION, TWTY_UINT32)); }

// The scale test reads the maximum through this after each resolution change. It relies on the
// scale capability being a CCapRange, since the cast gives null for any other kind.
CCapRange* ScaleRange()
{
    return dynamic_cast<CCapRange*>(CCapMgr::GetCapMgr()->GetCapability(caps::kScale, false));
}

// Drives the page without real clicks: each helper hands CAdvMain the message a control would
// send, with a pointer to its value. The tests then compare the capabilities, the popups, the
// field texts and the recorded alerts. Capabilities written directly bypass the page, which some
// tests do on purpose to see whether it acts.
class AdvancedInputTest : public MainWindowTest {
protected:
    CPageAdvanced* page = nullptr;
    CAdvMain* main = nullptr;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        // A fatal assertion in the base set-up only leaves that function, so without this check
        // the code below would run on with a window that may not exist.
        if (HasFatalFailure())
            return;
        page = window->GetPageAdvanced();
        ASSERT_NE(page, nullptr);
        main = page->GetAdvMain();
        ASSERT_NE(main, nullptr);
        window->GetModeTabs()->SetValue(2);
        ASSERT_TRUE(window->IsAdvancedMode());
        // Comes last so that alerts from opening the window are not counted; the tests compare
        // totals that start from zero.
        alerts_test::Reset();
    }
    void TearDown() override
    {
        // Taken out before the base fixture closes the window: a test may have planted a picture
        // that lived on its own stack and is gone by now.
        window->*WindowAccess::kPreviewImage = nullptr;
        alerts_test::Reset();
        MainWindowTest::TearDown();
    }

    // Positions count from 1; 0 means that the value in force has no entry in the menu.
    SInt32 Popup(PaneIDT inID) const { return page->FindPaneByID(inID)->GetValue(); }
    // Tells which of the alternative lists the popup carries, as the page swaps whole menus when
    // the light source or the bit depth changes.
    SInt16 MenuOf(PaneIDT inID) const { return dynamic_cast<LPopupButton*>(page->FindPaneByID(inID))->GetMenuID(); }
    // The user picks a popup entry.
    void Choose(MessageT inMessage, SInt32 inIndex) { main->ListenToMessage(inMessage, &inIndex); }
    void ChooseSource(UInt32 inLightPath, UInt32 inFilmType = 0)
    {
        // Entry 1 is the glass and the film types follow from 2, so film type 0 is entry 2 and
        // film type 2 is entry 4. For the glass the film type is ignored.
        Choose('ImSr', inLightPath == 0 ? 1 : SInt32(inFilmType) + 2);
    }
    // Looks the position up in the list the page uses at this moment, because the same mode can
    // stand at different positions in different lists. The mode has to be in that list.
    void ChooseMode(EColorMode inMode) { Choose('CrMd', main->GetColorModeItems()->GetIndex(inMode)); }
    // The user types into a field and confirms it; true when it was refused.
    bool Type(PaneIDT inID, const std::string& inText)
    {
        // A Pascal string: the length goes into the first byte and the characters follow without a
        // terminator, so the text may have at most 255 characters.
        Str255 text = {UInt8(inText.size())};
        std::memcpy(text + 1, inText.data(), inText.size());
        auto* field = dynamic_cast<CLVEditText*>(page->FindPaneByID(inID));
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this helper
        // returns a bool.
        EXPECT_NE(field, nullptr);
        field->SetDescriptor(text);
        SConfParam param{field, false, true};
        // The call is synchronous: the page writes its verdict into the local struct before
        // returning, so it can be read at once.
        main->ListenToMessage(msg_ConfirmValue, &param);
        return param.reject;
    }
    std::string Text(PaneIDT inID) const
    {
        Str255 text = {0};
        page->FindPaneByID(inID)->GetDescriptor(text);
        // The first byte is the length, so the characters run from index 1 up to and including
        // that index.
        return std::string(text + 1, text + 1 + text[0]);
    }
    // Everything shown since the last reset, in order, so counts within a test add up.
    std::vector<std::string> Alerts() const
    {
        std::vector<std::string> texts;
        for (const auto& shown : alerts_test::Shown())
            texts.push_back(shown.message);
        return texts;
    }
    void Picture(const std::string& inName)
    {
        // The controls are brought up to date and the window drawn first, because the file is
        // written from what is on the screen.
        window->UpdateControls();
        window->Draw(nullptr);
        EXPECT_EQ(uitest::WriteScreenPNG(OutputPath(inName)), noErr);
    }
};

// Each light source has a mode of its own. Colour on the glass, then grey on film, then the glass
// again must give colour, and film once more must give grey; one shared value would fail on the
// way back.
TEST_F(AdvancedInputTest, TheColourModeFollowsEachLightSourceBackAndForth)
{
    ChooseSource(0);
    ChooseMode(kColorModeColor24);
    ChooseSource(1, 0);
    EXPECT_EQ(caps::Get(ICAP_LIGHTPATH), 1u);
    EXPECT_EQ(caps::Get(caps::kColorMode), caps::Get(kCapColourFilmMode)) << "the film unit's own mode";
    EXPECT_EQ(caps::Get(caps::kFlatbedColorMode), UInt32(kColorModeColor24)) << "the glass's mode kept";
    ChooseMode(kColorModeGray8);
    ChooseSource(0);
    EXPECT_EQ(caps::Get(ICAP_LIGHTPATH), 0u);
    EXPECT_EQ(caps::Get(caps::kColorMode), UInt32(kColorModeColor24)) << "the glass comes back in colour";
    EXPECT_EQ(caps::Get(kCapColourFilmMode), UInt32(kColorModeGray8));
    EXPECT_EQ(Popup('aCMd'), main->GetColorModeItems()->GetIndex(kColorModeColor24));
    ChooseSource(1, 0);
    EXPECT_EQ(caps::Get(caps::kColorMode), UInt32(kColorModeGray8)) << "the film unit later in grey";
    // Monochrome film keeps a mode of its own.
    ChooseSource(1, 2);
    EXPECT_EQ(caps::Get(caps::kColorMode), caps::Get(kCapMonoFilmMode));
}

TEST_F(AdvancedInputTest, ImageSourceSetsLightPathFilmTypeMenusAndResolutionList)
{
    struct Case {
        const char* name;
        UInt32 lightPath, filmType, negative;
        ResIDT resolutionMenu;
        UInt32 lastResolution;
        ResIDT colorMenu;
    };
    // The virtual scanner has a CCD sensor; 48-bit output is off.
    const Case cases[] = {
        {"colour negative", 1, 0, 1, 20011, 3200, 16034},
        {"monochrome negative keeps the negative switch", 1, 2, 1, 20011, 3200, 16034},
        {"colour slide", 1, 1, 0, 20011, 3200, 16034},
        {"glass", 0, 1, 0, 20010, 1600, 16025},
    };
    // The rows run in order on one page and lean on each other. The glass row expects film type 1
    // because the slide row left it there, and the monochrome row expects the negative switch that
    // the row before turned on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChooseSource(c.lightPath, c.filmType);
        EXPECT_EQ(caps::Get(ICAP_LIGHTPATH), c.lightPath);
        EXPECT_EQ(caps::Get(caps::kFilmType), c.filmType);
        EXPECT_EQ(caps::Get(ICAP_AUTOBRIGHT), c.negative);
        EXPECT_EQ(Popup('aIms'), c.lightPath == 0 ? 1 : SInt32(c.filmType) + 2);
        EXPECT_EQ(MenuOf('aRes'), c.resolutionMenu);
        const auto* list = main->GetResolutionItems();
        // Positions count from 1, so the count itself is the position of the last entry.
        EXPECT_EQ(list->GetValue(SInt32(list->GetCount())), c.lastResolution);
        // A resolution missing from the new list gives an index below 1, for which the popup must
        // show 0 and not keep an old position.
        const SInt32 entry = list->GetIndex(Resolution());
        EXPECT_EQ(Popup('aRes'), entry >= 1 ? entry : 0) << "the entry of " << Resolution() << " in the new menu";
        EXPECT_EQ(MenuOf('aCMd'), c.colorMenu);
        EXPECT_EQ(MenuOf('aIms'), 16016) << "the film adapter is usable";
    }
    // 48-bit output offers the 16-bit modes on both light paths.
    caps::Set(kCapHighBit, 1);
    // The capability was written directly, past the page, so the menu has to be adjusted by an
    // explicit call.
    main->DoAdjustColorMenu(false);
    EXPECT_EQ(MenuOf('aCMd'), 16023);
    EXPECT_EQ(main->GetColorModeItems()->GetCount(), 4u);
    ChooseSource(1, 0);
    EXPECT_EQ(MenuOf('aCMd'), 16018);
    EXPECT_EQ(main->GetColorModeItems()->GetIndex(kColorModeGray16), 2);
}

// The correction entry is stored per light path, 0 for the glass and 1 for film, and a write goes
// to the path the page takes as current. Writing after each choice therefore shows which path that
// is.
TEST_F(AdvancedInputTest, TheSameSourceAgainChangesNothingAndAChangeFlipsTheCorrectionsOnce)
{
    ChooseSource(0);
    main->SetCurDeroDItem(kDeroDLow);
    const UInt32 mode = caps::Get(caps::kColorMode);
    ChooseSource(0);
    EXPECT_EQ(caps::Get(caps::kColorMode), mode);
    // Had choosing the glass twice toggled the path, this write would land in the film entry and
    // the second check below would find it there.
    main->SetCurDeroDItem(kDeroDLow);
    EXPECT_EQ(main->GetDeroDItem(0), kDeroDLow) << "still the glass's entry";
    EXPECT_EQ(main->GetDeroDItem(1), kDeroDOff);
    ChooseSource(1, 1);
    main->SetCurDeroDItem(kDeroDHigh);
    EXPECT_EQ(main->GetDeroDItem(0), kDeroDLow);
    EXPECT_EQ(main->GetDeroDItem(1), kDeroDHigh) << "the film unit's entry";
    // Another film type is no change of light path.
    ChooseSource(1, 3);
    // Film type 1 to 3 stays on light path 1, so the write must replace the film entry's High and
    // leave the glass's Low alone.
    main->SetCurDeroDItem(kDeroDMiddle);
    EXPECT_EQ(main->GetDeroDItem(1), kDeroDMiddle);
    EXPECT_EQ(main->GetDeroDItem(0), kDeroDLow);
}

TEST_F(AdvancedInputTest, ADeclinedQuestionKeepsThePreviewAndPutsThePopupBack)
{
    ChooseSource(0);
    // The window owns its preview: the confirmed paper size deletes it.
    window->*WindowAccess::kPreviewImage = new TestPicture(200, 150);
    // Queued before the choice, since the question is asked and answered inside that call. Answer
    // 2 declines and 1 confirms.
    alerts_test::QueueAnswer(2);  // cancel
    ChooseSource(1, 0);
    ASSERT_EQ(alerts_test::Shown().size(), 1u) << "-20030 asked";
    EXPECT_EQ(caps::Get(ICAP_LIGHTPATH), 0u);
    EXPECT_EQ(Popup('aIms'), 1);
    // A new paper size asks too (-20016); declined, the paper in force stays.
    const UInt32 paper = caps::Get(ICAP_SUPPORTEDSIZES);
    const SInt32 a4 = sSupportedSizeItems.GetIndex(1);
    alerts_test::QueueAnswer(2);
    Choose('PSiz', a4);
    EXPECT_EQ(alerts_test::Shown().size(), 2u);
    EXPECT_EQ(caps::Get(ICAP_SUPPORTEDSIZES), paper);
    EXPECT_EQ(Popup('aPSz'), sSupportedSizeItems.GetIndex(UInt16(paper)));
    // Confirmed, it is taken.
    alerts_test::QueueAnswer(1);
    Choose('PSiz', a4);
    EXPECT_EQ(caps::Get(ICAP_SUPPORTEDSIZES), 1u);
    EXPECT_EQ(Popup('aPSz'), a4);
    EXPECT_EQ(window->GetPreviewImage(), nullptr) << "the preview went with the paper";
    // Without a preview nothing is asked.
    Choose('PSiz', sSupportedSizeItems.GetIndex(3));
    // Still the three earlier questions: two declined and one confirmed. The confirmed one removed
    // the preview, so this change had nothing to ask about.
    EXPECT_EQ(alerts_test::Shown().size(), 3u);
    EXPECT_EQ(caps::Get(ICAP_SUPPORTEDSIZES), 3u);
}

TEST_F(AdvancedInputTest, FilmSizeAndPaperSizeWriteTheirCapabilities)
{
    ChooseSource(1, 0);
    // The capability counts from 0 and the menu from 1, so entry 3 writes 2.
    Choose('FSiz', 3);
    EXPECT_EQ(caps::Get(caps::kFilmSize), 2u);
    EXPECT_EQ(Popup('aFSz'), 3);
    // A position outside the lists changes nothing.
    main->OnFilmSize(9, true);
    main->OnPaperSize(-1, true, true, true, true);
    main->OnPaperSize(13, true, true, true, true);
    EXPECT_EQ(caps::Get(caps::kFilmSize), 2u);
    ChooseSource(0);
    const SInt32 letter = sSupportedSizeItems.GetIndex(3);
    Choose('PSiz', letter);
    EXPECT_EQ(caps::Get(ICAP_SUPPORTEDSIZES), 3u);
    EXPECT_EQ(Popup('aPSz'), letter);
    // The preview area follows the paper: US Letter at the preview resolution.
    TRect<double> frame;
    view->GetImageFrame(frame);
    // The ratio is about 0.773, close to 8.5 by 11; comparing proportions keeps the check
    // independent of the preview resolution.
    EXPECT_NEAR(frame.Width() / frame.Height(), 13608.0 / 17602.0, 1e-3);
}

// On a change of mode class the setting in force is stored for the old class and the new class's
// is loaded. Here colour's 2 is put away and grey's 1 loaded, black and white forces 0, and the
// return to colour brings back 2.
TEST_F(AdvancedInputTest, ColourSettingsAreKeptForColourAndGreyModes)
{
    ChooseSource(0);
    ChooseMode(kColorModeColor24);
    caps::Set(kCapColorSetting, 2);
    caps::Set(kCapColorSettingGrey, 1);
    ChooseMode(kColorModeGray8);
    EXPECT_EQ(caps::Get(kCapColorSettingColour), 2u) << "colour's setting kept";
    EXPECT_EQ(caps::Get(kCapColorSetting), 1u) << "grey's setting in force";
    ChooseMode(kColorModeBlackWhite);
    EXPECT_EQ(caps::Get(kCapColorSetting), 0u);
    ChooseMode(kColorModeColor24);
    EXPECT_EQ(caps::Get(kCapColorSetting), 2u) << "colour's setting back";
    // 16-bit modes without 48-bit output: the 8-bit ones.
    caps::Set(kCapHighBit, 1);
    main->DoAdjustColorMenu(false);
    ChooseMode(kColorModeColor48);
    caps::Set(kCapHighBit, 0);
    // With true the call also replaces a mode the new list lacks: 48-bit colour becomes 24-bit
    // here, and 16-bit grey becomes 8-bit below.
    main->DoAdjustColorMenu(true);
    EXPECT_EQ(caps::Get(caps::kColorMode), UInt32(kColorModeColor24));
    EXPECT_EQ(Popup('aCMd'), 3);
    // Written directly because the menu no longer offers this mode, so it could not be chosen.
    caps::Set(caps::kColorMode, kColorModeGray16);
    main->DoAdjustColorMenu(true);
    EXPECT_EQ(caps::Get(caps::kColorMode), UInt32(kColorModeGray8));
    // Several photos on the glass offer the three standard modes only.
    caps::Set(kCapHighBit, 1);
    view->SetMultiCropMode(true, false);
    main->DoAdjustColorMenu(false);
    // The several-photos mode outweighs the 48-bit switch, which alone would give four entries on
    // the glass.
    EXPECT_EQ(main->GetColorModeItems()->GetCount(), 3u);
    view->SetMultiCropMode(false, false);
}

TEST_F(AdvancedInputTest, ColourToGreyConvertsTheShownImageAndResetsTheThreshold)
{
    ChooseSource(0);
    ChooseMode(kColorModeColor24);
    // Lives on the stack while both the view and the window point to it. Both pointers must be
    // cleared before the test ends, and nothing in between may make the window delete its preview.
    TestPicture picture(120, 90);
    view->SetImage(&picture);
    window->*WindowAccess::kPreviewImage = &picture;
    // Moves the threshold away so that the return to its default can be seen; the check needs a
    // default other than 200.
    CCapMgr::SetCapValue(ICAP_THRESHOLD, 200, TWTY_UINT32);
    ChooseMode(kColorModeGray8);
    EXPECT_EQ(picture.GetColorMode(), kColorModeGray8);
    EXPECT_EQ(UInt32(CCapMgr::GetCapValue(ICAP_THRESHOLD, TWTY_UINT32)),
              UInt32(CCapMgr::GetCapDefaultValue(ICAP_THRESHOLD, TWTY_UINT32)));
    // Colour 24 to 48 bits is the same class: the image stays.
    caps::Set(kCapHighBit, 1);
    main->DoAdjustColorMenu(false);
    ChooseMode(kColorModeColor24);
    // The picture is turned grey behind the page's back as a marker. If the step from 24 to 48
    // bits converted the image, it would not stay grey.
    picture.ConvertColor(kColorModeGray8, false);
    ChooseMode(kColorModeColor48);
    EXPECT_EQ(picture.GetColorMode(), kColorModeGray8);
    view->SetImage(nullptr);
    window->*WindowAccess::kPreviewImage = nullptr;
}

TEST_F(AdvancedInputTest, TypedResolutionsWithinTheScannersList)
{
    struct Case {
        long value;
        bool valid;
    };
    // Any whole value from 25 to 3200 should pass, while above that only single steps do: 6400,
    // 9600 and 19200 pass, but 3300, 5000 and 7000 do not.
    const Case cases[] = {{24, false},   {25, true},    {300, true},  {3200, true},  {3201, false},
                          {3300, false}, {5000, false}, {6400, true}, {7000, false}, {9600, true},
                          {19200, true}, {20000, false}};
    for (const Case& c : cases)
        EXPECT_EQ(CAdvMain::IsValidResolution(c.value, -1), c.valid) << c.value;
    // The second argument is an upper limit, itself allowed; -1 above means that only the
    // scanner's own list counts.
    EXPECT_TRUE(CAdvMain::IsValidResolution(300, 300));
    EXPECT_FALSE(CAdvMain::IsValidResolution(301, 300));
    EXPECT_FALSE(CAdvMain::IsValidResolution(24, 300));

    ChooseSource(0);
    EXPECT_FALSE(Type('aCRs', "3200"));
    EXPECT_EQ(Resolution(), 3200u);
    EXPECT_EQ(Popup('aRes'), 0) << "no menu entry for 3200 on the glass";
    // Typing reaches further than the glass's menu, which ends at 1600.
    EXPECT_FALSE(Type('aCRs', "6400"));
    EXPECT_TRUE(Type('aCRs', "5000"));
    EXPECT_EQ(Resolution(), 6400u) << "a refused value writes nothing";
    EXPECT_EQ(Text('aCRs'), "6400");
    ASSERT_EQ(Alerts().size(), 1u);
    EXPECT_NE(Alerts()[0].find("19200"), std::string::npos) << Alerts()[0];
    // Several photos on the glass: at most 600, or 300 with their own resolution menu.
    view->SetMultiCropMode(true, false);
    EXPECT_FALSE(Type('aCRs', "600"));
    // The limit depends on the menu the popup carries: with this one it drops from 600 to 300, so
    // 301 is refused and the alert names 25 and 300.
    dynamic_cast<LPopupButton*>(page->FindPaneByID('aRes'))->SetMenuID(16012);
    EXPECT_TRUE(Type('aCRs', "301"));
    ASSERT_EQ(Alerts().size(), 2u);
    EXPECT_NE(Alerts()[1].find("25"), std::string::npos) << Alerts()[1];
    EXPECT_NE(Alerts()[1].find("300"), std::string::npos) << Alerts()[1];
    view->SetMultiCropMode(false, false);
}

TEST_F(AdvancedInputTest, ResolutionEntriesAndTheSameEntryTwice)
{
    ChooseSource(0);
    const SInt32 p300 = sResolutionItemsPlat.GetIndex(300);
    Choose('Reso', p300);
    EXPECT_EQ(Resolution(), 300u);
    EXPECT_EQ(Text('aCRs'), "300");
    // The same entry again does nothing: a value written behind its back stays.
    CCapMgr::SetCapValue(ICAP_XRESOLUTION, 301, TWTY_UINT32);
    Choose('Reso', sResolutionItemsPlat.GetIndex(301));  // -1: no entry
    EXPECT_EQ(Resolution(), 301u);
    CCapMgr::SetCapValue(ICAP_XRESOLUTION, 300, TWTY_UINT32);
    CCapMgr::SetCapValue(ICAP_YRESOLUTION, 299, TWTY_UINT32);
    // The vertical value 299 is the marker: applying the entry would set both directions to 300,
    // so 299 surviving proves that the repeated choice was skipped.
    Choose('Reso', p300);
    EXPECT_EQ(UInt32(CCapMgr::GetCapValue(ICAP_YRESOLUTION, TWTY_UINT32)), 299u) << "nothing to do";
    // Setting the list makes the page forget the last entry, even when it is the same list, so the
    // same position is applied again.
    main->SetResolutionItems(&sResolutionItemsPlat);  // the list replaced
    Choose('Reso', p300);
    EXPECT_EQ(UInt32(CCapMgr::GetCapValue(ICAP_YRESOLUTION, TWTY_UINT32)), 300u);
}

TEST_F(AdvancedInputTest, ScaleLimitsFollowTheResolution)
{
    ChooseSource(0);
    struct Case {
        UInt32 resolution;
        UInt32 maximum;
    };
    // In the middle rows resolution times scale comes to 19200 dpi: 300 at 6400 %, 1200 at 1600 %
    // and 3200 at 600 %. The ends depart from that: 100 dpi stops at 9600 % and 6400 dpi allows
    // only 100 %.
    const Case maxima[] = {{100, 9600}, {300, 6400}, {1200, 1600}, {3200, 600}, {6400, 100}};
    for (const Case& c : maxima) {
        // Without this, the repeated position 0 below could be taken for the entry already in
        // force and skipped.
        main->SetResolutionItems(main->GetResolutionItems());
        CCapMgr::SetCapValue(ICAP_XRESOLUTION, c.resolution, TWTY_UINT32);
        // Position 0 is no menu entry, so the limit has to come from the resolution just written
        // to the capability.
        main->OnResolution(0, true);
        EXPECT_EQ(ScaleRange()->GetMaxValue(), c.maximum) << c.resolution;
    }
    Choose('Reso', sResolutionItemsPlat.GetIndex(300));
    EXPECT_FALSE(Type('aSca', "5000"));
    EXPECT_EQ(caps::Get(caps::kScale), 5000u);
    EXPECT_EQ(window->GetSavedScale(), 5000);
    Choose('Reso', sResolutionItemsPlat.GetIndex(1200));
    EXPECT_TRUE(Type('aSca', "4000"));
    EXPECT_EQ(Alerts().size(), 1u) << "-20012";
    // The maximum at 1200 dpi is itself allowed; only values above it are refused.
    EXPECT_FALSE(Type('aSca', "1600"));
    EXPECT_TRUE(Type('aSca', "0"));
    EXPECT_TRUE(Type('aSca', "abc"));
    EXPECT_EQ(caps::Get(caps::kScale), 1600u);
    EXPECT_EQ(Text('aSca'), "1600") << "the value in force back";
    // The arrows set the scale too.
    Choose('ArrS', 250);
    // This message carries the percentage itself, not a menu position.
    EXPECT_EQ(caps::Get(caps::kScale), 250u);
    EXPECT_EQ(Text('aSca'), "250");
}

TEST_F(AdvancedInputTest, APrintSizeBecomesAScaleRoundedAtTheHalf)
{
    ChooseSource(0);
    Choose('Unit', sUnitsItems.GetIndex(0));
    Choose('Reso', sResolutionItemsPlat.GetIndex(300));
    // Stores a crop of 10 by 8 inches directly, so the scale is simply the typed size divided by
    // 10 or by 8.
    main->SetImageValue(CImageValue(10.0, 300, CImageValue::kInches), CImageValue(8.0, 300, CImageValue::kInches), -1);
    struct Case {
        const char* typed;
        UInt32 scale;
    };
    // Over 10 inches, 15.04 gives 150.4 % and goes down to 150, while 15.05 gives 150.5 % and goes
    // up to 151.
    const Case cases[] = {{"15.04", 150}, {"15.05", 151}, {"25", 250}, {"10", 100}};
    for (const Case& c : cases) {
        // Starts each case from a scale none of them expects, so a value left from the case before
        // cannot pass.
        Choose('ArrS', 300);
        EXPECT_FALSE(Type('aWiS', c.typed)) << c.typed;
        EXPECT_EQ(caps::Get(caps::kScale), c.scale) << c.typed;
    }
    // The height field uses the crop's height.
    EXPECT_FALSE(Type('aHeS', "12"));
    // 12 inches over the crop's 8 is 150 %; measured against the width it would be 120 %.
    EXPECT_EQ(caps::Get(caps::kScale), 150u);
    // Beyond the range, and a crop without size: refused with -20011, the scale kept.
    EXPECT_TRUE(Type('aWiS', "700"));
    main->SetImageValue(CImageValue(), CImageValue(), -1);
    EXPECT_TRUE(Type('aWiS', "5"));
    EXPECT_EQ(caps::Get(caps::kScale), 150u);
    // One alert for 700 inches, which would be 7000 % against a maximum of 6400 at 300 dpi, and
    // one for the crop without a size, from which no ratio can be formed.
    EXPECT_EQ(Alerts().size(), 2u);
}

TEST_F(AdvancedInputTest, UnitsSwitchTheCapabilityTheImagesAndTheFieldsKeys)
{
    ChooseSource(0);
    TestPicture picture(120, 90);
    view->SetImage(&picture);
    struct Case {
        UInt32 units;
        TEKeyFilterFunc filter;
    };
    // Inches and centimetres need a decimal point, pixels are whole numbers. The last row repeats
    // inches to show that the decimal filter returns after the integer one.
    const Case cases[] = {{0, &UUIKeyFilters::DecimalField},
                          {1, &UUIKeyFilters::DecimalField},
                          {5, &UKeyFilters::IntegerField},
                          {0, &UUIKeyFilters::DecimalField}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        Choose('Unit', sUnitsItems.GetIndex(c.units));
        EXPECT_EQ(caps::Get(kCapUnits), c.units);
        EXPECT_EQ(Popup('aUnt'), sUnitsItems.GetIndex(c.units));
        for (PaneIDT id : {'aWid', 'aHei', 'aWiS', 'aHeS'})
            EXPECT_EQ(dynamic_cast<LEditText*>(page->FindPaneByID(id))->GetKeyFilter(), c.filter);
    }
    // The picture is a local, so the view has to let go of it before the test ends.
    view->SetImage(nullptr);
}

TEST_F(AdvancedInputTest, PicturesOfTheInputSettings)
{
    ChooseSource(0);
    ChooseMode(kColorModeColor24);
    Choose('PSiz', sSupportedSizeItems.GetIndex(1));
    Choose('Reso', sResolutionItemsPlat.GetIndex(600));
    Choose('ArrS', 150);
    Picture("advanced-input-glass-a4-600dpi.png");
    ChooseSource(1, 2);
    Choose('FSiz', 4);
    Picture("advanced-input-film-monochrome-negative.png");
    ChooseSource(0);
    Choose('Unit', sUnitsItems.GetIndex(5));
    Picture("advanced-input-glass-pixels.png");
    // The glass was left in 24-bit colour before the visit to monochrome film, and that mode must
    // be back.
    EXPECT_EQ(caps::Get(caps::kColorMode), UInt32(kColorModeColor24));
}

}  // namespace
