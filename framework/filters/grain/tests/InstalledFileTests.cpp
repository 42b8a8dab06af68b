// The installed parameter file: a row for every request the final-image pipeline makes, and
// synthetic film grain over a photograph taken down while an edge and a thin line stay.
#include <gtest/gtest.h>

#include "framework/filters/grain/VuvuRParam.h"
#include "framework/filters/grain/tests/GrainTestSupport.h"

using namespace grain_test;
using namespace vuvur;

TEST(GrainInstalledFile, EveryRequestOfThePipelineHasARow)
{
    const std::vector<uint8_t> file = InstalledFile();
    ASSERT_FALSE(file.empty()) << IPPDEF_FILE;
    // The pairs 600 and 601, 1200 and 1201, 2400 and 2401 differ by one, so a gap between
    // neighbouring resolution ranges would be found.
    const UInt32 resolutions[] = {25, 50, 67, 75, 100, 150, 200, 300, 400, 600, 601, 800,
                                  1200, 1201, 1600, 2400, 2401, 3200, 4800, 6400, 9600};
    const UInt16 types[] = {0, 0x1000, 0x1001, 0x2000, 0x3000, 0x3001, 0xF000};
    int requests = 0;
    for (UInt16 kind = 0; kind <= 1; ++kind)
        for (UInt16 sub = 0; sub <= 1; ++sub)
            for (UInt16 type : types)
                for (UInt32 res : resolutions)
                    for (UInt16 level = 0; level <= 2; ++level) {
                        tagVUVUR_DOCUMENT_INFO doc{kind, sub, type};
                        tagVUVUR_IMAGE_INFO info{100, 100, res, res, 3, 8};
                        // Cleared for each request, so a row found earlier cannot stand in for a
                        // missing one.
                        tagVUVUR_PARAM param{};
                        bool served = false;
                        ASSERT_EQ(ReadVuvuRParam(file.data(), UInt32(file.size()),
                                                 kProduct.data(), doc, info, level, &param,
                                                 &served),
                                  0);
                        // Checked apart from the return code, and with EXPECT, so the run goes on
                        // and names each request without a row.
                        EXPECT_TRUE(served) << kind << " " << sub << " " << type << " " << res
                                            << " " << level;
                        EXPECT_EQ(param.filterOn, 1u);
                        ++requests;
                    }
    // 1764 requests. The count fails if a list or loop above is shortened without changing this
    // line.
    EXPECT_EQ(requests, 2 * 2 * 7 * 21 * 3);
}

namespace {

constexpr uint32_t kW = 150, kH = 110;
constexpr uint32_t kEdgeX = 100;        // a step edge from here to the right
constexpr uint32_t kLineY = 30;         // a dark line one pixel high, left of the edge

// The clean photograph, in 8-bit levels: a soft gradient, a step edge and a thin line.
double Clean(uint32_t x, uint32_t y, int c)
{
    // Tested before the line, so the right side is flat. All values lie between 40 and 190, which
    // is why MakeScene can store the clean picture without clamping.
    if (x >= kEdgeX)
        return 190 - 10 * c;
    if (y == kLineY && x >= 10 && x < 90)
        return 40;
    return 70 + 0.25 * x + 0.15 * y + 8 * c;
}

// Film grain: white noise clumped over 2 × 2 pixels, about 8 levels deep.
std::vector<double> Grain(uint32_t seed)
{
    Noise n(seed);
    // One column and one row more than the picture, so the 2 x 2 sum at the last pixel still has
    // its neighbours. The row stride here is therefore 151, against 150 in `g`.
    std::vector<double> white((kW + 1) * (kH + 1));
    for (double& v : white)
        v = n();
    std::vector<double> g(kW * kH);
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) {
            const uint32_t i = y * (kW + 1) + x;
            // The sum of four independent values of deviation 1 has deviation 2; halving brings it
            // back to 1 and the factor sets it to 8. Side-by-side pixels share two of the four,
            // which makes the clumps.
            g[y * kW + x] = 8.0 * (white[i] + white[i + 1] + white[i + kW + 1] + white[i + kW + 2]) / 2;
        }
    return g;
}

struct Scene {
    Image clean, grainy;
};

Scene MakeScene(uint16_t channels, uint16_t bits)
{
    Scene s{Image(kW, kH, channels, bits), Image(kW, kH, channels, bits)};
    for (int c = 0; c < channels; ++c) {
        // The seed depends on the channel alone: channels get different grain, while the 8-bit and
        // 16-bit scenes get the same.
        const std::vector<double> g = Grain(100 + c);
        for (uint32_t y = 0; y < kH; ++y)
            for (uint32_t x = 0; x < kW; ++x) {
                const double scale = bits == 8 ? 1.0 : 257.0;
                const double v = Clean(x, y, c);
                const double max = bits == 8 ? 255.0 : 65535.0;
                s.clean.set(x, y, c, uint32_t(std::lround(v * scale)));
                // Grain can push a value below 0 or above the maximum, so it is clamped while
                // still signed, before the conversion to unsigned.
                s.grainy.set(x, y, c,
                             uint32_t(std::clamp(std::lround((v + g[y * kW + x]) * scale), 0L,
                                                 long(max))));
            }
    }
    return s;
}

// Brings 16-bit samples back to the 0 to 255 scale, so the same limits serve both depths.
double Level(const Image& img, uint32_t x, uint32_t y, int c)
{
    return img.bits == 8 ? img.get(x, y, c) : img.get(x, y, c) / 257.0;
}

// Deviation from the clean picture over the smooth area (away from the edge and the line).
double GrainDeviation(const Image& img, const Image& clean)
{
    double sum = 0;
    int n = 0;
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) {
            // Leaves out columns 95 to 105 and rows 25 to 35, where smoothing of the edge or line
            // would count as grain. Adding 6 on the left side avoids an unsigned subtraction.
            if ((x + 6 > kEdgeX && x < kEdgeX + 6) || (y + 6 > kLineY && y < kLineY + 6))
                continue;
            for (int c = 0; c < img.channels; ++c) {
                const double d = Level(img, x, y, c) - Level(clean, x, y, c);
                sum += d * d;
                ++n;
            }
        }
    return std::sqrt(sum / n);
}

// Columns of the 10 % to 90 % rise of the edge, from the mean over the rows of each column.
int EdgeRise(const Image& img, int c)
{
    std::vector<double> profile;
    for (uint32_t x = kEdgeX - 6; x < kEdgeX + 6; ++x) {
        double sum = 0;
        // Starts at row 40, clear of the thin line, and averages 70 rows so that grain hardly
        // moves the profile.
        for (uint32_t y = 40; y < kH; ++y)
            sum += Level(img, x, y, c) - 0.15 * y;
        profile.push_back(sum / (kH - 40));
    }
    const double lo = profile.front(), hi = profile.back();
    int rise = 0;
    // Counts the columns strictly between the two limits. The clean step gives 0: on channel 0 the
    // left side ends near 94.8, below the 10 % limit of about 102, and the next column is already
    // at full height.
    for (double v : profile)
        rise += v > lo + 0.1 * (hi - lo) && v < lo + 0.9 * (hi - lo);
    return rise;
}

// Depth of the thin line below the rows beside it.
double LineDepth(const Image& img, int c)
{
    double depth = 0;
    // Sixty columns well inside the line, which runs from 10 to 89. The rows compared lie two
    // away, so slight spreading into the adjacent rows does not lower the reference.
    for (uint32_t x = 20; x < 80; ++x)
        depth += (Level(img, x, kLineY - 2, c) + Level(img, x, kLineY + 2, c)) / 2 -
                 Level(img, x, kLineY, c);
    return depth / 60;
}

} // namespace

TEST(GrainInstalledFile, FilmGrainGoesWhileEdgesAndLinesStay)
{
    const std::vector<uint8_t> file = InstalledFile();
    ASSERT_FALSE(file.empty());
    const std::pair<uint16_t, uint16_t> formats[] = {{1, 8}, {1, 16}, {3, 8}, {3, 16}};
    for (auto [channels, bits] : formats)
        for (uint32_t resolution : {1200u, 3200u}) {
            const Scene scene = MakeScene(channels, bits);
            const double before = GrainDeviation(scene.grainy, scene.clean);
            // Level 0 is measured against the untreated picture, each later level against the one
            // before.
            double last = before;
            for (uint16_t level = 0; level <= 2; ++level) {
                SCOPED_TRACE(std::to_string(channels * bits) + "-bit at " +
                             std::to_string(resolution) + " dpi, level " + std::to_string(level));
                Request q;
                q.resolution = resolution;
                q.level = level;
                const RunResult r = RunJob(file, scene.grainy, q);
                ASSERT_EQ(r.initError, 0);
                ASSERT_EQ(r.lineError, 0);
                const double after = GrainDeviation(r.out, scene.clean);
                std::printf("%2d-bit %4u dpi level %d: grain %.2f -> %.2f (%.0f %%), rise %d, "
                            "line %.1f -> %.1f\n",
                            channels * bits, resolution, level, before, after,
                            100 * (1 - after / before), EdgeRise(r.out, 0),
                            LineDepth(scene.grainy, 0), LineDepth(r.out, 0));
                // With grain about 8 levels deep, level 0 has to bring it below roughly 6.8 and
                // levels 1 and 2 below 6.
                EXPECT_LT(after, before * (level == 0 ? 0.85 : 0.75));
                EXPECT_LT(after, last + 0.01);     // each level takes at least as much
                last = after;
                for (int c = 0; c < channels; ++c) {
                    // The clean edge has a rise of 0, so no column of the filtered profile may
                    // fall between the limits.
                    EXPECT_LE(EdgeRise(r.out, c), EdgeRise(scene.clean, c));
                    // On channel 0 the clean line is about 46.9 levels deep, so more than about
                    // 37.5 has to remain.
                    EXPECT_GT(LineDepth(r.out, c), 0.8 * LineDepth(scene.clean, c));
                }
            }
        }
}
