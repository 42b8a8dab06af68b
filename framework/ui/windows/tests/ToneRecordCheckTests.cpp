// The check a tone record passes before the tone windows take it: the points' distances (where
// "white - 10" of an unsigned level would wrap below 10), the grey balance, the curve kinds and
// points, the channels and the other windows' ranges, one fault at a time.
#include "AdvToneDouble.h"

#include "framework/ui/pages/SToneInfo.h"

#include <gtest/gtest.h>

#include <functional>

namespace tonetests {
namespace {

// Runs a table of small edits to the default record through IsToneInfoSound. Accepted cases sit
// beside refused ones to pin the limits from both sides: black 245 under white 255 passes, black
// 250 does not.
TEST(ToneRecordCheck, RefusesEachFaultAlone)
{
    // The unedited record must pass first; otherwise the refusals below would prove nothing about
    // their edits.
    EXPECT_TRUE(IsToneInfoSound(DefaultToneInfo()));
    struct Case {
        const char* what;
        bool sound;
        std::function<void(SToneInfo&)> change;
    };
    // Middle needs at least 5 levels on either side: 0, 5, 10 passes, while black 20 with middle
    // 24, or middle 251 under white 255, is one level short. Curve kinds run from 1 to 5, and
    // channels from 0 to 3.
    const Case cases[] = {
        {"the closest points allowed", true, [](SToneInfo& i) { i.black[2] = 0, i.middle[2] = 5, i.white[2] = 10; }},
        {"black at its limit below white", true, [](SToneInfo& i) { i.black[1] = 245, i.middle[1] = 250; }},
        {"black 250 with white 255", false, [](SToneInfo& i) { i.black[1] = 250, i.middle[1] = 252; }},
        {"white 5, below the gap", false, [](SToneInfo& i) { i.middle[0] = 2, i.white[0] = 5; }},
        {"middle too near black", false, [](SToneInfo& i) { i.black[3] = 20, i.middle[3] = 24; }},
        {"middle too near white", false, [](SToneInfo& i) { i.middle[3] = 251; }},
        {"white above 255", false, [](SToneInfo& i) { i.white[0] = 256; }},
        {"black below 0", false, [](SToneInfo& i) { i.black[0] = -1; }},
        {"grey balance 256", false, [](SToneInfo& i) { i.greyBalance[1] = 256; }},
        {"grey balance -1", false, [](SToneInfo& i) { i.greyBalance[2] = -1; }},
        {"grey balance 0 (a grey-point pick's master)", true, [](SToneInfo& i) { i.greyBalance[0] = 0; }},
        {"curve kind 0", false, [](SToneInfo& i) { i.curveKind[0] = 0; }},
        {"curve kind 6", false, [](SToneInfo& i) { i.curveKind[3] = 6; }},
        {"one curve point", false, [](SToneInfo& i) { i.pointCount[1] = 1; }},
        {"sixteen curve points", false, [](SToneInfo& i) { i.pointCount[1] = 16; }},
        {"inputs not rising", false, [](SToneInfo& i) {
             // Output 100 at input 0: the second input is not above the first, and equal inputs
             // are refused as well as falling ones.
             i.points[2][1] = Point{100, 0};
             i.pointCount[2] = 2;
         }},
        {"an output above 255", false, [](SToneInfo& i) { i.points[2][1] = Point{256, 255}; }},
        {"fifteen rising points", true, [](SToneInfo& i) {
             // Steps of 18 keep the inputs rising and end at 14 * 18 = 252, within the 255 limit.
             for (SInt16 p = 0; p < 15; ++p)
                 i.points[1][p] = Point{SInt16(p * 18), SInt16(p * 18)};
             // Fifteen is the largest count accepted, as sixteen is refused above; the smallest is
             // two.
             i.pointCount[1] = 15;
         }},
        {"histogram channel 4", false, [](SToneInfo& i) { i.histogramChannel = 4; }},
        {"curve channel -1", false, [](SToneInfo& i) { i.curveChannel = -1; }},
        {"gamma 0.05", false, [](SToneInfo& i) { i.gamma[1] = 0.05; }},
        {"brightness 0", false, [](SToneInfo& i) { i.brightness[0] = 0; }},
        {"version 15", false, [](SToneInfo& i) { i.version = 15; }},
        {"a grey record", true, [](SToneInfo& i) { i.kind = kToneInfoGray; }},
        {"an unknown kind", false, [](SToneInfo& i) { i.kind = 'XXXX'; }},
    };
    for (const Case& c : cases) {
        // A fresh default record for each case keeps one edit from leaking into the next.
        SToneInfo info = DefaultToneInfo();
        c.change(info);
        EXPECT_EQ(IsToneInfoSound(info), c.sound) << c.what;
    }
}

}  // namespace
}  // namespace tonetests
