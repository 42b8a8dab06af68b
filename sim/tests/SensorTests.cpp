// The sensor and its front end through the registers the driver writes: black reference
// pixels at the sensor's left end, the front end's gain and offset codes and their clipping,
// dark output with the lamp off, sensor sets, and output that does not depend on the CCD power
// bit.
#include "sim/tests/DriverScans.h"

#include "sim/Bed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using simtest::EngineRig;
using simtest::Window;

// Named, not anonymous: a unity batch holds this file beside others with helpers of these names.
namespace sensor_tests {

void SetFrontEnd(EngineRig& rig, uint8_t address, uint8_t value)
{
    rig.write({0x51, address, 0x3A, 0x00, 0x3B, value});
}

std::vector<double> ChannelMeans(const Window& w, const std::vector<uint8_t>& raw, uint32_t from, uint32_t count)
{
    std::vector<double> means(3, 0);
    for (int k = 0; k < w.channels(); ++k) {
        for (uint32_t p = from; p < from + count; ++p)
            means[size_t(k)] += simtest::Sample(w, raw, 0, p, k);
        means[size_t(k)] /= count;
    }
    return means;
}

TEST(Sensor, BlackReferencePixelsStayDarkWithTheLampOn)
{
    // The driver's offset scan: from 24 (1/3200 inch), its first 24, 12 or 6 pixels.
    for (uint32_t dpi : {3200u, 1600u, 800u}) {
        EngineRig rig;
        Window w;
        w.left = 24;
        w.width = 500;
        w.dpi = dpi;
        w.lampBits = 0x00;
        const std::vector<uint8_t> off = w.scan(rig);
        rig.warmLamps();
        w.lampBits = 0x10;
        const std::vector<uint8_t> on = w.scan(rig);
        const uint32_t n = 24 * dpi / 3200;
        const auto darkOff = ChannelMeans(w, off, 0, n), darkOn = ChannelMeans(w, on, 0, n);
        // Beyond them the sensor sees the black mark, which still reflects a little.
        const auto mark = ChannelMeans(w, on, 100 * dpi / 3200, 20 * dpi / 3200 + 1);
        for (int k = 0; k < 3; ++k) {
            EXPECT_DOUBLE_EQ(darkOn[size_t(k)], darkOff[size_t(k)]) << dpi << " " << k;
            EXPECT_NEAR(darkOn[size_t(k)], sim::kSensorDarkCounts, 50);
            EXPECT_GT(mark[size_t(k)], darkOn[size_t(k)] + 500) << dpi << " " << k;
        }
    }
}

TEST(Sensor, FrontEndCodesMoveTheOutputTheRightWayAndClip)
{
    struct Case {
        bool lamp;
        uint8_t gain, offset;
        const char* expect;  // against the default codes (75, 128)
    };
    const Case cases[] = {
        {true, 120, 128, "higher"},  {true, 40, 128, "lower"},   {false, 75, 160, "lower"},
        {false, 75, 96, "higher"},   {true, 75, 160, "lower"},   {true, 255, 0, "full"},
        {false, 75, 255, "zero"},
    };
    auto mean = [](bool lamp, uint8_t gain, uint8_t offset, double exposureMs = 5.4) {
        EngineRig rig;
        if (lamp)
            rig.warmLamps();
        SetFrontEnd(rig, 0x29, gain);
        SetFrontEnd(rig, 0x21, offset);
        Window w;
        w.lampBits = lamp ? 0x10 : 0x00;
        w.exposureMs = exposureMs;
        return ChannelMeans(w, w.scan(rig), 0, w.width)[1];
    };
    for (const Case& c : cases) {
        const double base = mean(c.lamp, 75, 128), value = mean(c.lamp, c.gain, c.offset);
        const std::string expect = c.expect;
        if (expect == "higher")
            EXPECT_GT(value, base) << int(c.gain) << "/" << int(c.offset);
        else if (expect == "lower")
            EXPECT_LT(value, base) << int(c.gain) << "/" << int(c.offset);
        else if (expect == "full")
            EXPECT_EQ(value, 65535.0);
        else
            EXPECT_EQ(value, 0.0);
    }
    // The gain law: 208 / (283 - code) on the level and the offset alike (a short exposure
    // keeps the doubled white below full scale).
    const double dark = mean(false, 75, 128), white = mean(true, 75, 128, 1.35);
    const double doubled = mean(true, 179, 128, 1.35), darkDoubled = mean(false, 179, 128);
    EXPECT_NEAR(doubled - darkDoubled, 2.0 * (white - dark), 2.0);
}

TEST(Sensor, DarkWithTheLampOffAtEveryResolution)
{
    for (uint32_t dpi : {3200u, 1600u, 800u, 400u}) {
        EngineRig rig;
        Window w;
        w.dpi = dpi;
        w.width = 200;
        w.lampBits = 0x00;
        const std::vector<uint8_t> raw = w.scan(rig);
        for (uint32_t p = 0; p < w.width; ++p)
            for (int k = 0; k < 3; ++k)
                ASSERT_NEAR(simtest::Sample(w, raw, 0, p, k), sim::kSensorDarkCounts, 45) << dpi << " " << p;
    }
}

TEST(Sensor, ScansDoNotDependOnTheCcdPowerBit)
{
    // The driver switches it off (0x6C bit 5 clear) before every scan.
    EngineRig rig;
    rig.warmLamps();
    Window w;
    std::vector<std::vector<uint8_t>> scans;
    for (uint8_t r6c : {0x80, 0xA0}) {
        w.apply(rig);
        rig.write({0x6C, r6c, 0x0F, 0xFF});
        rig.clock += 30;
        std::vector<uint8_t> raw;
        ASSERT_EQ(rig.readScan(w.lineBytes(), raw), sim::UsbResult::ok);
        scans.push_back(raw);
    }
    EXPECT_EQ(scans[0], scans[1]);
    EXPECT_GT(ChannelMeans(w, scans[0], 0, w.width)[1], 30000);
}

TEST(Sensor, SensorSetsAverageTheirPixelsAtTheSamePlace)
{
    // The mark's right edge (720 pixels) comes out at the same place at every sensor set.
    for (uint32_t dpi : {3200u, 1600u, 800u}) {
        EngineRig rig;
        rig.warmLamps();
        Window w;
        w.left = 640;
        w.width = 160 * dpi / 3200;
        w.dpi = dpi;
        const std::vector<uint8_t> raw = w.scan(rig);
        const uint32_t step = 3200 / dpi;
        for (uint32_t p = 0; p < w.width; ++p) {
            const uint32_t x = w.left + p * step;  // the pixel's first sensor pixel
            const uint32_t g = simtest::Sample(w, raw, 0, p, 1);
            if (x + step <= sim::kMarkRightPixel)
                EXPECT_LT(g, 4000u) << dpi << " " << p;
            else
                EXPECT_GT(g, 30000u) << dpi << " " << p;
        }
    }
}

TEST(Sensor, NoiseChangesFromScanToScanAndGrowsWithTheSignal)
{
    // Read noise of 20 counts, and shot noise of 0.4 counts squared a count of signal, at the
    // front end's unit gain; the noiseless level stays the mean.
    EngineRig quiet, noisy(true, false, 1.0);
    quiet.warmLamps();
    noisy.warmLamps();
    Window w;
    w.dpi = 3200;
    w.width = 600;
    for (uint8_t lamp : {uint8_t(0x10), uint8_t(0x00)}) {  // lit first, while the lamps are steady
        w.lampBits = lamp;
        const std::vector<uint8_t> clean = w.scan(quiet);
        const std::vector<uint8_t> a = w.scan(noisy), b = w.scan(noisy);
        ASSERT_NE(a, b) << int(lamp);
        double signal = 0, meanA = 0, variance = 0;
        for (uint32_t p = 0; p < w.width; ++p) {
            const double c = simtest::Sample(w, clean, 0, p, 1);
            const double x = simtest::Sample(w, a, 0, p, 1), y = simtest::Sample(w, b, 0, p, 1);
            signal += c - sim::kSensorDarkCounts;
            meanA += x - c;
            variance += (x - y) * (x - y) / 2;
        }
        signal /= w.width;
        meanA /= w.width;
        variance /= w.width;
        const double expected = sim::kReadNoiseCounts * sim::kReadNoiseCounts +
                                sim::kShotNoisePerCount * std::max(0.0, signal);
        EXPECT_NEAR(variance, expected, 0.25 * expected) << int(lamp) << " signal " << signal;
        EXPECT_NEAR(meanA, 0, 4 * std::sqrt(expected / w.width)) << int(lamp);
    }
}

}  // namespace sensor_tests
