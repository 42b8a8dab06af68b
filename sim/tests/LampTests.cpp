// The lamps as a scan sees them: warm-up from a cold start to a steady level, cooling while
// off, a lamp that fails, the PWM duty and the exposure time; through the registers the driver
// writes and stationary one-line scans of the white strip at home, as its lamp test takes them.
#include "sim/tests/DriverScans.h"

#include <gtest/gtest.h>

using simtest::EngineRig;
using simtest::Window;

namespace {

Window Lit(uint8_t lampBits)
{
    Window w;
    w.lampBits = lampBits;
    return w;
}

// Mean of the green samples of one line over the white strip, 16 bits by default; the window
// writes the lamp bits of 0x03 (flatbed lamp on).
double StripGreen(EngineRig& rig, Window w = Window{})
{
    const std::vector<uint8_t> raw = w.scan(rig);
    double sum = 0;
    for (uint32_t p = 0; p < w.width; ++p)
        sum += simtest::Sample(w, raw, 0, p, 1);
    return sum / w.width;
}

TEST(Lamp, WarmsUpFromColdToASteadyLevel)
{
    EngineRig rig;
    const double dark = StripGreen(rig, Lit(0x00));
    rig.write({0x03, 0x10});
    const double on = rig.clock;
    std::vector<double> light;
    for (double at : {0.0, 5.0, 10.0, 20.0, 40.0, 80.0, 160.0, 320.0, 640.0}) {
        rig.clock = on + at;
        light.push_back(StripGreen(rig) - dark);
    }
    for (size_t i = 1; i < light.size(); ++i)
        EXPECT_GT(light[i], light[i - 1]) << i;
    // Cold it gives about 30 % of its steady light, and the steps shrink as it settles.
    EXPECT_NEAR(light.front() / light.back(), sim::Lamps::kColdLight, 0.02);
    EXPECT_GT(light[2] - light[1], light[7] - light[6]);
    EXPECT_LT(light[8] / light[7] - 1, 0.001);
}

TEST(Lamp, CoolsWhileOffAndStartsWarmerSoonAfter)
{
    EngineRig rig;
    rig.warmLamps();
    const double warm = StripGreen(rig);
    rig.write({0x03, 0x00});
    rig.clock += 30;
    rig.write({0x03, 0x10});
    const double soon = StripGreen(rig);
    rig.write({0x03, 0x00});
    rig.clock += 3000;
    rig.write({0x03, 0x10});
    const double cold = StripGreen(rig);
    EXPECT_LT(soon, warm);
    EXPECT_GT(soon, 0.8 * warm);
    EXPECT_LT(cold, 0.4 * warm);
}

TEST(Lamp, AFailedLampGivesNoLightThoughTheChipDrivesIt)
{
    EngineRig rig;
    rig.warmLamps();
    Window w;
    w.sixteenBit = false;  // the lamp test reads 8 bits
    const double lit = StripGreen(rig, w);
    rig.scanner.setLampFailed(sim::LampId::flatbed, true);
    const double failed = StripGreen(rig, w);
    EXPECT_EQ(rig.status() & 0x04, 0x04);  // the lamp is still switched on
    EXPECT_GT(lit, 105);
    EXPECT_LE(failed, 7);  // what the lamp test takes for a dark lamp
    // Repaired, it lights again, from cold.
    rig.scanner.setLampFailed(sim::LampId::flatbed, false);
    rig.write({0x03, 0x00});
    rig.clock += 5000;
    rig.write({0x03, 0x10});
    rig.clock += 1000;
    EXPECT_NEAR(StripGreen(rig, w), lit, 1);
}

TEST(Lamp, TheOtherLampsLightOnlyTheirOwnPath)
{
    EngineRig rig;
    const double dark = StripGreen(rig, Lit(0x00));
    rig.warmLamps(0x30, 0x01);  // transparency lamp and infrared lamp: nothing for the glass
    EXPECT_NEAR(StripGreen(rig, Lit(0x30)), dark, 1);
}

TEST(Lamp, LightFollowsThePwmDutyAndTheExposureTime)
{
    EngineRig rig;
    const double dark = StripGreen(rig, Lit(0x00));
    rig.warmLamps();
    const double full = StripGreen(rig) - dark;
    // The driver's 3200 dpi duty: 220 on, 180 off.
    rig.write16(0x98, 220);
    rig.write16(0x9A, 180);
    EXPECT_NEAR((StripGreen(rig) - dark) / full, 220.0 / 400.0, 0.002);
    rig.write16(0x98, 400);
    rig.write16(0x9A, 0);
    Window half;
    half.exposureMs = half.exposureMs / 2;
    Window quarter;
    quarter.exposureMs = quarter.exposureMs / 4;
    EXPECT_NEAR((StripGreen(rig, half) - dark) / full, 0.5, 0.002);
    EXPECT_NEAR((StripGreen(rig, quarter) - dark) / full, 0.25, 0.002);
    // Separate channel times: 0x10..0x15 hold the dark part of the line.
    Window w;
    w.apply(rig);
    rig.write({0x17, 0x4C});
    rig.write16(0x12, 14400 / 2);
    rig.write({0x0F, 0xFF});
    rig.clock += 30;
    std::vector<uint8_t> raw;
    ASSERT_EQ(rig.readScan(w.lineBytes(), raw), sim::UsbResult::ok);
    double green = 0;
    for (uint32_t p = 0; p < w.width; ++p)
        green += simtest::Sample(w, raw, 0, p, 1);
    EXPECT_NEAR((green / w.width - dark) / full, 0.5, 0.002);
}

} // namespace
