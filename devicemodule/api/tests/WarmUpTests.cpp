// The lamp warm-up, the mark search and its file, the carriage-lock test at the first
// initialisation, the lamp commands, exposures and the gain law, over the scripted chip.

#include "devicemodule/api/tests/ScriptedChip.h"

#include <fstream>

namespace apitest {
namespace {

class WarmUpTest : public ScriptedTest {
protected:
    // Calls of SetTPUMode until it answers 1 (at most limit); the last status in *status.
    int warmUp(BookProbe& scan, int limit, UInt8* status)
    {
        tagTPUParameter p{};
        for (int call = 1; call <= limit; ++call) {
            const int result = scan.SetTPUMode(&p);
            *status = StatusOf(scan);
            if (result == 1 || *status != kDeviceWarmingUp)
                return call;
        }
        return -1;
    }
    // The lamp test's line reads (red, green, blue) for each pass, in turn.
    static void LampReads(std::function<std::array<UInt16, 3>(int pass)> levels)
    {
        Script().fill = [levels](const sUniScanParam& p, UInt32, UInt8* out) {
            ASSERT_EQ(p.width, 4500);
            ASSERT_EQ(p.xResolution, 1600);
            ASSERT_TRUE(p.flags & kScanFlagStationary);
            int pass = 0;
            for (const auto& s : Script().scans)
                pass += s.width == 4500;
            const auto v = levels(pass - 1);
            for (UInt32 i = 0; i < 4500; ++i)
                for (int c = 0; c < 3; ++c)
                    out[3 * i + c] = UInt8(i < 4400 ? v[c] / 2 : v[c]);  // the 100 brightest count
        };
    }
    void SetUp() override
    {
        ScriptedTest::SetUp();
        CBookScan::b_IsFindScanner = 1;
    }
};

TEST_F(WarmUpTest, SteadyBrightLampTakesFiveCalls)
{
    LampReads([](int) { return std::array<UInt16, 3>{150, 180, 150}; });
    BookProbe scan;
    UInt8 status = 0;
    EXPECT_EQ(warmUp(scan, 100, &status), 5);
    EXPECT_EQ(status, kDeviceOK);
    EXPECT_EQ(CBookScan::m_bIsWarmup, 1u);
    EXPECT_EQ(scan.m_WarmupState, CBookScan::kWarmedUp);
    // Lamp on at full luminance, front end at its defaults, carriage to the calibration position.
    EXPECT_EQ(State().lampOn[0], 1);
    EXPECT_EQ(State().luminanceEx, 400);
    EXPECT_EQ(Script().defaultsSet, 1);
    EXPECT_EQ(scan.m_CalibrationState, 1u);
}

TEST_F(WarmUpTest, LampsThatNeverSettleOrGiveNoLight)
{
    struct Case {
        const char* name;
        std::array<UInt16, 3> levels;
        int calls;
        UInt8 status;
    };
    // Green at 100: the count runs to 20 three times (two restarts), then on to 30, and the
    // warm-up ends without error: 21 + 19 + 29 passes beside steps 0, 1 and 7.
    // No light: passes with counts 0 to 10 go on, the one with count 11 stores 178.
    // Exactly 80/105/80 is not bright enough but not dim: 31 passes without a restart;
    // 79/104/79 is dim: the same run as green 100.
    for (const Case& c :
         {Case{"green 100", {150, 100, 150}, 72, kDeviceOK}, Case{"dark", {0, 0, 0}, 14, kDeviceNoLight},
          Case{"at the thresholds", {80, 105, 80}, 34, kDeviceOK}, Case{"dim", {79, 104, 79}, 72, kDeviceOK},
          Case{"seven", {7, 7, 7}, 14, kDeviceNoLight}}) {
        Script() = ScriptState{};
        State() = FakeChipState{};
        State().dummyOk = 1;
        CBookScan::m_bIsWarmup = 0;
        LampReads([&](int) { return c.levels; });
        BookProbe scan;
        UInt8 status = 0;
        EXPECT_EQ(warmUp(scan, 200, &status), c.calls) << c.name;
        EXPECT_EQ(status, c.status) << c.name;
        if (c.status == kDeviceNoLight) {
            // Abandoned: back to step 0, the carriage home.
            EXPECT_EQ(scan.m_WarmupState, 0u);
            EXPECT_EQ(scan.m_CalibrationState, 0u);
            EXPECT_EQ(Script().carriage, 0);
            EXPECT_EQ(CBookScan::m_bIsWarmup, 0u);
        }
    }
}

TEST_F(WarmUpTest, AWarmingLampIsSteadyOnceItsChangeFallsBelowTwoPercent)
{
    // 100, 150, 170, 175, 177: the pass reading 177 after 175 changes by 1.1 %.
    const UInt16 green[] = {100, 150, 170, 175, 177, 178};
    LampReads([&](int pass) {
        const UInt16 g = green[std::min(pass, 5)];
        return std::array<UInt16, 3>{g, g, g};
    });
    BookProbe scan;
    UInt8 status = 0;
    EXPECT_EQ(warmUp(scan, 100, &status), 2 + 5 + 1);
    EXPECT_EQ(status, kDeviceOK);
}

TEST_F(WarmUpTest, MarkSearchFindsTheEdgesAndKeepsThemInTheMarkFile)
{
    // Dark mark to the left of pixel 82 and above line 37 of the 400 dpi search.
    auto mark = [](int rowsWithEdge) {
        Script().fill = [rowsWithEdge](const sUniScanParam& p, UInt32 line, UInt8* out) {
            ASSERT_EQ(p.width, 175);
            ASSERT_EQ(p.lines, 100u);
            ASSERT_EQ(p.xResolution, 400);
            for (int px = 0; px < 175; ++px) {
                const bool inMark = px < 82 && line < 37;
                // Rows 4 to 7 of the horizontal search: only the rows in the mask see the edge.
                const bool flat = line >= 4 && line <= 7 && !(rowsWithEdge & (1 << (line - 4)));
                for (int c = 0; c < 3; ++c)
                    out[3 * px + c] = flat ? 30 : inMark ? 10 : 200;
            }
        };
    };
    mark(0xF);
    BookProbe scan;
    ASSERT_EQ(scan.MarkDetect(), 1);
    EXPECT_EQ(CBookScan::m_ViewLeft, 8 * 82 + 366);
    EXPECT_EQ(CBookScan::m_ViewTop, 8 * 37 + 1452);
    std::ifstream in(markFile(), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes, (std::vector<char>{0x03, char(0xFE), 0x06, char(0xD4)}));
    EXPECT_EQ(Script().gains.front(), (std::array<UInt8, 3>{214, 214, 214}));
    // The search's exposure is half as long again as the default of 400 dpi.
    EXPECT_DOUBLE_EQ(double(Script().scans.back().linePeriodMs), double(2.7f) * 1.5);

    // Rows without an edge add the position of the last row that had one (0 before any).
    mark(0x2);
    ASSERT_EQ(scan.MarkDetect(), 1);
    EXPECT_EQ(CBookScan::m_ViewLeft, 8 * ((0 + 82 + 82 + 82) / 4) + 366);

    // No edge: 177, the origin and the file stay.
    CBookScan::m_ViewLeft = 1000;
    Uniform({90, 90, 90});
    EXPECT_EQ(scan.MarkDetect(), 0);
    EXPECT_EQ(StatusOf(scan), kDeviceNoMark);
    EXPECT_EQ(CBookScan::m_ViewLeft, 1000);
    EXPECT_EQ(std::filesystem::file_size(markFile()), 4u);
}

TEST_F(WarmUpTest, FirstInitialisationTestsTheLockFindsTheMarkAndNeedsTheCarriageHome)
{
    CBookScan::b_IsFindScanner = 0;
    Script().fill = [](const sUniScanParam&, UInt32 line, UInt8* out) {
        for (int px = 0; px < 175; ++px)
            for (int c = 0; c < 3; ++c)
                out[3 * px + c] = px < 82 && line < 37 ? 10 : 200;
    };
    {
        BookProbe scan;
        EXPECT_EQ(scan.InitializeScanner(), 1);
        EXPECT_EQ(CBookScan::b_IsFindScanner, 1u);
        EXPECT_EQ(std::filesystem::file_size(markFile()), 4u);
        EXPECT_EQ(Script().carriage, 0);
        EXPECT_GE(Script().runs, 2);  // 1000 out, 300 back
    }
    // No edge found: the origin stays as it was and the initialisation goes on (177 is not
    // raised); the next start searches again.
    std::filesystem::remove(markFile());
    CBookScan::b_IsFindScanner = 0;
    CBookScan::m_ViewLeft = 1111;
    Uniform({90, 90, 90});
    {
        BookProbe scan;
        EXPECT_EQ(scan.InitializeScanner(), 1);
        EXPECT_EQ(CBookScan::b_IsFindScanner, 0u);
        EXPECT_EQ(CBookScan::m_ViewLeft, 1111);
        EXPECT_FALSE(std::filesystem::exists(markFile()));
    }
    // Locked at home: 179, no search.
    std::filesystem::remove(markFile());
    CBookScan::b_IsFindScanner = 0;
    Script().locked = true;
    Script().scans.clear();
    {
        BookProbe scan;
        EXPECT_EQ(scan.InitializeScanner(), 0);
        EXPECT_EQ(StatusOf(scan), kDeviceCarriageLocked);
        EXPECT_TRUE(Script().scans.empty());
    }
    // Held away from home: the lock test sees it away (free), the search runs, and the carriage
    // that never comes home gives 176; every wait for home is bounded.
    Script().carriage = 5000;
    {
        BookProbe scan;
        EXPECT_EQ(scan.InitializeScanner(), 0);
        EXPECT_EQ(StatusOf(scan), kDeviceNotAtHome);
        EXPECT_FALSE(Script().scans.empty());
    }
}

TEST_F(WarmUpTest, LampCommandsExposuresAndGainLaw)
{
    struct Code {
        double gain;
        UInt8 code;
    };
    for (Code c : {Code{0.5, 5}, Code{0.75, 5}, Code{1.0, 75}, Code{2.0, 179}, Code{7.1, 253}, Code{10, 253}}) {
        UInt8 code = 0;
        CBookScan::GetGainCode(c.gain, code);
        EXPECT_EQ(code, c.code) << c.gain;
    }
    double gain = 0;
    CBookScan::GetGainLevel(300, gain);
    EXPECT_NEAR(gain, 208.0 / 28, 1e-9);
    CBookScan::GetGainLevel(78, gain);
    EXPECT_NEAR(gain, 1.0146, 1e-4);

    BookProbe scan;
    struct Timeout {
        UInt8 mode, value;
        unsigned short set;
    };
    for (Timeout t : {Timeout{1, 255, 0}, Timeout{1, 100, 60}, Timeout{1, 30, 30}, Timeout{0, 200, 12}}) {
        scan.TestScanner(32, 0, t.mode, t.value);
        EXPECT_EQ(State().lampTimeout, t.set) << int(t.mode) << "/" << int(t.value);
    }
    // The lamp test on the low four bits; the film lamp needs the unit.
    EXPECT_EQ(scan.TestScanner(1, 0x12, 0, 0), 1);
    EXPECT_EQ(State().lampOn[1], 1);
    State().deviceStatus1 = 1;
    EXPECT_EQ(scan.TestScanner(1, 2, 0, 0), 0);
    EXPECT_EQ(StatusOf(scan), kDeviceNoFilmUnit);
    EXPECT_EQ(scan.TestScanner(1, 0, 0, 0), 1);
    EXPECT_EQ(State().lampOn, (std::array<int, 3>{0, 0, 0}));

    // 3200 dpi scans take the lamp duty; every other resolution full light.
    sUniScanParam p{};
    p.xResolution = 1600;
    scan.SetLampPWM(&p);
    EXPECT_EQ(State().luminanceEx, 400);
    p.xResolution = 3200;
    scan.SetLampPWM(&p);
    EXPECT_EQ(State().luminanceEx, 220);

    struct Exposure {
        int dpi;
        double ms;
        UInt8 lump;
    };
    for (Exposure e : {Exposure{66, 2.7, 4}, Exposure{67, 2.7, 4}, Exposure{200, 2.7, 4}, Exposure{800, 2.7, 4},
                       Exposure{1600, 5.4, 2}, Exposure{3200, 10.8, 1}, Exposure{133, 10.8, 1}}) {
        scan.SetDefaultExpoTime(e.dpi, &p);
        EXPECT_EQ(double(p.linePeriodMs), double(float(e.ms))) << e.dpi;
        EXPECT_EQ(double(p.channelTimesMs[2]), double(float(e.ms))) << e.dpi;
        EXPECT_EQ(p.speed, e.lump) << e.dpi;
    }
    double exposure, red, green, blue;
    scan.GerCurrectExpoTime(800, 1, exposure, red, green, blue);
    EXPECT_DOUBLE_EQ(exposure, 2.7 + 2.48085);
    EXPECT_DOUBLE_EQ(red, 5.4);
}

} // namespace
} // namespace apitest
