// The flatbed scan road, the motor tables, carriage moves, the 16-bit tone tables, buttons and
// the maintenance tests, over the scripted chip.

#include "devicemodule/api/tests/ScriptedChip.h"

namespace apitest {
namespace {

class ScanRoadTest : public ScriptedTest {
protected:
    void SetUp() override
    {
        // The base goes first: it empties Script() and installs the scripted chip and the leaping
        // tick source, which have to be in place before a test builds its probe.
        ScriptedTest::SetUp();
        CBookScan::b_IsFindScanner = 1;
    }
    // A request taken through SetScanParameter.
    static void Set(BookProbe& scan, tagScanParameter r) { ASSERT_EQ(scan.SetScanParameter(&r), 1); }
};

TEST_F(ScanRoadTest, InitialisationLoadsTheMotorTablesInOrder)
{
    writeMarkFile({0x03, 0xFE, 0x06, 0xD4});
    BookProbe scan;
    ASSERT_EQ(scan.InitializeScanner(), 1);
    // Each row is one SetSlopeData call as target, curve, a, b and count. The vectors are compared
    // whole, so a load that is missing, extra or out of order fails, and the repeated first row is
    // expected.
    const std::vector<std::array<int, 5>> want = {
        {1, 1, 0, 1, 820},    {1, 1, 0, 1, 820},   {-2, 4, 1, 2, 72},   {-1, 1, 0, 1, 820},  {66, 1, 0, 1, 818},
        {133, 3, 0, 2, 436},  {200, 3, 0, 2, 116}, {400, 4, 0, 2, 135}, {800, 5, 0, 2, 37},  {1600, 6, 3, 4, 512},
        {3200, 7, 3, 4, 9}};
    EXPECT_EQ(Script().slopes, want);
}

TEST_F(ScanRoadTest, CurveByTheFinalLineRate)
{
    // By the formula below the rates run 8000, 5000, 4000, 2000, 1000, 100, 50 and about 11.6, and
    // the curve number climbs from 1 to 7 as they fall. The last two cases share curve 7, so the
    // slowest curve also serves rates well below 50.
    struct Case {
        double exposure;
        UInt16 y;
        UInt8 dummy;
        std::array<int, 5> record;
    };
    // rate = 1000 / exposure x 1600 / y / (dummy + 1)
    for (Case c : {Case{0.125, 1600, 0, {1600, 1, 0, 1, 820}}, Case{0.2, 1600, 0, {1600, 2, 0, 2, 840}},
                   Case{0.25, 1600, 0, {1600, 3, 1, 2, 512}}, Case{0.5, 1600, 0, {1600, 4, 1, 2, 840}},
                   Case{1.0, 1600, 0, {1600, 5, 0, 4, 512}}, Case{2.5, 3200, 1, {3200, 6, 0, 4, 512}},
                   Case{2.5, 3200, 3, {3200, 7, 1, 4, 512}}, Case{10.8, 3200, 3, {3200, 7, 1, 4, 512}}}) {
        BookProbe scan;
        scan.m_ScanParam.linePeriodMs = c.exposure;
        scan.m_ScanParam.yResolution = c.y;
        scan.m_ScanParam.dummyLines = c.dummy;
        scan.CalculateAndSetMotorTable(&scan.m_ScanParam);
        // Only the newest record counts, because Script() is emptied once per test and the slopes
        // of earlier cases are still in the list.
        EXPECT_EQ(Script().slopes.back(), c.record) << c.exposure << " " << c.y << " " << int(c.dummy);
    }
}

TEST_F(ScanRoadTest, SimpleScanJobsAreAlwaysEightBitColour)
{
    BookProbe scan;
    // The fake's answer to the dummy-line lookup; it has to come back both as the call's result
    // and in p.dummyLines.
    State().dummyCount = 3;
    sUniScanParam p{};
    // Grey, 16 bits and every flag set: the opposite of what the job must end with, so a field
    // left alone is noticed.
    p.colorMode = 1;
    p.bitsPerSample = 16;
    p.flags = 0xFFFFFFFF;
    EXPECT_EQ(scan.InitSimpleScanJob(10, 20, 30, 40, 1600, 800, p), 3);
    EXPECT_EQ(p.colorMode, 0);
    EXPECT_EQ(p.channel, 3);
    EXPECT_EQ(p.bitsPerSample, 8);
    // The low 20 flag bits pass through as the caller set them; above them nothing remains but
    // what kScanFlagForward sets.
    EXPECT_EQ(p.flags, kScanFlagForward | 0x000FFFFF);
    EXPECT_EQ(p.reserved3, 128);
    EXPECT_EQ(p.dummyLines, 3);
    // Compared with 5.4f because the nearest float to 5.4 differs from the double 5.4.
    EXPECT_EQ(double(p.linePeriodMs), double(5.4f));
    EXPECT_EQ(p.speed, CBookScan::LUMP_PIXELS_1600);
}

TEST_F(ScanRoadTest, ScanFromStartToStopReadsWholeLinesAndGoesHomeWhenCutShort)
{
    Uniform({0x1234, 0x2345, 0x3456});
    BookProbe scan;
    Set(scan, Request(400, 400, 0, 0, 8000, 64, 48));  // 1000 pixels of 6 bytes, 8 lines
    ASSERT_EQ(scan.m_ScanParam.width, 1000);
    ASSERT_EQ(scan.StartScan(), 1);
    EXPECT_EQ(Script().gammaDownloads, 1);
    EXPECT_EQ(Script().shading.size(), 2u);
    EXPECT_TRUE(scan.m_ScanParam.flags & kScanFlagGoHome);
    EXPECT_FALSE(scan.m_ScanParam.flags & kScanFlagNoStartStop);
    std::vector<UInt8> buffer(12000);
    UInt8 flag = 7;
    // One byte less than the 6000 of a line. The read is refused and clears the flag from 7 to 0,
    // but the scan is not lost, as the next read succeeds.
    EXPECT_EQ(scan.ReadScan(&flag, buffer.data(), 5999), 0);
    EXPECT_EQ(StatusOf(scan), kDeviceFailure);
    EXPECT_EQ(flag, 0);
    // 12000 bytes are two whole lines; the buffer size, not a line count, decides how many lines
    // one read fetches.
    ASSERT_EQ(scan.ReadScan(&flag, buffer.data(), 12000), 1);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(Script().scans.size(), 1u);  // started once, by the first read
    EXPECT_EQ(Script().linesServed, 2u);
    // The last sample of the second line; 5999 % 3 is 2, so it belongs to the third channel.
    EXPECT_EQ(reinterpret_cast<UInt16*>(buffer.data())[5999], 0x3456);  // identity tables
    // Stopped after 2 of 8 lines: the carriage is sent home.
    Script().carriage = 900;
    // Counted just before the stop, since earlier steps may have sent the carriage home too.
    const int homes = Script().goHomes;
    ASSERT_EQ(scan.StopScan(), 1);
    EXPECT_EQ(Script().goHomes, homes + 1);
    EXPECT_EQ(Script().carriage, 0);
    // at() throws for a register that was never written, so each of these must really have been
    // set to 0, not merely left out.
    for (UInt8 reg : {0x75, 0x76, 0x70, 0x71, 0x72, 0x73})
        EXPECT_EQ(State().written.at(reg), 0);
    EXPECT_EQ(State().ccdPower.back(), 1);
    EXPECT_EQ(scan.m_LinesRead, 0u);
}

TEST_F(ScanRoadTest, KeepCarriageLeavesTheCarriageAndTheContinuedFlag)
{
    BookProbe scan;
    tagScanParameter r = Request(400, 400, 0, 0, 800, 800);
    // With this set, a stop leaves both the carriage and m_Continued as they are. Without it, the
    // second stop below finds the flag cleared and the carriage sent home.
    r.keepCarriage = 1;
    Set(scan, r);
    scan.m_Continued = 1;
    Script().carriage = 900;
    ASSERT_EQ(scan.StopScan(), 1);
    EXPECT_EQ(Script().carriage, 900);
    EXPECT_EQ(scan.m_Continued, 1u);
    r.keepCarriage = 0;
    Set(scan, r);
    ASSERT_EQ(scan.StopScan(), 1);
    EXPECT_EQ(scan.m_Continued, 0u);
    EXPECT_EQ(Script().carriage, 0);
}

TEST_F(ScanRoadTest, HighLineRatesSkipStartStopByPortAndChipErrorsFailTheRoad)
{
    BookProbe scan;
    scan.SetPortType(1);
    Set(scan, Request(800, 800, 0, 0, 800, 800));
    ASSERT_EQ(scan.StartScan(), 1);
    EXPECT_TRUE(scan.m_ScanParam.flags & kScanFlagNoStartStop);
    scan.SetPortType(2);
    // Twice the resolution on the other port, yet the flag must be gone: the limit depends on the
    // port type, and the flag is worked out anew for each scan.
    Set(scan, Request(1600, 1600, 0, 0, 800, 800));
    ASSERT_EQ(scan.StartScan(), 1);
    EXPECT_FALSE(scan.m_ScanParam.flags & kScanFlagNoStartStop);
    UInt8 flag = 0;
    // 800 / 3200 x 1600 is 400 pixels, at 3 bytes each 1200 for one line. The size is right, so
    // only the chip can make the read fail.
    std::vector<UInt8> line(1200);
    State().apiReturn = 0;
    EXPECT_EQ(scan.ReadScan(&flag, line.data(), 1200), 0);
    EXPECT_EQ(StatusOf(scan), kDeviceFailure);
    EXPECT_EQ(scan.StartScan(), 0);
    EXPECT_EQ(scan.StopScan(), 0);
}

TEST_F(ScanRoadTest, CarriageMovesAndTheirBounds)
{
    BookProbe scan;
    // A start of scan that finds the carriage moving away from home waits for it, but not
    // for ever: it goes on after two bounded passes.
    Set(scan, Request(400, 400, 0, 0, 800, 800));
    State().motorMoving = 1;
    Script().carriage = 3000;
    // The lock holds the carriage at 3000 whatever the motor is told, so the home sensor stays 0.
    // The tick source leaps 300 at every look, which lets the bounded waits run out without real
    // time passing.
    Script().locked = true;
    EXPECT_EQ(scan.StartScan(), 1);
    State().motorMoving = 0;
    Script().locked = false;
    tagDirectionControl d{};
    Script().carriage = 100;
    scan.GetCarriagePosition(&d);
    EXPECT_EQ(d.awayFromHome, 1);
    Script().carriage = 0;
    scan.GetCarriagePosition(&d);
    EXPECT_EQ(d.awayFromHome, 0);
    EXPECT_EQ(scan.GoTOCalPos(), 1);
    EXPECT_EQ(scan.m_CalibrationState, 1u);
    // A carriage held away never reports home: going home gives up with 176.
    Script().carriage = 5000;
    Script().locked = true;
    EXPECT_EQ(scan.TestScanner(4, 0, 0, 0), 0);
    EXPECT_EQ(StatusOf(scan), kDeviceNotAtHome);
    Script().carriage = 0;
    // From home the lock shows in another way: the carriage does not leave when it is driven, and
    // the status tells this apart from failing to get home.
    EXPECT_EQ(scan.TestScanner(0, 0, 0, 0), 0);
    EXPECT_EQ(StatusOf(scan), kDeviceCarriageLocked);
    Script().locked = false;
    // The same probe passes once the lock is off, so the earlier failures do not stick.
    EXPECT_EQ(scan.TestScanner(0, 0, 0, 0), 1);
    EXPECT_EQ(State().lampOn[0], 1);
    EXPECT_EQ(scan.TestScanner(4, 0, 0, 0), 1);
    // A test number without a test of its own answers success.
    EXPECT_EQ(scan.TestScanner(77, 0, 0, 0), 1);
}

TEST_F(ScanRoadTest, SixteenBitTonesAreAppliedWhileReading)
{
    Uniform({0x1000, 0x8000, 0xF000});
    BookProbe scan;
    std::vector<UInt8> invert(2 * 65536);
    for (UInt32 i = 0; i < 65536; ++i) {
        // Entry i holds 65535 - i, low byte first, so a sample that went through the table is easy
        // to tell from one that did not.
        invert[2 * i] = UInt8(65535 - i);
        invert[2 * i + 1] = UInt8((65535 - i) >> 8);
    }
    ASSERT_EQ(scan.SetSecondGamma(invert.data(), 3, 0), 1);
    // 65535 - 0x8000 is 0x7FFF, and the 8-bit table keeps its high byte.
    EXPECT_EQ(scan.m_GammaTable[2 * 65536 + 0x8000], 0x7F);
    Set(scan, Request(400, 400, 0, 0, 800, 800, 48));
    ASSERT_EQ(scan.StartScan(), 1);
    std::vector<UInt16> line(3 * 100);
    UInt8 flag = 0;
    ASSERT_EQ(scan.ReadScan(&flag, reinterpret_cast<UInt8*>(line.data()), 600), 1);
    // Only the third channel was given the inverting table, so the first two must come through
    // unchanged. Sample 299 is a third-channel one: 65535 - 0xF000 is 0x0FFF.
    EXPECT_EQ(line[0], 0x1000);
    EXPECT_EQ(line[1], 0x8000);
    EXPECT_EQ(line[299], 0x0FFF);
    // A one-channel 16-bit scan goes through one table and stays within its samples.
    ASSERT_EQ(scan.SetSecondGamma(invert.data(), 2, 0), 1);
    Set(scan, Request(400, 400, 0, 0, 800, 800, 16, 2));
    ASSERT_EQ(scan.StartScan(), 1);
    std::vector<UInt16> grey(100);
    ASSERT_EQ(scan.ReadScan(&flag, reinterpret_cast<UInt8*>(grey.data()), 200), 1);
    // Uniform cycles its three values by sample even in a one-channel line, so sample 1 carries
    // 0x8000 and comes out as 0x7FFF.
    EXPECT_EQ(grey[1], 65535 - 0x8000);
    // 8-bit scans are left to the chip's table.
    ASSERT_EQ(scan.ResetGamma(), 1);
    // Holds both ends of the range; an inverting table still in use would turn 1 into 65534 and
    // swap 0 with 65535.
    std::vector<UInt16> data = {1, 2, 3, 65535, 0, 7};
    scan.TransGamma16(2, data.data());
    EXPECT_EQ(data, (std::vector<UInt16>{1, 2, 3, 65535, 0, 7}));
}

} // namespace
} // namespace apitest
