// The tone-curve generators: neutral settings, the default gamma, the order of brightness and
// contrast, the black-middle-white skip, output order, the control-point table, the 8-bit
// short-cuts, and settings that would divide by zero or overrun the point slots.
#include "framework/image/UImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

tagMAKETONEPARAM Neutral(UInt32 n)
{
    tagMAKETONEPARAM p{};
    p.levels = n;
    p.outputMax = n;
    for (int k = 0; k < 4; ++k) {
        p.black[k] = 0;
        p.white[k] = n - 1;
        p.middle[k] = n / 2;
        p.greyBalance[k] = 128;
        p.brightness[k] = p.contrast[k] = p.balance[k] = 128;
        p.gamma[k] = 1.0f;
    }
    return p;
}

std::vector<tagMRGBSETD> Identity(UInt32 n)
{
    std::vector<tagMRGBSETD> v(n);
    for (UInt32 i = 0; i < n; ++i)
        v[i] = {i, i, i, i};
    return v;
}

std::vector<tagMRGBSETD> RunEngine(const tagMAKETONEPARAM& p, const KunekuneData& points)
{
    const auto input = Identity(p.levels);
    std::vector<tagMRGBSETD> out(p.levels, tagMRGBSETD{7, 7, 7, 7});
    const UInt8 flag = 0;
    MakeToneCurve(&flag, &p, input.data(), out.data(), points);
    return out;
}

KunekuneData NoPoints() { return UImage::TranslateWDParam(nullptr); }

std::vector<UInt16> Tone(SToneParam& p, SInt32 n, void* kunekune = nullptr)
{
    std::vector<UInt16> r(n), g(n), b(n);
    UImage::MakeToneCurve(p, r.data(), g.data(), b.data(), n, kunekune);
    return r;
}

// The curve of one formula step after another on the identity, truncated.
template <class... Fs> std::vector<UInt16> Steps(UInt32 n, Fs... steps)
{
    std::vector<double> c(n);
    for (UInt32 i = 0; i < n; ++i)
        c[i] = i;
    (steps(c.data()), ...);
    std::vector<UInt16> out(n);
    for (UInt32 i = 0; i < n; ++i)
        out[i] = c[i] > 0 ? UInt16(c[i]) : 0;
    return out;
}

TEST(ToneCurve, NeutralSettingsGiveTheIdentity)
{
    for (UInt32 n : {256u, 65536u}) {
        SCOPED_TRACE(n);
        tagMAKETONEPARAM p = Neutral(n);
        const auto out = RunEngine(p, NoPoints());
        for (UInt32 i = 0; i < n; ++i)
            ASSERT_TRUE(out[i].r == i && out[i].g == i && out[i].b == i && out[i].master == 7) << i;
    }
    SToneParam q;
    UImage::GetDefaultParam(&q);
    q.gamma[0] = 1.0;
    const auto r = Tone(q, 65536);
    for (UInt32 i = 0; i < 65536; ++i)
        ASSERT_EQ(r[i], i);
}

TEST(ToneCurve, DefaultParameterIsGamma18)
{
    SToneParam p;
    UImage::GetDefaultParam(&p);
    EXPECT_EQ(p.gamma[0], 1.8);
    EXPECT_EQ(p.middle[1], 128u);
    const auto r = Tone(p, 65536);
    const double exponent = 1 / double(1.8f);  // the engine takes its gammas as floats
    for (UInt32 i = 0; i < 65536; i += 97)
        ASSERT_EQ(r[i], UInt16(65535 * std::pow(i / 65535.0, exponent))) << i;
    EXPECT_EQ(r[0], 0);
    EXPECT_EQ(r[65535], 65535);
    for (UInt32 i = 0; i < 65536; ++i)
        ASSERT_LT(std::abs(double(r[i]) - 65535 * std::pow(i / 65535.0, 1 / 1.8)), 1.01);
}

TEST(ToneCurve, BrightnessAndContrastInTheOrderTheContrastAsks)
{
    const UInt32 n = 256;
    auto contrast = [](UInt8 k) { return [k](double* c) { MakeContrastCurve(c, k, 256); }; };
    auto brightness = [](UInt8 b) { return [b](double* c) { MakeBrightnessCurve(c, b, 256); }; };
    const struct {
        UInt32 contrast, brightness;
        std::vector<UInt16> expected;
    } cases[] = {
        {128, 200, Steps(n, brightness(200))},
        {100, 200, Steps(n, contrast(100), brightness(200))},
        {200, 200, Steps(n, brightness(200), contrast(200))},
        {60, 128, Steps(n, contrast(60))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "contrast " << c.contrast << " brightness " << c.brightness);
        SToneParam p;
        UImage::GetDefaultParam(&p);
        p.gamma[0] = 1.0;
        p.contrast[0] = c.contrast;
        p.brightness[0] = c.brightness;
        EXPECT_EQ(Tone(p, n), c.expected);
    }
    // The two orders differ, so the order is what was tested.
    EXPECT_NE(Steps(n, contrast(200), brightness(200)), Steps(n, brightness(200), contrast(200)));
    // The closed forms at a point: contrast 100 is a line through the middle with slope 100/128.
    EXPECT_EQ(Steps(n, contrast(100))[200], UInt16((2 * 100 * 200 + 128 * 256 - 100 * 256) / 256.0));
    EXPECT_EQ(Steps(n, brightness(128)), Steps(n));
}

TEST(ToneCurve, MiddleOnTheHalfPointAddsNoGamma)
{
    tagMAKETONEPARAM p = Neutral(256);
    p.black[0] = 10;
    p.white[0] = 245;
    p.middle[0] = (245 + 10 + 1) / 2;  // 128: the straight stretch alone
    const auto skipped = RunEngine(p, NoPoints());
    EXPECT_EQ(skipped[10].r, 0u);
    EXPECT_EQ(skipped[245].r, 255u);
    EXPECT_EQ(skipped[128].r, UInt32((128 - 10) * 255.0 / 235));
    p.middle[0] = 127;
    const auto bent = RunEngine(p, NoPoints());
    EXPECT_NE(bent[128].r, skipped[128].r);
    EXPECT_EQ(bent[245].r, 255u);

    // The neutral test looks at black, white and middle together.
    tagMAKETONEPARAM q = Neutral(256);
    q.middle[2] = 128;  // (255 + 0 + 1) / 2
    EXPECT_EQ(RunEngine(q, NoPoints())[77].g, 77u);
}

TEST(ToneCurve, OutputOrderAndScale)
{
    tagMAKETONEPARAM p = Neutral(256);
    p.order = 1;
    auto out = RunEngine(p, NoPoints());
    EXPECT_EQ(out[0].r, 255u);
    EXPECT_EQ(out[255].b, 0u);
    p.order = 2;
    out = RunEngine(p, NoPoints());
    EXPECT_EQ(out[3].g, 7u);  // other orders write nothing
    p.order = 0;
    p.outputMax = 65536;
    out = RunEngine(p, NoPoints());
    EXPECT_EQ(out[255].r, 255u * 256);
}

TEST(ToneCurve, GreyBalanceAndColourBalance)
{
    tagMAKETONEPARAM p = Neutral(256);
    p.greyBalance[1] = 100, p.greyBalance[2] = 130, p.greyBalance[3] = 160;  // mean 130
    p.balance[3] = 64;
    const auto out = RunEngine(p, NoPoints());
    EXPECT_EQ(out[100].r, 130u);
    EXPECT_EQ(out[250].r, 255u);  // at most N - 1
    EXPECT_EQ(out[100].g, 100u);
    EXPECT_EQ(out[160].b, UInt32(160 * 130 / 160.0 * (128 + 64) / 256));
    tagMAKETONEPARAM zero = Neutral(256);
    zero.greyBalance[1] = 0, zero.greyBalance[2] = 90, zero.greyBalance[3] = 90;  // own 0, mean 60
    const auto z = RunEngine(zero, NoPoints());
    EXPECT_EQ(z[0].r, 60u);
    EXPECT_EQ(z[1].r, 255u);
}

TEST(ToneTable, StraightLineAndItsFaults)
{
    std::vector<UInt32> out(256, 999);
    const TonePoint line[2] = {{50, 20}, {200, 220}};
    ASSERT_EQ(Calc_Tone_Table_Gamma(256, 2, line, 256, out.data()), kToneTableNoError);
    EXPECT_EQ(out[0], 20u);
    EXPECT_EQ(out[49], 20u);
    EXPECT_EQ(out[125], 20u + 200 * 75 / 150);
    EXPECT_EQ(out[200], 220u);
    EXPECT_EQ(out[255], 220u);

    std::vector<UInt32> untouched(256, 999);
    const struct {
        TonePoint p[3];
        UInt8 n;
        UInt32 range, length, code;
    } faults[] = {
        {{{5, 0}, {5, 9}}, 2, 256, 256, kToneTableNotRising},
        {{{5, 0}, {256, 9}}, 2, 256, 256, kToneTablePointX},
        {{{5, 0}, {100, 256}}, 2, 256, 256, kToneTablePointY},
        {{{0, 0}, {10, 10}}, 2, 1, 256, kToneTableRange},
        {{{0, 0}, {10, 10}}, 1, 256, 256, kToneTableCount},
        {{{0, 0}, {10, 10}}, 2, 256, 1, kToneTableLength},
        {{{0, 0}, {10, 10}, {10, 20}}, 3, 256, 256, kToneTableNotRising},
        {{{0, 0}, {0, 10}, {20, 20}}, 3, 256, 256, kToneTableNotRising},
        // The first point bounds the rows written from it: past the range it is refused too.
        {{{300, 0}, {10, 10}, {20, 20}}, 3, 256, 256, kToneTablePointX},
        {{{0, 0}, {10, 10}, {20, 300}}, 3, 256, 256, kToneTablePointY},
    };
    for (const auto& f : faults) {
        EXPECT_EQ(Calc_Tone_Table_Gamma(f.range, f.n, f.p, f.length, untouched.data()), f.code);
        EXPECT_EQ(untouched, std::vector<UInt32>(256, 999));
    }
}

TEST(ToneTable, SplineThroughThePointsHeldInRange)
{
    const TonePoint p[4] = {{0, 0}, {64, 100}, {192, 200}, {255, 255}};
    std::vector<UInt32> out(256);
    ASSERT_EQ(Calc_Tone_Table_Gamma(256, 4, p, 256, out.data()), kToneTableNoError);
    for (const auto& point : p)
        EXPECT_NEAR(double(out[point.x]), double(point.y), 1.0) << point.x;
    for (UInt32 i = 1; i < 256; ++i)
        ASSERT_GE(out[i], out[i - 1]) << i;  // these points rise, and so does the spline
    // A longer table than the range: scaled points, and every row written within it.
    std::vector<UInt32> wide(65536, 0xDEAD);
    ASSERT_EQ(Calc_Tone_Table_Gamma(256, 4, p, 65536, wide.data()), kToneTableNoError);
    EXPECT_NEAR(double(wide[64 * 256]), 100.0 * 256, 300.0);
    EXPECT_GE(wide[65535], wide[65280]);
    for (UInt32 v : wide)
        ASSERT_LT(v, 65536u);
}

TEST(ToneCurve, ControlPointsShapeTheDarkEnd)
{
    // Count, a word not read, then pairs on the 65,536 scale.
    const UInt32 record[2 + 2 * 3] = {3, 0, 0, 0, 8000, 4000, 30000, 30000};
    SToneParam p;
    UImage::GetDefaultParam(&p);
    const auto plain = Tone(p, 65536);
    const auto shaped = Tone(p, 65536, const_cast<UInt32*>(record));
    // Below the joint (the last but one point) the spline; from it on the power curve.
    EXPECT_NE(shaped[2000], plain[2000]);
    EXPECT_EQ(shaped[40000], plain[40000]);
    // 256 levels take the points scaled to their own range instead of a stale table.
    const auto small = Tone(p, 256, const_cast<UInt32*>(record));
    EXPECT_NEAR(double(small[8]), double(shaped[8 * 256]) / 256, 4.0);
}

TEST(ToneCurve, FaultySettingsDoNotDivideByZeroOrOverrun)
{
    // White on black: a step at black, no division.
    tagMAKETONEPARAM p = Neutral(256);
    p.black[0] = p.white[0] = 100;
    p.middle[0] = 100;
    auto out = RunEngine(p, NoPoints());
    EXPECT_EQ(out[100].r, 0u);
    EXPECT_EQ(out[101].r, 255u);
    // A middle at the white point has no gamma: the straight stretch is kept.
    tagMAKETONEPARAM q = Neutral(256);
    q.black[0] = 0, q.white[0] = 200, q.middle[0] = 200;
    out = RunEngine(q, NoPoints());
    EXPECT_EQ(out[100].r, UInt32(100 * 255.0 / 200));
    // Gammas of zero or less leave the curve.
    tagMAKETONEPARAM g = Neutral(256);
    g.gamma[0] = 0.0f;
    g.gamma[1] = -2.0f;
    out = RunEngine(g, NoPoints());
    EXPECT_EQ(out[77].r, 77u);
    std::vector<double> curve = {0, 10, 20};
    MakeGammaCurve(curve.data(), -1.0f, 3, NoPoints());
    EXPECT_EQ(curve[1], 10.0);

    // More than 15 control points are held to 15; fewer than 2 are no points at all.
    std::vector<UInt32> many(2 + 2 * 40, 0);
    many[0] = 40;
    for (UInt32 i = 0; i < 40; ++i)
        many[2 + 2 * i] = i * 1000, many[3 + 2 * i] = i * 900;
    const KunekuneData& held = UImage::TranslateWDParam(many.data());
    EXPECT_EQ(held.count, 15u);
    EXPECT_EQ(held.x[14], 14000u);
    const UInt32 one[4] = {1, 0, 500, 500};
    EXPECT_EQ(UImage::TranslateWDParam(one).count, 2u);
    EXPECT_EQ(UImage::TranslateWDParam(one).x[0], 0u);
}

TEST(ToneShortcuts, EightBitCurves)
{
    UInt8 out[256];
    UImage::CurveFromBCG(out, 128, 128, 1.0, nullptr);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(out[i], i);
    UImage::CurveFromBCG(out, 128, 128, 2.2, nullptr);
    EXPECT_EQ(out[128], UInt8(255 * std::pow(128 / 255.0, 1 / double(2.2f))));
    UInt8 clamped[256];
    UImage::CurveFromBCG(out, 300, -5, 1.0, nullptr);  // held to the byte range, not wrapped
    UImage::CurveFromBCG(clamped, 255, 0, 1.0, nullptr);
    EXPECT_EQ(std::vector<UInt8>(out, out + 256), std::vector<UInt8>(clamped, clamped + 256));

    const UInt32 balance[4] = {128, 128, 128, 128};
    UInt8 r[256], g[256], b[256];
    UImage::CurveFromBlackMiddleWhite(r, g, b, 10, 128, 245, balance, nullptr);
    EXPECT_EQ(r[10], 0);
    EXPECT_EQ(g[245], 255);
    EXPECT_EQ(b[128], UInt8((128 - 10) * 255.0 / 235));
    UInt8 one[256];
    UImage::CurveFromBlackMiddleWhite(one, 10, 128, 245, balance, nullptr);
    EXPECT_EQ(std::vector<UInt8>(one, one + 256), std::vector<UInt8>(r, r + 256));

    SToneParam p;
    UImage::GetDefaultParam(&p);
    UInt8 r8[256], g8[256];
    UImage::MakeToneCurve(p, r8, g8, nullptr, nullptr);
    EXPECT_EQ(r8[128], UInt8(255 * std::pow(128 / 255.0, 1 / double(1.8f))));
}

TEST(ToneShortcuts, DefaultCurveComposedWithTheTables)
{
    std::vector<UInt16> r(65536), g(65536), b(65536);
    for (UInt32 i = 0; i < 65536; ++i)
        r[i] = UInt16(i), g[i] = UInt16(i), b[i] = UInt16(65535 - i);
    UImage::GetDefaultToneCurve(r.data(), g.data(), b.data(), nullptr);
    const UInt16 gamma = UInt16(65535 * std::pow(30000 / 65535.0, 1 / double(1.8f)));
    EXPECT_EQ(r[30000], gamma);
    EXPECT_EQ(b[30000], 65535 - gamma);  // blue's own table, then the master (green) one
}

} // namespace
