// The built-in settings and the utilities of the chip API that need no device.
#include "devicemodule/chip/ChipMemoryOps.h"
#include "devicemodule/chip/DriverSettings.h"
#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

int Length(const double* row, int limit)
{
    int n = 0;
    while (n < limit && row[n] != 0.0)
        ++n;
    return n;
}

struct CurveCase {
    int length;
    double first[3];
    double last;
};

const CurveCase kCurves[9] = {
    {821, {305, 325, 380}, 8952},          {827, {50, 83, 103}, 8888},
    {522, {20, 20, 40}, 4550.63},          {510, {5.07, 23.47, 41.81}, 2096.66},
    {185, {33, 49, 66}, 1499},             {512, {6.77, 12.04, 17.35}, 370},
    {28, {1.9, 3.8, 5.7}, 53.2},           {510, {72.15, 107.93, 143.98}, 5000},
    {510, {16.31, 32.81, 49.31}, 2096.57}};

// Squared-speed steps of a curve from its last given value on: twice the acceleration each
// step asks of the motor.
std::vector<double> SquaredSpeedSteps(const double* row, int from, int length)
{
    std::vector<double> du;
    for (int i = from; i < length - 1; ++i)
        du.push_back(row[i + 1] * row[i + 1] - row[i] * row[i]);
    return du;
}

// Rising, of the given ends, and shaped as a stepper can follow it: the acceleration carries on
// from the given values, is largest while the motor is still slow, and falls towards the top
// speed, where the motor has least torque, back to where it started.
void ExpectMotorCurve(const double* row, const CurveCase& c)
{
    ASSERT_EQ(Length(row, kCurveLength), c.length);
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(row[i], c.first[i]);
    EXPECT_DOUBLE_EQ(row[c.length - 1], c.last);
    for (int i = 1; i < c.length; ++i)
        EXPECT_GE(row[i], row[i - 1]) << "at " << i;
    const std::vector<double> du = SquaredSpeedSteps(row, 2, c.length);
    const double given = c.first[2] * c.first[2] - c.first[1] * c.first[1];
    const size_t peak = size_t(std::max_element(du.begin(), du.end()) - du.begin());
    EXPECT_NEAR(du.front(), given, 0.05 * du[peak]);
    EXPECT_LT(peak, du.size() / 2);
    for (size_t i = du.size() / 2; i < du.size(); ++i)
        EXPECT_LE(du[i], du[i - 1] + 1e-6 * du[peak]) << "the acceleration grows at " << i;
    EXPECT_NEAR(du.back(), given, 0.02 * du[peak]);
    EXPECT_LT(du.back(), 0.75 * du[peak]);
}

}  // namespace

TEST(DriverSettings, SpeedCurvesKeepTheirEndsAndEaseOffTowardsTopSpeed)
{
    for (int k = 0; k < 9; ++k) {
        SCOPED_TRACE("curve " + std::to_string(k + 1));
        if (k == 6) {
            ASSERT_EQ(Length(Rg_Curve_Data.row[k], kCurveLength), 28);
            for (int i = 0; i < 28; ++i)
                EXPECT_NEAR(Rg_Curve_Data.row[k][i], 1.9 * (i + 1), 1e-9);
            EXPECT_DOUBLE_EQ(Rg_Curve_Data.row[k][27], 53.2);
            continue;
        }
        ExpectMotorCurve(Rg_Curve_Data.row[k], kCurves[k]);
    }
    // Curve 1: the acceleration the first values make (38775 in squared speed a step) stays
    // below a third of the largest, and it is what the curve asks at its top speed again.
    const std::vector<double> du = SquaredSpeedSteps(Rg_Curve_Data.row[0], 2, 821);
    const double largest = *std::max_element(du.begin(), du.end());
    EXPECT_NEAR(du.front(), 38775, 1000);
    EXPECT_NEAR(du.back(), 38775, 1000);
    EXPECT_GT(largest, 3 * du.back());
    EXPECT_LT(largest, 150000);
}

TEST(DriverSettings, GoHomeAndDecelerationCurves)
{
    // The go-home curve: 200 to 455 in 256 values at constant acceleration.
    ASSERT_EQ(Length(Rg_Curve_BHome.value, kCurveLength), 256);
    EXPECT_EQ(Rg_Curve_BHome.value[0], 200.0);
    EXPECT_EQ(Rg_Curve_BHome.value[255], 455.0);
    for (double step : SquaredSpeedSteps(Rg_Curve_BHome.value, 0, 256))
        EXPECT_NEAR(step, (455.0 * 455 - 200.0 * 200) / 255, 1e-6);
    ExpectMotorCurve(Rg_Curve_Scan_Dec.value, {252, {30, 37, 72}, 5387});
    EXPECT_EQ(Length(Rg_Curve_BHome_2Table, 200), 4);
}

TEST(DriverSettings, RegisterDefaultsAndSensorSets)
{
    EXPECT_EQ(Rg_Normal_Register_Setting[0].reg, 0xa2);
    EXPECT_EQ(Rg_Normal_Register_Setting[101].reg, 0xa9);
    EXPECT_EQ(Rg_Normal_Register_Setting[101].value, 0x02);
    for (const auto& r : Rg_Normal_Register_Setting)
        EXPECT_EQ(r.flags, 1);
    // Registers rise after the first entry, so none is listed twice.
    for (int i = 2; i < kDefaultRegisterCount; ++i)
        EXPECT_LT(Rg_Normal_Register_Setting[i - 1].reg, Rg_Normal_Register_Setting[i].reg);
    EXPECT_EQ(Rg_AFE_Color_Setting[3][5], 0x0f);
    EXPECT_EQ(Rg_AFE_Color_Setting[2][5], 0x1f);
    // Entry 0 ends with 7d then 87, the others with 87 then 7d.
    EXPECT_EQ(Rg_CCD_Color_Setting[0][58], 0x7d);
    EXPECT_EQ(Rg_CCD_Color_Setting[1][58], 0x87);
    EXPECT_EQ(Rg_CCD_Color_Setting[2][19], 0x02);  // 73 = 02 in entry 2
    EXPECT_EQ(Rg_CCD_Color_Setting[4][1], 0xf0);
    EXPECT_EQ(Rg_CCD_LineArt_Setting[0][57], 0x32);
    EXPECT_EQ(Rg_CCD_LineArt_Setting[3][11], 0x0b);
    EXPECT_EQ(Rg_CCD_LineArt_Setting[3][12], 0x00);
}

TEST(ChipUtilities, IntegerLists)
{
    struct Case {
        const char* text;
        int capacity;
        std::vector<int> values;
    };
    const Case cases[] = {
        {"10, 20,30  ", 64, {10, 20, 30}}, {"5,x", 64, {}},      {"0,7", 64, {0, 7}},
        {"7, abc", 64, {}},                {"1,2,3", 8, {1, 2}}, {"-5,3", 64, {-5, 3}},
        {"", 64, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        int out[16] = {};
        const int n = GetIntegerList(text.data(), out, c.capacity);
        ASSERT_EQ(n, int(c.values.size()));
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(out[i], c.values[i]);
    }
    std::string trailing = "4 ";
    int out[4];
    GetIntegerList(trailing.data(), out, 16);
    EXPECT_STREQ(trailing.c_str(), "4");
}

TEST(ChipUtilities, CurveFiles)
{
    testsupport::TempRoot root;
    auto write = [&](const char* name, const char* body) {
        const std::string path = (root.root() / name).string();
        std::ofstream(path) << body;
        return path;
    };
    double out[8] = {};
    EXPECT_EQ(ReadSlopeCurvFile(write("a.txt", "100\n\n# note\n250.5\n").c_str(), out, 8), 2);
    EXPECT_EQ(out[0], 100.0);
    EXPECT_EQ(out[1], 250.5);
    EXPECT_EQ(ReadSlopeCurvFile(write("b.txt", "100\n0\n300\n").c_str(), out, 8), 0);
    EXPECT_EQ(ReadSlopeCurvFile((root.root() / "none.txt").string().c_str(), out, 8), 0);
    // A full array stops storing.
    double two[2] = {};
    EXPECT_EQ(ReadSlopeCurvFile(write("c.txt", "1\n2\n3\n4\n").c_str(), two, 2), 2);
    EXPECT_EQ(two[1], 2.0);
}

TEST(ChipUtilities, DataCacheAndBinaryEntries)
{
    unsigned char in[256], out[256] = {};
    for (int i = 0; i < 256; ++i)
        in[i] = UInt8(255 - i);
    GL_SaveDataCache(in);
    GL_ReadDataCache(out);
    EXPECT_EQ(std::memcmp(in, out, 256), 0);
    unsigned char* copy = nullptr;
    ASSERT_EQ(GetBinaryRegisteryEntry(reinterpret_cast<const char*>(in), &copy, 10), 1);
    EXPECT_EQ(std::memcmp(copy, in, 10), 0);
    delete[] copy;
}
