// Theme elements checked by their pixels: each state draws differently, nothing lands outside
// the element's rectangle, and the dimmed states (inactive, unavailable) carry less ink.
#include "UITestSupport.h"

#include "platform/ui/Appearance.h"

#include <functional>

using namespace uitests;

namespace {

// One row of the table both theme tests walk. The callback hides the different DrawTheme calls
// behind a rectangle and a state, so the tests can treat the elements alike.
struct Element {
    const char* name;
    std::function<void(const Rect&, ThemeDrawState)> draw;
    bool pressable = true;  // progress bars, frames and text have no pressed look
};

// Builds a fresh table on each call. The result codes of the drawing calls are dropped here, so a
// call that fails shows up only through its pixels, as missing ink or as two states that look the
// same.
std::vector<Element> Elements()
{
    return {
        {"push button", [](const Rect& r, ThemeDrawState s) {
             ThemeButtonDrawInfo i{s, kThemeButtonOff, kThemeAdornmentNone};
             DrawThemeButton(&r, kThemePushButton, &i, nullptr, nullptr, nullptr, 0);
         }},
        {"check box on", [](const Rect& r, ThemeDrawState s) {
             ThemeButtonDrawInfo i{s, kThemeButtonOn, kThemeAdornmentNone};
             DrawThemeButton(&r, kThemeCheckBox, &i, nullptr, nullptr, nullptr, 0);
         }},
        {"small bevel button", [](const Rect& r, ThemeDrawState s) {
             ThemeButtonDrawInfo i{s, kThemeButtonOff, kThemeAdornmentNone};
             DrawThemeButton(&r, kThemeSmallBevelButton, &i, nullptr, nullptr, nullptr, 0);
         }},
        {"popup button", [](const Rect& r, ThemeDrawState s) {
             ThemeButtonDrawInfo i{s, kThemeButtonOff, kThemeAdornmentNone};
             DrawThemeButton(&r, kThemePopupButton, &i, nullptr, nullptr, nullptr, 0);
         }},
        {"generic well", [](const Rect& r, ThemeDrawState s) { DrawThemeGenericWell(&r, s, true); }, false},
        {"primary group", [](const Rect& r, ThemeDrawState s) { DrawThemePrimaryGroup(&r, s); }, false},
        {"edit-text frame", [](const Rect& r, ThemeDrawState s) { DrawThemeEditTextFrame(&r, s); }, false},
        {"7pt popup arrow", [](const Rect& r, ThemeDrawState s) {
             DrawThemePopupArrow(&r, kThemeArrowDown, kThemeArrow7pt, s, nullptr, 0);
         }},
        {"progress bar", [](const Rect& r, ThemeDrawState s) {
             ThemeTrackDrawInfo d{};
             d.kind = kThemeProgressBar;
             d.bounds = r;
             d.min = 0;
             d.max = 100;
             d.value = 60;
             d.attributes = kThemeTrackHorizontal;
             // A track has no pressed state, so pressed falls through to disabled and draws the
             // same bar as unavailable. That is why this entry is marked not pressable: comparing
             // those two pictures would fail.
             d.enableState = s == kThemeStateActive ? kThemeTrackActive
                             : s == kThemeStateInactive ? kThemeTrackInactive : kThemeTrackDisabled;
             DrawThemeTrack(&d, nullptr, nullptr, 0);
         }, false},
        {"little arrows", [](const Rect& r, ThemeDrawState s) { DrawThemeLittleArrows(&r, s); }},
        {"tab", [](const Rect& r, ThemeDrawState s) {
             // Tabs take a style instead of a state. Active, inactive and unavailable become front
             // styles, while pressed becomes a non-front one; unavailable is the last branch, so a
             // state not listed here would land there too.
             ThemeTabStyle style = s == kThemeStateActive ? kThemeTabFront
                                   : s == kThemeStatePressed ? kThemeTabNonFrontPressed
                                   : s == kThemeStateInactive ? kThemeTabFrontInactive : kThemeTabFrontUnavailable;
             DrawThemeTab(&r, style, kThemeTabNorth, nullptr, 0);
         }},
        {"text box", [](const Rect& r, ThemeDrawState s) {
             CFStringRef text = CF("Scan preview and final scan");
             DrawThemeTextBox(text, kThemeSystemFont, s, true, &r, 0, nullptr);
             CFRelease(text);
         }, false},
    };
}

constexpr int kW = 160, kH = 80;
// Top, left, bottom, right: a box 110 wide and 45 high. It leaves 20 pixels free at the left, 30
// at the right, 15 above and 20 below on the 160 by 80 canvas, so stray drawing has somewhere to
// show.
const Rect kBox = R(15, 20, 60, 130);

struct Drawn {
    std::vector<UInt8> pixels;
    bool outside = false;  // something landed outside the box
    long ink = 0;          // distance from white inside the box
};

// Draws one element in one state on a canvas of its own, so nothing carries over between pictures.
// Just the box is painted white; the margin keeps the canvas's own colour, which the scan below
// expects to be 255, 0, 255.
Drawn Draw(const Element& e, ThemeDrawState state)
{
    Canvas canvas(kW, kH);
    canvas.Fill(kBox, RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
    // Puts the port's pen, colours and text settings back to normal, so the element does not start
    // from what the fill left behind.
    NormalizeThemeDrawingState();
    e.draw(kBox, state);
    Drawn d;
    d.pixels = canvas.Pixels();
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            // Rows follow each other with three bytes a pixel: x 20, y 15 starts at byte (15 * 160
            // + 20) * 3 = 7260.
            const UInt8* p = &d.pixels[size_t((y * kW + x) * 3)];
            Point pt{SInt16(y), SInt16(x)};
            // PtInRect leaves out the bottom and right edges, so a pixel at y 60 or x 130 already
            // counts as outside.
            if (!PtInRect(pt, &kBox)) {
                if (!(p[0] == 255 && p[1] == 0 && p[2] == 255))
                    d.outside = true;
            } else {
                // White adds 0 and black 765 (3 * 255); a grey of 128 adds 381. Lighter drawing
                // therefore gives a smaller sum.
                d.ink += 765 - (p[0] + p[1] + p[2]);
            }
        }
    }
    return d;
}

using Theme = UITest;

TEST_F(Theme, EachStateDrawsDifferentlyInsideItsRectangleAndDimmedStatesAreLighter)
{
    // The order matters: the dimming checks at the end take index 0 as active, 2 as inactive and 3
    // as unavailable.
    const ThemeDrawState states[] = {kThemeStateActive, kThemeStatePressed, kThemeStateInactive, kThemeStateUnavailable};
    for (const auto& e : Elements()) {
        SCOPED_TRACE(e.name);
        std::vector<Drawn> drawn;
        for (ThemeDrawState s : states)
            drawn.push_back(Draw(e, s));
        for (size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_FALSE(drawn[i].outside) << "state " << states[i];
            // An element that drew nothing would pass the check above, so some ink is required as
            // well.
            EXPECT_GT(drawn[i].ink, 0) << "state " << states[i];
            for (size_t j = i + 1; j < drawn.size(); ++j) {
                // Four states make six pairs. For an element with no pressed look the three pairs
                // that include pressed are skipped.
                if (e.pressable || (states[i] != kThemeStatePressed && states[j] != kThemeStatePressed)) {
                    EXPECT_NE(drawn[i].pixels, drawn[j].pixels) << "states " << states[i] << " and " << states[j];
                }
            }
        }
        EXPECT_LT(drawn[2].ink, drawn[0].ink) << "inactive is dimmed";
        EXPECT_LT(drawn[3].ink, drawn[0].ink) << "unavailable is dimmed";
    }
}

// Every element in every state on one sheet (ui_theme_elements.png in the build folder), rows
// by element, columns active, pressed, inactive, unavailable.
TEST_F(Theme, SnapshotSheet)
{
    auto elements = Elements();
    const ThemeDrawState states[] = {kThemeStateActive, kThemeStatePressed, kThemeStateInactive, kThemeStateUnavailable};
    // The canvas takes width before height, while the rectangle on the next line wants bottom
    // before right, so the two products swap places.
    Canvas canvas(4 * 130 + 10, int(elements.size()) * 55 + 10);
    canvas.Fill(R(0, 0, int(elements.size()) * 55 + 10, 4 * 130 + 10), RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
    for (size_t i = 0; i < elements.size(); ++i) {
        for (size_t j = 0; j < 4; ++j) {
            // Each cell is 115 by 45 on a grid of 130 by 55. Row 1, column 2 gives top 65, left
            // 270, bottom 110, right 385.
            Rect r = R(10 + int(i) * 55, 10 + int(j) * 130, 10 + int(i) * 55 + 45, 10 + int(j) * 130 + 115);
            NormalizeThemeDrawingState();
            elements[i].draw(r, states[j]);
        }
    }
    EXPECT_EQ(qdtest::WritePortPNG(canvas.Port(), BuildPath("ui_theme_elements.png")), noErr);
}

TEST_F(Theme, TextDimensionsAndDrawingState)
{
    Canvas canvas(200, 100);
    CFStringRef text = CF("Preview");
    Point bounds{0, 0};
    SInt16 baseline = 0;
    ASSERT_EQ(GetThemeTextDimensions(text, kThemeSystemFont, kThemeStateActive, false, &bounds, &baseline), noErr);
    EXPECT_GT(bounds.h, 20);
    EXPECT_GT(bounds.v, 10);
    EXPECT_LE(baseline, 0);
    Point small{0, 0};
    GetThemeTextDimensions(text, kThemeSmallSystemFont, kThemeStateActive, false, &small, &baseline);
    EXPECT_LT(small.h, bounds.h);
    CFRelease(text);

    CFStringRef longText = CF("one two three four five six seven");
    // With wrapping on, the horizontal field is read as the width to wrap to and then overwritten
    // with the measured size.
    Point wrapped{0, 60};  // wrapped to 60 pixels: more lines, none wider than that
    GetThemeTextDimensions(longText, kThemeSystemFont, kThemeStateActive, true, &wrapped, &baseline);
    EXPECT_LE(wrapped.h, 60);
    EXPECT_GE(wrapped.v, 3 * bounds.v);
    CFRelease(longText);
    EXPECT_EQ(GetThemeTextDimensions(nullptr, kThemeSystemFont, kThemeStateActive, false, &bounds, &baseline), paramErr);

    // The drawing state comes back as it was saved.
    PenSize(3, 3);
    RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    TextSize(18);
    ThemeDrawingState saved = nullptr;
    ASSERT_EQ(GetThemeDrawingState(&saved), noErr);
    // Everything from here to the restore changes the port on purpose; without it the checks would
    // pass even if the restore did nothing.
    NormalizeThemeDrawingState();
    PenSize(1, 1);
    TextSize(9);
    // The second argument disposes of the saved state as it is restored, so the reference must not
    // be used again.
    ASSERT_EQ(SetThemeDrawingState(saved, true), noErr);
    Point pen{};
    GetPortPenSize(canvas.Port(), &pen);
    EXPECT_EQ(pen.h, 3);
    RGBColor fore{};
    GetForeColor(&fore);
    EXPECT_EQ(fore.red, 0xFFFF);
    EXPECT_EQ(fore.green, 0);
    EXPECT_EQ(GetPortTextSize(canvas.Port()), 18);

    // Bottom and right lie before top and left, which the drawing calls must refuse with paramErr.
    Rect bad = R(10, 10, 0, 0);
    EXPECT_EQ(DrawThemePrimaryGroup(&bad, kThemeStateActive), paramErr);
    EXPECT_EQ(DrawThemePopupArrow(&bad, 9, kThemeArrow7pt, kThemeStateActive, nullptr, 0), paramErr);
    SInt32 metric = 0;
    EXPECT_EQ(GetThemeMetric(kThemeMetricLargeTabHeight, &metric), noErr);
    EXPECT_EQ(metric, 20);
}

}  // namespace
