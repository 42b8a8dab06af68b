#include "UITestSupport.h"

#include "platform/core/MacMemory.h"
#include "platform/ui/HelpTags.h"
#include "platform/ui/IconServices.h"

#include <cstring>

using namespace uitests;

namespace {

using HelpTags = UITest;

// A tag "Scan slides" for the hot rectangle given.
HMHelpContentRec ScanSlidesTag(const Rect& inHot)
{
    HMHelpContentRec rec{};
    rec.version = kMacHelpVersion;
    rec.absHotRect = inHot;
    rec.tagSide = kHMDefaultSide;
    rec.content[0].contentType = kHMPascalStrContent;
    std::memcpy(rec.content[0].u.tagString, "\x0bScan slides", 12);
    rec.content[1].contentType = kHMNoContent;
    return rec;
}

TEST_F(HelpTags, TagsAreRecordedWhileTheSwitchIsOn)
{
    HMHelpContentRec rec = ScanSlidesTag(R(10, 10, 30, 100));
    EXPECT_TRUE(HMAreHelpTagsDisplayed());
    ASSERT_EQ(HMDisplayTag(&rec), noErr);
    ASSERT_EQ(hmtest::Shown().size(), 1u);
    EXPECT_EQ(hmtest::Shown()[0].minimum, "Scan slides");
    EXPECT_EQ(hmtest::Shown()[0].hotRect.right, 100);
    EXPECT_TRUE(hmtest::TagVisible());
    HMHideTag();
    EXPECT_FALSE(hmtest::TagVisible());

    HMSetHelpTagsDisplayed(false);
    EXPECT_EQ(HMDisplayTag(&rec), noErr);
    EXPECT_EQ(hmtest::Shown().size(), 1u);  // switched off: nothing shown
    HMSetHelpTagsDisplayed(true);

    rec.version = 2;
    EXPECT_EQ(HMDisplayTag(&rec), paramErr);
    rec.version = kMacHelpVersion;
    rec.content[0].contentType = 'junk';
    EXPECT_EQ(HMDisplayTag(&rec), paramErr);
}

// A tag lies below its control, often over the next one: a click there reaches the window
// beneath it.
TEST_F(HelpTags, AClickOnATagGoesToTheWindowBeneath)
{
    WindowRef window = NewDoc(R(50, 50, 400, 600));
    ShowWindow(window);
    const HMHelpContentRec rec = ScanSlidesTag(R(100, 100, 120, 300));
    ASSERT_EQ(HMDisplayTag(&rec), noErr);
    ASSERT_NE(GetWindowList(), window) << "the tag window is in front";
    WindowRef hit = nullptr;
    EXPECT_EQ(FindWindow(Point{130, 110}, &hit), inContent);  // a few pixels into the tag
    EXPECT_EQ(hit, window);
    HMHideTag();
}

using Icons = UITest;

// A 32-pixel family: black 1-bit image whose mask is the left half.
Handle HalfMaskFamily()
{
    std::vector<UInt8> icn(256, 0);
    for (int row = 0; row < 32; ++row) {
        for (int b = 0; b < 4; ++b)
            icn[size_t(row * 4 + b)] = 0xFF;                  // all black
        icn[size_t(128 + row * 4)] = 0xFF;                     // mask: columns 0-15
        icn[size_t(128 + row * 4 + 1)] = 0xFF;
    }
    std::vector<UInt8> fam = {'i', 'c', 'n', 's', 0, 0, 0, 0, 'I', 'C', 'N', '#', 0, 0, 1, 8};
    fam.insert(fam.end(), icn.begin(), icn.end());
    fam[7] = UInt8(fam.size());
    fam[6] = UInt8(fam.size() >> 8);
    Handle h = NewHandle(Size(fam.size()));
    std::memcpy(*h, fam.data(), fam.size());
    return h;
}

TEST_F(Icons, PlotAndHitTestFollowTheMaskAndTransforms)
{
    Handle fam = HalfMaskFamily();
    IconRef icon = nullptr;
    ASSERT_EQ(RegisterIconRefFromIconFamily('Velm', 19000, fam, &icon), noErr);
    IconRef again = nullptr;
    ASSERT_EQ(GetIconRef(0, 'Velm', 19000, &again), noErr);
    EXPECT_EQ(again, icon);
    UInt16 owners = 0;
    GetIconRefOwners(icon, &owners);
    EXPECT_EQ(owners, 3);  // the registration, and the two references handed out

    Canvas canvas(100, 60);
    Rect box = R(10, 10, 42, 42);
    canvas.Fill(box, RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
    ASSERT_EQ(PlotIconRef(&box, kAlignTop, kTransformNone, 0, icon), noErr);
    auto normal = canvas.Pixels();
    auto px = [&](const std::vector<UInt8>& p, int x, int y) { return p[size_t((y * canvas.Width() + x) * 3)]; };
    EXPECT_EQ(px(normal, 12, 20), 0);    // masked in: black
    EXPECT_EQ(px(normal, 35, 20), 255);  // masked out: untouched
    Point in{20, 12}, out{20, 35};
    EXPECT_TRUE(PtInIconRef(&in, &box, kAlignTop, 0, icon));
    EXPECT_FALSE(PtInIconRef(&out, &box, kAlignTop, 0, icon));

    canvas.Fill(box, RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
    PlotIconRef(&box, kAlignTop, kTransformDisabled, 0, icon);
    auto disabled = canvas.Pixels();
    EXPECT_GT(px(disabled, 12, 20), 64);  // dimmed
    EXPECT_LT(px(disabled, 12, 20), 255);

    // Top alignment in a tall box keeps the icon at the top.
    Rect tall = R(0, 60, 60, 92);
    Point high{5, 62}, low{50, 62};
    EXPECT_TRUE(PtInIconRef(&high, &tall, kAlignTop, 0, icon));
    EXPECT_FALSE(PtInIconRef(&low, &tall, kAlignTop, 0, icon));

    ASSERT_EQ(UnregisterIconRef('Velm', 19000), noErr);
    EXPECT_EQ(GetIconRef(0, 'Velm', 19000, &again), noSuchIconErr);
    EXPECT_TRUE(IsValidIconRef(icon));  // still owned by the references handed out
    ReleaseIconRef(icon);
    ReleaseIconRef(icon);
    EXPECT_FALSE(IsValidIconRef(icon));

    // A damaged family is refused.
    (*fam)[7] = 0x40;
    (*fam)[12] = 0x7F;
    EXPECT_EQ(RegisterIconRefFromIconFamily('Velm', 19001, fam, &icon), paramErr);
    DisposeHandle(fam);
    EXPECT_EQ(UnregisterIconRef('Velm', 19001), noSuchIconErr);
}

}  // namespace
