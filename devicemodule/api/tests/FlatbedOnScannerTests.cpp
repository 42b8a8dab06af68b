// The flatbed procedure on the virtual scanner through the chip driver and the real transport:
// the first initialisation and its mark file, the warm-up, the front-end and shading
// calibration with its files, and scans of the chart after shading, with the tone tables.
// (A carriage that stays away from home, 176, is shown over the scripted chip: here the chip
// driver's own bounded waits for the motor end the link first.) The device's clock moves a
// little at every look and jumps where a test lets time pass.

#include "devicemodule/api/tests/ChartLevels.h"
#include "devicemodule/api/tests/FlatbedOnScannerFixture.h"
#include "sim/Bed.h"

#include <cmath>

namespace apitest {
namespace {

TEST_F(FlatbedOnScannerTest, FirstInitialisationTestsTheLockAndKeepsTheMark)
{
    plugScanner();
    link();
    ASSERT_EQ(m_scan->InitializeScanner(), 1) << int(status());
    EXPECT_EQ(CBookScan::b_IsFindScanner, 1u);
    // The mark's right edge puts the origin on the glass's left edge; its bottom edge lies in
    // the line of the search whose middle first passes it.
    EXPECT_EQ(CBookScan::m_ViewLeft, UInt16(sim::kGlassLeftPixel));
    EXPECT_EQ(CBookScan::m_ViewTop, UInt16(std::lround(sim::kGlassTopInch * 3200)));
    const int y = (CBookScan::m_ViewTop - 1452) / 8;
    EXPECT_EQ(CBookScan::m_ViewTop, 8 * y + 1452);
    EXPECT_GT(y, 30);
    EXPECT_LT(y, 60);
    std::ifstream in(prefs("RHV5417S.dat"), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    const UInt16 top = CBookScan::m_ViewTop;
    EXPECT_EQ(bytes, (std::vector<char>{0x03, char(0xFE), char(top >> 8), char(top & 0xFF)}));
    EXPECT_EQ(m_engine->carriagePosition(), 0);

    // Locked: 179 before any search.
    std::filesystem::remove(prefs("RHV5417S.dat"));
    CBookScan::b_IsFindScanner = 0;
    m_scanner->setCarriageLocked(true);
    link();
    EXPECT_EQ(m_scan->InitializeScanner(), 0);
    EXPECT_EQ(status(), kDeviceCarriageLocked);
    EXPECT_FALSE(std::filesystem::exists(prefs("RHV5417S.dat")));

}

TEST_F(FlatbedOnScannerTest, WarmUpEndsWithTheLampSteady)
{
    initialised();
    // A lamp given time to warm before the test passes (five minutes: within its twelve-minute
    // time-out): step 0, step 1, two passes, 1001.
    UInt8 s = 0;
    EXPECT_EQ(warmUp(300, 0.1, &s), 5);
    EXPECT_EQ(s, kDeviceOK);
    EXPECT_EQ(CBookScan::m_bIsWarmup, 1u);

    // A cold tube (30 % light, time constant 20 s) read every 10 s.
    m_scan->m_pChip->SwitchLampPower(0, 0);
    pass(2000);  // cooled right down
    const int calls = warmUp(0.1, 10, &s);
    EXPECT_EQ(s, kDeviceOK);
    // Passes at 10, 20 ... 70 s: the one at 70 s is the first within 2 % of the one before.
    EXPECT_EQ(calls, 2 + 7 + 1);
    EXPECT_GT(m_scan->m_WarmupCount, 4u);
}

TEST_F(FlatbedOnScannerTest, FailedLampStopsTheWarmUpWith178)
{
    initialised();
    m_scanner->setLampFailed(sim::LampId::flatbed, true);
    UInt8 s = 0;
    EXPECT_EQ(warmUp(1, 1, &s), 2 + 12);
    EXPECT_EQ(s, kDeviceNoLight);
    EXPECT_EQ(m_scan->m_WarmupState, 0u);
    EXPECT_EQ(m_engine->carriagePosition(), 0);
}

TEST_F(FlatbedOnScannerTest, CalibrationConvergesAndItsFilesServeALaterScan)
{
    ready();
    ASSERT_EQ(m_scan->DoCalibration(0, 2, 0), 1) << int(status());
    for (const char* name : {"RHV5417A.shd", "RHV5417B.shd"})
        EXPECT_EQ(std::filesystem::file_size(prefs(name)), 344073u) << name;
    EXPECT_FALSE(std::filesystem::exists(prefs("RHV5417C.shd")));

    // The front end as calibrated for 800 dpi: the white strip's maximum near the gain target,
    // the dark reference pixels at a mean of 8.
    BookProbe& scan = *m_scan;
    m_engine->setCarriagePosition(0);
    UInt8 mn[3], mx[3], mean[3];
    sUniScanParam p = scan.m_ScanParam;
    scan.InitSimpleScanJob(64, 0, 28564, 1, 800, 800, p);
    p.width = 7150;
    p.flags |= kScanFlagStationary;
    std::vector<UInt8> line(size_t(p.width) * 3);
    m_scan->m_pChip->SwitchLampPower(0, 1);
    m_scan->m_pChip->SetAspGainCode(scan.m_GainCode);
    m_scan->m_pChip->SetAspOffset(scan.m_AfeOffset);
    scan.CalculateAndSetMotorTable(&p);
    scan.SimpleScan(line.data(), &p);
    CBookScan::GetMinMax<UInt8>(line.data(), p.width, &mn[0], &mn[1], &mn[2], &mx[0], &mx[1], &mx[2], &mean[0],
                                &mean[1], &mean[2]);
    // (About 92 at unit gain: the codes are well above the default 75.)
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(mx[c], 210, 12) << c;
        EXPECT_GT(scan.m_GainCode[c], 150) << c;
    }
    scan.InitSimpleScanJob(24, 0, 28600, 1, 800, 800, p);
    p.width = 500;
    p.flags |= kScanFlagStationary;
    scan.CalculateAndSetMotorTable(&p);
    scan.SimpleScan(line.data(), &p);
    CBookScan::GetMinMax<UInt8>(line.data(), 6, &mn[0], &mn[1], &mn[2], &mx[0], &mx[1], &mx[2], &mean[0], &mean[1],
                                &mean[2]);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(mean[c], 8, 1) << c;

    // Shading of the last class (800): white levels across the sensor's pixels, dark levels
    // smoothed and lowered by 256.
    const CShadingData& white = scan.m_WhiteShading;
    const CShadingData& dark = scan.m_DarkShading;
    for (int c = 0; c < 3; ++c) {
        const UInt16* w = white.m_ShadingData + c * 28672;
        const UInt16* d = dark.m_ShadingData + c * 28672;
        EXPECT_GT(w[3000], 40000) << c;
        EXPECT_LT(d[3000], 4000) << c;
        EXPECT_GT(w[3000], d[3000] + 30000) << c;
        const UInt16 targets[3] = {264, 260, 252};
        EXPECT_EQ(w[28671], targets[c]);
    }

    // A new procedure (as after a light-source change) finds and loads the file.
    m_scan = std::make_unique<BookProbe>();
    tagScanParameter r = Request(200, 200, 0, 1600, 25600, 1600);
    r.loadCalibration = 1;
    ASSERT_EQ(m_scan->SetScanParameter(&r), 1);
    UInt8 calibration = 9;
    m_scan->GetCalibrationStatus(&calibration);
    EXPECT_EQ(calibration, 0);
    std::filesystem::resize_file(prefs("RHV5417A.shd"), 1000);
    m_scan->GetCalibrationStatus(&calibration);
    EXPECT_EQ(calibration, 2);
}

TEST_F(FlatbedOnScannerTest, ChartScansMatchAfterShadingAndKeepTheToneTables)
{
    ready();
    ASSERT_EQ(m_scan->DoCalibration(0, 3, 200), 1) << int(status());
    // Half an inch of the grey steps, 8 inches across, at 200 dpi.
    tagScanParameter r = Request(200, 200, 0, 1600, 25600, 320);
    r.loadCalibration = 1;
    const UInt32 pixels = 1600, lines = 20;
    // 16-bit scans are compared by their high bytes.
    auto compare = [&](const std::vector<UInt8>& image, int bytes, bool invertRed) {
        std::vector<UInt8> high(image.size() / size_t(bytes));
        for (size_t i = 0; i < high.size(); ++i)
            high[i] = bytes == 1 ? image[i] : UInt8(reinterpret_cast<const UInt16*>(image.data())[i] >> 8);
        return ChartMatch(high, pixels, lines, 200, 0, 0.5, 6, invertRed);
    };
    EXPECT_GT(compare(scan(r, pixels * 3), 1, false), 0.97);

    // A red tone table that inverts: the chip applies it to 8-bit scans, the procedure to 16-bit.
    std::vector<UInt8> invert(2 * 65536);
    for (UInt32 i = 0; i < 65536; ++i) {
        invert[2 * i] = UInt8(65535 - i);
        invert[2 * i + 1] = UInt8((65535 - i) >> 8);
    }
    ASSERT_EQ(m_scan->SetSecondGamma(invert.data(), 1, 0), 1);
    EXPECT_GT(compare(scan(r, pixels * 3), 1, true), 0.97);
    r.bitsPerPixel = 48;
    EXPECT_GT(compare(scan(r, pixels * 6), 2, true), 0.97);
}

TEST_F(FlatbedOnScannerTest, ButtonsAreReadOnceAndTheSelfTestsRun)
{
    ready();
    tagsReadButtonIndex b{};
    m_scanner->setButtonsPressed(0x2);
    ASSERT_EQ(m_scan->ReadPushButton(&b), 1);
    EXPECT_EQ(b.pressed, 0x80);
    EXPECT_EQ(b.button, 2);
    ASSERT_EQ(m_scan->ReadPushButton(&b), 1);  // still held: not reported again
    EXPECT_EQ(b.pressed, 0);
    m_scanner->setButtonsPressed(0);
    ASSERT_EQ(m_scan->ReadPushButton(&b), 1);
    EXPECT_EQ(b.button, 0);

    EXPECT_EQ(m_scan->TestScanner(4, 0, 0, 0), 1) << int(status());
    EXPECT_EQ(m_engine->carriagePosition(), 0);
    EXPECT_EQ(m_scan->TestScanner(32, 0, 1, 255), 1);
    m_scanner->setCarriageLocked(true);
    EXPECT_EQ(m_scan->TestScanner(0, 0, 0, 0), 0);
    EXPECT_EQ(status(), kDeviceCarriageLocked);
}

} // namespace
} // namespace apitest
