// Front-end gain and offset calibration, white and dark shading with the dark smoothing and the
// shading sets' arithmetic, calibration runs and the calibration files, over the scripted chip.

#include "devicemodule/api/tests/ScriptedChip.h"

#include <fstream>
#include <functional>

namespace apitest {
namespace {

using Codes = std::array<UInt8, 3>;

class FrontEndTest : public ScriptedTest {};

TEST_F(FrontEndTest, GainCodesFromTheWhiteStripMaxima)
{
    // Maxima are 8-bit levels per channel. A first maximum of 255 may be clipped, so it calls for
    // a second scan at a lower gain, and second is what that scan shows.
    struct Case {
        const char* name;
        UInt32 target;
        std::array<UInt16, 3> first, second;  // maxima at unit gain, then at code 50
        Codes codes;
    };
    for (const Case& c : {
             // Without a retry the codes follow 283 - 208 / gain, where the gain is target /
             // maximum. A gain of 1 gives 75 and 210 / 105 = 2 gives 179; 120 / 200 = 0.6 would
             // come to about -63 and is held at 0. A channel that reads 0 gets the highest code,
             // 255.
             Case{"unit", 210, {210, 210, 210}, {}, {75, 75, 75}},
             Case{"double", 210, {105, 105, 105}, {}, {179, 179, 179}},
             Case{"saturated", 210, {255, 100, 100}, {200, 100, 100}, {60, 171, 171}},
             Case{"infrared low", 120, {200, 200, 200}, {}, {0, 0, 0}},
             Case{"one channel dark", 210, {210, 0, 210}, {}, {75, 255, 75}},
             // The ceiling is not reduced with the measured gains: still no signal, still 255.
             Case{"dark after the retry", 210, {255, 0, 100}, {200, 0, 100}, {60, 255, 171}},
         }) {
        // The script records every gain code and scan, so it starts afresh for each case; front()
        // and back() below would otherwise reach into the case before.
        Script() = ScriptState{};
        int scans = 0;
        // The counter goes up with each call of fill, so it equals the number of scans as long as
        // a gain scan is filled in one call.
        Script().fill = [&](const sUniScanParam& p, UInt32, UInt8* out) {
            const auto& m = scans++ == 0 ? c.first : c.second;
            // All other pixels hold a third of the maximum, so a calibration that took the mean or
            // looked at the wrong pixels would arrive at other codes.
            for (UInt32 i = 0; i < p.width; ++i)
                for (int k = 0; k < 3; ++k)
                    out[3 * i + k] = UInt8(i == 100 ? m[k] : m[k] / 3);  // the maximum at one pixel
        };
        BookProbe scan;
        scan.m_GainTarget = c.target;
        Codes codes{};
        EXPECT_EQ(scan.AFEGainCalibration(1600, codes.data()), 1) << c.name;
        EXPECT_EQ(codes, c.codes) << c.name;
        EXPECT_EQ(Script().gains.back(), c.codes) << c.name;
        // 14300 is half of the 28600 pixels scanned at 3200; at 800 it is a quarter, 7150.
        EXPECT_EQ(Script().scans.front().width, 14300) << c.name;
        EXPECT_EQ(scans, c.first[0] == 255 ? 2 : 1) << c.name;
        if (scans == 2) {
            // Before the retry all three channels go to code 50, although red alone was clipped.
            // The retry also keeps the registers the first scan set up.
            EXPECT_EQ(Script().gains.front(), (Codes{50, 50, 50}));
            EXPECT_TRUE(Script().scans.back().flags & kScanFlagKeepRegisters);
        }
    }
}

// A level of 7 in all three channels counts as no light, unlike the single dark channel above,
// which still calibrates. The failure has to leave the caller's codes as they were and send
// nothing to the chip.
TEST_F(FrontEndTest, NoLightGivesStatus178AndSendsNoCodes)
{
    Uniform({7, 7, 7});
    BookProbe scan;
    // Three different values, so that a partial write or a cleared array would show.
    Codes codes{1, 2, 3};
    EXPECT_EQ(scan.AFEGainCalibration(800, codes.data()), 0);
    EXPECT_EQ(StatusOf(scan), kDeviceNoLight);
    EXPECT_TRUE(Script().gains.empty());
    EXPECT_EQ(codes, (Codes{1, 2, 3}));
    EXPECT_EQ(Script().scans.front().width, 7150);
}

// The offset is found by halving steps from 128: 64, 32, 16 and so on down to 1, upwards while the
// dark mean is above 8 and downwards while it is below. Always bright therefore climbs 192, 224,
// 240 to 255, and always dark falls 64, 32, 16 to 1.
TEST_F(FrontEndTest, OffsetsApproachADarkMeanOfEight)
{
    using Offsets = std::array<short, 3>;
    struct Case {
        const char* name;
        std::function<int(int offset)> dark;  // the dark pixels' mean at an offset code
        std::vector<short> sent;              // red offsets sent, first measurement included
    };
    for (const Case& c : {
             // Ten codes are sent for nine scans, and 128 appears twice at the start. A mean of
             // exactly 8 leaves the code alone, so the model case stays at 192 through all its
             // smaller steps.
             Case{"always bright", [](int) { return 20; }, {128, 128, 192, 224, 240, 248, 252, 254, 255, 255}},
             Case{"always dark", [](int) { return 3; }, {128, 128, 64, 32, 16, 8, 4, 2, 1, 1}},
             Case{"at once", [](int) { return 8; }, {128, 128, 128, 128, 128, 128, 128, 128, 128, 128}},
             // A higher code lowers the level: 200 - code meets 8 at 192.
             Case{"model",
                  [](int o) { return std::max(0, 200 - o); },
                  {128, 128, 192, 192, 192, 192, 192, 192, 192, 192}},
         }) {
        Script() = ScriptState{};
        Script().fill = [&](const sUniScanParam& p, UInt32, UInt8* out) {
            // The level answers the red offset sent last, which closes the loop: each scan shows
            // the effect of the code chosen before it.
            const int level = c.dark(Script().offsets.back()[0]);
            for (UInt32 i = 0; i < p.width; ++i)
                for (int k = 0; k < 3; ++k)
                    out[3 * i + k] = UInt8(i < 6 ? level : 255);  // only the first six count at 800
        };
        BookProbe scan;
        Offsets offsets{};
        EXPECT_EQ(scan.AFEOffsetCalibration(800, offsets.data(), 0), 1);
        std::vector<short> red;
        for (const auto& o : Script().offsets)
            red.push_back(o[0]);
        EXPECT_EQ(red, c.sent) << c.name;
        EXPECT_EQ(offsets[0], c.sent.back()) << c.name;
        EXPECT_EQ(Script().scans.size(), 9u);
        EXPECT_EQ(Script().scans.front().width, 500);
        // The scan at index 1 still sets up the registers anew, while the one at index 2 keeps
        // them.
        EXPECT_FALSE(Script().scans[1].flags & kScanFlagKeepRegisters);
        EXPECT_TRUE(Script().scans[2].flags & kScanFlagKeepRegisters);
    }
}

// Resolution decides how many dark pixels are averaged: 6 at 800 and 24 at 3200. Taking in one
// more pixel here would give (24 x 8 + 200) / 25 = 15.68 instead of 8 and move the code away from
// 128.
TEST_F(FrontEndTest, At3200TheOffsetScanRunsAt1600LinesAndAnalyses24Pixels)
{
    Script().fill = [](const sUniScanParam& p, UInt32, UInt8* out) {
        for (UInt32 i = 0; i < p.width; ++i)
            for (int k = 0; k < 3; ++k)
                out[3 * i + k] = i < 24 ? 8 : 200;
    };
    BookProbe scan;
    // A period chosen by the test, which must turn up in the scan because the last argument of
    // AFEOffsetCalibration is 1.
    scan.m_ScanParam.linePeriodMs = 7.0;
    std::array<short, 3> offsets{};
    scan.AFEOffsetCalibration(3200, offsets.data(), 1);
    EXPECT_EQ(offsets, (std::array<short, 3>{128, 128, 128}));
    EXPECT_EQ(Script().scans.front().yResolution, 1600);
    EXPECT_EQ(Script().scans.front().xResolution, 3200);
    EXPECT_EQ(double(Script().scans.front().linePeriodMs), 7.0);  // the scan's exposure when asked for
}

// Runs gain and offset calibration as one sequence. The chip's defaults are set once, the last
// lamp switch is off, and the gain codes sent are also kept in the object for the later scan.
TEST_F(FrontEndTest, ChannelCalibrationStartsFromTheDefaultsAndLeavesTheLampOff)
{
    Uniform({100, 100, 100});
    BookProbe scan;
    EXPECT_EQ(scan.ChannelCalibration(1234), 1);
    EXPECT_EQ(Script().defaultsSet, 1);
    EXPECT_EQ(Script().scans.front().xResolution, 3200);  // anything but 800 and 1600 is 3200
    EXPECT_EQ(State().lampSwitches.back(), 0);
    EXPECT_EQ(scan.m_GainCode[1], Script().gains.back()[1]);
}

class ShadingTest : public ScriptedTest {
protected:
    // 16-bit samples: base(pixel, channel) in the middle lines; the first `low` lines 0 and the
    // last `high` lines full scale, which the reduction must leave out.
    static void Levels(std::function<UInt16(UInt32 pixel, int channel)> base, UInt32 low, UInt32 high)
    {
        Script().fill = [=](const sUniScanParam& p, UInt32 line, UInt8* out) {
            auto* words = reinterpret_cast<UInt16*>(out);
            const bool isLow = line < low, isHigh = line >= p.lines - high;
            for (UInt32 i = 0; i < p.width; ++i)
                for (int k = 0; k < 3; ++k)
                    words[3 * i + k] = isLow ? 0 : isHigh ? 65535 : base(i, k);
        };
    }
};

// The level rises with the pixel and by 100 per channel, so a shifted pixel or a swapped plane
// changes the result, and any outer line in the mean pulls it off the exact value.
TEST_F(ShadingTest, WhiteAt3200TakesTheMiddleTwentyOfThirtyLines)
{
    Levels([](UInt32 p, int k) { return UInt16(30000 + p % 1000 + 100 * k); }, 5, 5);
    BookProbe scan;
    scan.WhiteShadingCalibration(3200);
    const sUniScanParam& p = Script().scans.back();
    EXPECT_EQ(p.width, 28600);
    EXPECT_EQ(p.lines, 30u);
    EXPECT_EQ(p.yResolution, 400);
    EXPECT_EQ(p.dummyLines, 3);
    EXPECT_EQ(p.bitsPerSample, 16);
    EXPECT_TRUE(p.flags & kScanFlagGoHome);
    const CShadingData& white = scan.m_WhiteShading;
    for (int k = 0; k < 3; ++k) {
        // One plane is 28672 entries long, whatever the width scanned.
        const UInt16* plane = white.m_ShadingData + k * 28672;
        EXPECT_EQ(plane[0], 30000 + 100 * k);
        EXPECT_EQ(plane[28599], 30000 + 599 + 100 * k);
        // Entries from the scanned width up to the target must be 0, so nothing from an earlier or
        // wider measurement remains. ASSERT stops at the first wrong entry instead of reporting
        // dozens.
        for (int i = 28600; i < 28671; ++i)
            ASSERT_EQ(plane[i], 0) << i;
        // The measured set carries a separate target for each channel in its last entry; the 240
        // that MakeDownloadData writes goes into the download copy and leaves these alone.
        const int targets[3] = {264, 260, 252};
        EXPECT_EQ(plane[28671], targets[k]);
    }
    EXPECT_EQ(white.m_bCalibrated, 1);
    EXPECT_EQ(white.m_iShadingRes, 3200);
}

// One odd line in the mean would lift the result above 20000, so the exact value proves that they
// are all left out.
TEST_F(ShadingTest, WhiteAt1600UsesEverySecondOfSixtyLines)
{
    // Odd lines are full scale: only even ones may count.
    Script().fill = [](const sUniScanParam& p, UInt32 line, UInt8* out) {
        auto* words = reinterpret_cast<UInt16*>(out);
        for (UInt32 i = 0; i < UInt32(p.width) * 3; ++i)
            words[i] = line % 2 ? 65535 : 20000;
    };
    BookProbe scan;
    scan.WhiteShadingCalibration(1600);
    EXPECT_EQ(Script().scans.back().lines, 60u);
    EXPECT_EQ(Script().scans.back().width, 14300);
    EXPECT_EQ(Script().scans.back().yResolution, 800);
    EXPECT_EQ(scan.m_WhiteShading.m_ShadingData[14299], 20000);
    EXPECT_EQ(scan.m_WhiteShading.m_ShadingData[14300], 0);
}

// Of the 60 lines the first and last 10 are left out. Smoothing leaves the two flat levels as they
// are and the shift takes 256 off: 1000 becomes 744, and 100 stops at 0.
TEST_F(ShadingTest, DarkAt800IsSmoothedAndShiftedWithoutWrapping)
{
    // Middle forty of sixty lines: 1000, but 100 for the pixels from 7000 on.
    Levels([](UInt32 p, int) { return UInt16(p < 7000 ? 1000 : 100); }, 10, 10);
    BookProbe scan;
    scan.DarkShadingCalibration(800, 0);
    const sUniScanParam& p = Script().scans.back();
    EXPECT_EQ(p.width, 7150);
    EXPECT_EQ(p.lines, 60u);
    EXPECT_EQ(p.yResolution, 400);
    EXPECT_TRUE(p.flags & kScanFlagStationary);
    const CShadingData& dark = scan.m_DarkShading;
    EXPECT_EQ(dark.m_ShadingData[0], 1000 - 256);
    EXPECT_EQ(dark.m_ShadingData[6000], 1000 - 256);
    EXPECT_EQ(dark.m_ShadingData[7100], 0);  // 100 lowered by 256 stops at 0
    // Entry 7150 is the first one past the scanned width.
    EXPECT_EQ(dark.m_ShadingData[7150], 0);
    // The count is 28600 although just 7150 pixels were scanned. AddDarkShadingData and
    // Sub3200ShadingData run up to it, so at this count they stop short of the target in entry
    // 28671.
    EXPECT_EQ(dark.m_iShadingNumDownloadData, 28600);
    // The lamp is off for the scan and on again after it.
    EXPECT_EQ(State().lampSwitches, (std::vector<int>{0, 1}));
}

// Each value is compared with the mean of itself and all values after it. Within the tolerance the
// mean replaces it, outside it stays, and the shift is then added with a floor at 0.
TEST_F(ShadingTest, SmoothingKeepsOutliersAndTakesTheMeanForTheRest)
{
    std::vector<UInt16> v(200, 1000);
    v[50] = 1030;   // 30 above the running mean: stays
    v[120] = 1015;  // 15 above: the mean
    // From entry 130 on 70 values remain: (69 x 1000 + 985) / 70 = 999.79, cut to 999. At entry
    // 120 the 1015 and the 985 cancel out, so the mean there is 1000.
    v[130] = 985;   // 15 below: the mean of the 70 values left, 999
    CBookScan::SmoothOneLine(v.data(), 200, 0, 20, -256);
    EXPECT_EQ(v[0], 744);
    EXPECT_EQ(v[50], 1030 - 256);
    EXPECT_EQ(v[120], 744);
    EXPECT_EQ(v[130], 999 - 256);
    EXPECT_EQ(v[199], 744);
    // The last value is its own mean; levels below the shift stop at 0.
    std::vector<UInt16> low = {10, 300, 200};
    // With tolerance 0, 10 differs from the mean 170 and stays, then drops to 0. 300 differs from
    // 250, stays, and becomes 44. 200 is its own mean and falls to 0.
    CBookScan::SmoothOneLine(low.data(), 3, 0, 0, -256);
    EXPECT_EQ(low, (std::vector<UInt16>{0, 44, 0}));

    // At 3200 dpi odd and even pixels are smoothed apart: two levels stay two levels.
    std::vector<UInt16> planes[3];
    for (auto& plane : planes) {
        plane.resize(400);
        for (size_t i = 0; i < plane.size(); ++i)
            plane[i] = i % 2 ? 1300 : 1000;
    }
    // The tolerance of 400 is wider than the gap of 300 between the two levels, so nothing counts
    // as an outlier and the last argument alone decides the outcome.
    int bias[3] = {0, 0, 0}, tolerance[3] = {400, 400, 400}, shift[3] = {0, 0, 0};
    CBookScan::SmoothBlack(planes[0].data(), planes[1].data(), planes[2].data(), 400, bias, tolerance, shift, 1);
    EXPECT_EQ(planes[1][0], 1000);
    EXPECT_EQ(planes[1][1], 1300);
    // The first run left the data unchanged, so the same planes can be used again. Smoothed
    // together, 1000 and 1300 meet at their mean of 1150.
    CBookScan::SmoothBlack(planes[0].data(), planes[1].data(), planes[2].data(), 400, bias, tolerance, shift, 0);
    EXPECT_EQ(planes[2][0], 1150);

    // Neither 0 nor 1, so the check shows that GetBKSmooth really writes the flag.
    int enable = 7;
    CBookScan::GetBKSmooth(bias, tolerance, shift, &enable, 2, 1);
    EXPECT_EQ(enable, 0);  // infrared: no smoothing
    CBookScan::GetBKSmooth(bias, tolerance, shift, &enable, 1, 1);
    EXPECT_EQ(enable, 1);
    EXPECT_EQ(shift[0], 0);
    // The tolerance held 400 before the call, so 20 shows that it was replaced.
    EXPECT_EQ(tolerance[2], 20);
}

TEST_F(ShadingTest, ResamplingAndCombiningShadingSets)
{
    CShadingData white, dark;
    // Each plane holds its own index as its level, so a value in the download copy tells which
    // measured entry it came from.
    for (int i = 0; i < CShadingData::kEntries; ++i)
        white.m_ShadingData[i] = UInt16(i % 28672);
    white.MakeDownloadData(1600);
    EXPECT_EQ(white.m_iShadingNumDownloadData, 14336);
    EXPECT_EQ(white.m_DownloadData[0], 0);
    EXPECT_EQ(white.m_DownloadData[1], 0);
    // Measured entry 0 lands in download entry 1 and entry 2 in entry 2; the last one, 14335,
    // comes from 2 x 14334 = 28668. Entries past the count are cleared.
    EXPECT_EQ(white.m_DownloadData[2], 2);
    EXPECT_EQ(white.m_DownloadData[14335], 28668);
    EXPECT_EQ(white.m_DownloadData[14336], 0);
    // The last entry of the second plane: the target is written into each plane, not just at the
    // end of the buffer.
    EXPECT_EQ(white.m_DownloadData[28672 + 28671], 240);
    white.MakeDownloadData(800);
    EXPECT_EQ(white.m_iShadingNumDownloadData, 7168);
    EXPECT_EQ(white.m_DownloadData[1], 0);
    EXPECT_EQ(white.m_DownloadData[2], 1);  // (0 + 2) / 2
    white.m_bEnabled = 0;
    EXPECT_EQ(white.MakeDownloadData(1600), 0);

    // Written by hand into the download copy, which the refused call above left alone; 60000 +
    // 10000 goes beyond 16 bits and must stop at 65535.
    white.m_DownloadData[5] = 60000;
    dark.m_ShadingData[5] = 10000;
    // Limits both combinations to the first ten entries of each plane, enough to cover entries 5
    // and 6.
    dark.m_iShadingNumDownloadData = 10;
    white.AddDarkShadingData(dark, 0);
    EXPECT_EQ(white.m_DownloadData[5], 65535);
    // A dark level above the white one leaves 0, not a wrapped white level.
    white.m_ShadingData[5] = 3000;
    white.Sub3200ShadingData(dark, 0);
    EXPECT_EQ(white.m_ShadingData[5], 0);
    white.m_ShadingData[6] = 3000;
    dark.m_ShadingData[6] = 1000;
    // The earlier subtraction changed the measured levels in place, so this second one is checked
    // on entry 6, filled after it: 3000 - 1000 = 2000.
    white.Sub3200ShadingData(dark, 0);
    EXPECT_EQ(white.m_ShadingData[6], 2000);
}

class CalibrationFileTest : public ScriptedTest {
protected:
    void SetUp() override
    {
        ScriptedTest::SetUp();
        CBookScan::b_IsFindScanner = 1;
        // White strip 160 of 255 at unit gain, dark pixels (the offset scan's first pixels) at
        // the target mean; 16-bit shading scans a level by pixel.
        Script().fill = [](const sUniScanParam& p, UInt32, UInt8* out) {
            for (UInt32 i = 0; i < p.width; ++i)
                for (int k = 0; k < 3; ++k) {
                    // The scan itself tells what it is for: 16 bits means shading, with top 0 for
                    // the dark scan, and in 8 bits a width of 500 means the offset scan. A change
                    // of these geometries in the driver has to be followed here.
                    if (p.bitsPerSample == 16)
                        reinterpret_cast<UInt16*>(out)[3 * i + k] = UInt16(p.top == 0 ? 2000 + k : 40000 + i % 7);
                    else
                        out[3 * i + k] = p.width == 500 ? 8 : 160;
                }
        };
    }
    // A file that cannot be opened gives an empty vector, so callers check the size before
    // indexing.
    std::vector<UInt8> read(const char* name) const
    {
        std::ifstream in(prefsFile(name), std::ios::binary);
        return std::vector<UInt8>((std::istreambuf_iterator<char>(in)), {});
    }
    // White scans' x resolutions in order: the classes calibrated.
    static std::vector<int> WhiteClasses()
    {
        std::vector<int> classes;
        // The dark shading scans are 16-bit too; the top of 64 picks out the white ones, one for
        // each class calibrated.
        for (const auto& s : Script().scans)
            if (s.bitsPerSample == 16 && s.top == 64)
                classes.push_back(s.xResolution);
        return classes;
    }
};

// Kind 2 calibrates 1600 and then 800, kind 3 takes the class from the scan resolution (400
// belongs to 800), and kind 1 takes it from the value, where 0 means 800. The 3200 class is
// calibrated but leaves no file.
TEST_F(CalibrationFileTest, RunsCalibrateTheirClassesAndKeep800And1600)
{
    struct Case {
        UInt8 kind;
        UInt16 value, scanDpi;
        std::vector<int> classes;
        std::vector<const char*> files;
    };
    for (const Case& c : {Case{2, 0, 400, {1600, 800}, {"RHV5417B.shd", "RHV5417A.shd"}},
                          Case{3, 0, 400, {800}, {"RHV5417A.shd"}}, Case{3, 0, 3200, {3200}, {}},
                          Case{1, 0, 3200, {800}, {"RHV5417A.shd"}}, Case{1, 1600, 400, {1600}, {"RHV5417B.shd"}}}) {
        // The whole folder goes before each case, since a file left by the case before would pass
        // for one written now.
        std::filesystem::remove_all(prefsFile("x").parent_path());
        Script().scans.clear();
        BookProbe scan;
        scan.m_ScanParam.xResolution = c.scanDpi;
        EXPECT_EQ(scan.DoCalibration(0, c.kind, c.value), 1);
        EXPECT_EQ(WhiteClasses(), c.classes) << int(c.kind) << "/" << c.value;
        for (const char* name : {"RHV5417A.shd", "RHV5417B.shd", "RHV5417C.shd"}) {
            const bool wanted = std::find_if(c.files.begin(), c.files.end(), [&](const char* f) {
                                    return std::string(f) == name;
                                }) != c.files.end();
            EXPECT_EQ(std::filesystem::exists(prefsFile(name)), wanted) << name;
            if (wanted) {
                // 9 bytes of front-end codes, then white and dark sets of 3 x 28672 words each: 9
                // + 2 x 172032 = 344073.
                EXPECT_EQ(std::filesystem::file_size(prefsFile(name)), 344073u) << name;
            }
        }
    }
    // Makes the chip calls fail, so the run must return 0 and leave the device failure status.
    State().apiReturn = 0;
    BookProbe failing;
    EXPECT_EQ(failing.DoCalibration(0, 3, 0), 0);
    EXPECT_EQ(StatusOf(failing), kDeviceFailure);
}

// The file starts with three gain bytes and three 16-bit offsets, 9 bytes in all. The white planes
// begin there, and the dark planes at 9 + 172032 = 172041. A change to this layout makes files
// already saved unreadable.
TEST_F(CalibrationFileTest, FileHoldsTheFrontEndAndBothPlanesLittleEndian)
{
    BookProbe scan;
    scan.DoCalibration(0, 1, 800);
    const std::vector<UInt8> f = read("RHV5417A.shd");
    ASSERT_EQ(f.size(), 344073u);
    // Gain 210 / 160 = 1.3125: code 283 - 208 / 1.3125 = 124; the offsets met 8 at once.
    EXPECT_EQ(f[0], 124);
    EXPECT_EQ(f[2], 124);
    EXPECT_EQ(f[3] | f[4] << 8, 128);
    auto word = [&](size_t at) { return f[at] | f[at + 1] << 8; };
    EXPECT_EQ(word(9), 40000);                             // white red, pixel 0
    EXPECT_EQ(word(9 + 2 * 28671), 264);                   // the red target
    EXPECT_EQ(word(9 + 2 * (28672 + 28671)), 260);         // the green target
    // Third plane, last pixel scanned at 800: 7149 % 7 = 2, so 40002. The next word lies past the
    // scanned width and is 0.
    EXPECT_EQ(word(9 + 2 * (2 * 28672 + 7149)), 40000 + 7149 % 7);
    EXPECT_EQ(word(9 + 2 * (2 * 28672 + 7150)), 0);
    EXPECT_EQ(word(172041), 2000 - 256);                   // dark red, smoothed and shifted
    EXPECT_EQ(word(172041 + 2 * 28672), 2001 - 256);       // dark green
    EXPECT_EQ(scan.m_GainCode[1], 124);
}

// Status 2 asks for a calibration and 0 says that a usable file is there. The steps build on one
// another: the 800 file made by the run below also serves the light sources, the later scan and
// the truncated case.
TEST_F(CalibrationFileTest, StatusLoadAndReplacementOfCalibrationFiles)
{
    BookProbe scan;
    tagScanParameter r = Request(400, 400, 0, 0, 800, 800);
    r.loadCalibration = 1;
    scan.SetScanParameter(&r);
    UInt8 status = 0;
    scan.GetCalibrationStatus(&status);
    EXPECT_EQ(status, 2);  // no folder yet

    // A damaged file stands in the way; the run replaces it whole, leaving no temporary file.
    std::filesystem::create_directories(prefsFile("x").parent_path());
    // Seven bytes fail the length check, so the file counts as no calibration, but it must not
    // stop the run from replacing it.
    std::ofstream(prefsFile("RHV5417A.shd")) << "damaged";
    scan.GetCalibrationStatus(&status);
    EXPECT_EQ(status, 2);
    scan.DoCalibration(0, 3, 0);
    EXPECT_EQ(std::filesystem::file_size(prefsFile("RHV5417A.shd")), 344073u);
    for (const auto& entry : std::filesystem::directory_iterator(prefsFile("x").parent_path()))
        EXPECT_EQ(entry.path().string().find(".new"), std::string::npos) << entry.path();
    scan.GetCalibrationStatus(&status);
    EXPECT_EQ(status, 0);
    // These three resolutions share the 800 class and so one file. Without the load request the
    // answer is 2 even though that file is good.
    for (UInt16 dpi : {67, 200, 800})
        for (UInt8 load : {0, 1}) {
            r = Request(dpi, dpi, 0, 0, 800, 800);
            r.loadCalibration = load;
            scan.SetScanParameter(&r);
            scan.GetCalibrationStatus(&status);
            EXPECT_EQ(status, load ? 0 : 2) << dpi;
        }
    r = Request(1600, 1600, 0, 0, 800, 800);
    r.loadCalibration = 1;
    scan.SetScanParameter(&r);
    scan.GetCalibrationStatus(&status);
    EXPECT_EQ(status, 2);  // B not there

    // The film and infrared light sources look for their own files.
    struct Source {
        UInt8 film, infrared, load;
        UInt16 dpi;
        const char* file;  // null: calibrate whatever exists
    };
    // Film without infrared looks for its file when loading is asked for; infrared looks even when
    // it is not, with one file for each resolution class.
    for (Source c : {Source{1, 0, 1, 400, "RHV5417M.shd"}, Source{1, 0, 0, 400, nullptr},
                     Source{1, 1, 0, 67, "RHV5417D.shd"}, Source{1, 1, 0, 1600, "RHV5417E.shd"},
                     Source{1, 1, 0, 3200, "RHV5417F.shd"}}) {
        BookProbe source;
        source.m_LightSource.film = c.film;
        source.m_LightSource.infrared = c.infrared;
        r = Request(c.dpi, c.dpi, 0, 0, 800, 800);
        r.loadCalibration = c.load;
        source.SetScanParameter(&r);
        source.GetCalibrationStatus(&status);
        EXPECT_EQ(status, 2) << c.dpi;
        if (!c.file)
            continue;
        // The copy comes without a sum file, so ReadSollaryFile accepts it on its length. It is
        // removed again at the end of the case.
        std::filesystem::copy_file(prefsFile("RHV5417A.shd"), prefsFile(c.file));
        source.GetCalibrationStatus(&status);
        EXPECT_EQ(status, 0) << c.file;
        std::filesystem::remove(prefsFile(c.file));
    }

    // A new procedure loads the file at the start of scan and downloads it.
    BookProbe later;
    r = Request(400, 400, 0, 0, 800, 800);
    r.loadCalibration = 1;
    later.SetScanParameter(&r);
    // Emptied after SetScanParameter, so that the two downloads counted below belong to StartScan.
    Script().shading.clear();
    EXPECT_EQ(later.StartScan(), 1);
    EXPECT_EQ(later.m_GainCode[0], 124);
    ASSERT_EQ(Script().shading.size(), 2u);
    EXPECT_EQ(Script().shading[0].kind, 0);
    // The dark set goes down resampled to the 800 class, 28672 / 4 = 7168 entries, while the white
    // set goes down in full with its measured target, 264, still in the last entry.
    EXPECT_EQ(Script().shading[0].count, 7168);
    EXPECT_EQ(Script().shading[0].planes[0], 2000 - 256);
    EXPECT_EQ(Script().shading[1].kind, 1);
    EXPECT_EQ(Script().shading[1].count, 28672);
    EXPECT_EQ(Script().shading[1].planes[28671], 264);

    // A truncated file is never loaded: the procedure keeps what it had.
    std::filesystem::resize_file(prefsFile("RHV5417A.shd"), 344072);
    BookProbe damaged;
    // A marker that no calibration here produces, so a load that wrote the codes before refusing
    // the file would be noticed.
    damaged.m_GainCode[0] = 99;
    EXPECT_EQ(damaged.LoadCalibrationData(4), 0);
    EXPECT_EQ(damaged.m_GainCode[0], 99);
    EXPECT_EQ(damaged.m_WhiteShading.m_ShadingData[0], 0);
    damaged.SetScanParameter(&r);
    damaged.GetCalibrationStatus(&status);
    EXPECT_EQ(status, 2);
    // Class 4 is the one that reads the 800 file. A class or resolution outside the known ones is
    // refused, for loading and for saving, and creates no file.
    EXPECT_EQ(damaged.LoadCalibrationData(3), 0);  // no such class
    EXPECT_EQ(damaged.SaveCalibrationData(400), 0);
    EXPECT_FALSE(std::filesystem::exists(prefsFile("RHV5417C.shd")));
}

// The driver writes a CRC-32 beside each calibration file; a file that disagrees with it, or
// whose record is out of range, is never used, and a run the chip failed keeps the old file.
TEST_F(CalibrationFileTest, TheSumBesideTheFileJudgesItAndAFailedRunKeepsTheOldFile)
{
    const std::string file = prefsFile("RHV5417A.shd").string();
    const std::string sum = file + ".sum";
    {
        BookProbe scan;
        ASSERT_EQ(scan.DoCalibration(0, 1, 800), 1);
    }
    ASSERT_EQ(std::filesystem::file_size(sum), 4u);
    const std::vector<UInt8> good = read("RHV5417A.shd");
    const std::vector<UInt8> goodSum = read("RHV5417A.shd.sum");
    auto write = [](const std::string& path, const std::vector<UInt8>& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    // Each case edits copies of the good file and its sum; status is what GetCalibrationStatus
    // must then report, and the load has to agree with it.
    struct Damage {
        const char* what;
        std::function<void(std::vector<UInt8>& data, std::vector<UInt8>& sum, bool& keepSum)> apply;
        UInt8 status;
    };
    // Byte 200000 lies in the dark planes, far from the codes at the front, so the sum alone can
    // catch it. A sum file of five bytes counts as damaged, not as missing.
    const Damage damages[] = {
        {"none", [](auto&, auto&, bool&) {}, 0},
        {"one shading byte changed", [](auto& d, auto&, bool&) { d[200000] ^= 0x10; }, 2},
        {"one sum byte changed", [](auto&, auto& s, bool&) { s[3] ^= 1; }, 2},
        {"sum of another length", [](auto&, auto& s, bool&) { s.push_back(0); }, 2},
        {"sum removed, file whole", [](auto&, auto&, bool& keep) { keep = false; }, 0},
        {"sum removed, offset out of range",
         [](auto& d, auto&, bool& keep) {
             // With the sum left in place the mismatch would already refuse the file; without it
             // the range check on the offsets has to. Bytes 3 and 4 hold the red offset, low byte
             // first: 0x012C = 300.
             keep = false;
             d[3] = 0x2C;  // 300
             d[4] = 0x01;
         },
         2},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        std::vector<UInt8> data = good, sumBytes = goodSum;
        bool keepSum = true;
        d.apply(data, sumBytes, keepSum);
        write(file, data);
        // Clears the sum of the case before, so that a case without one really runs without one.
        std::filesystem::remove(sum);
        if (keepSum)
            write(sum, sumBytes);
        BookProbe scan;
        tagScanParameter r = Request(400, 400, 0, 0, 800, 800);
        r.loadCalibration = 1;
        scan.SetScanParameter(&r);
        // Neither 0 nor 2, so a call that leaves the status unwritten fails the check.
        UInt8 status = 9;
        scan.GetCalibrationStatus(&status);
        EXPECT_EQ(status, d.status);
        scan.m_GainCode[0] = 99;
        // Status and load must give the same verdict. A refused load returns 0 and keeps the
        // marker 99; an accepted one brings back the saved code 124.
        EXPECT_EQ(scan.LoadCalibrationData(4), d.status == 0 ? 1 : 0);
        EXPECT_EQ(scan.m_GainCode[0], d.status == 0 ? 124 : 99);
    }

    // A run the chip failed writes nothing: the earlier file and its sum stay as they were.
    write(file, good);
    write(sum, goodSum);
    State().apiReturn = 0;
    BookProbe failing;
    EXPECT_EQ(failing.DoCalibration(0, 1, 800), 0);
    EXPECT_EQ(read("RHV5417A.shd"), good);
    // ReplaceSollaryFile deletes the old sum before it writes, so a replacement begun and then
    // given up would show here as an empty read.
    EXPECT_EQ(read("RHV5417A.shd.sum"), goodSum);
}

} // namespace
} // namespace apitest
