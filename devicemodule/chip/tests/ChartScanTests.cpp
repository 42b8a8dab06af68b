// Scans set up by the driver core on the virtual scanner's own engine: the lines it streams
// come back out of the ring as the rows of the chart on its glass, colour rows and staggered
// halves realigned, forward and backward.
#include "devicemodule/chip/tests/CoreFixture.h"
#include "sim/DeviceEngine.h"

#include <chrono>

using chiptest::CoreTest;

namespace {

struct ChartCase {
    UInt16 dpi;
    UInt8 bits;  // a channel
    int forward;
    bool blankContinuation;
};

class ChartScanTest : public CoreTest, public ::testing::WithParamInterface<ChartCase> {};

TEST_P(ChartScanTest, RowsOfTheChart)
{
    const ChartCase c = GetParam();
    sim::EngineOptions options;
    options.timeScale = 400;
    options.blankContinuation = c.blankContinuation;
    auto engine = std::make_unique<sim::DeviceEngine>(options);
    sim::DeviceEngine* device = engine.get();
    // The carriage stands over the chart's tilted lines (9 to 10 inches down), which change
    // along and across the window.
    device->setCarriagePosition(int64_t(9.25 * sim::kPositionsPerInch));
    start(std::move(engine));
    ASSERT_EQ(ScanObj.SetLampOnOff(1), 1);

    const UInt32 lines = 160;
    const UInt16 pixels = 96;
    double times[3] = {2.0, 2.0, 2.0};
    // The motor's phases on, as the chip API's scan set-up switches them for a scan that travels.
    ASSERT_EQ(ScanObj.WriteRegisterBit(0x6B, 0x80, true), 1);
    ASSERT_EQ(GSetScanParameter(19200, pixels, 600, lines, c.dpi, c.dpi, 0, 0, c.bits, 0, 2.0, nullptr, times, 0,
                                0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, c.forward),
              1);
    const sim::ScanFormat f = device->scanFormat();
    ASSERT_EQ(f.pixels, pixels);
    ASSERT_EQ(f.colourLag, UInt32(ScanObj.m_LineDiff));
    ASSERT_EQ(f.backward, c.forward == 0);
    const UInt32 bpl = pixels * 3 * (c.bits / 8);
    std::vector<UInt8> line(bpl);
    const auto begin = std::chrono::steady_clock::now();
    int changesAlong = 0, changesAcross = 0;
    std::vector<UInt8> previous;
    for (UInt32 row = 0; row < lines; ++row) {
        ASSERT_EQ(GReadScan(nullptr, line.data(), bpl), 1) << row;
        for (UInt32 p = 0; p < pixels; ++p)
            for (int k = 0; k < 3; ++k) {
                const uint16_t want =
                    sim::GlassSample(f, device->sensorView(), device->scanStartYInch(), row, p, k);
                if (c.bits == 8)
                    ASSERT_EQ(line[3 * p + k], want >> 8) << "row " << row << " pixel " << p << " k " << k;
                else
                    ASSERT_EQ(reinterpret_cast<const UInt16*>(line.data())[3 * p + k], want)
                        << "row " << row << " pixel " << p << " k " << k;
            }
        changesAlong += !previous.empty() && previous != line;
        for (UInt32 j = 3; j < bpl; ++j)
            changesAcross += line[j] != line[j - 3];
        previous = line;
    }
    // The rows differ along and across, so a wrong offset would show.
    EXPECT_GT(changesAlong, 0);
    EXPECT_GT(changesAcross, 0);
    EXPECT_EQ(GStopScan(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(60));
}

INSTANTIATE_TEST_SUITE_P(Scans, ChartScanTest,
                         ::testing::Values(ChartCase{1600, 8, 1, true}, ChartCase{1600, 8, 0, true},
                                           ChartCase{3200, 8, 1, true}, ChartCase{3200, 16, 0, true},
                                           ChartCase{1600, 16, 1, false}, ChartCase{3200, 8, 0, false}));

}  // namespace
