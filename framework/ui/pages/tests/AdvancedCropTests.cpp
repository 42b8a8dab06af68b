// The advanced page's crop geometry, size fields, proportions and output-size menu in the
// scanning window over the virtual scanner, headless: typed widths and heights moving one
// edge of the crop for every rotation and mirror (set on the view as the preview tools would),
// refusals, the size texts, the proportion lock, the smallest crop and the end of its
// corrections, the menu's groups with the custom-size entry, a size refused for a thin preview
// area, the input resolution of a sized output; pictures.
#include "MainWindowFixture.h"
#include "framework/twain/CCapMgr.h"
#include "framework/twain/CIop.h"
#include "framework/ui/pages/AdvPurposeItems.h"
#include "framework/ui/pages/CCustomItemWindow.h"
#include "framework/ui/pages/CAdvMain.h"
#include "framework/ui/pages/CPageAdvanced.h"
#include "framework/ui/pages/CSimItem.h"
#include "framework/ui/pages/PageSimpleCaps.h"
#include "framework/ui/pages/SimItemDesc.h"
#include "framework/ui/toolkit/CLVEditText.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/toolkit/UUIGuards.h"
#include "framework/engine/CScanner.h"
#include "framework/engine/CRefCount.h"
#include "platform/alerts/AlertsTestAPI.h"
#include "platform/powerplant/LControl.h"
#include "platform/powerplant/LControlPane.h"
#include "platform/powerplant/LPopupButton.h"
#include "platform/powerplant/LTabsControl.h"
#include "platform/twain/TWAIN.h"
#include "platform/ui/UITestDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using mainwindowtest::MainWindowTest;
namespace caps = simplecaps;

const auto* const sResources = ::testing::AddGlobalTestEnvironment(new FrameworkResources);

constexpr UInt32 kCapUnits = 0x8023;
constexpr UInt32 kCapInputResolution = 0x8084;
constexpr UInt32 kInches = 0, kCentimetres = 1, kPixels = 5;

// The scanner's smallest crop, 48 by 48 dots at 300 dpi, at a resolution.
double MinCrop(double inResolution)
{
    const CScanner::SCropSize smallest = CScanner::GetCropSize(0);
    return double(smallest.width) * inResolution / double(smallest.resolution);
}

class AdvancedCropTest : public MainWindowTest {
protected:
    CPageAdvanced* page = nullptr;
    CAdvMain* main = nullptr;
    double p = 0;  // the preview resolution

    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        page = window->GetPageAdvanced();
        ASSERT_NE(page, nullptr);
        main = page->GetAdvMain();
        ASSERT_NE(main, nullptr);
        window->GetModeTabs()->SetValue(2);
        ASSERT_TRUE(window->IsAdvancedMode());
        ASSERT_EQ(caps::Get(ICAP_LIGHTPATH), 0u) << "on the glass";
        p = double(window->GetPreviewDPI());
        ASSERT_GT(p, 0);
        SetResolution(300);
        SetUnits(kInches);
        alerts_test::Reset();
    }
    void TearDown() override
    {
        alerts_test::Reset();
        MainWindowTest::TearDown();
    }

    void SetResolution(UInt32 inResolution)
    {
        CCapMgr::SetCapValue(ICAP_XRESOLUTION, inResolution, TWTY_UINT32);
        CCapMgr::SetCapValue(ICAP_YRESOLUTION, inResolution, TWTY_UINT32);
        main->OnResolution(main->GetResolutionItems()->GetIndex(inResolution), true);
    }
    void SetUnits(UInt32 inUnits) { Choose('Unit', sUnitsItems.GetIndex(inUnits)); }
    void Choose(MessageT inMessage, SInt32 inIndex) { main->ListenToMessage(inMessage, &inIndex); }
    // The crop as the view's broadcast brings it to the page (a drag's end).
    void Crop(const TRect<double>& inCrop) { view->SetCropRect(inCrop, false); }
    TRect<double> Crop() const
    {
        TRect<double> crop;
        view->GetCropRect(crop);
        return crop;
    }
    bool Type(PaneIDT inID, const std::string& inText)
    {
        Str255 text = {UInt8(inText.size())};
        std::memcpy(text + 1, inText.data(), inText.size());
        auto* field = dynamic_cast<CLVEditText*>(page->FindPaneByID(inID));
        EXPECT_NE(field, nullptr);
        field->SetDescriptor(text);
        SConfParam param{field, false, true};
        main->ListenToMessage(msg_ConfirmValue, &param);
        return param.reject;
    }
    static std::string Text(LView* inView, PaneIDT inID)
    {
        Str255 text = {0};
        inView->FindPaneByID(inID)->GetDescriptor(text);
        return std::string(text + 1, text + 1 + text[0]);
    }
    std::string Text(PaneIDT inID) const { return Text(page, inID); }
    std::vector<std::string> Alerts() const
    {
        std::vector<std::string> texts;
        for (const auto& shown : alerts_test::Shown())
            texts.push_back(shown.message);
        return texts;
    }
    void StoredSize(double& outW, double& outH) const
    {
        CImageValue w, h;
        main->GetImageValue(w, h, 0);
        outW = w.px;
        outH = h.px;
    }
    LPopupButton* Sizes() const { return main->GetAdvOutputSizeMenuPtr(); }
    SInt32 SizePosition(UInt32 inID) const { return CLumivastUI::FindItemFromSimID(Sizes(), inID); }
    COutputSizeItem* SizeItem(UInt32 inID) const
    {
        return dynamic_cast<COutputSizeItem*>(main->ReturnAdvPurposeSizeItem()->FindSubItem(inID));
    }
    // The first built-in print size whose name holds the text.
    UInt32 SizeNamed(const char* inName) const
    {
        CPurposeItem* purpose = main->ReturnAdvPurposeSizeItem();
        for (UInt32 i = 1; i <= purpose->GetSubItemCount(); ++i) {
            CSimItem* item = (*purpose->GetSubItems())[ArrayIndexT(i)];
            Str255 name = {0};
            item->GetItemName(name);
            if (std::string(name + 1, name + 1 + name[0]).find(inName) != std::string::npos)
                return item->GetItemID();
        }
        return 0;
    }
    void Picture(const std::string& inName)
    {
        window->UpdateControls();
        window->Draw(nullptr);
        EXPECT_EQ(uitest::WriteScreenPNG(OutputPath(inName)), noErr);
    }
};

TEST_F(AdvancedCropTest, ATypedSizeMovesTheEdgeTheRotationAndMirrorShow)
{
    // One inch at 300 dpi is one inch of preview.
    const TRect<double> start(100, 100, 300, 250);
    const struct {
        long rotation;
        bool mirror;
        PaneIDT field;
        TRect<double> expected;
    } cases[] = {
        {0, false, 'aWid', {100, 100, 100 + p, 250}},  {0, true, 'aWid', {300 - p, 100, 300, 250}},
        {0, false, 'aHei', {100, 100, 300, 100 + p}},  {0, true, 'aHei', {100, 100, 300, 100 + p}},
        {1, false, 'aWid', {100, 250 - p, 300, 250}},  {1, true, 'aWid', {100, 250 - p, 300, 250}},
        {1, false, 'aHei', {100, 100, 100 + p, 250}},  {1, true, 'aHei', {300 - p, 100, 300, 250}},
        {2, false, 'aWid', {300 - p, 100, 300, 250}},  {2, true, 'aWid', {100, 100, 100 + p, 250}},
        {2, false, 'aHei', {100, 250 - p, 300, 250}},  {3, false, 'aWid', {100, 100, 300, 100 + p}},
        {3, false, 'aHei', {300 - p, 100, 300, 250}},  {3, true, 'aHei', {100, 100, 100 + p, 250}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rotation) + (c.mirror ? " mirrored " : " ") + (c.field == 'aWid' ? "width" : "height"));
        view->SetRotate(0);
        view->SetMirror(0);
        Crop(start);
        view->SetRotate(c.rotation);
        view->SetMirror(c.mirror);
        EXPECT_FALSE(Type(c.field, "1"));
        EXPECT_EQ(mainwindowtest::Str(Crop()), mainwindowtest::Str(c.expected));
        EXPECT_EQ(Text(c.field), "1.00");
        // The stored input size follows the crop through the view's broadcast.
        double w = 0, h = 0;
        StoredSize(w, h);
        const bool turned = c.rotation == 1 || c.rotation == 3;
        const bool widthEdited = (c.field == 'aWid') != turned;
        EXPECT_NEAR(widthEdited ? w : h, 300, 1e-6);
    }
    EXPECT_TRUE(Alerts().empty());
    view->SetRotate(0);
    view->SetMirror(0);
}

TEST_F(AdvancedCropTest, SizesOutsideTheAreaOrBelowTheSmallestCropAreRefused)
{
    const TRect<double> start(50, 50, 250, 250);
    Crop(start);
    struct Case {
        UInt32 units;
        const char* text;
        bool refused;
        double widthPx;  // the stored width after an accepted entry
    };
    const double smallest = MinCrop(300);
    const Case cases[] = {
        {kInches, "40", true, 0},                 // wider than the glass
        {kInches, "0.15", true, 0},               // below 0.16 in
        {kInches, "abc", true, 0},                // no number
        {kInches, "0", true, 0},                  // no size
        {kCentimetres, "0.40", false, smallest},  // short of 0.4064 cm only in the hundredths: raised
        {kPixels, "47", true, 0},
        {kPixels, "48", false, 48},
        {kPixels, "1200", false, 1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetUnits(c.units);
        Crop(start);
        alerts_test::Reset();
        double w0 = 0, h0 = 0;
        StoredSize(w0, h0);
        const std::string shown = Text('aWid');
        EXPECT_EQ(Type('aWid', c.text), c.refused);
        double w = 0, h = 0;
        StoredSize(w, h);
        if (c.refused) {
            EXPECT_EQ(Alerts().size(), 1u);
            EXPECT_EQ(mainwindowtest::Str(Crop()), mainwindowtest::Str(start)) << "the crop stays";
            EXPECT_EQ(Text('aWid'), shown) << "the field shows the value before";
            EXPECT_DOUBLE_EQ(w, w0);
        } else {
            EXPECT_TRUE(Alerts().empty());
            EXPECT_NEAR(w, c.widthPx, 1e-6);
            EXPECT_NEAR(Crop().Width(), c.widthPx * p / 300, 1e-6);
        }
        EXPECT_DOUBLE_EQ(h, h0);
    }
    // Within the largest area but past the frame's edge from where the crop lies.
    SetUnits(kInches);
    TRect<double> frame;
    view->GetImageFrame(frame);
    const TRect<double> nearEdge(frame.right - 2 * p, 50, frame.right - p, 250);
    Crop(nearEdge);
    alerts_test::Reset();
    EXPECT_TRUE(Type('aWid', "4"));
    EXPECT_EQ(Alerts().size(), 1u);
    EXPECT_EQ(mainwindowtest::Str(Crop()), mainwindowtest::Str(nearEdge));
    EXPECT_FALSE(Type('aWid', "2")) << "up to the edge";
    EXPECT_NEAR(Crop().right, frame.right, 1e-6);
}

TEST_F(AdvancedCropTest, TheSizeTextsShowInputOutputAndDataSize)
{
    ASSERT_FALSE(Type('aWid', "2"));
    ASSERT_FALSE(Type('aHei', "3"));
    EXPECT_EQ(Text('aWid'), "2.00");
    EXPECT_EQ(Text('aHei'), "3.00");
    EXPECT_EQ(Text('aWiS'), "2.00") << "at 100 %";
    EXPECT_EQ(Text('aHeS'), "3.00");
    EXPECT_EQ(Text(window, 'stHz'), "2.00 in");
    EXPECT_EQ(Text(window, 'stVt'), "3.00 in");
    // 600 x 900 pixels of 24-bit colour: 1 620 000 bytes.
    ASSERT_EQ(caps::Get(caps::kColorMode), UInt32(kColorModeColor24));
    EXPECT_EQ(Text(window, 'DaSi'), "1.54 MB");
    auto* dataSize = dynamic_cast<LControlPane*>(window->FindPaneByID('DaSi'));
    ASSERT_NE(dataSize, nullptr);
    EXPECT_EQ(dataSize->GetTextTraitsID(), 130);
    // What the scan takes: the crop in inches at the source's scan resolution, 600 x 900.
    EXPECT_EQ(CIop::GetInputResolution(), 300u);
    EXPECT_NEAR(Crop().Width() / p * CIop::GetInputResolution(), 600, 1e-6);
    EXPECT_NEAR(Crop().Height() / p * CIop::GetInputResolution(), 900, 1e-6);
    Picture("advanced-crop-2x3in-300dpi.png");

    SetUnits(kPixels);
    EXPECT_EQ(Text('aWid'), "600");
    EXPECT_EQ(Text(window, 'stVt'), "900 pixels");
    // The whole glass at 1200 dpi is well above 100 MB: the warning colour.
    SetResolution(1200);
    main->OnCropChanged(nullptr);
    EXPECT_EQ(dataSize->GetTextTraitsID(), 131) << Text(window, 'DaSi');
    const CImageValue none;
    EXPECT_EQ(main->GetCurrentImageSize(none, none, 0, nullptr), 0u);
}

TEST_F(AdvancedCropTest, TheProportionLockFollowsTheCropAndGivesItBackUnlocked)
{
    SetUnits(kPixels);
    // 300 by 200 output pixels.
    Crop(TRect<double>(40, 40, 40 + p, 40 + p * 2 / 3));
    Choose('Prop', 1);
    double rotated = 0, plain = 0;
    view->GetDimensionsRatio(rotated, plain);
    EXPECT_NEAR(rotated, 1.5, 1e-9);
    EXPECT_NEAR(plain, 2.0 / 3.0, 1e-9);
    // Locked, a typed width brings the height along.
    ASSERT_FALSE(Type('aWid', "600"));
    EXPECT_EQ(Text('aHei'), "400");
    EXPECT_NEAR(Crop().Height(), 2 * p * 2 / 3, 1e-6);
    const TRect<double> locked = Crop();
    // Unlocked, the crop takes the stored size again; held, it stays as it is.
    const CImageValue w(900, 300, kPixels), h(300, 300, kPixels);
    main->SetImageValue(w, h, 0);
    {
        StDisableOpr hold(&main->DimensionsCropLock());
        Choose('Prop', 0);
        EXPECT_EQ(mainwindowtest::Str(Crop()), mainwindowtest::Str(locked)) << "held: untouched";
    }
    view->GetDimensionsRatio(rotated, plain);
    EXPECT_EQ(rotated, 0);
    EXPECT_EQ(plain, 0);
    Choose('Prop', 1);
    main->SetImageValue(w, h, 0);
    Choose('Prop', 0);
    view->GetDimensionsRatio(rotated, plain);
    EXPECT_EQ(rotated, 0);
    EXPECT_EQ(plain, 0);
    EXPECT_EQ(mainwindowtest::Str(Crop()), mainwindowtest::Str(TRect<double>(40, 40, 40 + 3 * p, 40 + p)))
        << "at its stored size";
}

TEST_F(AdvancedCropTest, TheSmallestCropIsKeptAndItsCorrectionEndsWhenItCannotFit)
{
    // A drag to 5 by 5 preview pixels: raised to 48 by 48 dots at 300 dpi.
    Crop(TRect<double>(20, 20, 25, 25));
    EXPECT_NEAR(Crop().Width(), MinCrop(p), 0.51);
    EXPECT_NEAR(Crop().Height(), MinCrop(p), 0.51);
    double w = 0, h = 0;
    StoredSize(w, h);
    EXPECT_NEAR(w, 48, 1.0);
    EXPECT_NEAR(h, 48, 1.0);
    // A view that cannot take the correction (no frame to size the crop in) keeps the crop
    // too small: the update ends all the same.
    TRect<double> frame;
    view->GetImageFrame(frame);
    view->SetImageFrame(TRect<double>());
    {
        StStopBroadcaster quiet(view);
        view->SetCropRect(TRect<double>(20, 20, 22, 22), false);
    }
    const TRect<double> strip(20, 20, 22, 22);
    main->OnCropChanged(&strip);
    EXPECT_EQ(mainwindowtest::Str(Crop()), mainwindowtest::Str(strip));
    view->SetImageFrame(frame);
    // A crop of no size stands for the whole area.
    main->OnCropChanged(nullptr);
    StoredSize(w, h);
    EXPECT_GT(w, 2000);
    EXPECT_GT(h, 3000);
}

TEST_F(AdvancedCropTest, TheOutputSizeMenuHasItsGroupsAndTheCustomSizeEntry)
{
    LPopupButton* sizes = Sizes();
    MenuRef menu = sizes->GetMacMenuH();
    auto separators = [&] {
        int count = 0;
        for (MenuItemIndex i = 1; i <= CountMenuItems(menu); ++i) {
            MenuItemAttributes attributes = 0;
            GetMenuItemAttributes(menu, i, &attributes);
            count += (attributes & kMenuItemAttrSeparator) != 0;
        }
        return count;
    };
    main->BuildPurposeItem(false, true, false, false, false);
    EXPECT_EQ(separators(), 3);
    main->BuildPurposeItem(false, true, false, false, false);
    EXPECT_EQ(separators(), 3) << "a second sort keeps three";
    const MenuItemIndex last = CountMenuItems(menu);
    Str255 text = {0};
    GetMenuItemText(menu, last, text);
    EXPECT_NE(std::string(text + 1, text + 1 + text[0]), "X") << "the custom-size entry has its text";
    EXPECT_EQ(UUI::GetMenuItemRefCon(sizes, last), URefCon(0));
    // The groups: the free size, print sizes, pixel sizes.
    const SInt32 free = SizePosition(kDefaultOutputSizeItemID), a4 = SizePosition(SizeNamed("A4")),
                 pixels = SizePosition(SizeNamed("640"));
    EXPECT_LT(free, a4);
    EXPECT_LT(a4, pixels);
    // The entry without an item applies nothing.
    const UInt32 before = main->GetCurrentOutputSizeItemID();
    Choose('SOSz', SInt32(last));
    EXPECT_EQ(main->GetCurrentOutputSizeItemID(), before);
    Choose('SOSz', free);
    Picture("advanced-crop-sizes-menu-closed.png");
    Rect frame{};
    ASSERT_TRUE(sizes->CalcPortFrameRect(frame));
    Point topLeft{frame.bottom, frame.left};
    sizes->PortToGlobalPoint(topLeft);
    uitest::ShowMenuOnScreen(menu, topLeft);
    EXPECT_EQ(uitest::WriteScreenPNG(OutputPath("advanced-crop-sizes-menu.png")), noErr);
    uitest::ShowMenuOnScreen(nullptr, Point{});
}

// The menu's custom-size entry opens the editor on the page's purpose; a size added and saved
// there comes back as an entry of the page's menu.
TEST_F(AdvancedCropTest, TheCustomSizeEntryOpensTheEditorAndASavedSizeJoinsTheMenu)
{
    LPopupButton* sizes = Sizes();
    main->BuildPurposeItem(false, true, false, false, false);
    Choose('SOSz', SInt32(CountMenuItems(sizes->GetMacMenuH())));
    DeliverStartUpWork();  // the editor opens from the message the choice posted
    auto* editor = dynamic_cast<CCustomItemWindow*>(LWindow::FindWindowByID(CCustomItemWindow::kAdvancedWindowID));
    ASSERT_NE(editor, nullptr) << "window 138 in the advanced mode";
    EXPECT_TRUE(editor->IsVisible());
    EXPECT_EQ(LWindow::FindWindowByID(CCustomItemWindow::kSimpleWindowID), nullptr);

    const auto type = [&](PaneIDT inID, const std::string& inText) {
        auto* field = dynamic_cast<CLVEditText*>(editor->FindPaneByID(inID));
        ASSERT_NE(field, nullptr);
        Str255 text = {UInt8(inText.size())};
        std::memcpy(text + 1, inText.data(), inText.size());
        field->SetDescriptor(text);
        field->Confirm(true);
    };
    const auto click = [&](PaneIDT inID) {
        auto* button = dynamic_cast<LControl*>(editor->FindPaneByID(inID));
        ASSERT_NE(button, nullptr);
        button->SimulateHotSpotClick(kControlButtonPart);
    };
    type(CCustomItemWindow::kNameField, "Album 5 x 7");
    type(CCustomItemWindow::kWidthField, "5");
    type(CCustomItemWindow::kHeightField, "7");
    click(CCustomItemWindow::kAddButton);
    click(CCustomItemWindow::kSaveButton);
    DeliverStartUpWork();
    EXPECT_EQ(LWindow::FindWindowByID(CCustomItemWindow::kAdvancedWindowID), nullptr) << "the editor closed";

    MenuRef menu = sizes->GetMacMenuH();
    bool listed = false;
    for (MenuItemIndex i = 1; i <= CountMenuItems(menu); ++i) {
        Str255 text = {0};
        GetMenuItemText(menu, i, text);
        listed = listed || std::string(text + 1, text + 1 + text[0]) == "Album 5 x 7";
    }
    EXPECT_TRUE(listed) << "the saved size is an entry of the page's output-size menu";
    EXPECT_TRUE(Alerts().empty());
}

TEST_F(AdvancedCropTest, ASizedOutputPlacesItsCropAndIsRefusedForAThinPreview)
{
    const UInt32 a4 = SizeNamed("A4"), photo = SizeNamed("4 x 6");
    ASSERT_NE(a4, 0u);
    ASSERT_NE(photo, 0u);
    Choose('SOSz', SizePosition(photo));
    EXPECT_TRUE(Alerts().empty());
    EXPECT_EQ(main->GetCurrentOutputSizeItemID(), photo);
    // The crop has the item's proportions, locked, and scans at the resolution that gives it.
    const TRect<double> placed = Crop();
    EXPECT_NEAR(placed.Height() / placed.Width(), 1.5, 1e-6);
    double rotated = 0, plain = 0;
    view->GetDimensionsRatio(rotated, plain);
    EXPECT_NEAR(plain, 1.5, 1e-6);
    EXPECT_NEAR(double(caps::Get(kCapInputResolution)), 300, 1.0);
    Picture("advanced-crop-4x6-locked.png");
    // Turned: 6 x 4, the crop about its top-left corner.
    main->OutSizeProportion();
    EXPECT_NEAR(Crop().Width(), placed.Height(), 1e-6);
    EXPECT_NEAR(Crop().Height(), placed.Width(), 1e-6);
    main->OutSizeProportion();

    // A preview area of a thin strip: A4's smallest crop (upright) cannot lie in it, a
    // landscape pixel size's can. The menu goes back to the size before when that one fits,
    // else to the free size.
    const UInt32 vga = SizeNamed("640");
    ASSERT_NE(vga, 0u);
    TRect<double> frame;
    view->GetImageFrame(frame);
    const double strip = MinCrop(p) * 1.2;
    for (const auto& [before, back] : {std::pair{vga, vga}, std::pair{photo, kDefaultOutputSizeItemID}}) {
        SCOPED_TRACE(before == vga ? "from 640 x 480" : "from 4 x 6");
        view->SetImageFrame(frame);
        Choose('SOSz', SizePosition(before));
        view->SetImageFrame(TRect<double>(0, 0, frame.Width(), strip));
        alerts_test::Reset();
        Choose('SOSz', SizePosition(a4));
        EXPECT_EQ(Alerts().size(), 1u);
        EXPECT_EQ(Sizes()->GetValue(), SizePosition(back));
        EXPECT_EQ(main->GetCurrentOutputSizeItemID(), back);
    }
    view->SetImageFrame(frame);

    // The free size scans at the output resolution itself.
    Choose('SOSz', SizePosition(kDefaultOutputSizeItemID));
    EXPECT_EQ(caps::Get(kCapInputResolution), 0u);
}

TEST_F(AdvancedCropTest, CropsAreGrownCentredAndFittedIntoTheirBounds)
{
    COutputSizeItem* free = SizeItem(kDefaultOutputSizeItemID);
    ASSERT_NE(free, nullptr);
    TRect<double> frame;
    view->GetImageFrame(frame);
    view->SetImageFrame(TRect<double>(0, 0, 300, 200));
    main->SetCrop(free, TRect<double>(0, 0, 100, 50), 0, view, 1);
    EXPECT_EQ(mainwindowtest::Str(Crop()), "100,75,200,125");

    // Grown on the short side to 4 x 6 and 6 x 4 (top-left kept).
    SSimItemDesc tall, wide, flat;
    tall.itemID = 0x40000000 | 0x7001;
    tall.value1 = UDataType(4.0 * 1600);
    tall.value2 = UDataType(6.0 * 1600);
    wide = tall;
    wide.value1 = UDataType(6.0 * 1600);
    wide.value2 = UDataType(4.0 * 1600);
    flat = tall;
    flat.value2 = UDataType(0.0);  // a record with no height
    COutputSizeItem tallItem(tall), wideItem(wide), flatItem(flat);
    TRect<double> crop(10, 10, 110, 110);
    main->CropAfterAdjustingRatio(crop, 1, &tallItem, 0);
    EXPECT_EQ(mainwindowtest::Str(crop), "10,10,110,160");
    crop = TRect<double>(10, 10, 110, 110);
    main->CropAfterAdjustingRatio(crop, 1, &wideItem, 0);
    EXPECT_EQ(mainwindowtest::Str(crop), "10,10,160,110");
    crop = TRect<double>(10, 10, 110, 110);
    main->CropAfterAdjustingRatio(crop, 1, &flatItem, 0);
    EXPECT_EQ(mainwindowtest::Str(crop), "10,10,110,110") << "no proportions: unchanged";
    EXPECT_TRUE(main->IsInvalidOutputSizeItem(&flatItem, 0, view)) << "no side: nothing fits";
    // Raised to the smallest crop: in the item's proportions, or square without them.
    crop = TRect<double>(10, 10, 12, 12);
    main->CheckMinCrop(&tallItem, view, TRect<double>(0, 0, 300, 200), crop);
    EXPECT_NEAR(crop.Width(), MinCrop(p), 1e-9);
    EXPECT_NEAR(crop.Height(), MinCrop(p) * 1.5, 1e-9);
    crop = TRect<double>(10, 10, 12, 12);
    main->CheckMinCrop(&flatItem, view, TRect<double>(0, 0, 300, 200), crop);
    EXPECT_NEAR(crop.Width(), MinCrop(p), 1e-9);
    EXPECT_NEAR(crop.Height(), MinCrop(p), 1e-9);

    // Fitted: moved inside, or shrunk in its proportions when larger than the bounds.
    const TRect<double> bounds(0, 0, 300, 200);
    crop = TRect<double>(250, 150, 350, 250);
    main->CheckMaxCrop(nullptr, bounds, crop);
    EXPECT_EQ(mainwindowtest::Str(crop), "200,100,300,200");
    crop = TRect<double>(-50, 0, 550, 300);
    main->CheckMaxCrop(nullptr, bounds, crop);
    EXPECT_LE(crop.right, 300.0);
    EXPECT_LE(crop.bottom, 200.0);
    EXPECT_NEAR(crop.Width() / crop.Height(), 2.0, 1e-9);
    view->SetImageFrame(frame);

    // No crop, no scale: the input resolution in force stays.
    view->SetCropRect(TRect<double>(), false);
    caps::Set(kCapInputResolution, 123);
    main->CorrectScale(&tallItem, view);
    EXPECT_EQ(caps::Get(kCapInputResolution), 123u);
}

}  // namespace
