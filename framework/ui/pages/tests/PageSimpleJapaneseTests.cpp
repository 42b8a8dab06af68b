// The simple page with the Japanese resource file (STR# 17000 "Japanese", the other texts
// English): the print purpose offers the sizes of Japan in centimetres; a picture of the page
// with the output-size menu open.
#include "MainWindowFixture.h"
#include "framework/ui/pages/CPageSimple.h"
#include "framework/ui/pages/CSimItem.h"
#include "platform/powerplant/LPopupButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the one purpose whose sizes depend on the language: it reads the menus as text, picks a
// size and follows it from the button to the item object with its id, extent and units. It then
// puts the open menu on the screen for a picture.
const auto* const sResources = ::testing::AddGlobalTestEnvironment(new FrameworkResources);

std::vector<std::string> MenuTexts(LPopupButton* inPopup)
{
    // Menu items count from 1, and each text is a Pascal string whose first byte is its length, so
    // the characters start at text + 1.
    std::vector<std::string> texts;
    MenuRef menu = inPopup->GetMacMenuH();
    for (UInt16 i = 1; i <= CountMenuItems(menu); ++i) {
        Str255 text = {0};
        GetMenuItemText(menu, i, text);
        texts.emplace_back(reinterpret_cast<const char*>(text + 1), text[0]);
    }
    return texts;
}

using PageSimpleJapaneseTest = mainwindowtest::MainWindowTest;

TEST_F(PageSimpleJapaneseTest, PrintOffersTheSizesOfJapanInCentimetres)
{
    CPageSimple* page = window->GetPageSimple();
    ASSERT_NE(page, nullptr);
    LPopupButton* sizes = page->GetSimOutputSizeMenuPtr();
    EXPECT_EQ(MenuTexts(page->GetSimPurposeMenuPtr()), (std::vector<std::string>{"Print", "Screen or Web"}));
    EXPECT_EQ(MenuTexts(sizes), (std::vector<std::string>{"Original Size", "L Landscape (127 x 89 mm)",
                                                          "2L Landscape (178 x 127 mm)", "Postcard (100 x 148 mm)",
                                                          "A4 (210 x 297 mm)", "Custom Size..."}));
    sizes->SetValue(2);
    const COutputSizeItem* l = page->ReturnSimOutputSizeItem();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->GetItemID(), 0x41000004u);
    // The extents work out at 630 to the centimetre: 12.7 cm gives 8001 and 8.9 cm gives 5607, the
    // 127 x 89 mm of the menu text.
    EXPECT_EQ(l->GetWidth(), 8001.0);
    EXPECT_EQ(l->GetHeight(), 5607.0);
    EXPECT_EQ(l->GetUnits(), kUnitsCentimetres);

    window->UpdatePort();
    Rect frame{};
    ASSERT_TRUE(sizes->CalcPortFrameRect(frame));
    // A Point takes the vertical coordinate first, so this is the button's lower left corner,
    // where the menu is to hang.
    Point topLeft{frame.bottom, frame.left};
    sizes->PortToGlobalPoint(topLeft);
    uitest::ShowMenuOnScreen(sizes->GetMacMenuH(), topLeft);
    EXPECT_EQ(uitest::WriteScreenPNG(OutputPath("simple-page-japanese-sizes.png")), noErr);
    uitest::ShowMenuOnScreen(nullptr, Point{});
}

}  // namespace
