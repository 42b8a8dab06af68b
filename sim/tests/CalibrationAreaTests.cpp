// The calibration the driver runs, against the model, with the driver's windows and arithmetic:
// the lamp test on the white strip at home, the front-end gain and offset calibration per
// resolution class, the white strip across the whole sensor where the white shading is taken,
// and the search for the black mark that gives the origin of the glass.
#include "sim/tests/DriverScans.h"

#include "sim/Bed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

using simtest::EngineRig;
using simtest::Window;

namespace {

void SetFrontEnd(EngineRig& rig, uint8_t address, uint8_t value)
{
    rig.write({0x51, address, 0x3A, 0x00, 0x3B, value});
}

void SetDuty(EngineRig& rig, uint16_t on)
{
    rig.write16(0x98, on);
    rig.write16(0x9A, uint16_t(400 - on));
}

// One resolution class as the calibration scans it: its exposure and lamp duty.
struct ResolutionClass {
    uint32_t dpi;
    double exposureMs;
    uint16_t duty;
    uint32_t gainWidth;   // pixels of the gain scan
    uint32_t offsetPixels;  // dark reference pixels the offset calibration averages
};
const ResolutionClass kClasses[] = {{3200, 10.8, 220, 28600, 24}, {1600, 5.4, 400, 14300, 12}, {800, 2.7, 400, 7150, 6}};

std::array<uint32_t, 3> Maxima(const Window& w, const std::vector<uint8_t>& raw, uint32_t from, uint32_t count)
{
    std::array<uint32_t, 3> maxima{};
    for (uint32_t p = from; p < from + count; ++p)
        for (int k = 0; k < 3; ++k)
            maxima[size_t(k)] = std::max(maxima[size_t(k)], simtest::Sample(w, raw, 0, p, k));
    return maxima;
}

TEST(CalibrationArea, TheLampTestFindsTheStripBrightWhenWarmDimWhenColdDarkWhenFailed)
{
    // One 1600 dpi line of 4500 pixels from 10500, 8 bits; the mean of each channel's 100 largest.
    auto averages = [](EngineRig& rig) {
        Window w;
        w.width = 4500;
        w.sixteenBit = false;
        const std::vector<uint8_t> raw = w.scan(rig);
        std::array<uint32_t, 3> result{};
        for (int k = 0; k < 3; ++k) {
            std::vector<uint32_t> values;
            for (uint32_t p = 0; p < w.width; ++p)
                values.push_back(simtest::Sample(w, raw, 0, p, k));
            std::sort(values.begin(), values.end());
            uint32_t sum = 0;
            for (size_t i = values.size() - 100; i < values.size(); ++i)
                sum += values[i];
            result[size_t(k)] = sum / 100;
        }
        return result;
    };
    EngineRig rig;
    rig.write({0x03, 0x10});
    const auto cold = averages(rig);
    EXPECT_LE(cold[1], 105u);  // dim: the warm-up goes on
    rig.clock += 1000;
    const auto warm = averages(rig);
    EXPECT_GT(warm[0], 80u);
    EXPECT_GT(warm[1], 105u);
    EXPECT_GT(warm[2], 80u);
    EXPECT_LT(warm[1], 250u);
    rig.scanner.setLampFailed(sim::LampId::flatbed, true);
    const auto failed = averages(rig);
    for (uint32_t a : failed)
        EXPECT_LE(a, 7u);
}

TEST(CalibrationArea, TheWarmUpPassesFindTheLampSteadyAfterAFewPasses)
{
    // The framework asks every 30 ticks, 25 s of device time at the default time scale; each pass
    // compares the 100 largest of each channel with the pass before (2 % at most, and bright).
    EngineRig rig;
    rig.write({0x03, 0x10});
    const double on = rig.clock;
    std::array<uint32_t, 3> previous{};
    int steadyAt = -1;
    for (int pass = 0; pass < 30 && steadyAt < 0; ++pass) {
        rig.clock = on + 25.0 * pass;
        Window w;
        w.width = 4500;
        w.sixteenBit = false;
        const std::vector<uint8_t> raw = w.scan(rig);
        std::array<uint32_t, 3> average{};
        bool steady = true;
        for (int k = 0; k < 3; ++k) {
            std::vector<uint32_t> values;
            for (uint32_t p = 0; p < w.width; ++p)
                values.push_back(simtest::Sample(w, raw, 0, p, k));
            std::sort(values.begin(), values.end());
            for (size_t i = values.size() - 100; i < values.size(); ++i)
                average[size_t(k)] += values[i];
            average[size_t(k)] /= 100;
            const float change = std::fabs(float(average[size_t(k)]) - float(previous[size_t(k)])) /
                                 float(average[size_t(k)]);
            steady = steady && change < 0.02f;
        }
        if (steady && average[0] > 80 && average[1] > 105 && average[2] > 80)
            steadyAt = pass;
        previous = average;
    }
    EXPECT_GE(steadyAt, 2);
    EXPECT_LE(steadyAt, 8);
}

TEST(CalibrationArea, GainAndOffsetCalibrationConvergeAtEveryClass)
{
    for (const ResolutionClass& c : kClasses) {
        EngineRig rig;
        rig.warmLamps();
        SetDuty(rig, c.duty);
        // Gain: the strip's maxima at unit gain from 64 over the class's width, then codes for 210.
        Window gainScan;
        gainScan.left = 64;
        gainScan.width = c.gainWidth;
        gainScan.dpi = c.dpi;
        gainScan.sixteenBit = false;
        gainScan.exposureMs = c.exposureMs;
        const auto maxima = Maxima(gainScan, gainScan.scan(rig), 0, c.gainWidth);
        std::array<uint8_t, 3> codes{};
        for (int k = 0; k < 3; ++k) {
            EXPECT_LT(maxima[size_t(k)], 255u) << c.dpi;  // not saturated at unit gain
            EXPECT_GE(maxima[size_t(k)], 60u) << c.dpi;
            const float gain = 210.0f / float(maxima[size_t(k)]);
            codes[size_t(k)] = uint8_t(std::clamp(int(283 - 208 / gain), 0, 255));
            SetFrontEnd(rig, uint8_t(0x28 + k), codes[size_t(k)]);
        }
        const auto calibrated = Maxima(gainScan, gainScan.scan(rig), 0, c.gainWidth);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(double(calibrated[size_t(k)]), 210.0, 6.0) << c.dpi << " " << k;

        // Offset: successive approximation of each code towards a dark-pixel mean of 8.
        Window offsetScan;
        offsetScan.left = 24;
        offsetScan.width = 500;
        offsetScan.dpi = c.dpi;
        offsetScan.sixteenBit = false;
        offsetScan.exposureMs = c.exposureMs;
        auto means = [&](const std::array<int, 3>& values) {
            for (int k = 0; k < 3; ++k)
                SetFrontEnd(rig, uint8_t(0x20 + k), uint8_t(values[size_t(k)]));
            const std::vector<uint8_t> raw = offsetScan.scan(rig);
            std::array<uint32_t, 3> m{};
            for (int k = 0; k < 3; ++k) {
                for (uint32_t p = 0; p < c.offsetPixels; ++p)
                    m[size_t(k)] += simtest::Sample(offsetScan, raw, 0, p, k);
                m[size_t(k)] /= c.offsetPixels;
            }
            return m;
        };
        std::array<int, 3> value{128, 128, 128}, step{128, 128, 128};
        std::array<bool, 3> done{};
        for (int pass = 0; pass < 8; ++pass) {
            const auto m = means(value);
            for (int k = 0; k < 3; ++k) {
                if (done[size_t(k)])
                    continue;
                if (m[size_t(k)] == 8) {
                    done[size_t(k)] = true;
                } else if (m[size_t(k)] <= 7) {
                    value[size_t(k)] = (value[size_t(k)] - step[size_t(k)]) & 0xFF;
                    step[size_t(k)] /= 2;
                    value[size_t(k)] = (value[size_t(k)] + step[size_t(k)]) & 0xFF;
                } else {
                    step[size_t(k)] /= 2;
                    value[size_t(k)] = (value[size_t(k)] + step[size_t(k)]) & 0xFF;
                }
            }
            for (int& v : value)
                v = v ? v : 1;
        }
        const auto final = means(value);
        for (int k = 0; k < 3; ++k) {
            EXPECT_GT(value[size_t(k)], 1) << c.dpi;
            EXPECT_LT(value[size_t(k)], 255) << c.dpi;
            EXPECT_NEAR(double(final[size_t(k)]), 8.0, 1.0) << c.dpi << " " << k;
        }
    }
}

TEST(CalibrationArea, TheWhiteStripSpansTheSensorWhereTheWhiteShadingIsTaken)
{
    // 3200 dpi from 0 over 28600 pixels, the carriage moving on from 64/3200 inch: right of the
    // mark every pixel is well lit and none is clipped, at the 3200 dpi duty.
    EngineRig rig;
    rig.warmLamps();
    SetDuty(rig, 220);
    Window w;
    w.left = 0;
    w.width = 28600;
    w.dpi = 3200;
    w.lines = 30;
    w.exposureMs = 10.8;
    w.feed = 96;
    const std::vector<uint8_t> raw = w.scan(rig);
    Window dark = w;
    dark.lampBits = 0x00;
    dark.lines = 1;
    const std::vector<uint8_t> off = dark.scan(rig);
    for (uint32_t t : {0u, 29u})
        for (uint32_t p = uint32_t(sim::kMarkRightPixel); p < w.width; ++p)
            for (int k = 0; k < 3; ++k) {
                const uint32_t white = simtest::Sample(w, raw, t, p, k);
                const uint32_t black = simtest::Sample(dark, off, 0, p, k);
                ASSERT_LT(white, 65535u) << p;
                // The chip's gain 264 x 256 x 8192 / (white - dark) must fit 16 bits.
                ASSERT_GT(white - black, 20000u) << t << " " << p << " " << k;
            }
}

TEST(CalibrationArea, TheMarkSearchFindsTheGlassOrigin)
{
    // 400 dpi, 175 pixels from 64, 100 lines from home, 8 bits; the largest rise in green.
    EngineRig rig;
    rig.warmLamps();
    SetFrontEnd(rig, 0x28, 214);
    SetFrontEnd(rig, 0x29, 214);
    SetFrontEnd(rig, 0x2A, 214);
    Window w;
    w.left = 64;
    w.width = 175;
    w.dpi = 400;
    w.sixteenBit = false;
    w.exposureMs = 2.7 * 1.5;
    const uint32_t lag = 48 * 400 / 3200;  // green trails red by d lines
    w.lines = 100 + 2 * lag;
    const std::vector<uint8_t> raw = w.scan(rig);
    auto green = [&](uint32_t line, uint32_t p) { return int(simtest::Sample(w, raw, line + lag, p, 1)); };
    uint16_t position = 0;
    uint32_t sum = 0;
    for (uint32_t line = 4; line <= 7; ++line) {
        int largest = 0;
        for (uint32_t p = 1; p < 175; ++p)
            if (green(line, p) - green(line, p - 1) > largest) {
                largest = green(line, p) - green(line, p - 1);
                position = uint16_t(p);
            }
        sum += position;
    }
    const uint32_t x = sum / 4;
    sum = 0;
    for (uint32_t k = 0; k < 4; ++k) {
        const uint32_t column = 5 * x / 6 - k;
        int largest = 0;
        for (uint32_t line = 1; line < 100; ++line)
            if (green(line, column) - green(line - 1, column) > largest) {
                largest = green(line, column) - green(line - 1, column);
                position = uint16_t(line);
            }
        sum += position;
    }
    const uint32_t y = sum / 4;
    EXPECT_EQ(8 * x + 366, uint32_t(sim::kGlassLeftPixel));
    // The mark's bottom edge: the first line whose middle lies beyond it.
    const double start = rig.engine->scanStartYInch();
    const uint32_t expected = uint32_t(std::ceil((sim::kMarkBottomInch - start) * 400 - 0.5));
    EXPECT_EQ(y, expected);
    EXPECT_GT(y, 30u);
    EXPECT_LT(y, 60u);
}

} // namespace
