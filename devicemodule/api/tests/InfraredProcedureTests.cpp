// The infrared procedure over the scripted chip: its light-source selection without warm-up,
// doubled exposures, the start of scan with its files D, E and F, a new object that holds no
// shading yet, its calibration runs, and the lamps handed back at the stop.

#include "devicemodule/api/tests/FilmProbe.h"

namespace apitest {
namespace {

using Codes = std::array<UInt8, 3>;

class InfraredProcedureTest : public ScriptedTest {
protected:
    void SetUp() override
    {
        ScriptedTest::SetUp();
        Script().fill = [](const sUniScanParam& p, UInt32, UInt8* out) {
            const bool dark = p.flags & kScanFlagStationary;
            for (UInt32 i = 0; i < p.width; ++i)
                for (int k = 0; k < 3; ++k) {
                    if (p.bitsPerSample == 16)
                        reinterpret_cast<UInt16*>(out)[3 * i + k] = UInt16(dark ? 300 : 30000);
                    else
                        out[3 * i + k] = p.width == 500 ? 8 : 100;
                }
        };
    }
    // A calibration file of known front-end settings.
    void writeFile(const char* name, Codes gains)
    {
        InfraredProbe maker;
        std::copy(gains.begin(), gains.end(), maker.m_GainCode);
        maker.m_WhiteShading.m_ShadingData[5000] = 4321;
        ASSERT_TRUE(std::filesystem::create_directories(prefsFile("x").parent_path()) ||
                    std::filesystem::exists(prefsFile("x").parent_path()));
        const int cls = std::string(name) == "RHV5417D.shd" ? 800 : std::string(name) == "RHV5417E.shd" ? 1600 : 3200;
        ASSERT_EQ(maker.SaveCalibrationData(cls), 1);
        ASSERT_TRUE(std::filesystem::exists(prefsFile(name)));
    }
};

TEST_F(InfraredProcedureTest, LightSourceSelectionWithoutWarmUp)
{
    InfraredProbe scan;
    tagTPUParameter light{};
    light.film = 1;
    light.infrared = 1;
    State().motorMoving = 1;
    Script().carriage = 500;
    EXPECT_EQ(scan.SetTPUMode(&light), 0);
    EXPECT_EQ(StatusOf(scan), kDeviceMotorMoving);
    // Moving, but at home: selected.
    Script().carriage = 0;
    EXPECT_EQ(scan.SetTPUMode(&light), 1);
    EXPECT_EQ(State().lampOn[2], 1);
    EXPECT_EQ(State().luminanceEx, 400);
    EXPECT_EQ(scan.m_LightSource.unitAttached, 1);
    EXPECT_EQ(scan.m_Scanning, 1u);
    EXPECT_EQ(scan.m_WarmupState, 0u);
    EXPECT_EQ(CBookScan::m_bIsWarmup, 0u);
    State().motorMoving = 0;
    State().deviceStatus1 = 1;
    EXPECT_EQ(scan.SetTPUMode(&light), 0);
    EXPECT_EQ(StatusOf(scan), kDeviceNoFilmUnit);
    EXPECT_EQ(scan.m_LampSelector, 2);
    EXPECT_EQ(scan.m_GainTarget, 120u);
    EXPECT_EQ(scan.m_WhiteTarget[1], 190u);
}

TEST_F(InfraredProcedureTest, DoubledExposures)
{
    struct Case {
        int dpi;
        double exposure;
        UInt8 lump;
    };
    for (const Case& c : {Case{66, 2 * double(5.4f), 4}, Case{200, 2 * double(5.4f), 4}, Case{800, 2 * double(5.4f), 4},
                          Case{1600, 2 * double(10.8f), 2}, Case{3200, 2 * double(10.8f), 1},
                          Case{2400, 2 * double(5.4f), 4}}) {
        InfraredProbe scan;
        sUniScanParam p{};
        scan.SetDefaultExpoTime(c.dpi, &p);
        EXPECT_EQ(double(p.linePeriodMs), c.exposure) << c.dpi;
        EXPECT_EQ(double(p.channelTimesMs[1]), c.exposure) << c.dpi;
        EXPECT_EQ(p.speed, c.lump) << c.dpi;
    }
}

TEST_F(InfraredProcedureTest, StartAt1600LoadsFileEAndKeepsItsFrontEnd)
{
    writeFile("RHV5417E.shd", {90, 91, 92});
    InfraredProbe scan;
    scan.m_Scanning = 1;
    SetFilmRequest(scan, 1600, 0, 2, 1);
    scan.m_LightSource.film = 1;
    scan.m_LightSource.infrared = 1;
    UInt8 status = 0xEE;
    scan.GetCalibrationStatus(&status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(scan.StartScan(), 1);
    const double e = 2 * double(10.8f);
    EXPECT_EQ(double(scan.m_ScanParam.linePeriodMs), e);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(double(scan.m_ScanParam.channelTimesMs[c]), e);
    EXPECT_EQ(scan.m_ScanParam.speed, 2);
    for (int w : {18, 19, 20})
        EXPECT_EQ(scan.m_AgSet.words[w], 8192);
    EXPECT_EQ(Script().gains.back(), (Codes{90, 91, 92}));
    ASSERT_EQ(Script().shading.size(), 2u);
    EXPECT_EQ(Script().shading[1].planes[5000], 4321);  // as measured, not resampled
    EXPECT_EQ(Script().shading[1].count, 28672);
    EXPECT_EQ(OffsetScans(), 0);  // the stored offsets, no calibration
    EXPECT_EQ(scan.m_CalibrationState, 1u);
    EXPECT_TRUE(scan.m_ScanParam.flags & kScanFlagGoHome);
}

TEST_F(InfraredProcedureTest, ANewObjectWithoutLoadLoadsOrCalibratesFirst)
{
    // With file D there, a new object loads it though the request does not ask.
    writeFile("RHV5417D.shd", {60, 61, 62});
    {
        InfraredProbe scan;
        scan.m_Scanning = 1;
        SetFilmRequest(scan, 800);
        ASSERT_EQ(scan.StartScan(), 1);
        EXPECT_EQ(Script().shading[1].planes[5000], 4321);
        EXPECT_EQ(Script().gains.back(), (Codes{60, 61, 62}));
    }
    // Without a file, it calibrates the scan's class and keeps it in its file.
    Script().shading.clear();
    InfraredProbe scan;
    scan.m_Scanning = 1;
    SetFilmRequest(scan, 1600);
    ASSERT_EQ(scan.StartScan(), 1);
    EXPECT_TRUE(std::filesystem::exists(prefsFile("RHV5417E.shd")));
    ASSERT_EQ(Script().shading.size(), 2u);
    EXPECT_EQ(Script().shading[1].planes[9500 / 2], 30000);
    // Once it holds a calibration, later starts download that.
    std::filesystem::remove(prefsFile("RHV5417E.shd"));
    Script().shading.clear();
    scan.StartScan();
    EXPECT_FALSE(std::filesystem::exists(prefsFile("RHV5417E.shd")));
    EXPECT_EQ(Script().shading[1].planes[9500 / 2], 30000);
}

TEST_F(InfraredProcedureTest, CalibrationRunsAndTheirFiles)
{
    struct Case {
        UInt8 kind;
        UInt16 value, scanDpi;
        std::vector<const char*> files;
    };
    for (const Case& c : {Case{3, 800, 1600, {"RHV5417E.shd"}}, Case{2, 0, 400, {"RHV5417E.shd", "RHV5417D.shd"}},
                          Case{1, 3200, 400, {"RHV5417F.shd"}}, Case{1, 67, 3200, {"RHV5417D.shd"}}}) {
        std::filesystem::remove_all(prefsFile("x").parent_path());
        InfraredProbe scan;
        scan.m_Scanning = 1;
        SetFilmRequest(scan, c.scanDpi);
        State().apiReturn = 1;
        EXPECT_EQ(scan.DoCalibration(2, c.kind, c.value), 1);
        for (const char* name : {"RHV5417D.shd", "RHV5417E.shd", "RHV5417F.shd", "RHV5417M.shd"}) {
            const bool wanted = std::find_if(c.files.begin(), c.files.end(), [&](const char* f) {
                                    return std::string(f) == name;
                                }) != c.files.end();
            EXPECT_EQ(std::filesystem::exists(prefsFile(name)), wanted) << int(c.kind) << " " << name;
        }
    }
    // A continued frame is not calibrated; a chip that fails (it reads no light) fails the
    // calibration rather than keeping one of the dark.
    std::filesystem::remove_all(prefsFile("x").parent_path());
    InfraredProbe scan;
    SetFilmRequest(scan, 800, 1);
    Script().scans.clear();
    EXPECT_EQ(scan.DoCalibration(2, 3, 0), 1);
    EXPECT_TRUE(Script().scans.empty());
    EXPECT_FALSE(std::filesystem::exists(prefsFile("RHV5417D.shd")));
    State().apiReturn = 0;
    scan.m_Scanning = 1;
    EXPECT_EQ(scan.DoCalibration(2, 3, 0), 0);
    EXPECT_FALSE(std::filesystem::exists(prefsFile("RHV5417D.shd")));
}

TEST_F(InfraredProcedureTest, StopHandsTheFilmLampBack)
{
    InfraredProbe scan;
    State().lampOn = {0, 0, 1};
    SetFilmRequest(scan, 800);
    EXPECT_EQ(scan.StopScan(), 1);
    EXPECT_EQ(State().lampOn[2], 0);
    EXPECT_EQ(State().lampOn[1], 1);
    EXPECT_EQ(State().lampSwitches, (std::vector<int>{20, 11}));
    // A chip failure at the stop (the scanner gone after the last line) is the stop's failure.
    State().apiReturn = 0;
    EXPECT_EQ(scan.StopScan(), 0);
}

} // namespace
} // namespace apitest
