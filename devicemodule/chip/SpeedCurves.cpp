// The motor's speed curves, in steps a second. Only their lengths, their first values and
// their last value are tuning data of this motor; the values between are generated here, at
// compile time, so that the curves follow what a stepper can do:
//  - the given first values stand as they are;
//  - from the last given value on, the square of the speed rises by a step that grows
//    evenly, starting with the step between the last two given values (so the acceleration
//    carries on from where the given values leave it, without a jump) and ending exactly at
//    the given last value. A rising square of the speed is a rising acceleration distance:
//    the motor accelerates smoothly and never faster than the shipped end points ask.
// Curve 7 is given in full (1.9 steps a second more per step), the go-home curve rises by 1
// step a second per step (200 to 455).
#include "devicemodule/chip/DriverSettings.h"

namespace {

constexpr double Root(double x)
{
    if (x <= 0)
        return 0;
    double r = x > 1 ? x : 1;
    for (int i = 0; i < 200; ++i) {
        const double next = 0.5 * (r + x / r);
        if (next == r)
            break;
        r = next;
    }
    return r;
}

struct CurveShape {
    int length;
    double first[3];
    double last;
};

// Writes a curve of shape s into row: the three given values, then the ramp to the last one.
constexpr void Ramp(double* row, const CurveShape& s)
{
    for (int i = 0; i < 3; ++i)
        row[i] = s.first[i];
    const double u0 = s.first[2] * s.first[2];
    const double a = u0 - s.first[1] * s.first[1];  // squared-speed step already reached
    const double uEnd = s.last * s.last;
    const int steps = s.length - 3;
    const double b = (uEnd - u0 - a * steps) / (double(steps) * steps);
    for (int k = 1; k < steps; ++k)
        row[2 + k] = Root(u0 + a * k + b * k * k);
    row[s.length - 1] = s.last;
}

constexpr CurveShape kShapes[kCurveCount] = {
    {821, {305, 325, 380}, 8952},
    {827, {50, 83, 103}, 8888},
    {522, {20, 20, 40}, 4550.63},
    {510, {5.07, 23.47, 41.81}, 2096.66},
    {185, {33, 49, 66}, 1499},
    {512, {6.77, 12.04, 17.35}, 370},
    {28, {1.9, 3.8, 5.7}, 53.2},
    {510, {72.15, 107.93, 143.98}, 5000},
    {510, {16.31, 32.81, 49.31}, 2096.57},
};

constexpr CurveRows MakeCurves()
{
    CurveRows rows{};
    for (int k = 0; k < kCurveCount; ++k) {
        if (k == 6) {
            for (int i = 0; i < kShapes[k].length; ++i)
                rows.row[k][i] = 1.9 * (i + 1);
            rows.row[k][kShapes[k].length - 1] = kShapes[k].last;
        } else {
            Ramp(rows.row[k], kShapes[k]);
        }
    }
    return rows;
}

constexpr CurveRow MakeGoHome()
{
    CurveRow r{};
    for (int i = 0; i < 256; ++i)
        r.value[i] = 200 + i;
    return r;
}

constexpr CurveRow MakeScanDecel()
{
    CurveRow r{};
    Ramp(r.value, {252, {30, 37, 72}, 5387});
    return r;
}

}  // namespace

constexpr CurveRows Rg_Curve_Data = MakeCurves();
constexpr CurveRow Rg_Curve_BHome = MakeGoHome();
constexpr CurveRow Rg_Curve_Scan_Dec = MakeScanDecel();
