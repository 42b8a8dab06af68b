// The chip's own image work, through the memories and registers the driver writes: shading
// with the table the driver downloads (0x01 bit 5), area shading (bit 1) and averaging (0x03
// bit 6) at the low resolutions, and the gamma thresholds of 8-bit scans (0x05 bit 3, 0x08).
// Each result is checked sample by sample against the same window scanned without them.
#include "sim/tests/DriverScans.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using simtest::EngineRig;
using simtest::Window;

namespace {

uint32_t Shaded(uint32_t sample, uint32_t dark, uint32_t gain)
{
    const uint64_t above = sample > dark ? sample - dark : 0;
    return uint32_t(std::min<uint64_t>(65535, above * gain / 8192));
}

struct ShadingLevels {
    std::vector<std::array<uint16_t, 3>> dark, gain;
};

// Levels that differ from pixel to pixel and channel to channel.
ShadingLevels MakeLevels(size_t count)
{
    ShadingLevels s;
    for (size_t i = 0; i < count; ++i) {
        std::array<uint16_t, 3> d{}, g{};
        for (size_t c = 0; c < 3; ++c) {
            d[c] = uint16_t(500 + (i * 37 + c * 11) % 2500);
            g[c] = uint16_t(4096 + (i * 97 + c * 1013) % 16384);
        }
        s.dark.push_back(d);
        s.gain.push_back(g);
    }
    return s;
}

// The table as the driver lays it out: six words a pixel (dark, gain per channel), each 256-word
// block ending in four empty words; the full table starts with 12 empty words.
std::vector<uint16_t> Table(const ShadingLevels& s, bool leadingWords)
{
    std::vector<uint16_t> words(leadingWords ? 12 : 0, 0);
    for (size_t i = 0; i < s.dark.size(); ++i) {
        for (size_t c = 0; c < 3; ++c) {
            words.push_back(s.dark[i][c]);
            words.push_back(s.gain[i][c]);
        }
        if (words.size() % 256 == 252)
            words.insert(words.end(), 4, 0);
    }
    return words;
}

TEST(ChipImage, ShadingCorrectsEveryPixelWithTheDownloadedTable)
{
    // Entry i of the table is sensor pixel i at the class's resolution, from the sensor's start.
    for (uint32_t dpi : {3200u, 1600u}) {
        for (bool sixteen : {true, false}) {
            EngineRig rig;
            rig.warmLamps();
            Window w;
            w.left = 2000;
            w.width = 64;
            w.dpi = dpi;
            w.sixteenBit = true;
            const std::vector<uint8_t> raw = w.scan(rig);
            const ShadingLevels levels = MakeLevels(2200);
            simtest::WriteBufferWords(rig, 0, Table(levels, true));
            Window shaded = w;
            shaded.shadingBits = 0x20;
            shaded.sixteenBit = sixteen;
            const std::vector<uint8_t> out = shaded.scan(rig);
            const uint32_t first = w.left * dpi / 3200;
            for (uint32_t p = 0; p < w.width; ++p)
                for (int k = 0; k < 3; ++k) {
                    const uint32_t want = Shaded(simtest::Sample(w, raw, 0, p, k), levels.dark[first + p][size_t(k)],
                                                 levels.gain[first + p][size_t(k)]);
                    ASSERT_EQ(simtest::Sample(shaded, out, 0, p, k), sixteen ? want : want >> 8)
                        << dpi << " " << p << " " << k;
                }
        }
    }
}

TEST(ChipImage, AveragingJoinsThePositionsOfAPixel)
{
    // 400 dpi takes two 800 dpi positions a pixel: their mean with 0x03 bit 6, else the first.
    EngineRig rig;
    rig.warmLamps();
    // The chart's fine lines change across only, so the colour rows of both resolutions agree.
    rig.engine->setCarriagePosition(simtest::GlassPosition(5.0));
    Window fine;
    fine.left = 1100;
    fine.width = 400;
    fine.dpi = 800;
    const std::vector<uint8_t> positions = fine.scan(rig);
    for (bool averaging : {true, false}) {
        rig.engine->setCarriagePosition(simtest::GlassPosition(5.0));
        Window w = fine;
        w.dpi = 400;
        w.width = 200;
        w.averaging = averaging;
        const std::vector<uint8_t> out = w.scan(rig);
        for (uint32_t p = 0; p < w.width; ++p)
            for (int k = 0; k < 3; ++k) {
                const uint32_t a = simtest::Sample(fine, positions, 0, 2 * p, k);
                const uint32_t b = simtest::Sample(fine, positions, 0, 2 * p + 1, k);
                ASSERT_EQ(simtest::Sample(w, out, 0, p, k), averaging ? (a + b) / 2 : a) << p << " " << k;
            }
    }
}

TEST(ChipImage, AreaShadingCorrectsEachOutputPixel)
{
    // At 400 dpi the driver averages and writes one table pixel per output pixel from word 0.
    EngineRig rig;
    rig.warmLamps();
    Window w;
    w.left = 2000;
    w.width = 150;
    w.dpi = 400;
    w.averaging = true;
    const std::vector<uint8_t> raw = w.scan(rig);
    const ShadingLevels levels = MakeLevels(w.width + 2);
    simtest::WriteBufferWords(rig, 0, Table(levels, false));
    Window shaded = w;
    shaded.shadingBits = 0x22;
    const std::vector<uint8_t> out = shaded.scan(rig);
    for (uint32_t p = 0; p < w.width; ++p)
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(simtest::Sample(shaded, out, 0, p, k),
                      Shaded(simtest::Sample(w, raw, 0, p, k), levels.dark[p][size_t(k)], levels.gain[p][size_t(k)]))
                << p << " " << k;
}

// The driver's threshold table of a monotonic 8-bit curve over 16-bit inputs, with its
// direction and clipped ends.
struct Thresholds {
    std::array<uint16_t, 256> entry{};
    bool falling = false, clippedHigh = false, clippedLow = false;
};

Thresholds MakeThresholds(const std::vector<uint8_t>& curve)
{
    Thresholds t;
    int direction = 0;
    for (size_t i = 1; i < curve.size(); ++i)
        if (curve[i] != curve[i - 1])
            direction = curve[i] > curve[i - 1] ? 1 : -1;
    t.falling = direction != 1;
    const int first = curve.front(), last = curve.back();
    if (!t.falling) {
        if (first != 0) {
            t.clippedLow = true;
            t.entry[0] = uint16_t(first);
        }
        if (last != 255) {
            t.clippedHigh = true;
            t.entry[255] = uint16_t(last);
            for (int v = last + 1; v <= 254; ++v)
                t.entry[size_t(v)] = 0xFFFF;
        }
    } else {
        if (last != 0) {
            t.clippedLow = true;
            t.entry[0] = uint16_t(last);
            for (int v = 1; v < last; ++v)
                t.entry[size_t(v)] = 0xFFFF;
        }
        if (first != 255) {
            t.clippedHigh = true;
            t.entry[255] = uint16_t(first);
        }
    }
    const int k0 = t.falling ? 65535 : 0, step = t.falling ? -1 : 1;
    int previousLevel = curve[size_t(k0)], previousInput = k0;
    t.entry[size_t(previousLevel)] = uint16_t(k0);
    for (int i = k0 + step; i >= 0 && i <= 65535; i += step) {
        const int w = curve[size_t(i)];
        if (w == previousLevel)
            continue;
        t.entry[size_t(w)] = uint16_t(i);
        for (int v = previousLevel + 1; v < w; ++v)
            t.entry[size_t(v)] = uint16_t(previousInput);
        previousLevel = w;
        previousInput = i;
    }
    return t;
}

std::vector<uint8_t> Curve(double (*f)(double))
{
    std::vector<uint8_t> curve(65536);
    for (size_t i = 0; i < curve.size(); ++i)
        curve[i] = uint8_t(std::floor(f(double(i) / 65535.0)));
    return curve;
}

TEST(ChipImage, EightBitScansTakeTheirLevelsFromTheGammaThresholds)
{
    struct Set {
        const char* name;
        double (*red)(double), (*green)(double), (*blue)(double);
    };
    const Set sets[] = {
        {"rising", [](double x) { return 10 + 240 * std::sqrt(x); },  // clipped both ends, skipping levels
         [](double x) { return 255 * std::pow(x, 1 / 2.2); }, [](double x) { return 255.999 * x; }},
        {"falling", [](double x) { return 255.999 * (1 - x); }, [](double x) { return 240 - 200 * x; },
         [](double x) { return 255 - 255 * std::sqrt(x); }},
    };
    for (const Set& set : sets) {
        EngineRig rig;
        rig.warmLamps();
        const std::vector<uint8_t> curves[3] = {Curve(set.red), Curve(set.green), Curve(set.blue)};
        uint8_t flags = 0;
        for (int c = 0; c < 3; ++c) {
            const Thresholds t = MakeThresholds(curves[c]);
            simtest::WriteSramWords(rig, 0x100 * uint32_t(c), std::vector<uint16_t>(t.entry.begin(), t.entry.end()));
            flags = uint8_t((flags & ~0x40) | (t.falling ? 0x40 : 0x00));
            flags |= uint8_t((t.clippedHigh ? 0x20 >> c : 0) | (t.clippedLow ? 0x04 >> c : 0));
        }
        // Across the chart's colour ramp and its grey steps: inputs from dark to bright.
        Window w;
        w.left = 1100;
        w.width = 3300;
        w.dpi = 400;
        // The last pass also drives the front end to both ends of its range (0 and full scale).
        struct Pass {
            double y;
            bool extremes;
        };
        for (const Pass pass : {Pass{10.5, false}, Pass{1.0, false}, Pass{1.0, true}}) {
            const double y = pass.y;
            if (pass.extremes)
                for (uint8_t address : {0x20, 0x21, 0x22, 0x28, 0x29, 0x2A})
                    rig.write({0x51, address, 0x3A, 0x00, 0x3B, uint8_t(address < 0x28 ? 255 : 200)});
            rig.engine->setCarriagePosition(simtest::GlassPosition(y));
            const std::vector<uint8_t> raw = w.scan(rig);
            rig.engine->setCarriagePosition(simtest::GlassPosition(y));
            Window g = w;
            g.sixteenBit = false;
            g.gamma = true;
            g.gammaFlags = flags;
            const std::vector<uint8_t> out = g.scan(rig);
            std::array<uint32_t, 256> seen{};
            uint32_t lowest = 65535, highest = 0;
            for (uint32_t p = 0; p < w.width; ++p)
                for (int k = 0; k < 3; ++k) {
                    const uint32_t input = simtest::Sample(w, raw, 0, p, k);
                    ASSERT_EQ(simtest::Sample(g, out, 0, p, k), curves[k][input])
                        << set.name << " " << y << " " << p << " " << k << " input " << input;
                    ++seen[curves[k][input]];
                    lowest = std::min(lowest, input);
                    highest = std::max(highest, input);
                }
            if (pass.extremes) {
                EXPECT_EQ(lowest, 0u);
                EXPECT_EQ(highest, 65535u);
            }
            EXPECT_GT(std::count_if(seen.begin(), seen.end(), [](uint32_t n) { return n > 0; }), 40) << set.name;
        }
    }
}

TEST(ChipImage, SixteenBitScansAndScansWithoutTheSwitchesIgnoreTheTables)
{
    EngineRig rig;
    rig.warmLamps();
    Window w;
    w.left = 2000;
    const std::vector<uint8_t> raw = w.scan(rig);
    simtest::WriteBufferWords(rig, 0, Table(MakeLevels(2200), true));
    simtest::WriteSramWords(rig, 0, std::vector<uint16_t>(768, 0x1234));
    Window gammaOn = w;
    gammaOn.gamma = true;  // 16 bits: no gamma
    EXPECT_EQ(gammaOn.scan(rig), raw);
    EXPECT_EQ(w.scan(rig), raw);  // shading switched off
}

} // namespace
