// What resets the scanning window's preview and sizes, headless over the virtual scanner. A
// change of paper size: the preview goes with its turns, the view's area becomes the paper at
// the preview resolution (the whole glass for a code the page lacks), and crop, threshold and
// output size reset as asked. The language's defaults: a view whose size is not a built-in one
// of its purpose starts again on the free size in the language's units, with the default crop.
// (The resources come from the binary's other file, MainWindowModesTests.cpp.)
#include "MainWindowFixture.h"
#include "framework/twain/CCapMgr.h"
#include "framework/ui/pages/CAdvMain.h"
#include "framework/ui/pages/CPageAdvanced.h"
#include "framework/ui/pages/CSimItem.h"
#include "framework/ui/pages/SimItemDesc.h"
#include "platform/powerplant/LPopupButton.h"
#include "framework/ui/windows/CHalftoneWindow.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/toolkit/UUIGuards.h"
#include "platform/powerplant/LTabsControl.h"
#include "platform/twain/TWAIN.h"

#include <gtest/gtest.h>

namespace {

using mainwindowtest::MainWindowTest;
using mainwindowtest::TestPicture;

constexpr UInt32 kCapMirror = 0x8002;
constexpr UInt32 kCapNegaPosi = 0x8014;

UInt32 CapOf(UInt32 inID, SInt16 inType = kCapNoType) { return UInt32(CCapMgr::GetCapValue(inID, inType)); }

// State only the window's and the section's own flows set.
struct PreviewState : CLumivastUI {
    static constexpr auto image = &PreviewState::mPreviewImage;
    static constexpr auto blank = &PreviewState::mBlankZoomPreview;
};
struct SectionState : CAdvMain {
    static constexpr auto savedCrop = &SectionState::mSavedCrop;
};

class MainWindowResetTest : public MainWindowTest {
protected:
    CAdvMain* Main() const { return window->GetPageAdvanced()->GetAdvMain(); }
    TRect<double> Frame() const
    {
        TRect<double> frame;
        view->GetImageFrame(frame);
        return frame;
    }
    TRect<double> Crop() const
    {
        TRect<double> crop;
        view->GetCropRect(crop);
        return crop;
    }
    // A preview as the flow leaves it: the window's image, shown turned and mirrored.
    void GivePreview()
    {
        auto* picture = new TestPicture(200, 150);
        window->*PreviewState::image = picture;
        view->SetImage(picture);
        view->SetRotate(1);
        view->SetMirror(1);
        for (UInt32 id : {UInt32(ICAP_ORIENTATION), kCapMirror, kCapNegaPosi})
            CCapMgr::SetCapValue(id, 1, kCapNoType);
    }
};

TEST_F(MainWindowResetTest, TheViewsAreaIsThePaperAtThePreviewResolution)
{
    const struct {
        UInt16 code;
        double width, height;  // dots at 1600 dpi
    } cases[] = {
        {TWSS_A4LETTER, 13230, 18711},
        {TWSS_USLETTER, 13608, 17602},
        {TWSS_BUSINESSCARD, 5670, 3465},
        {TWSS_NONE, 13608, 18720},
        {TWSS_A5, 13608, 18720},  // not among the page's sizes: the whole glass
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        CCapMgr::SetCapValue(ICAP_SUPPORTEDSIZES, c.code, kCapNoType);
        ASSERT_EQ(CapOf(ICAP_SUPPORTEDSIZES), c.code);
        window->SetPaperSize(0, 0, 1, 0);
        const double dpi = window->GetPreviewDPI();
        ASSERT_GT(dpi, 0);
        const TRect<double> frame = Frame();
        EXPECT_EQ(frame.left, 0);
        EXPECT_EQ(frame.top, 0);
        EXPECT_DOUBLE_EQ(frame.right, c.width * dpi / 1600);
        EXPECT_DOUBLE_EQ(frame.bottom, c.height * dpi / 1600);
        EXPECT_EQ(window->IsZoomInMode(), 0);
    }
}

TEST_F(MainWindowResetTest, ThePreviewGoesWithItsTurnsAndTheCropResetsOrComesBackAsAsked)
{
    const TRect<double> saved(10, 20, 110, 90);
    for (const bool resetCrop : {true, false}) {
        SCOPED_TRACE(resetCrop);
        GivePreview();
        Main()->*SectionState::savedCrop = saved;
        view->SetCropRect(TRect<double>(0, 0, 50, 50), false);
        window->SetPaperSize(0, 0, resetCrop, 0);
        EXPECT_EQ(view->GetImage(), nullptr);
        EXPECT_EQ(window->GetPreviewImage(), nullptr);
        EXPECT_EQ(view->GetRotate(), 0);
        EXPECT_EQ(view->GetMirror(), 0);
        EXPECT_EQ(view->GetZoomIndex(), 0);
        for (UInt32 id : {UInt32(ICAP_ORIENTATION), kCapMirror, kCapNegaPosi})
            EXPECT_EQ(CapOf(id), 0u) << id;
        EXPECT_EQ(mainwindowtest::Str(Crop()), mainwindowtest::Str(resetCrop ? TRect<double>() : saved));
    }
    // A blank zoom preview alone is a preview too.
    window->*PreviewState::blank = 1;
    window->SetPaperSize(0, 0, 1, 0);
    EXPECT_EQ(window->*PreviewState::blank, 0);
}

TEST_F(MainWindowResetTest, TheThresholdResetsOnlyWithTheTone)
{
    auto* halftone = dynamic_cast<CHalftoneWindow*>(window->GetToneWindow(5));
    ASSERT_NE(halftone, nullptr);
    const auto fallback = UInt32(CCapMgr::GetCapDefaultValue(ICAP_THRESHOLD, TWTY_UINT32));
    const UInt32 chosen = fallback == 200 ? 60 : 200;
    const struct {
        UInt8 tone, threshold;
        bool resets;
    } cases[] = {{1, 1, true}, {1, 0, false}, {0, 1, false}, {0, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.tone) * 10 + c.threshold);
        CCapMgr::SetCapValue(ICAP_THRESHOLD, chosen, TWTY_UINT32);
        ASSERT_EQ(CapOf(ICAP_THRESHOLD, TWTY_UINT32), chosen);
        window->SetPaperSize(c.tone, c.threshold, 1, 0);
        EXPECT_EQ(CapOf(ICAP_THRESHOLD, TWTY_UINT32), c.resets ? fallback : chosen);
        EXPECT_EQ(halftone->GetThreshold(), c.resets ? fallback : chosen);
    }
}

TEST_F(MainWindowResetTest, TheOutputSizeIsAppliedAgainOnlyWhenAsked)
{
    window->GetModeTabs()->SetValue(2);
    ASSERT_TRUE(window->IsAdvancedMode());
    Main()->SetUnitsFlag(0xFF000004);
    window->SetPaperSize(0, 0, 1, 0);
    EXPECT_EQ(Main()->GetUnitsFlag(), 0xFF000004u);
    const COutputSizeItem* before = window->GetOutputSizeItem(nullptr, nullptr);
    window->SetPaperSize(0, 0, 1, 1);
    EXPECT_EQ(Main()->GetUnitsFlag(), 0xFF000008u) << "the unit texts redrawn";
    EXPECT_EQ(window->GetOutputSizeItem(nullptr, nullptr), before) << "a free crop keeps its item";
}

TEST_F(MainWindowResetTest, ViewsWithoutABuiltInSizeTakeTheFreeSizeInTheLanguagesUnits)
{
    constexpr UInt32 kCapUnits = 0x8023;
    window->GetModeTabs()->SetValue(2);
    ASSERT_TRUE(window->IsAdvancedMode());
    LPopupButton* sizes = Main()->GetAdvOutputSizeMenuPtr();
    CPurposeItem* purpose = window->GetPurposeItem(nullptr, 1);
    ASSERT_TRUE(sizes && purpose);
    // A built-in fixed size of the purpose: its first sub-item that is not the free size.
    UInt32 builtIn = 0;
    for (UInt32 i = 1; i <= purpose->GetSubItemCount() && !builtIn; ++i)
        if (auto* item = dynamic_cast<COutputSizeItem*>((*purpose->GetSubItems())[ArrayIndexT(i)]))
            if (item->GetItemID() != kDefaultOutputSizeItemID && !item->IsCustomItem())
                builtIn = item->GetItemID();
    ASSERT_NE(builtIn, 0u);
    const TRect<double> crop(0, 0, 50, 40), selection(5, 5, 60, 60);
    const struct {
        const char* name;
        UInt32 itemID;
        bool reset;
    } cases[] = {
        {"a built-in size stays", builtIn, false},
        {"a size the purpose lacks", 0x43FFFFFF, true},
        {"no size", 0, true},
        {"the user's own size", kCustomItemCategory | kItemCustom | 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestPicture picture(200, 150);
        picture.SetPurItemID(purpose->GetItemID());
        picture.SetOutItemID(c.itemID, 0);
        picture.SetUnits(5);
        picture.SetSelectInfo(selection);
        CCapMgr::SetCapValue(kCapUnits, 5, kCapNoType);
        view->SetImage(&picture);
        {
            // The image keeps a selection of its own: the crop is set without its message.
            StStopBroadcaster quiet(view);
            view->SetCropRect(crop, false);
        }
        {
            // The menu shown on the built-in size without choosing it (a choice applies it).
            StStopBroadcaster quiet(sizes);
            sizes->SetValue(CLumivastUI::FindItemFromSimID(sizes, builtIn));
        }

        window->LocalizeAdjustSetting();
        const UInt32 shown = CSimItem::FromMenuRefCon(UUI::GetMenuItemRefCon(sizes, sizes->GetValue()))->GetItemID();
        EXPECT_EQ(picture.GetOutItemID(), c.reset ? kDefaultOutputSizeItemID : c.itemID);
        EXPECT_EQ(shown, c.reset ? kDefaultOutputSizeItemID : builtIn);
        EXPECT_EQ(picture.GetUnits(), c.reset ? 0u : 5u) << "inches in English";
        EXPECT_EQ(CapOf(kCapUnits), c.reset ? 0u : 5u);
        EXPECT_EQ(mainwindowtest::Str(picture.GetSelectInfo()), mainwindowtest::Str(c.reset ? TRect<double>() : selection));
        EXPECT_EQ(mainwindowtest::Str(Crop()), mainwindowtest::Str(c.reset ? TRect<double>() : crop));
        view->SetImage(nullptr);
    }
}

}  // namespace
