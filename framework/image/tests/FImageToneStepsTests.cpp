// The band's pixel steps taken together: the same band, type and row bytes as the steps one
// after another, for the runs the final scan makes, on one thread and on every core.
#include "FinalTestSupport.h"

#include "framework/engine/tests/FrameworkResources.h"
#include "framework/image/UImage.h"
#include "testsupport/ThreadSetting.h"

#include <gtest/gtest.h>

#include <random>

namespace f_image_tone_steps_tests {

using finaltest::FinalTest;
using imagetest::Band;

// Registration happens during static initialisation, before main runs any test. GoogleTest takes
// ownership of the environment, so nothing here deletes it.
const auto* const sResources = ::testing::AddGlobalTestEnvironment(new FrameworkResources);

// The steps one by one, as the band's own operations.
SInt16 OneByOne(FImage& band, const FImage::SToneSteps& s)
{
    // The reference for DoToneSteps: the steps run in a fixed order (curve, masking, plain
    // widening, gamma, narrowing), and the first non-zero status ends the run with the band as
    // that step left it.
    SInt16 err = noErr;
    if (s.widenCurve && (err = band.DoApplyGammaAnd8bitTo16bit(s.widenCurve, s.widenCurve, s.widenCurve)))
        return err;
    if (s.masking && (err = band.DoMaskingImage(s.masking)))
        return err;
    // A band the curve has already widened, or one that came in wide, skips this step, so asking
    // for a plain widening never widens twice.
    if (s.widen && !band.Is16bitMode() && (err = band.Do8bitTo16bit()))
        return err;
    // Any stage count other than 1 or 2 applies no gamma, and err is then still noErr from the
    // steps above.
    if (s.gammaStages == 1)
        err = band.DoApply16bitUserGamma(s.first[0], s.first[1], s.first[2]);
    else if (s.gammaStages == 2)
        err = band.DoApply16bitUserGamma(s.first[0], s.first[1], s.first[2], s.second[0], s.second[1], s.second[2]);
    if (err)
        return err;
    return s.narrow ? band.Do16bitTo8bit() : SInt16(noErr);
}

TEST_F(FinalTest, ToneStepsTogetherGiveTheStepsOneByOne)
{
    ASSERT_EQ(UImage::Initialize(), 0);
    // A fixed seed keeps the curves and pixels the same from run to run, so a failing case can be
    // repeated.
    std::mt19937 random(5710);
    std::vector<UInt16> curves[4];
    // Random entries are neither smooth nor rising, so a sample looked up at a wrong index almost
    // surely changes the result. curves[0] widens; curves[1] to curves[3] serve the gamma stages.
    for (auto& curve : curves) {
        curve.resize(65536);
        for (auto& v : curve)
            v = UInt16(random());
    }
    // A strong nine-term matrix, whose sums leave the samples' range both ways.
    SMasking nine{9, {{9000, -700, -300, 400, -200, 100, 50, -60, 30},
                      {-500, 9400, -900, -100, 300, -200, 20, 40, -70},
                      {-200, -800, 9100, 60, -90, 250, -30, 10, 80}}};
    // Each row sums to 8200, as in 8600 - 300 - 100, and there are only three terms, unlike the
    // nine-term matrix above.
    SMasking three{3, {{8600, -300, -100}, {-200, 8500, -100}, {-150, -250, 8600}}};
    const UInt16* curve = curves[0].data();

    struct Case {
        const char* what;
        UInt32 type;
        UInt32 padding;
        FImage::SToneSteps steps;
    };
    // The steps hold bare pointers into curves and the two matrices, so those must outlive the
    // cases and the curves must not be resized after this.
    const auto steps = [&](const UInt16* widenCurve, const SMasking* masking, bool widen, int stages, bool narrow) {
        FImage::SToneSteps s;
        s.widenCurve = widenCurve;
        s.masking = masking;
        s.widen = widen;
        s.gammaStages = stages;
        // The first stage takes curves 1, 2, 3 and the second 3, 2, 1. Channel 0 thus goes through
        // 1 then 3 and channel 2 through 3 then 1, so swapped stages or channels show up.
        for (int c = 0; c < 3; ++c) {
            s.first[c] = curves[1 + c].data();
            s.second[c] = curves[3 - c].data();
        }
        s.narrow = narrow;
        return s;
    };
    const Case cases[] = {
        {"8-bit colour: curve, nine-term masking, two gammas, narrowed", kPixelRGB24, 0,
         steps(curve, &nine, false, 2, true)},
        {"8-bit colour kept wide", kPixelRGB24, 0, steps(curve, &three, false, 1, false)},
        {"8-bit colour masked before its plain widening", kPixelRGB24, 0, steps(nullptr, &nine, true, 1, true)},
        {"8-bit colour masked only", kPixelRGB24, 0, steps(nullptr, &three, false, 0, false)},
        {"8-bit grey: curve and gamma", kPixelGray8, 0, steps(curve, nullptr, false, 1, true)},
        {"16-bit colour: masking and gamma in place", kPixelRGB48, 0, steps(nullptr, &nine, false, 2, false)},
        {"16-bit colour narrowed", kPixelRGB48, 0, steps(nullptr, &three, false, 1, true)},
        {"8-bit colour with padded rows, one by one", kPixelRGB24, 5, steps(curve, &nine, false, 1, true)},
        {"a curve for a wide band: the step's error", kPixelRGB48, 0, steps(curve, nullptr, false, 0, false)},
    };
    // Wide enough rows that a part carries several runs of rows; more rows than cores.
    constexpr UInt32 kWidth = 3001, kHeight = 53;
    for (const Case& c : cases)
        for (const int threads : {1, 0}) {
            SCOPED_TRACE(std::string(c.what) + (threads ? ", one thread" : ", every core"));
            const testsupport::ThreadSetting setting(threads);
            Band pixels(c.type, kWidth, kHeight, c.padding);
            // Adding 1 to top makes the modulus 256 or 65536, so the pixels cover the whole sample
            // range, both ends included.
            const UInt32 top = pixels.Wide() ? 65535 : 255;
            pixels.Fill([&](UInt32, UInt32, UInt32) { return random() % (top + 1); });
            // Both bands are made from the same pixels before either is processed, so any
            // difference at the end comes from the steps.
            auto together = MakeBand(pixels, 600);
            auto alone = MakeBand(pixels, 600);
            StDisableErr quiet;
            const SInt16 expected = OneByOne(*alone, c.steps);
            // The expected status may be an error. The checks below still run then, so a refused
            // curve must also leave both bands alike.
            ASSERT_EQ(together->DoToneSteps(c.steps), expected);
            EXPECT_EQ(together->GetImageype(), alone->GetImageype());
            EXPECT_EQ(together->GetRowBytes(), alone->GetRowBytes());
            EXPECT_EQ(together->GetHeight(), alone->GetHeight());
            EXPECT_TRUE(Rows(*together) == Rows(*alone));
        }
    UImage::Terminate();
}

} // namespace f_image_tone_steps_tests
