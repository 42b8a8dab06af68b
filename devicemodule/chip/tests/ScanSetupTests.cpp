// The scan set-up on the virtual scanner: register values per resolution and colour mode, the
// scan slope tables in motor memory, exposure and timer, the gamma thresholds, and a scan
// that reads its lines through the ring.
#include "devicemodule/chip/DriverSettings.h"
#include "devicemodule/chip/tests/CoreFixture.h"
#include "devicemodule/chip/tests/LineEngine.h"

#include <chrono>
#include <set>
#include <cmath>

using chiptest::CoreTest;
using chiptest::LineEngine;

namespace {

struct Scan {
    UInt16 x = 1600, y = 1600;
    UInt8 colorMode = 0, bits = 8;
    UInt32 lines = 4;
    UInt16 pixels = 64, startX = 100, startY = 2000;
    double T = 10.0;
    double times[3] = {10.0, 10.0, 10.0};
    UInt8 dummy = 0;
    int noStartStop = 1, lineDifference = 1, shading = 0, gamma = 0, forward = 1;
};

int SetUpScan(Scan s)
{
    return GSetScanParameter(s.startX, s.pixels, s.startY, s.lines, s.x, s.y, s.colorMode, 0, s.bits, 0,
                             s.T, nullptr, s.times, 0, 0, s.dummy, 0, 0, 0, 0, 0, s.noStartStop,
                             s.lineDifference, 0, 0, s.shading, s.gamma, s.forward);
}

}  // namespace

class ScanSetupTest : public CoreTest {
protected:
    void startWithLines(size_t lineBytes = 1 << 20, size_t limit = 0)
    {
        start(std::make_unique<LineEngine>(lineBytes, limit));
    }
};

// Resolution register, realignment and scan record per resolution, colour 8 bits a channel.
TEST_F(ScanSetupTest, ValuesPerResolution)
{
    startWithLines();
    struct Row {
        UInt16 y, x;
        int R, d, s, vref, ssVref;
    };
    const Row rows[] = {
        {6400, 3200, 4800, 96, 12, 3, 1}, {3200, 3200, 4800, 48, 6, 3, 1}, {1600, 3200, 4800, 24, 3, 3, 1},
        {800, 3200, 4800, 12, 1, 3, 0},   {400, 3200, 4800, 6, 0, 3, 1},   {1600, 1600, 4800, 24, -1, 3, 1},
        {800, 800, 4800, 12, -1, 3, 0},   {400, 400, 2400, 6, -1, 3, 1},   {200, 200, 1200, 3, -1, 1, 1},
        {133, 133, 800, 2, -1, 1, 1},     {66, 66, 400, 1, -1, 0, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.y) + " by " + std::to_string(r.x));
        Scan s;
        s.x = r.x;
        s.y = r.y;
        ScanObj.m_StgDiff = -1;  // kept when the scan is not staggered
        ASSERT_EQ(SetUpScan(s), 1);
        EXPECT_EQ(reg16(0x2C), r.R);
        EXPECT_EQ(ScanObj.m_LineDiff, r.d);
        EXPECT_EQ(ScanObj.m_StgDiff, r.s);
        EXPECT_EQ(ScanObj.m_LineCount, 2 * r.d + std::max(r.s, 0) + 1);
        EXPECT_EQ(reg(0x80) & 3, r.vref);
        EXPECT_EQ((reg(0x80) >> 2) & 3, r.ssVref);
        EXPECT_EQ(reg24(0x25), s.lines + UInt32(2 * r.d + std::max(r.s, 0) + 1));
        EXPECT_EQ(reg(0x04) & 0xCC, 0x00);  // colour, 8 bits
        EXPECT_EQ(reg(0x01) & 0x01, 1);     // scanning
        EXPECT_EQ(reg(0x0F), 0xFF);
        ASSERT_EQ(GStopScan(), 1);
        ScanObj.FreeDiffBuf();
    }
}

TEST_F(ScanSetupTest, ColourModesAndDepths)
{
    startWithLines();
    struct Row {
        UInt8 colorMode, bits;
        UInt8 depthBits;  // register 0x04 & 0xCC
        UInt32 word;
        int lineCount;    // 1600 dpi: d = 24 only in colour
    };
    const Row rows[] = {{1, 8, 0x04, 0, 1}, {1, 16, 0x44, 1, 1}, {0, 8, 0x00, 0, 49}, {0, 16, 0x40, 1, 49}, {1, 1, 0x88, 0, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.colorMode) * 100 + r.bits);
        Scan s;
        s.colorMode = r.colorMode;
        s.bits = r.bits;
        ASSERT_EQ(SetUpScan(s), 1);
        EXPECT_EQ(reg(0x04) & 0xCC, r.depthBits);
        EXPECT_EQ(ScanObj.m_bWordData, r.word);
        EXPECT_EQ(ScanObj.m_LineCount, r.lineCount);
        ASSERT_EQ(GStopScan(), 1);
        ScanObj.FreeDiffBuf();
    }
}

// The scan table at 3200 and 6400 dpi for a 10 ms line: curve 7 up to the line's speed, then
// the constant-speed entry; the line period read back from the table.
TEST_F(ScanSetupTest, ScanSlopeTablesFollowTheLinePeriod)
{
    startWithLines();
    struct Row {
        UInt16 y;
        int count;        // entries below the top speed, the constant entry, padding
        UInt16 constant;  // step period at the top speed
        UInt16 lastCurve;  // the entry of the last curve speed below the top
    };
    // 10 ms = 26666 counts; unit 4: 3200 dpi steps at 50 a second (13333 counts of 4),
    // 6400 dpi at 25 (26666).
    const Row rows[] = {{3200, 28, 13333, 13495}, {6400, 16, 26666, 26990}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.y);
        Scan s;
        s.x = 3200;
        s.y = r.y;
        ASSERT_EQ(SetUpScan(s), 1);
        EXPECT_EQ(reg16(0x38), 26666);  // also at 6400 dpi
        EXPECT_EQ(ScanObj.m_LinePeriod, 26666u);
        const std::vector<uint16_t> t = sramWords(0x4000, 1020);
        EXPECT_EQ(t[0], 65535);
        const int curveEntries = r.y == 3200 ? 26 : 13;
        EXPECT_EQ(t[curveEntries - 1], r.lastCurve);
        for (int i = curveEntries; i < r.count; ++i)
            ASSERT_EQ(t[i], r.constant) << i;
        EXPECT_EQ(reg(0x21), r.count / 4);
        EXPECT_EQ(reg(0x67) >> 6, 2);  // step unit 4
        EXPECT_EQ(reg(0x1F), 4);
        ASSERT_EQ(GStopScan(), 1);
        ScanObj.FreeDiffBuf();
    }
}

// A long table (66 dpi at 1 ms a line) decelerates along the scan curve: 1/30, 1/37, 1/72 ...
// scaled from the period at 50 steps a second down to the table's last entry.
TEST_F(ScanSetupTest, DecelerationTableFromTheScanCurve)
{
    startWithLines();
    Scan s;
    s.x = s.y = 66;
    s.T = 1.0;
    s.times[0] = s.times[1] = s.times[2] = 1.0;
    ASSERT_EQ(SetUpScan(s), 1);
    EXPECT_GE(ScanObj.m_Table3Count, 4);
    const std::vector<uint16_t> scan = sramWords(0x4000, 1020);
    const int count = reg(0x21) * 4;
    ASSERT_GE(count, 253);
    const double last = scan[count - 1];
    const double top = std::floor(1000000.0 / 50.0 / 0.375 / 2);  // unit 2 of curve 1
    ASSERT_EQ(ScanObj.m_Table3Count, 252);
    const std::vector<uint16_t> decel = sramWords(0x5000, 252);
    const double span = 1.0 / 30 - 1.0 / 5387;
    auto at = [&](double v) { return (1.0 / v - 1.0 / 5387) * (top - last) / span + last; };
    EXPECT_EQ(decel[0], uint16_t(top));
    EXPECT_NEAR(decel[1], at(37), 1.0);
    EXPECT_NEAR(decel[2], at(72), 1.0);
    EXPECT_EQ(decel[251], uint16_t(last));
    EXPECT_EQ(reg(0x69), 63);
    ASSERT_EQ(GStopScan(), 1);
}

TEST_F(ScanSetupTest, ExposureTimerAndDummyLines)
{
    startWithLines();
    Scan s;
    s.times[0] = 8.0;
    s.times[1] = 7.0;
    s.times[2] = 6.0;
    s.dummy = 20;
    ASSERT_EQ(SetUpScan(s), 1);
    EXPECT_EQ(reg(0x1E) & 0x0F, 15);
    // 10 ms x 16 lines a step: 426666 counts, above 6 x 65536: multiplier 8 (code 3).
    EXPECT_EQ(ScanObj.m_LampPeriod, 8);
    EXPECT_EQ(reg(0x1C) & 0x07, 3);
    EXPECT_EQ(reg16(0x10), UInt16(2.0 * 1000 / 0.375 / 8));
    EXPECT_EQ(reg16(0x12), UInt16(3.0 * 1000 / 0.375 / 8));
    EXPECT_EQ(reg16(0x14), UInt16(4.0 * 1000 / 0.375 / 8));
    EXPECT_EQ(reg(0x17) & 0xC0, 0x40);
    ASSERT_EQ(GStopScan(), 1);
    ScanObj.FreeDiffBuf();

    // 100000 counts a line: 100000 >> 16 = 1, multiplier 2.
    Scan two;
    two.T = two.times[0] = two.times[1] = two.times[2] = 37.5;
    ASSERT_EQ(SetUpScan(two), 1);
    EXPECT_EQ(ScanObj.m_LampPeriod, 2);
    ASSERT_EQ(GStopScan(), 1);
    ScanObj.FreeDiffBuf();

    // A channel lit longer than the line is refused, not wrapped to a negative count.
    Scan longer;
    longer.times[0] = 5.0;
    longer.times[2] = 12.0;
    m_scanner->clearRequestLog();
    EXPECT_EQ(SetUpScan(longer), 0);
    EXPECT_EQ(reg(0x0F) == 0xFF && reg(0x01) & 0x01, false);
    ScanObj.FreeDiffBuf();

    // Out-of-range channel times take the one-exposure path: 0x10 stays as it was.
    Scan odd;
    odd.times[0] = 0.0005;
    const UInt16 before = reg16(0x10);
    ASSERT_EQ(SetUpScan(odd), 1);
    EXPECT_EQ(reg16(0x10), before);
    EXPECT_EQ(reg(0x17) & 0xC0, 0);
    ASSERT_EQ(GStopScan(), 1);
}

TEST_F(ScanSetupTest, UnlistedResolutionsWriteNothing)
{
    startWithLines();
    std::vector<uint8_t> before;
    for (int r = 0; r < 0xAF; ++r)
        before.push_back(reg(uint8_t(r)));
    Scan s;
    s.y = 300;
    EXPECT_EQ(SetUpScan(s), 0);
    s.y = 1600;
    s.x = 6400;  // never across the carriage
    EXPECT_EQ(SetUpScan(s), 0);
    for (int r = 0; r < 0xAF; ++r)
        EXPECT_EQ(reg(uint8_t(r)), before[r]) << r;
}

TEST_F(ScanSetupTest, StartStopBackTableWithShading)
{
    startWithLines();
    Scan s;
    s.shading = 1;
    s.noStartStop = 0;
    ASSERT_EQ(SetUpScan(s), 1);
    // 1600 dpi: curve 9, K = 400 steps, back table below 1000 steps a second.
    const std::vector<uint16_t> back = sramWords(0x4800, 1020);
    EXPECT_EQ(back[1019], UInt16(1000000.0 / 1000 / 0.375 / 4));
    EXPECT_EQ(reg(0x21), 200 - 30);  // H = 400, a1 = 60, a2 = 170
    EXPECT_EQ(reg(0x22), (60 & 0x3F) << 2);
    ASSERT_EQ(GStopScan(), 1);
}

// Gamma thresholds in motor memory.
TEST_F(CoreTest, GammaThresholds)
{
    start();
    std::vector<UInt8> curve(65536);
    for (int i = 0; i < 65536; ++i)
        curve[i] = UInt8(i >> 8);
    ASSERT_EQ(SetGammaCurve(1, 65536, 1, curve.data()), 1);
    std::vector<uint16_t> t = sramWords(0x0000, 256);
    for (int v = 0; v < 256; ++v)
        ASSERT_EQ(t[v], 256 * v) << v;
    EXPECT_EQ(reg(0x08) & 0x24, 0);

    for (int i = 0; i < 65536; ++i)
        curve[i] = UInt8(255 - (i >> 8));
    ASSERT_EQ(SetGammaCurve(2, 65536, 1, curve.data()), 1);
    t = sramWords(0x0100, 256);
    EXPECT_EQ(t[0], 65535);
    EXPECT_EQ(t[255], 255);
    EXPECT_EQ(t[1], 65535 - 256);

    for (int i = 0; i < 65536; ++i)
        curve[i] = UInt8(10 + i * 240 / 65536);
    ASSERT_EQ(SetGammaCurve(3, 65536, 1, curve.data()), 1);
    t = sramWords(0x0200, 256);
    EXPECT_EQ(t[0], 10);
    for (int v = 1; v <= 10; ++v)
        EXPECT_EQ(t[v], 0) << v;
    for (int v = 251; v <= 254; ++v)
        EXPECT_EQ(t[v], 0xFFFF) << v;
    EXPECT_EQ(t[255], 249);
    EXPECT_EQ(reg(0x08) & 0x09, 0x09);

    curve[40000] = 0;  // rises, then falls
    m_scanner->clearRequestLog();
    EXPECT_EQ(SetGammaCurve(1, 65536, 1, curve.data()), 0);
    EXPECT_EQ(SetGammaCurve(1, 4096, 1, curve.data()), 0);
    EXPECT_TRUE(m_scanner->requestLog().empty());
}

// Lines through the ring; the device stops at its programmed count, one line before what the
// pump asks for, and the scan still ends promptly with all its lines.
TEST_F(ScanSetupTest, LinesEndAtTheProgrammedCount)
{
    Scan s;
    s.colorMode = 1;
    s.lines = 40;
    const size_t bpl = s.pixels;
    startWithLines(bpl, bpl * (s.lines + 1));  // the programmed count: lines + the one slot
    ASSERT_EQ(SetUpScan(s), 1);
    ASSERT_EQ(ScanObj.m_LineCount, 1);
    std::vector<UInt8> line(bpl);
    const auto begin = std::chrono::steady_clock::now();
    for (UInt32 i = 0; i < s.lines; ++i) {
        ASSERT_EQ(GReadScan(nullptr, line.data(), UInt32(bpl)), 1) << i;
        for (size_t j = 0; j < bpl; ++j)
            ASSERT_EQ(line[j], LineEngine::Byte(i + 1, j)) << i << "," << j;  // after the primed slot
    }
    EXPECT_EQ(GStopScan(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(30));
}

// Without the pump the realignment lines are read straight from the device and not owed.
TEST_F(ScanSetupTest, WithoutThePumpAndFromTheHomeLine)
{
    startWithLines(64 * 3);
    ScanObj.m_bUsePump = 0;
    Scan s;
    s.startY = 0;  // no room for the fast move: feed 1, no stop-time change
    const UInt8 r5E = reg(0x5E);
    ASSERT_EQ(SetUpScan(s), 1);
    EXPECT_EQ(ScanObj.m_bFastFeed, 0u);
    EXPECT_EQ(reg(0x5E), r5E);
    EXPECT_EQ(reg(0x02) & 0x08, 0);
    EXPECT_EQ(ScanObj.m_hPumpTask, nullptr);
    const UInt32 bpl = 64 * 3;
    EXPECT_EQ(ScanObj.m_RemainBytes.load(), bpl * s.lines);
    EXPECT_EQ(reg24(0x3D), 2u * 4);  // (feed 1 + 1) x unit 4
    ASSERT_EQ(GStopScan(), 1);
    ScanObj.m_bUsePump = 1;
}

// A set-up that keeps the registers writes only the tail's.
TEST_F(ScanSetupTest, KeepRegistersWritesOnlyTheTail)
{
    startWithLines();
    Scan s;
    s.startY = 4000;
    ASSERT_EQ(SetUpScan(s), 1);
    EXPECT_EQ(ScanObj.m_bFastFeed, 1u);
    const UInt8 r5E = reg(0x5E);
    ASSERT_EQ(GStopScan(), 1);
    m_scanner->clearRequestLog();
    ASSERT_EQ(GSetScanParameter(s.startX, s.pixels, s.startY, s.lines, s.x, s.y, s.colorMode, 0, s.bits, 0, s.T,
                                nullptr, s.times, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1),
              1);
    std::set<int> written;
    for (const auto& r : writes(0x83))
        for (size_t i = 0; r.data.size() > 1 && i + 1 < r.data.size(); i += 2)
            written.insert(r.data[i]);
    for (int r : written)
        EXPECT_TRUE(r == 0x5E || r == 0x09 || r == 0x29 || r == 0x0D || r == 0x01 || r == 0x0F || r == 0x51 ||
                    r == 0x3A || r == 0x3B)
            << std::hex << r;
    EXPECT_EQ(reg(0x5E), r5E);  // the stop time is put back once the data flow
    ASSERT_EQ(GStopScan(), 1);
}
