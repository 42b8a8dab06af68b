// The icon registry: icon families of a resource file registered under a creator, the registry
// built last being the current one, icons put into controls, and the icon control.
#include "ToolkitTestSupport.h"

#include "platform/powerplant/LBevelButton.h"

using namespace toolkittests;

namespace {

constexpr OSType kCreator = 'LVtk';

using Icons = ToolkitTest;

TEST_F(Icons, OnlyIconFamiliesTheFileHoldsAreRegistered)
{
    CIconDB registry(kCreator, layouts);
    const SInt32 ids[] = {16999, 17000};  // the first names no icon family
    registry.RegisterIcons(2, ids);
    EXPECT_EQ(registry.GetCount(), 1u);
    EXPECT_EQ(registry.GetIcon(16999), nullptr);
    EXPECT_NE(registry.GetIcon(17000), nullptr);
    EXPECT_EQ(CIconDB::GetIconDB(), &registry);
}

TEST_F(Icons, TheRegistryBuiltLastIsTheCurrentOne)
{
    auto* first = new CIconDB(kCreator, layouts);
    auto* second = new CIconDB('LVt2', -1);  // the current resource file: the layouts
    EXPECT_EQ(CIconDB::GetIconDB(), second);
    delete first;
    EXPECT_EQ(CIconDB::GetIconDB(), second);
    const SInt32 ids[] = {17001};
    second->RegisterIcons(1, ids);
    EXPECT_NE(second->GetIcon(17001), nullptr);
    delete second;
    EXPECT_EQ(CIconDB::GetIconDB(), nullptr);
}

TEST_F(Icons, SetIconPutsTheIconIntoAControlAndCentresABevelButtonsGraphic)
{
    CLVWindow* window = MakeWindow(704);
    ASSERT_NE(window, nullptr);
    auto* bevel = new LBevelButton(panetests::PaneInfo('Bevl', window, 280, 80, 40, 40), 'Bevl', kControlBevelButtonNormalBevelProc,
                                   kControlBehaviorPushbutton, ControlButtonContentInfo{kControlContentTextOnly, {0}}, 0);
    bevel->FinishCreate();
    SInt16 alignment = kControlBevelButtonAlignLeft;
    bevel->SetDataTag(0, kControlBevelButtonGraphicAlignTag, sizeof alignment, &alignment);

    UIcons::SetIcon(window, 'Bevl', 17000);  // no registry yet: nothing
    bevel->GetDataTag(0, kControlBevelButtonGraphicAlignTag, sizeof alignment, &alignment);
    EXPECT_EQ(alignment, kControlBevelButtonAlignLeft);

    CIconDB registry(kCreator, layouts);
    const SInt32 ids[] = {17000};
    registry.RegisterIcons(1, ids);
    UIcons::SetIcon(window, 'Bevl', 16999);  // unregistered: the content stays, the graphic centres
    bevel->GetDataTag(0, kControlBevelButtonGraphicAlignTag, sizeof alignment, &alignment);
    EXPECT_EQ(alignment, kControlBevelButtonAlignCenter);
    ControlButtonContentInfo content{};
    bevel->GetDataTag(0, kControlBevelButtonContentTag, sizeof content, &content);
    EXPECT_EQ(content.contentType, kControlContentTextOnly);

    UIcons::SetIcon(window, 'Bevl', 17000);
    bevel->GetDataTag(0, kControlBevelButtonContentTag, sizeof content, &content);
    EXPECT_EQ(content.contentType, kControlContentIconRef);
    EXPECT_EQ(content.u.iconRef, registry.GetIcon(17000));  // the whole record, pointer included

    UIcons::SetIcon(window, 'Icon', 17000);  // the icon control shows it
    UIcons::SetIcon(window, 'Cwid', 17000);  // no such control: nothing
    window->Draw(nullptr);
    Screenshot("toolkit_icons.png");
}

// The layouts' file holds its resources in a data fork, as the driver's bundle does: the icons
// come from the open file, and keep their colours (the family alone gives black and white).
TEST_F(Icons, IconsOfTheOpenFileKeepTheirColours)
{
    CLVWindow* window = MakeWindow(704);
    ASSERT_NE(window, nullptr);
    CIconDB registry(kCreator, layouts);
    const SInt32 ids[] = {17000};
    registry.RegisterIcons(1, ids);
    window->FocusDraw();
    const Rect r{10, 10, 42, 42};
    EraseRect(&r);
    ASSERT_EQ(PlotIconRef(&r, kAlignNone, kTransformNone, kIconServicesNormalUsageFlag, registry.GetIcon(17000)), noErr);
    int width = 0, height = 0;
    const auto rgb = qdtest::PortRGB(window->GetMacPort(), &width, &height);
    int coloured = 0;
    for (int v = r.top; v < r.bottom; ++v)
        for (int h = r.left; h < r.right; ++h) {
            const UInt8* p = &rgb[size_t((v * width + h) * 3)];
            coloured += p[0] != p[1] || p[1] != p[2];
        }
    EXPECT_GT(coloured, 20);
}

}  // namespace
