// The scanning window's modes, layout, control state and output sizes, headless over the
// virtual scanner: the image view fitted into the preview frame in both modes, the switch's
// panes, the flags of the deciding pass and what the applying pass does with them, the output
// size an item gives, and the class library's resize honouring the resizable attribute.
#include "MainWindowFixture.h"
#include "framework/twain/CCapMgr.h"
#include "framework/ui/main/MainWindowGuards.h"
#include "framework/ui/pages/CAdvMain.h"
#include "framework/ui/pages/CPageAdvanced.h"
#include "framework/ui/pages/CSimItem.h"
#include "framework/ui/toolkit/CImageValue.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/windows/CToneWindow.h"
#include "platform/powerplant/LMultiPanelView.h"
#include "platform/powerplant/LPopupButton.h"
#include "platform/powerplant/LTabsControl.h"
#include "platform/twain/TWAIN.h"
#include "platform/ui/Windows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace {

using mainwindowtest::MainWindowTest;
using mainwindowtest::TestPicture;

// The call runs while the program's globals are set up, before any test starts, and gtest takes
// ownership of the environment. The pointer is kept so that the registration can stand as a
// declaration at namespace scope.
const auto* const sResources = ::testing::AddGlobalTestEnvironment(new FrameworkResources);

constexpr UInt32 kCapColorMode = 0x8001;
// Two resolutions, because the kind of output size decides which one counts: below, A4 follows the
// print value and 640 x 480 the screen value.
constexpr UInt32 kCapPrintResolution = 0x8089;
constexpr UInt32 kCapScreenResolution = 0x808A;

void SetCap(UInt32 inID, UInt32 inValue) { CCapMgr::SetCapValue(inID, inValue, kCapNoType); }

// The window's layout state that only its own flows set (the preview area, the rulers, the
// mode flag), reached through member pointers of a class that may name them.
struct WindowState : CLumivastUI {
    // Written through WindowState, the name passes the access check for a protected member, yet
    // the pointer's type is a member of CLumivastUI, so it can be applied to the plain window with
    // ->*.
    static constexpr auto area = &WindowState::mPreviewArea;
    static constexpr auto rulers = &WindowState::mRulersShown;
    // Writing this flag directly changes no tab and no pane; a test that needs the whole switch
    // goes through ToMode instead.
    static constexpr auto advanced = &WindowState::mAdvancedMode;
};

class MainWindowModesTest : public MainWindowTest {
protected:
    // The fixture owns the picture, while the view is handed its bare pointer. The view therefore
    // has to let go of it before it is destroyed or replaced.
    std::unique_ptr<TestPicture> picture;

    void TearDown() override
    {
        // The image is detached before the base class takes its part down. The check covers a
        // set-up that stopped before there was a view.
        if (view)
            view->SetImage(nullptr);
        MainWindowTest::TearDown();
    }
    CAdvMain* Main() const { return window->GetPageAdvanced()->GetAdvMain(); }
    // Goes through the tab control, as a user's choice does: 1 is the simple mode, 2 the advanced
    // one.
    void ToMode(SInt32 inTab) { window->GetModeTabs()->SetValue(inTab); }
    LMultiPanelView* Panels() const { return dynamic_cast<LMultiPanelView*>(Pane(kModePanelsID)); }
    bool Enabled(PaneIDT inID) const { return UUI::IsEnabled(window, inID); }
    bool Shows(PaneIDT inID) const
    {
        // A latent pane, visible itself but inside a hidden parent, counts as shown here, since
        // just triState_Off is refused. An id with no pane counts as not shown.
        LPane* pane = Pane(inID);
        return pane && pane->GetVisibleState() != triState_Off;
    }
    void GivePreview()
    {
        // The assignment destroys an earlier picture before the view gets the new one, so a caller
        // giving a second preview first sets the view's image to null, as the deciding pass's test
        // does.
        picture = std::make_unique<TestPicture>(200, 150);
        view->SetImage(picture.get());
    }
    ControlFlag Decide()
    {
        // Asks for the flags without calling UpdateControls, so a case can check the decision
        // apart from what the panes make of it.
        ControlFlag flags;
        window->GetAvailableTools(&flags);
        return flags;
    }
    // The output-size menu of the advanced page on the item with that id.
    void ChooseSize(UInt32 inItemID)
    {
        auto* sizes = Main()->GetAdvOutputSizeMenuPtr();
        ASSERT_NE(sizes, nullptr);
        // Menu positions count from 1, so a lookup result outside 1 to the item count fails here
        // before it can be set as a value. A failed ASSERT leaves this helper, not the test that
        // called it.
        const SInt32 position = CLumivastUI::FindItemFromSimID(sizes, inItemID);
        ASSERT_GE(position, 1);
        ASSERT_LE(position, SInt32(CountMenuItems(sizes->GetMacMenuH())));
        sizes->SetValue(position);
        // Asks the window rather than the menu, which proves that the choice has reached the
        // window.
        ASSERT_EQ(window->GetOutputSizeItem(nullptr, nullptr)->GetItemID(), inItemID);
    }
};

TEST_F(MainWindowModesTest, TheImageViewFitsTheFrameInBothModes)
{
    LPane* frame = Pane('PFrm');
    LPane* images = Pane('Imge');
    ASSERT_TRUE(frame && images);
    struct Case {
        const char* name;
        bool advanced, rulers;
        TRect<double> area;
        SInt16 width, height, left, top;  // the view, against the frame's corner
    };
    // The numbers follow from margins in the 500 x 400 frame: 10 left, 12 right and bottom, and 40
    // on top in the advanced mode or 12 in the simple one. Advanced leaves 478 x 348, so a square
    // is 348 wide at 10 + (478 - 348) / 2 = 75. The landscape area fills 478, is 239 high and
    // starts at 40 + 109 / 2, cut to 94.
    const Case cases[] = {
        {"advanced, square", true, false, {0, 0, 600, 600}, 348, 348, 75, 40},
        {"advanced, square, rulers", true, true, {0, 0, 600, 600}, 348, 348, 75, 40},
        {"simple, square", false, false, {0, 0, 600, 600}, 376, 376, 61, 12},
        {"advanced, landscape", true, false, {0, 0, 400, 200}, 478, 239, 10, 94},
        {"simple, portrait", false, false, {0, 0, 200, 800}, 94, 376, 202, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The state is written directly, so that CalcFrameRect is tested on exactly these inputs,
        // without the mode switch laying out the window in between.
        window->*WindowState::advanced = c.advanced ? 1 : 0;
        window->*WindowState::rulers = c.rulers ? 1 : 0;
        window->*WindowState::area = c.area;
        frame->ResizeFrameTo(500, 400, false);
        window->CalcFrameRect(false);
        Rect f{}, v{};
        frame->CalcPortFrameRect(f);
        images->CalcPortFrameRect(v);
        EXPECT_EQ(v.right - v.left, c.width);
        EXPECT_EQ(v.bottom - v.top, c.height);
        // Both rectangles are in port coordinates, so the difference is the place inside the
        // frame, wherever the frame lies in the window.
        EXPECT_EQ(v.left - f.left, c.left);
        EXPECT_EQ(v.top - f.top, c.top);
    }
    // An area with no size (none yet, or a damaged one) leaves the view where it is.
    Rect before{};
    images->CalcPortFrameRect(before);
    // A zero width has no aspect ratio to fit. NaN compares false with everything, so a plain test
    // for a size of 0 or less would let it through; it has to be caught as well.
    for (const TRect<double>& area :
         {TRect<double>(), TRect<double>(0, 0, 0, 300), TRect<double>(0, 0, std::numeric_limits<double>::quiet_NaN(), 9)}) {
        window->*WindowState::area = area;
        window->CalcFrameRect(false);
        Rect now{};
        images->CalcPortFrameRect(now);
        EXPECT_TRUE(EqualRect(&now, &before));
    }
    window->*WindowState::rulers = 0;
}

TEST_F(MainWindowModesTest, EachModeShowsItsPagePanesAndFrameUnderItsToolbar)
{
    // Gives the gap between the toolbar's bottom and the preview frame's top; it has to be 5 under
    // whichever toolbar the mode shows, though the two bars are different panes.
    auto frameUnder = [&](PaneIDT inToolbar) {
        Rect bar{}, box{};
        Pane(inToolbar)->CalcPortFrameRect(bar);
        Pane('PFrm')->CalcPortFrameRect(box);
        return box.top - bar.bottom;
    };
    // The window opens in the simple mode, so going to tab 2 first and then back to tab 1 makes
    // both steps a real change of tab.
    ToMode(2);
    ASSERT_TRUE(window->IsAdvancedMode());
    for (PaneIDT id : {'Tool', 'PrvB', 'Cler', 'Scan', 'ZomB'})
        EXPECT_TRUE(Shows(id));
    EXPECT_FALSE(Shows('SToo'));
    EXPECT_EQ(frameUnder('Tool'), 5);
    EXPECT_EQ(Panels()->GetCurrentIndex(), 2);

    ToMode(1);
    ASSERT_TRUE(window->IsSimpleMode());
    for (PaneIDT id : {'Tool', 'PrvB', 'Cler', 'Scan', 'ZomB'})
        EXPECT_FALSE(Shows(id));
    EXPECT_TRUE(Shows('SToo'));
    EXPECT_EQ(frameUnder('SToo'), 5);
    EXPECT_EQ(Panels()->GetCurrentIndex(), 1);
    EXPECT_EQ(window->GetModeTabs()->GetValue(), 1);
}

TEST_F(MainWindowModesTest, TheDecidingPassClearsTheBitsOfTheState)
{
    ToMode(2);
    // Bits by word: only those the cases turn.
    struct Bit {
        // An index into ControlFlag::word and a mask within that word. The pane name serves as the
        // failure text.
        int word;
        UInt32 bit;
        const char* pane;
    };
    constexpr Bit kCler{0, 0x2, "Cler"}, kZoom{0, 0x4, "ZomB"}, kMuCp{1, 0x1, "MuCp"}, kRsMc{1, 0x2, "RsMc"},
        kUnSh{2, 0x40, "unSh"}, kGerG{2, 0x2, "gerG"}, kLigH{2, 0x20000, "LigH"}, kAuTs{3, 0x2, "auTs"},
        kGrey{3, 0x40, "Gray"}, kCrop{4, 0x1, "tCrp"}, kMove{4, 0x2, "tMvI"}, kZoomTool{4, 0x4, "tZom"},
        kMirror{4, 0x20, "Mirr"}, kRuler{4, 0x100, "tRlr"}, kGlassOnly{2, 0x4000, "GEts"};
    struct Case {
        const char* name;
        bool preview;
        EColorMode mode;
        double zoom;  // of the view, with a preview
        bool multiCrop;
        // Bits expected on and bits expected off. A bit in neither list is not checked for that
        // case.
        std::vector<Bit> set, clear;
    };
    // Read together, the rows show what turns a bit: kMove is off at 1.0 and on at 1.5, and kMuCp
    // gives way to kRsMc once multiple crop is on.
    const Case cases[] = {
        {"no preview on the glass", false, kColorModeColor24, 1.0, false,
         {kCrop, kRuler}, {kCler, kZoom, kMove, kZoomTool, kMirror, kGrey, kMuCp, kRsMc, kGlassOnly}},
        {"black and white with a preview", true, kColorModeBlackWhite, 1.0, false,
         {kCrop, kZoomTool}, {kUnSh, kGerG, kLigH, kAuTs, kGrey, kMove}},
        {"a preview at 1.0", true, kColorModeColor24, 1.0, false, {kMuCp, kGrey, kUnSh, kLigH}, {kMove, kRsMc}},
        {"a preview at 1.5", true, kColorModeColor24, 1.5, false, {kMove, kMuCp}, {kRsMc}},
        {"multiple crop on the glass", true, kColorModeColor24, 1.0, true, {kRsMc},
         {kMuCp, kZoom, kCrop, kMove, kLigH, kAuTs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetCap(kCapColorMode, c.mode);
        // Each case starts from nothing: multiple crop off, the view without an image, and then
        // the old picture freed, in that order because the view still points at it until
        // SetImage(nullptr).
        view->SetMultiCropMode(false, false);
        view->SetImage(nullptr);
        picture.reset();
        if (c.preview) {
            GivePreview();
            // One zoom step takes the view from 1.0 to 1.5. Both values are exact in binary, so
            // the ratio can be compared without a tolerance.
            if (c.zoom > 1.0)
                view->ExecZoom(1);
            ASSERT_EQ(view->GetZoomRatio(), c.zoom);
        }
        view->SetMultiCropMode(c.multiCrop, false);
        const ControlFlag flags = Decide();
        for (const Bit& b : c.set)
            EXPECT_TRUE(flags.word[b.word] & b.bit) << b.pane;
        for (const Bit& b : c.clear)
            EXPECT_FALSE(flags.word[b.word] & b.bit) << b.pane;
        // Puts the ratio back to 1.0, which the next case's check of the zoom relies on.
        view->ResetZoom(false);
    }
    view->SetMultiCropMode(false, false);
}

TEST_F(MainWindowModesTest, TheApplyingPassEnablesShowsAndHidesByTheFlags)
{
    ToMode(2);
    SetCap(kCapColorMode, kColorModeColor24);
    window->UpdateControls();
    // No preview on the glass: of the tools only crop and the ruler (the free size).
    EXPECT_TRUE(Enabled('tCrp'));
    EXPECT_TRUE(Enabled('tRlr'));
    // A pane id packs four characters with the first in the highest byte, so shifts by 24, 16, 8
    // and 0 spell it out in the failure text.
    for (PaneIDT id : {'tMvI', 'tZom', 'AuCr', 'NePo', 'Mirr', 't 90', 't270', 'Cler', 'ZomB'})
        EXPECT_FALSE(Enabled(id)) << std::string{char(id >> 24), char(id >> 16), char(id >> 8), char(id)};
    EXPECT_TRUE(Shows('coTv'));
    EXPECT_FALSE(Shows('bwTv'));
    EXPECT_TRUE(Shows('vaPr'));
    EXPECT_FALSE(Shows('vaFm'));
    EXPECT_TRUE(Shows('reDT'));
    EXPECT_FALSE(Shows('reDR'));

    // Black and white: the threshold's tone view, no tone files, the other tone windows hide.
    CToneWindow* gamma = window->GetToneWindow(1);
    ASSERT_NE(gamma, nullptr);
    // The window is shown first, or finding it hidden afterwards would prove nothing about the
    // applying pass.
    gamma->Show();
    SetCap(kCapColorMode, kColorModeBlackWhite);
    window->UpdateControls();
    EXPECT_FALSE(gamma->IsVisible());
    EXPECT_TRUE(Shows('bwTv'));
    EXPECT_FALSE(Shows('coTv'));
    EXPECT_FALSE(Enabled('ToLo'));
    EXPECT_FALSE(Enabled('ToSa'));
    EXPECT_FALSE(Enabled('unSh'));
    EXPECT_FALSE(Enabled('gerG'));

    // Batched: nothing changes while the applying pass is held.
    SetCap(kCapColorMode, kColorModeColor24);
    {
        // The colour mode is already set back, so 'ToLo' staying disabled shows that the guard
        // held the pass. The test calls UpdateControls again after the scope rather than count on
        // the guard to catch up.
        StDisableUpdateControls batch(window);
        window->UpdateControls();
        EXPECT_FALSE(Enabled('ToLo'));
    }
    window->UpdateControls();
    EXPECT_TRUE(Enabled('ToLo'));

    // The automatic-tone menu, rebuilt on request: unavailable, it holds the entry in force.
    auto menuRefs = [&] {
        std::vector<URefCon> refs;
        // Without the menu the loop does not run and the list is empty, which then fails the
        // comparison with a single entry.
        auto* menu = dynamic_cast<LPopupButton*>(Pane('auTs'));
        for (SInt32 i = 1; menu && i <= SInt32(CountMenuItems(menu->GetMacMenuH())); ++i)
            refs.push_back(UUI::GetMenuItemRefCon(menu, i));
        return refs;
    };
    {
        // The guard has to be alive during UpdateControls, because that pass is where the menu is
        // rebuilt.
        StEnableAutoToneMenu rebuild(window);
        window->UpdateControls();
    }
    EXPECT_EQ(menuRefs(), std::vector<URefCon>{'miOF'});
    GivePreview();
    view->SetMultiCropMode(true, false);
    {
        StEnableAutoToneMenu rebuild(window);
        window->UpdateControls();
    }
    EXPECT_EQ(menuRefs(), std::vector<URefCon>{'miON'});
    view->SetMultiCropMode(false, false);

    // The histogram window's eyedroppers and grey point pick from a preview only.
    CToneWindow* hist = window->GetToneWindow(2);
    ASSERT_NE(hist, nullptr);
    for (const bool preview : {true, false}) {
        // The picture still belongs to the fixture from GivePreview. Going from true to false
        // shows the same panes being enabled and then disabled again.
        view->SetImage(preview ? picture.get() : nullptr);
        window->UpdateControls();
        for (PaneIDT id : {'TnBB', 'TnBM', 'TnBW', 'Gray'})
            EXPECT_EQ(UUI::IsEnabled(hist, id), preview) << preview;
    }
}

TEST_F(MainWindowModesTest, AFixedItemGivesItsOutputSizeAtItsResolution)
{
    ToMode(2);
    struct Case {
        const char* name;
        UInt32 item;
        UInt32 units;
        double width, height;
    };
    // A4 is 8.26875 x 11.694375 inches, and times 300 that is 2480.625 x 3508.3125 pixels. The
    // screen size starts from pixels instead: 480 / 150 is 3.2 inches, times 2.54 is 8.128
    // centimetres.
    const Case cases[] = {
        {"A4 in pixels at 300 dpi", 0x43000100, kUnitsPixels, 2480.625, 3508.3125},
        {"A4 in inches", 0x43000100, kUnitsInches, 8.26875, 11.694375},
        {"640 x 480 in inches at 150 dpi", 0x43004000, kUnitsInches, 640.0 / 150, 3.2},
        {"640 x 480 in centimetres", 0x43004000, kUnitsCentimetres, 2.54 * 640 / 150, 8.128},
        {"640 x 480 in pixels", 0x43004000, kUnitsPixels, 640, 480},
    };
    // The two resolutions differ on purpose, so an item reading the wrong one gives a wrong size.
    SetCap(kCapPrintResolution, 300);
    SetCap(kCapScreenResolution, 150);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChooseSize(c.item);
        double w = 0, h = 0;
        ASSERT_TRUE(window->GetOutputDimension(c.units, w, h, nullptr));
        EXPECT_NEAR(w, c.width, 1e-9);
        EXPECT_NEAR(h, c.height, 1e-9);
    }
    // Turned, the two exchange; the crop an item asks for turns with it.
    ChooseSize(0x43000100);
    double w = 0, h = 0;
    window->CalcItemCropSize(nullptr, w, h);
    EXPECT_DOUBLE_EQ(w, 2480.625);
    EXPECT_DOUBLE_EQ(h, 3508.3125);
    // The turn is kept in the item itself, so it lasts until ResetSwapWH below undoes it.
    window->GetOutputSizeItem(nullptr, nullptr)->SwapWH();
    ASSERT_TRUE(window->GetOutputDimension(kUnitsPixels, w, h, nullptr));
    EXPECT_DOUBLE_EQ(w, 3508.3125);
    EXPECT_DOUBLE_EQ(h, 2480.625);
    window->GetOutputSizeItem(nullptr, nullptr)->ResetSwapWH();

    // A settings file holding resolution 0: the kind's default, not a division by 0.
    SetCap(kCapScreenResolution, 0);
    ChooseSize(0x43004000);
    EXPECT_EQ(window->GetOutputResolution(nullptr), 150u);
    ASSERT_TRUE(window->GetOutputDimension(kUnitsInches, w, h, nullptr));
    EXPECT_TRUE(std::isfinite(w) && std::isfinite(h));
    EXPECT_NEAR(w, 640.0 / 150, 1e-9);

    // The free size: no fixed dimension, the crop times the scale.
    ChooseSize(kDefaultOutputSizeItemID);
    EXPECT_TRUE(window->IsFreeItem(nullptr));
    // Values no size can have: the call must return false and leave the width as it was.
    w = h = -1;
    EXPECT_FALSE(window->GetOutputDimension(kUnitsInches, w, h, nullptr));
    EXPECT_EQ(w, -1);
    const CImageValue four(4.0, 300, kUnitsInches), two(2.0, 300, kUnitsInches);
    // The scale is a percentage: 4 x 250 / 100 is 10 inches and 2 x 250 / 100 is 5.
    window->CalcPrintSize(four, two, kUnitsInches, w, h, 250, nullptr);
    EXPECT_DOUBLE_EQ(w, 10.0);
    EXPECT_DOUBLE_EQ(h, 5.0);
}

TEST_F(MainWindowModesTest, AWindowResizesItsFrameOnlyWhileResizable)
{
    SDimension16 before{}, after{};
    window->ClearAttribute(windAttr_Resizable);
    window->GetFrameSize(before);
    // The qualified name skips the window's own override and runs the class library's version
    // directly.
    window->LWindow::ResizeFrameBy(20, 10, false);
    window->GetFrameSize(after);
    EXPECT_EQ(after.width, before.width) << "the class library refuses";
    // The window's own resize makes itself resizable for the call and then puts it back.
    window->ResizeFrameBy(20, 10, false);
    window->GetFrameSize(after);
    EXPECT_EQ(after.width, before.width + 20);
    EXPECT_EQ(after.height, before.height + 10);
    EXPECT_FALSE(window->HasAttribute(windAttr_Resizable));
    window->SetAttribute(windAttr_Resizable);
}

TEST_F(MainWindowModesTest, CentredBoundsTakeMostOfTheScreenAndNoLessThanTheWindowsMinimum)
{
    Rect screen{};
    GetAvailableWindowPositioningBounds(GetMainDevice(), &screen);
    Rect bounds{};
    CLumivastUI::GetCenterOfMainScreen(nullptr, bounds);
    EXPECT_TRUE(EmptyRect(&bounds)) << "without a window the bounds are only centred";
    Rect limits{};
    window->GetMinMaxSize(limits);
    // Cleared again so that the second call's result owes nothing to the first.
    bounds = Rect{};
    CLumivastUI::GetCenterOfMainScreen(window, bounds);
    Rect bar{};
    GetWindowBounds(window->GetMacWindow(), kWindowTitleBarRgn, &bar);
    // The height of the title bar is taken off the top, because the bounds are those of the
    // content below it.
    const int top = screen.top + (bar.bottom - bar.top);
    // The left and top of the limits hold the least width and height. On a screen 1024 wide, 1024
    // * 90 / 100 gives 921 in whole numbers, unless the window's minimum is larger.
    const int width = std::max<int>((screen.right - screen.left) * 90 / 100, limits.left);
    const int height = std::max<int>((screen.bottom - top) * 95 / 100, limits.top);
    EXPECT_EQ(bounds.right - bounds.left, width);
    EXPECT_EQ(bounds.bottom - bounds.top, height);
    // An odd remainder cannot be split evenly in whole pixels, so the centres may differ by up to
    // one.
    EXPECT_NEAR((bounds.left + bounds.right) / 2.0, (screen.left + screen.right) / 2.0, 1.0);
}

}  // namespace
