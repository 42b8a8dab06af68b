// What descreening is for: a 150-line screen printed at 45 degrees and scanned at 800 dpi loses
// its screen, with or without a reduction, while the detail of a photograph passes.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/filters/descreen/tests/DescreenTestImages.h"

namespace moire::test {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDpi = 800;
constexpr double kScreenLines = 150;
constexpr double kDetailCycles = 30;    // cycles per inch, about 1.7 mm: fine photographic detail

// An amplitude-modulated screen at 45 degrees over the tone field tone(x, y) in 0..1 (ink
// cover), with each pixel averaged over 4 x 4 points as a scanner's optics would.
template <typename Tone>
TestImage RenderHalftone(UInt32 w, UInt32 h, Tone tone)
{
    TestImage img = MakeImage(1, 8, w, h, UInt32(kDpi));
    const double period = kDpi / kScreenLines;
    const double c = std::cos(kPi / 4) / period, s = std::sin(kPi / 4) / period;
    for (UInt32 y = 0; y < h; ++y)
        for (UInt32 x = 0; x < w; ++x) {
            int ink = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) {
                    const double px = x + (i + 0.5) / 4, py = y + (j + 0.5) / 4;
                    const double u = px * c + py * s, v = -px * s + py * c;
                    const double spot = (std::cos(2 * kPi * u) + std::cos(2 * kPi * v)) / 2;
                    ink += spot > std::cos(kPi * tone(px, py)) ? 1 : 0;
                }
            img.Set(x, y, 0, UInt32(std::lround(255.0 * (16 - ink) / 16)));
        }
    return img;
}

// Samples of an 8-bit grey image (or output rows) as doubles.
struct Plane {
    UInt32 w, h;
    std::vector<double> v;
    double at(UInt32 x, UInt32 y) const { return v[size_t(y) * w + x]; }
};

Plane FromOutput(const Output& out)
{
    Plane p{out.width, out.height, {}};
    for (UInt32 y = 0; y < out.height; ++y)
        for (UInt32 x = 0; x < out.width; ++x)
            p.v.push_back(out.data[size_t(y) * out.rowBytes + x]);
    return p;
}

Plane Decimated(const TestImage& img, UInt32 r)
{
    Plane p{img.width / r, img.height / r, {}};
    for (UInt32 y = 0; y < p.h; ++y)
        for (UInt32 x = 0; x < p.w; ++x)
            p.v.push_back(img.Get(x * r, y * r, 0));
    return p;
}

// Amplitude of the sinusoid at (fx, fy) cycles per pixel, over the plane without a margin,
// through a Hann window.
double Amplitude(const Plane& p, double fx, double fy, UInt32 margin)
{
    double re = 0, im = 0, total = 0, mean = 0, n = 0;
    for (UInt32 y = margin; y < p.h - margin; ++y)
        for (UInt32 x = margin; x < p.w - margin; ++x, ++n)
            mean += p.at(x, y);
    mean /= n;
    const double sw = p.w - 2 * margin, sh = p.h - 2 * margin;
    for (UInt32 y = margin; y < p.h - margin; ++y)
        for (UInt32 x = margin; x < p.w - margin; ++x) {
            const double wgt = (1 - std::cos(2 * kPi * (x - margin + 0.5) / sw)) *
                               (1 - std::cos(2 * kPi * (y - margin + 0.5) / sh)) / 4;
            const double a = 2 * kPi * (fx * x + fy * y);
            re += wgt * (p.at(x, y) - mean) * std::cos(a);
            im += wgt * (p.at(x, y) - mean) * std::sin(a);
            total += wgt;
        }
    return 2 * std::hypot(re, im) / total;
}

double Deviation(const Plane& p, UInt32 margin)
{
    double sum = 0, sq = 0, n = 0;
    for (UInt32 y = margin; y < p.h - margin; ++y)
        for (UInt32 x = margin; x < p.w - margin; ++x, ++n) {
            sum += p.at(x, y);
            sq += p.at(x, y) * p.at(x, y);
        }
    return std::sqrt(std::max(0.0, sq / n - (sum / n) * (sum / n)));
}

class MoireHalftone : public testing::TestWithParam<UInt16> {
protected:
    void SetUp() override { MoireCancel(); }
    void TearDown() override { MoireCancel(); }
};

TEST(MoireHalftoneSpectrum, ScreenFrequenciesGoDetailStays)
{
    MoireCancel();
    // A print of a tone field with 30-cycle detail, as printed through the screen.
    const double detail = kDetailCycles / kDpi;
    const TestImage print = RenderHalftone(320, 320, [&](double x, double) {
        return 0.45 + 0.2 * std::sin(2 * kPi * detail * x);
    });
    const Output out = RunBands(print, 1, 1, {77, 100, 3});
    ASSERT_EQ(out.status, 0);
    const Plane in = Decimated(print, 1), done = FromOutput(out);

    // Fundamentals of the 45-degree screen and its first harmonics.
    const double f = kScreenLines / kDpi / std::sqrt(2.0);
    const double screen[][2] = {{f, f}, {f, -f}, {2 * f, 0}, {0, 2 * f}, {2 * f, 2 * f}};
    double energyIn = 0, energyOut = 0;
    for (const auto& s : screen) {
        energyIn += std::pow(Amplitude(in, s[0], s[1], 8), 2);
        energyOut += std::pow(Amplitude(done, s[0], s[1], 8), 2);
    }
    const double detailIn = Amplitude(in, detail, 0, 8), detailOut = Amplitude(done, detail, 0, 8);
    RecordProperty("screen_energy_ratio", std::to_string(energyOut / energyIn));
    RecordProperty("detail_energy_ratio", std::to_string(std::pow(detailOut / detailIn, 2)));
    EXPECT_GT(energyIn, 100.0);                     // the print really carries a screen
    EXPECT_LT(energyOut, 0.02 * energyIn);
    EXPECT_GT(detailIn, 10.0);
    EXPECT_GT(std::pow(detailOut / detailIn, 2), 0.75);
}

TEST_P(MoireHalftone, ReducedScreenIsGoneAndPhotoDetailPasses)
{
    const UInt16 r = GetParam();
    // A flat 45 % tone: all its variation is screen. Sampling it plainly at the output grid
    // keeps that variation (as moire); the descreened output must not.
    const TestImage flat = RenderHalftone(320, 320, [](double, double) { return 0.45; });
    const Output out = RunBands(flat, r, r, {61, 61});
    ASSERT_EQ(out.status, 0);
    const UInt32 margin = 8 / r + 2;
    const double plain = Deviation(Decimated(flat, r), margin);
    const double done = Deviation(FromOutput(out), margin);
    EXPECT_GT(plain, 30.0);
    EXPECT_LT(done * done, 0.02 * plain * plain) << "plain " << plain << " descreened " << done;

    // A photograph (continuous tone) with 30-cycle detail across and 20-cycle detail down.
    const double fx = kDetailCycles / kDpi, fy = 20 / kDpi;
    TestImage photo = MakeImage(1, 8, 320, 320, UInt32(kDpi));
    for (UInt32 y = 0; y < 320; ++y)
        for (UInt32 x = 0; x < 320; ++x)
            photo.Set(x, y, 0, UInt32(std::lround(128 + 50 * std::sin(2 * kPi * fx * x) +
                                                  40 * std::cos(2 * kPi * fy * y))));
    const Output kept = RunBands(photo, r, r, {100, 3});
    ASSERT_EQ(kept.status, 0);
    const Plane before = Decimated(photo, 1), after = FromOutput(kept);
    for (const auto& [ax, ay] : {std::pair{fx, 0.0}, std::pair{0.0, fy}}) {
        const double a = Amplitude(before, ax, ay, 8), b = Amplitude(after, ax * r, ay * r, margin);
        EXPECT_GT(b * b, 0.75 * a * a) << "at " << ax << "," << ay << ": " << a << " -> " << b;
    }
}

INSTANTIATE_TEST_SUITE_P(EightHundredDpi, MoireHalftone, testing::Values(1, 2, 4),
                         [](const auto& info) { return std::to_string(info.param) + "x"; });

} // namespace
} // namespace moire::test
