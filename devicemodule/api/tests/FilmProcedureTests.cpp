// The film-unit procedure over the scripted chip: its light-source check, calibration position,
// motor tables and curves, exposures, the gains balanced, kept or applied from the gradation
// data at the start of scan, continued frames, and its calibration file and shading download.

#include "devicemodule/api/tests/FilmProbe.h"

#include <cmath>

namespace apitest {
namespace {

using Codes = std::array<UInt8, 3>;
using Slopes = std::vector<std::array<int, 5>>;

class FilmProcedureTest : public ScriptedTest {
protected:
    void SetUp() override
    {
        ScriptedTest::SetUp();
        Uniform({8, 8, 8});
    }
};

TEST_F(FilmProcedureTest, LightSourceCalibrationPositionAndMotorTables)
{
    FilmProbe scan;
    State().deviceStatus1 = 1;
    tagTPUParameter light{};
    EXPECT_EQ(scan.SetTPUMode(&light), 0);
    EXPECT_EQ(StatusOf(scan), kDeviceNoFilmUnit);
    EXPECT_TRUE(State().lampSwitches.empty());

    // m_ViewTop 1750 + 1260 steps from home, where the holder's clear window lies.
    EXPECT_EQ(scan.GoTOCalPos(), 1);
    EXPECT_EQ(Script().carriage, 1750 + 1260);
    EXPECT_EQ(scan.m_CalibrationState, 1u);
    tagDirectionControl d{};
    EXPECT_EQ(scan.GetCarriagePosition(&d), 1);
    EXPECT_EQ(d.awayFromHome, 1);
    Script().carriage = 0;
    scan.GetCarriagePosition(&d);
    EXPECT_EQ(d.awayFromHome, 0);

    const Slopes goHome = {{1, 3, 0, 2, 512}, {-1, 3, 0, 2, 512}, {-2, 4, 1, 2, 72}};
    const Slopes quietGoHome = {{1, 4, 1, 4, 512}, {-2, 4, 1, 4, 310}, {-1, 4, 1, 4, 512}};
    struct Case {
        std::function<int()> call;
        Slopes slopes;
    };
    for (const Case& c : {Case{[&] { return scan.SetGoHomeMotorTable(); }, goHome},
                          Case{[&] { return scan.SetSlientGoHomeMotorTable(); }, quietGoHome},
                          Case{[&] { return scan.SetSlientFastMotorTable(); }, {{1, 4, 1, 4, 512}}},
                          Case{[&] { return scan.SetShadingCalGoHomeMotorTable(); },
                               {{1, 6, 0, 2, 100}, {-1, 6, 0, 2, 100}}},
                          Case{[&] { scan.m_Quiet = 1; return scan.SetGoHomeMotorTable(); }, quietGoHome}}) {
        Script().slopes.clear();
        EXPECT_EQ(c.call(), 1);
        EXPECT_EQ(Script().slopes, c.slopes);
    }
}

TEST_F(FilmProcedureTest, FilmCurveByFinalLineRate)
{
    struct Case {
        UInt16 y;
        double exposure;  // ms: the rate is 1000 / exposure x 1600 / y
        std::array<int, 4> curve;
    };
    for (UInt8 lamp : {UInt8(1), UInt8(2)})
        for (const Case& c : {Case{1600, 0.1, {1, 0, 2, 840}}, Case{1600, 1000.0 / 6950, {1, 0, 2, 840}},
                              Case{1600, 0.2, {2, 0, 2, 840}}, Case{1600, 1000.0 / 3000, {3, 0, 2, 512}},
                              Case{1600, 1000.0 / 1500, {4, 2, 4, 840}}, Case{1600, 1000.0 / 1000, {5, 2, 2, 512}},
                              Case{200, 8, {5, lamp == 1 ? 1 : 2, 2, 512}}, Case{1600, 1000.0 / 380, {5, 1, 2, 512}},
                              Case{1600, 1000.0 / 375, {5, 0, 4, 512}}, Case{1600, 10, {6, 2, 4, 512}},
                              Case{1600, 1000.0 / 51, {7, 3, 4, 512}}}) {
            FilmProbe scan;
            scan.m_LampSelector = lamp;
            sUniScanParam p{};
            p.yResolution = c.y;
            p.linePeriodMs = c.exposure;
            Script().slopes.clear();
            scan.CalculateAndSetMotorTable(&p);
            ASSERT_EQ(Script().slopes.size(), 1u);
            const auto& s = Script().slopes[0];
            EXPECT_EQ(s[0], c.y);
            EXPECT_EQ((std::array<int, 4>{s[1], s[2], s[3], s[4]}), c.curve) << c.y << " " << c.exposure;
        }
}

TEST_F(FilmProcedureTest, ExposuresLampAndAdjustTG)
{
    struct Case {
        int dpi;
        float exposure;
        UInt8 lump;
    };
    for (const Case& c : {Case{66, 10.8f, 1}, Case{67, 10.8f, 1}, Case{200, 5.4f, 4}, Case{400, 5.4f, 4},
                          Case{800, 5.4f, 4}, Case{1600, 10.8f, 2}, Case{3200, 10.8f, 1}, Case{2400, 10.8f, 1}}) {
        FilmProbe scan;
        sUniScanParam p{};
        scan.SetDefaultExpoTime(c.dpi, &p);
        EXPECT_EQ(double(p.linePeriodMs), double(c.exposure)) << c.dpi;
        EXPECT_EQ(double(p.channelTimesMs[2]), double(c.exposure)) << c.dpi;
        EXPECT_EQ(p.speed, c.lump) << c.dpi;
        sUniScanParam q{};
        q.xResolution = 3200;
        EXPECT_EQ(scan.SetLampPWM(&q), 1);
        EXPECT_EQ(State().luminanceEx, 400);
    }
    sUniScanParam p{};
    p.linePeriodMs = 10;
    for (int c = 0; c < 3; ++c)
        p.channelTimesMs[c] = 10;
    EXPECT_EQ(CFAUScan::AdjustTG(3200, p), 0);
    EXPECT_EQ(double(p.linePeriodMs), 10);
    p.channelTimesMs[2] = 5;
    EXPECT_EQ(CFAUScan::AdjustTG(2400, p), 1);
    EXPECT_EQ(double(p.linePeriodMs), 10 + 5.400000095367432);
    p.linePeriodMs = 10;
    EXPECT_EQ(CFAUScan::AdjustTG(3200, p), 1);
    EXPECT_EQ(double(p.linePeriodMs), 10 + 10.800000190734863);
    p.linePeriodMs = 10;
    EXPECT_EQ(CFAUScan::AdjustTG(1600, p), 1);
    EXPECT_EQ(double(p.linePeriodMs), 10 + 10.800000190734863);
}

// Gain codes of exact levels: 208 / (283 - code).
constexpr UInt8 kLevel1 = 75, kLevel2 = 179, kLevel3_25 = 219, kLevel4 = 231, kLevel6_5 = 251;

TEST_F(FilmProcedureTest, PreviewBalancesOrKeepsTheGains)
{
    struct Case {
        UInt8 kind;
        Codes before, after;
        std::array<UInt16, 3> words;
    };
    for (const Case& c : {Case{1, {kLevel1, kLevel2, kLevel4}, {kLevel1, kLevel2, kLevel4}, {4096, 8192, 16384}},
                          // All above 2: the divisor stops at 2.
                          Case{5, {kLevel4, kLevel4, kLevel6_5}, {kLevel2, kLevel2, kLevel3_25}, {8192, 8192, 13312}},
                          Case{1, {kLevel2, kLevel4, kLevel2}, {kLevel1, kLevel2, kLevel1}, {4096, 8192, 4096}},
                          Case{0, {kLevel2, kLevel4, kLevel6_5}, {kLevel2, kLevel4, kLevel6_5}, {8192, 16384, 26624}},
                          Case{4, {kLevel1, kLevel1, kLevel2}, {kLevel1, kLevel1, kLevel2}, {4096, 4096, 8192}}}) {
        Script().gains.clear();
        FilmProbe scan;
        scan.m_LightSource.filmKind = c.kind;
        scan.m_Scanning = 1;
        SetFilmRequest(scan, 1600, 0, 0);
        std::copy(c.before.begin(), c.before.end(), scan.m_GainCode);
        ASSERT_EQ(scan.StartScan(), 1);
        EXPECT_EQ(Codes(std::to_array(scan.m_GainCode)), c.after) << int(c.kind);
        EXPECT_EQ(Script().gains.front(), c.after) << int(c.kind);
        for (int w = 0; w < 3; ++w) {
            EXPECT_EQ(scan.m_AgSet.words[8 + w], c.words[size_t(w)]) << int(c.kind) << " word " << 8 + w;
            EXPECT_EQ(scan.m_AgSet.words[18 + w], 4096);
        }
        EXPECT_EQ(scan.m_AgSet.words[2], 4096);
        tagsAgData used{};
        scan.GetAGData(&used);
        EXPECT_EQ(std::memcmp(&used, &scan.m_AgSet, sizeof used), 0);
        EXPECT_EQ(double(scan.m_ScanParam.linePeriodMs), double(10.8f));
    }
    // Another kind leaves gains and records alone.
    Script().gains.clear();
    FilmProbe other;
    other.m_LightSource.filmKind = 2;
    SetFilmRequest(other, 1600, 0, 0);
    const tagsAgData before = other.m_AgSet;
    other.StartScan();
    EXPECT_EQ(std::memcmp(&before, &other.m_AgSet, sizeof before), 0);
    EXPECT_TRUE(Script().gains.empty());
}

TEST_F(FilmProcedureTest, FinalScanAppliesTheGradationGains)
{
    FilmProbe scan;
    scan.m_Scanning = 1;
    SetFilmRequest(scan, 1600, 0, 1);
    tagsAgData ag{};
    scan.initAG(&ag);
    ag.words[18] = 8192;
    ag.words[19] = 4096;
    ag.words[20] = 2048;
    ag.words[8] = 8192;   // gain 2: code 179
    ag.words[9] = 4096;   // 1: 75
    ag.words[10] = 16384; // 4: 231
    scan.SetAGData(&ag);
    ASSERT_EQ(scan.StartScan(), 1);
    const double e = double(10.8f);
    EXPECT_EQ(double(scan.m_ScanParam.channelTimesMs[0]), 2 * e);
    EXPECT_EQ(double(scan.m_ScanParam.channelTimesMs[1]), e);
    EXPECT_EQ(double(scan.m_ScanParam.channelTimesMs[2]), e / 2);
    EXPECT_EQ(double(scan.m_ScanParam.linePeriodMs), 2 * e + double(10.8f));
    EXPECT_EQ(Script().gains.front(), (Codes{179, 75, 231}));
    EXPECT_EQ(Codes(std::to_array(scan.m_GainCode)), (Codes{0x4E, 0x4E, 0x4E}));  // its own stay
}

TEST_F(FilmProcedureTest, AnAllZeroGradationRecordFallsBackToTheMeasuredGains)
{
    // A preview balances (kind 1) and measures; the framework then sends a record of zeros.
    FilmProbe scan;
    scan.m_LightSource.filmKind = 1;
    scan.m_Scanning = 1;
    SetFilmRequest(scan, 800, 0, 0);
    std::copy_n(std::array<UInt8, 3>{kLevel2, kLevel4, kLevel2}.data(), 3, scan.m_GainCode);
    scan.StartScan();
    tagsAgData zero{};
    scan.SetAGData(&zero);
    SetFilmRequest(scan, 800, 0, 1);
    Script().gains.clear();
    ASSERT_EQ(scan.StartScan(), 1);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(double(scan.m_ScanParam.channelTimesMs[c]), double(5.4f));
    EXPECT_EQ(double(scan.m_ScanParam.linePeriodMs), double(5.4f));
    EXPECT_EQ(Script().gains.front(), (Codes{kLevel1, kLevel2, kLevel1}));

    // Without a measured record either, unit gains.
    FilmProbe fresh;
    fresh.m_AgUsed = zero;
    fresh.SetAGData(&zero);
    SetFilmRequest(fresh, 800, 0, 1);
    Script().gains.clear();
    fresh.StartScan();
    EXPECT_EQ(double(fresh.m_ScanParam.channelTimesMs[0]), double(5.4f));
    EXPECT_EQ(Script().gains.front(), (Codes{kLevel1, kLevel1, kLevel1}));
}

TEST_F(FilmProcedureTest, ContinuedFramesKeepOffsetsAndShading)
{
    FilmProbe scan;
    scan.m_Scanning = 1;  // as SetTPUMode leaves it
    SetFilmRequest(scan, 1600, 1);
    ASSERT_EQ(scan.StartScan(), 1);
    EXPECT_EQ(scan.m_Continued, 1u);
    const int offsetScans = OffsetScans();
    EXPECT_GT(offsetScans, 0);
    EXPECT_EQ(Script().shading.size(), 2u);
    EXPECT_EQ(scan.m_CalibrationState, 1u);
    EXPECT_TRUE(scan.m_ScanParam.flags & kScanFlagGoHome);
    EXPECT_EQ(scan.m_FirstRead, 1u);
    Script().carriage = 9000;
    ASSERT_EQ(scan.StopScan(), 1);
    EXPECT_EQ(Script().carriage, 9000);  // kept for the next frame

    // Next frame, no SetTPUMode: continued.
    SetFilmRequest(scan, 1600, 1);
    ASSERT_EQ(scan.StartScan(), 1);
    EXPECT_EQ(OffsetScans(), offsetScans);
    EXPECT_EQ(Script().shading.size(), 2u);
    scan.StopScan();

    // The last frame goes with keep-carriage 0: its stop clears continued and goes home.
    SetFilmRequest(scan, 1600, 0);
    ASSERT_EQ(scan.StartScan(), 1);
    EXPECT_EQ(OffsetScans(), offsetScans);
    scan.StopScan();
    EXPECT_EQ(scan.m_Continued, 0u);
    EXPECT_EQ(Script().carriage, 0);

    // Motor moving away from home at the start: wait, then go on.
    State().motorMoving = 1;
    Script().carriage = 0;
    scan.m_Scanning = 1;
    SetFilmRequest(scan, 1600, 0);
    EXPECT_EQ(scan.StartScan(), 1);
    State().motorMoving = 0;
    State().apiReturn = 0;
    EXPECT_EQ(scan.StartScan(), 0);
    EXPECT_EQ(StatusOf(scan), kDeviceFailure);
}

// A continued frame starts from wherever the carriage stands: the frame's top (counted from the
// calibration position) is where the carriage stands plus the feed sent, and a carriage past it
// or too close to it goes back, never forward, to the run-up of 1000 steps before it.
TEST_F(FilmProcedureTest, ContinuedFrameStartsFromTheCarriageAtItsTop)
{
    const int origin = CBookScan::m_ViewTop + CBookScan::kFilmCalibrationSteps;
    constexpr UInt16 kTop = 6000;  // a film area top of 7260
    struct Case {
        int carriage;
        int feed;  // the top sent to the chip
    };
    for (const Case& c : {Case{2000, origin + kTop - 2000}, Case{origin + kTop - 400, 1000},
                          Case{origin + kTop, 1000}, Case{origin + kTop + 3000, 1000}}) {
        FilmProbe scan;
        scan.m_Continued = 1;
        Script().carriage = c.carriage;
        Script().scans.clear();
        sUniScanParam p = scan.m_ScanParam;
        p.top = kTop;
        ASSERT_EQ(scan.Scan(&p), 1);
        ASSERT_EQ(Script().scans.size(), 1u);
        EXPECT_EQ(Script().scans.back().top, c.feed) << c.carriage;
        EXPECT_EQ(Script().carriage + Script().scans.back().top, origin + kTop) << c.carriage;
    }
}

class FilmCalibrationTest : public FilmProcedureTest {
protected:
    void SetUp() override
    {
        FilmProcedureTest::SetUp();
        // Dark scans (lamp off, carriage still) 100; white 1000 + pixel % 5; the front end's scans 8-bit.
        Script().fill = [](const sUniScanParam& p, UInt32, UInt8* out) {
            const bool dark = p.flags & kScanFlagStationary;
            for (UInt32 i = 0; i < p.width; ++i)
                for (int k = 0; k < 3; ++k) {
                    if (p.bitsPerSample == 16)
                        reinterpret_cast<UInt16*>(out)[3 * i + k] = UInt16(dark ? 100 : 1000 + i % 5);
                    else
                        out[3 * i + k] = p.width == 500 ? 8 : 160;
                }
        };
    }
};

TEST_F(FilmCalibrationTest, RunWritesFileMAtTheFilmClassAndTheStartLoadsIt)
{
    FilmProbe scan;
    scan.m_Scanning = 1;
    SetFilmRequest(scan, 800);
    ASSERT_EQ(scan.DoCalibration(1, 3, 800), 1);
    // Scanning: class 3200, whatever the value; the white spans the film window.
    ASSERT_TRUE(std::filesystem::exists(prefsFile("RHV5417M.shd")));
    EXPECT_EQ(std::filesystem::file_size(prefsFile("RHV5417M.shd")), 344073u);
    EXPECT_EQ(scan.m_WhiteShading.m_iShadingRes, 3200);
    EXPECT_EQ(scan.m_WhiteShading.m_ShadingData[9500], 1000);
    EXPECT_EQ(scan.m_WhiteShading.m_ShadingData[9499], 0);
    EXPECT_EQ(scan.m_WhiteShading.m_ShadingData[CShadingData::kTargetEntry], 240);
    for (const char* other : {"RHV5417A.shd", "RHV5417B.shd", "RHV5417C.shd"})
        EXPECT_FALSE(std::filesystem::exists(prefsFile(other)));
    // A continued frame calibrates the caller's class.
    scan.m_Scanning = 0;
    scan.m_Continued = 1;
    SetFilmRequest(scan, 800, 1);
    scan.DoCalibration(1, 3, 1600);
    EXPECT_EQ(scan.m_WhiteShading.m_iShadingRes, 1600);

    // Another object finds it at the start of scan and downloads white - dark, resampled to
    // 800 dpi, plus a fresh dark.
    FilmProbe next;
    next.m_Scanning = 1;
    SetFilmRequest(next, 800);
    UInt8 status = 0xEE;
    next.m_LightSource.film = 1;
    next.GetCalibrationStatus(&status);
    EXPECT_EQ(status, 2);  // the film looks for M only when asked to load
    SetFilmRequest(next, 800, 0, 2, 1);
    next.GetCalibrationStatus(&status);
    EXPECT_EQ(status, 0);
    Script().shading.clear();
    ASSERT_EQ(next.StartScan(), 1);
    ASSERT_EQ(Script().shading.size(), 2u);
    const auto& white = Script().shading[1];
    EXPECT_EQ(white.kind, 1);
    EXPECT_EQ(white.count, 28672 / 4);
    // Download entry i + 2 = mean of data 4i and 4i + 2 (at 1600 the white was measured every
    // second pixel): the 1600 dpi white data 1000 + p % 5 less the dark 100, plus the fresh dark 100.
    const int i = 2400;
    const int p0 = 4 * i - 4750, p2 = p0 + 2;
    EXPECT_EQ(white.planes[size_t(i + 2)], (1000 + p0 % 5 - 100 + 1000 + p2 % 5 - 100) / 2 + 100);
    EXPECT_EQ(white.planes[CShadingData::kTargetEntry], 240);
    EXPECT_EQ(Script().shading[0].count, 28600);
}

TEST_F(FilmCalibrationTest, ShadingDownloadedTwiceTakesTheDarkOffOnce)
{
    FilmProbe scan;
    scan.m_Scanning = 1;
    SetFilmRequest(scan, 3200);
    scan.DoCalibration(1, 3, 0);
    std::filesystem::remove(prefsFile("RHV5417M.shd"));  // nothing to load again
    scan.SetShadingData(3200);
    scan.SetShadingData(3200);
    ASSERT_EQ(Script().shading.size(), 4u);
    EXPECT_EQ(Script().shading[1].planes[9600], Script().shading[3].planes[9600]);
    EXPECT_EQ(Script().shading[3].planes[9600], 1000 + (9600 - 9500) % 5 - 100 + 100);
}

} // namespace
} // namespace apitest
