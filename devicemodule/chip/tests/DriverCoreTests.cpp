// Driver start, the slope records and the motor slope tables in the virtual scanner's memory.
#include "devicemodule/chip/ChipApi.h"
#include "devicemodule/chip/ChipMemoryOps.h"
#include "devicemodule/chip/DriverSettings.h"
#include "devicemodule/chip/tests/CoreFixture.h"

#include <cmath>

using chiptest::CoreTest;

TEST_F(CoreTest, StartBuildsTheWorkingTables)
{
    start();
    const SInt32 resolutions[] = {6400, 3200, 1600, 800, 400, 200, 133, 66};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(api_iResolutions[i], i < 8 ? resolutions[i] : 0);
    EXPECT_EQ(api_iResolutionCnt, 9);
    EXPECT_DOUBLE_EQ(ScanObj.m_StepTimeUs, 0.375);
    EXPECT_EQ(ScanObj.m_RingSize, 32u << 20);
    EXPECT_EQ(ScanObj.m_LampPWM, 254);
    EXPECT_EQ(ScanObj.m_YGear, 1600);
    for (int i : {8, 9})
        EXPECT_TRUE(api_slopeRec[i].curve == 9 && api_slopeRec[i].vref == 0 && api_slopeRec[i].unit == 2 &&
                    api_slopeRec[i].steps == 800) << i;
    EXPECT_TRUE(api_slopeRec[0].curve == 7 && api_slopeRec[0].vref == 3 && api_slopeRec[0].unit == 4 &&
                api_slopeRec[0].steps == 0);
    EXPECT_EQ(api_after_FAU_Rec.curve, 9);
    EXPECT_EQ(api_after_FAU_Rec.steps, 800);
    EXPECT_TRUE(SS_Ref_DPI[2].curve == 9 && SS_Ref_DPI[2].steps == 400 && SS_Ref_DPI[2].pps == 1000.0);
    EXPECT_TRUE(SS_Ref_DPI[0].curve == -1 && SS_Ref_DPI[0].steps == 60 && SS_Ref_DPI[0].pps == 1000.0);
    EXPECT_TRUE(api_SD_F_Rec.curve == 9 && api_SD_F_Rec.steps == 5000 && api_SD_F_Rec.pps == 1000.0);
    const int lengths[9] = {821, 827, 522, 510, 185, 512, 28, 510, 510};
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(api_SlopeCurve[k].count, lengths[k]);
    // The known model goes home with the two-table curve.
    EXPECT_EQ(ScanObj.m_FastCurveCount, 4);
    EXPECT_EQ(ScanObj.m_pFastCurve[3], 430.0);
    EXPECT_EQ(ScanObj.m_OneMotorOffset, 30);
    EXPECT_EQ(ScanObj.m_GoHomeOffset, -50);
    EXPECT_EQ(ScanObj.m_FastBaseSpeed, 700.0);
    ASSERT_EQ(ScanObj.m_ScanCurveCount, 252);
    EXPECT_DOUBLE_EQ(ScanObj.m_pScanCurve[0], 1.0 / 30);
    EXPECT_DOUBLE_EQ(ScanObj.m_pScanCurve[1], 1.0 / 37);
    EXPECT_DOUBLE_EQ(ScanObj.m_pScanCurve[2], 1.0 / 72);
    EXPECT_DOUBLE_EQ(ScanObj.m_pScanCurve[251], 1.0 / 5387);
    EXPECT_EQ(ScanObj.m_ScanTopSpeed, 50.0);
    EXPECT_EQ(ScanObj.m_ScanCurveSteps, 252);
    // The register defaults reached the chip.
    EXPECT_EQ(reg(0x6C), 0xb8);
    EXPECT_EQ(reg(0x38), 0x55);
    EXPECT_EQ(api_AFEConfig[3][0].count, 12);
    EXPECT_EQ(api_CCDConfig[4][1].count, 29);
}

TEST_F(CoreTest, SecondStartChangesNothingAndAStopRebuilds)
{
    start(nullptr, false);
    EXPECT_EQ(ScanObj.m_FastCurveCount, 256);  // not the known model: the long go-home curve
    SetSlopeData(1, 4, 1, 2, 500);
    EXPECT_EQ(GInitializeDriver(), 1);
    EXPECT_EQ(api_slopeRec[8].curve, 4);
    EXPECT_EQ(GTerminateDriver(), 1);
    EXPECT_EQ(api_SlopeCurve[0].pps, nullptr);
    EXPECT_EQ(GInitializeDriver(), 1);
    EXPECT_EQ(api_slopeRec[8].curve, 9);
    EXPECT_EQ(api_slopeRec[8].steps, 800);
}

TEST_F(CoreTest, SlopeRecordSelectorsAndLookups)
{
    start();
    SetSlopeData(-2, 4, 1, 2, 500);
    EXPECT_EQ(api_after_FAU_Rec.curve, 4);
    EXPECT_EQ(api_slopeRec[9].curve, 9);
    int curve = 0, steps = 0;
    GetSlopeData(0, &curve, &steps);  // 0 finds the fast forward record
    EXPECT_EQ(steps, 800);
    SetSlowMoveSlopeData(0, 3, 1, 2, 77, 123.0);
    EXPECT_EQ(api_SD_B_Rec.steps, 77);
    EXPECT_EQ(api_SD_F_Rec.steps, 5000);
    UInt8 d = 9;
    EXPECT_EQ(GetLookUpDummyLine(1600, 4, 1, &d), 1);
    EXPECT_EQ(d, 1);
    EXPECT_EQ(GetLookUpDummyLine(300, 1, 0, &d), 0);
    EXPECT_EQ(d, 0);
    d = 9;
    EXPECT_EQ(GetLookUpDummyLine(1600, 7, 0, &d), 1);
    EXPECT_EQ(d, 0);
    EXPECT_EQ(GetLookUpDummyLine(6400, 1, 0, &d), 1);
    EXPECT_EQ(d, 9);
    EXPECT_EQ(GetRes_Unit(3200), 4);
    EXPECT_EQ(GetSpeed(800), 4);
}

// Entries of a curve below a limit, as the chip takes them at step unit M.
static std::vector<uint16_t> Expected(int curve, int n, double limit, int M)
{
    std::vector<uint16_t> t;
    const double* speeds = Rg_Curve_Data.row[curve - 1];
    for (int i = 0; i < n && speeds[i] != 0 && speeds[i] < limit; ++i) {
        const double v = 1000000.0 / speeds[i] / 0.375 / 1 / M;
        t.push_back(v >= 65535 ? 65535 : uint16_t(v));
    }
    return t;
}

TEST_F(CoreTest, FastTablesInMotorMemory)
{
    start();
    ASSERT_EQ(ScanObj.m_LampPeriod, 1);
    EXPECT_EQ(SetFastTable(0.01, 0), 512);
    std::vector<uint16_t> want = Expected(9, 800, 100000, 2);
    ASSERT_EQ(want.size(), 510u);
    want.push_back(want.back());
    want.push_back(want.back());
    EXPECT_EQ(sramWords(0x5800, 512), want);
    EXPECT_EQ(reg(0x6A), 128);
    EXPECT_EQ(reg(0x68) >> 6, 1);  // step unit 2

    const UInt16 back = SetFastTable(-5.0, 0);
    want = Expected(9, 800, 200, 2);
    ASSERT_GT(want.size(), 0u);
    EXPECT_EQ(back, (want.size() + 3) / 4 * 4);
    EXPECT_EQ(sramWords(0x5800, UInt32(want.size())), want);

    const UInt16 slow = SetShortFastTable(1);
    want = Expected(9, 510, 1000, 2);
    EXPECT_EQ(slow, (want.size() + 3) / 4 * 4);
    EXPECT_EQ(sramWords(0x5800, UInt32(want.size())), want);
}

TEST_F(CoreTest, FastTablesOfPeriodZeroAndOfNoEntries)
{
    start();
    // A period of 0 sets no speed limit: the whole curve, as a period too short to limit it.
    ASSERT_EQ(SetFastTable(0.01, 0), 512);
    const std::vector<uint16_t> whole = sramWords(0x5800, 512);
    ScanObj.WriteRegister(0x6A, 0);
    EXPECT_EQ(SetFastTable(0.0, 0), 512);
    EXPECT_EQ(sramWords(0x5800, 512), whole);
    EXPECT_EQ(reg(0x6A), 128);
    // A period so long that the curve's first speed already passes it: a table of no entries,
    // written with its count of 0, and the caller told so.
    EXPECT_EQ(SetFastTable(100.0, 0), 0);
    EXPECT_EQ(reg(0x6A), 0);
    ASSERT_EQ(SetFastTable(0.01, 1), 512);
    EXPECT_EQ(SetFastTable(-100.0, 1), 0);
    EXPECT_EQ(reg(0x6A), 0);
}

TEST_F(CoreTest, StartStopBackTableAt1600)
{
    start();
    ASSERT_EQ(ScanObj.SetTable1Steps(4), 1);
    UInt16 count = 0;
    ASSERT_EQ(WriteSSBackTable(2, &count), 1);
    std::vector<uint16_t> want = Expected(9, 510, 1000, 4);
    want.push_back(uint16_t(1000000.0 / 1000 / 0.375 / 4));
    while (want.size() % 4)
        want.push_back(want.back());
    EXPECT_EQ(count, want.size());
    const std::vector<uint16_t> table = sramWords(0x4800, 1020);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), table.begin()));
    for (size_t i = want.size(); i < 1020; ++i)
        ASSERT_EQ(table[i], want.back()) << i;
    EXPECT_EQ(reg(0x24), count / 4);
    EXPECT_EQ(WriteSSBackTable(0, &count), 0);  // 6400 dpi has no start-stop curve
}

TEST_F(CoreTest, RegistersAndChipMemory)
{
    start();
    EXPECT_EQ(GL_WriteRegister(0x2E, 0x5A), 1);
    EXPECT_EQ(reg(0x2E), 0x5A);
    UInt8 v = 0;
    EXPECT_EQ(GL_ReadRegister(0x2E, &v), 1);
    EXPECT_EQ(v, 0x5A);
    std::vector<UInt8> data(64);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = UInt8(i * 3);
    EXPECT_EQ(GL_WriteDRam(0x100, UInt32(data.size()), data.data()), 1);
    EXPECT_EQ(m_scanner->dram(2 * 0x100, 64), data);
    std::vector<UInt8> back(64);
    EXPECT_EQ(GL_ReadDRam(0x100, 64, back.data()), 1);
    EXPECT_EQ(back, data);
    EXPECT_EQ(GL_RamTest(), 1);
    int level = 7;
    EXPECT_EQ(ReadGPIO19(&level), 1);
    EXPECT_TRUE(level == 0 || level == 1);
    EXPECT_EQ(reg(0xA7) & 0x04, 0);
}

// A register the bus cannot reach fails the API, as a failed sequence of any other operation
// does: the stop of a scan made only of register writes still hears that the scanner is gone.
TEST_F(CoreTest, AnUnreachableRegisterFailsTheApi)
{
    start();
    Uapi_Ret = 1;
    m_scanner->unplug();
    UInt8 v = 0;
    EXPECT_EQ(GL_ReadRegister(0x2E, &v), 0);
    EXPECT_EQ(GL_GetReturnStatus(), 0);
    Uapi_Ret = 1;
    EXPECT_EQ(GL_WriteRegister(0x2E, 0x5A), 0);
    EXPECT_EQ(GL_GetReturnStatus(), 0);
    m_scanner->plugBack();
    Uapi_Ret = 1;
}
