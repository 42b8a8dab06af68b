// The gamma and histogram view: identity curves and no histogram at first, histograms drawn
// only in the histogram modes with bars scaled to 2 % of the pixels, the colour curves after a
// triple and the grey master after a single curve, and the threshold line with the part left
// of it shaded.
#include "ToolkitTestSupport.h"

#include "framework/ui/toolkit/CGammaView.h"
#include "framework/ui/toolkit/UUI.h"

#include <array>
#include <cmath>

namespace toolkittests {
namespace {

using panetests::RGB;

class GammaViewTest : public ToolkitTest {
protected:
    CLVWindow* window = nullptr;
    void SetUp() override
    {
        ToolkitTest::SetUp();
        // The layout reader can only build a CGammaView once the class is registered, so this
        // precedes MakeWindow.
        RegisterClass_(CGammaView);
        window = MakeWindow(713);
        ASSERT_NE(window, nullptr);
        window->Activate();
    }
    // A missing pane or one of another class fails the test here but still returns null, so
    // callers assert on the result before using it.
    CGammaView* View(PaneIDT id)
    {
        auto* v = dynamic_cast<CGammaView*>(window->FindPaneByID(id));
        EXPECT_NE(v, nullptr);
        return v;
    }
    // Refresh invalidates the whole window, so the update repaints everything and not just what a
    // setter marked. The port's width comes back in w, which At needs to find a row.
    std::vector<UInt8> Draw(int& w)
    {
        window->Refresh();
        UUI::UpdatePort(window);
        int h = 0;
        return qdtest::PortRGB(window->GetMacPort(), &w, &h);
    }
    // A pixel at a point of the view's inside.
    static RGB At(const std::vector<UInt8>& rgb, int w, CGammaView* v, int h, int dv)
    {
        // The bytes run row by row, three to a pixel, so the index is (row * w + column) * 3.
        // There is no range check: h and dv must stay within the view's inside, 0 to 147 in these
        // tests.
        Rect inside = v->LocalToPortRect(v->Inside());
        const UInt8* p = &rgb[size_t(((inside.top + dv) * w + inside.left + h) * 3)];
        return RGB{p[0], p[1], p[2]};
    }
    static bool Black(const RGB& c) { return c.r < 40 && c.g < 40 && c.b < 40; }
};

TEST_F(GammaViewTest, ANewViewHasIdentityCurvesAndNoHistogram)
{
    CGammaView* hist = View('Hist');
    ASSERT_NE(hist, nullptr);
    EXPECT_EQ(hist->GetDisplayMode(), CGammaView::kHistogramAndCurves);
    EXPECT_FALSE(hist->HasHistogram());
    // Identity means that each of the four channels maps every level to itself, 0 to 0 up to 255
    // to 255.
    for (SInt16 ch = 0; ch < 4; ++ch)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(hist->GetCurve(ch)[i], i);
    int w = 0;
    const auto rgb = Draw(w);
    int bars = 0;
    // Bars stand on the bottom edge, so a scan along a row just above it would meet any that were
    // drawn.
    for (int h = 0; h < 148; ++h)
        bars += Black(At(rgb, w, hist, h, 146));
    EXPECT_EQ(bars, 0) << "no histogram drawn";
}

TEST_F(GammaViewTest, HistogramBarsReachTheTopAtTwoPercent)
{
    CGammaView* hist = View('Hist');
    CGammaView* curves = View('Curv');
    ASSERT_TRUE(hist && curves);
    // The counts add up to 8, and 8 / 50 is 0 in whole numbers, so the scale has to be raised to 1
    // to stay usable as a divisor.
    std::array<UInt32, 256> counts{};
    counts[10] = 1;   // the sum is below 50: scale 1
    counts[200] = 7;  // cut by the clip
    hist->SetHistogram(0, counts.data(), true);
    // The same counts go to the view that shows curves only, to tell storing a histogram from
    // drawing it.
    curves->SetHistogram(0, counts.data(), true);
    EXPECT_EQ(hist->HistogramScale(), 1u);
    std::array<UInt32, 256> back{};
    curves->GetHistogram(0, back.data());
    EXPECT_EQ(back, counts) << "stored in every mode";
    int w = 0;
    const auto rgb = Draw(w);
    // 256 levels share 148 columns: level 10 falls in column 1480 / 256 = 5, and level 200 in
    // column 115.
    const int x10 = 10 * 148 / 256;
    EXPECT_TRUE(Black(At(rgb, w, hist, x10, 1))) << "one pixel below the top";
    // A count equal to the scale stops at row 1, while the count of 7 runs past the top and fills
    // row 0 as well.
    EXPECT_FALSE(Black(At(rgb, w, hist, x10, 0)));
    EXPECT_TRUE(Black(At(rgb, w, hist, 200 * 148 / 256, 0))) << "cut at the top";
    EXPECT_FALSE(Black(At(rgb, w, curves, x10, 140))) << "curves only: no bars";

    // 256 levels of 1000 make 256000 pixels, and 2 % of that is 5120, the count at which a bar is
    // full height.
    std::array<UInt32, 256> many{};
    many.fill(1000);
    hist->SetHistogram(0, many.data(), false);
    EXPECT_EQ(hist->HistogramScale(), 256000u / 50);
    // Two bell shapes peaking at levels 90 and 190 give the screenshot a lifelike histogram; no
    // pixel of it is checked.
    std::array<UInt32, 256> photo{};
    for (int i = 0; i < 256; ++i)
        photo[size_t(i)] = UInt32(4000 * std::exp(-((i - 90) * (i - 90)) / 900.0) + 2500 * std::exp(-((i - 190) * (i - 190)) / 400.0));
    hist->SetHistogram(0, photo.data(), true);
    Draw(w);
    Screenshot("toolkit_gamma_histogram.png");
}

TEST_F(GammaViewTest, ColourCurvesAfterATripleAndTheMasterAfterOne)
{
    CGammaView* v = View('Curv');
    ASSERT_NE(v, nullptr);
    unsigned char red[256], green[256], blue[256], master[256];
    // Red doubles until it is held at 255 from level 128 on, green halves, blue is inverted and
    // the master is flat, so no two curves look alike.
    for (int i = 0; i < 256; ++i) {
        red[i] = (unsigned char)std::min(255, i * 2);
        green[i] = (unsigned char)(i / 2);
        blue[i] = (unsigned char)(255 - i);
        master[i] = 128;
    }
    v->SetCurve(red, green, blue, true);
    int w = 0;
    auto rgb = Draw(w);
    // Searches a whole column, so the test needs the curve's colour but not its exact row. Column
    // 30 stands for about level 52, where red is near 104, green near 26 and blue near 203, well
    // apart from each other.
    auto columnHas = [&](int h, auto pred) {
        for (int dv = 0; dv < 148; ++dv)
            if (pred(At(rgb, w, v, h, dv)))
                return true;
        return false;
    };
    auto isRed = [](RGB c) { return c.r > 200 && c.g < 80 && c.b < 80; };
    auto isBlue = [](RGB c) { return c.b > 200 && c.r < 80 && c.g < 80; };
    // Equal channels between 100 and 130 rule out white, black and the coloured curves.
    auto isGrey = [](RGB c) { return c.r > 100 && c.r < 130 && c.g == c.r && c.b == c.r; };
    EXPECT_TRUE(columnHas(30, isRed));
    EXPECT_TRUE(columnHas(30, isBlue));
    Screenshot("toolkit_gamma_curves.png");
    // Setting one channel switches the view from the three colours to that curve, although the
    // triple was set before.
    v->SetCurve(0, master, true);
    rgb = Draw(w);
    EXPECT_FALSE(columnHas(30, isRed)) << "only the master now";
    EXPECT_TRUE(columnHas(30, isGrey));
}

TEST_F(GammaViewTest, TheThresholdLineAndTheShadeLeftOfIt)
{
    CGammaView* v = View('Thre');
    ASSERT_NE(v, nullptr);
    // A triangle with its peak of 127 in the middle. The sum is 16256, so 2 % is 325 and the
    // tallest bar fills well under half the height; the points read at rows 5 and 20 lie above the
    // bars.
    std::array<UInt32, 256> counts{};
    for (int i = 0; i < 256; ++i)
        counts[size_t(i)] = UInt32(i < 128 ? i : 255 - i);
    v->SetHistogram(0, counts.data(), false);
    v->SetThreshold(128, true);
    int w = 0;
    const auto rgb = Draw(w);
    // The threshold of 128 falls in column 128 * 148 / 256 = 74.
    const RGB line = At(rgb, w, v, 74, 20);
    EXPECT_GT(line.r, 200);
    EXPECT_LT(line.g, 80) << "the red line at left + 74";
    const RGB shaded = At(rgb, w, v, 20, 5), clear = At(rgb, w, v, 120, 5);
    // The two points are in the same row on either side of the line, so only the shade can make
    // them differ; it must be over 20 levels.
    EXPECT_LT(int(shaded.r) + 20, int(clear.r)) << "left of the line is shaded";
    Screenshot("toolkit_gamma_threshold.png");
}

}  // namespace
}  // namespace toolkittests
