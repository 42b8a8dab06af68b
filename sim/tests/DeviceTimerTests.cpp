// What the virtual scanner does by itself while the host waits or is away: the lamp's time-out,
// the chip's watchdog, a motor held while the chip's memory is full, and scan data that stop
// coming.
#include "sim/tests/EngineSetup.h"

#include <gtest/gtest.h>

#include <chrono>

using simtest::EngineRig;
using simtest::ScanSetup;

namespace {

TEST(DeviceTimers, TheLampGoesOutAfterItsTimeOutUnlessAScanKeepsItLit)
{
    struct Case {
        uint8_t r03, r05;
        double minutes;  // 0: no time-out
    };
    for (const Case c : {Case{0x92, 0x00, 2}, Case{0x92, 0x10, 4}, Case{0x91, 0x20, 4}, Case{0x12, 0x00, 0},
                         Case{0x80, 0x00, 0}}) {
        SCOPED_TRACE(int(c.r03));
        EngineRig rig;
        rig.write({0x05, c.r05, 0x03, c.r03});
        const double on = rig.clock;
        rig.clock = on + (c.minutes ? c.minutes : 60) * 60 - 1;
        EXPECT_EQ(rig.r.reg(0x03), c.r03);
        rig.clock = on + (c.minutes ? c.minutes : 60) * 60 + 1;
        EXPECT_EQ(rig.r.reg(0x03), c.minutes ? uint8_t(c.r03 & ~0x10) : c.r03);
        EXPECT_EQ(rig.scanner.lampOn(), c.minutes == 0 && (c.r03 & 0x10) != 0);
    }

    // A motor run counts as use: the time-out starts again when it ends.
    EngineRig rig;
    rig.write({0x03, 0x91});
    rig.clock += 50;
    rig.run(60000, false);
    ASSERT_TRUE(rig.moving());
    double end = rig.clock;
    while (rig.moving()) {
        rig.clock += 0.5;
        end = rig.clock;
    }
    rig.clock = end + 59;
    EXPECT_EQ(rig.r.reg(0x03), 0x91);
    rig.clock = end + 62;
    EXPECT_EQ(rig.r.reg(0x03), 0x81);
}

TEST(DeviceTimers, TheWatchdogResetsTheChipWhenTheHostIsSilentTooLong)
{
    // 0x1E bits 7-4 count half minutes; 0x01 bit 6 arms it.
    EngineRig rig;
    rig.write({0x1E, 0x20, 0x2C, 0x12, 0x01, 0x40});
    for (int i = 0; i < 5; ++i) {
        rig.clock += 59;  // the host looks in time, again and again
        ASSERT_EQ(rig.r.reg(0x2C), 0x12) << i;
    }
    rig.clock += 61;
    EXPECT_EQ(rig.r.reg(0x2C), 0x00);
    EXPECT_EQ(rig.r.reg(0x41) & 0x80, 0x00);  // the registers are to be written again

    // Disarmed, or with a period of 0, silence is harmless.
    for (const uint8_t r1e : {uint8_t(0x20), uint8_t(0x00)}) {
        EngineRig quiet;
        quiet.write({0x1E, r1e, 0x2C, 0x12, 0x01, uint8_t(r1e ? 0x00 : 0x40)});
        quiet.clock += 3600;
        EXPECT_EQ(quiet.r.reg(0x2C), 0x12) << int(r1e);
    }
}

TEST(DeviceTimers, WithItsMemoryFullTheChipHoldsTheMotorUntilTheHostReads)
{
    EngineRig rig;
    rig.warmLamps();
    ScanSetup s;
    s.startX = simtest::GlassX(0.5);
    s.pixels = 8000;
    s.sixteenBit = true;  // 48000 bytes a line
    s.lines = 400;
    s.feed = simtest::GlassFeed(1.0);
    s.apply(rig);
    rig.clock += 1000;
    const uint32_t room = sim::DeviceEngine::kBufferBytes / 48000;
    EXPECT_EQ(rig.lineCounter(), room);
    EXPECT_FALSE(rig.moving());
    EXPECT_TRUE(rig.engine->scanActive());
    const int64_t held = rig.carriage();

    std::vector<uint8_t> bytes;
    ASSERT_EQ(rig.readScan(48000 * 20, bytes), sim::UsbResult::ok);
    rig.clock += 0.001;
    EXPECT_TRUE(rig.moving());
    rig.clock += 1000;
    EXPECT_EQ(rig.lineCounter(), room + 20);
    EXPECT_GT(rig.carriage(), held);
}

TEST(DeviceTimers, ScanDataThatStopComingHoldAReadForTheHostsLimit)
{
    EngineRig rig;
    rig.warmLamps();
    ScanSetup s;
    s.lines = 200;
    s.apply(rig);
    rig.clock += 1000;
    rig.scanner.setDataStall(true);
    std::vector<uint8_t> bytes;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(rig.readScan(4096, bytes, 300), sim::UsbResult::timeout);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(bytes.empty());
    EXPECT_GE(waited, std::chrono::milliseconds(290));
    rig.scanner.setDataStall(false);
    EXPECT_EQ(rig.readScan(4096, bytes, 300), sim::UsbResult::ok);
    EXPECT_EQ(bytes.size(), 4096u);
}

} // namespace
