// The motor's speed curves, in steps a second. Only their lengths, their first values and
// their last value are tuning data of this motor; the values between are generated here, at
// compile time, so that the curves follow what a stepper can do.
//
// A stepper's torque, and so the acceleration it can give the carriage, falls as its speed
// rises; the square of the speed grows by twice the acceleration each step. So the curves let
// the squared speed grow by a step that
//  - carries on from the step the given first values make (no jump in acceleration),
//  - rises smoothly to its largest a third of the way along, where the motor is still slow
//    and strong,
//  - and falls back to that first step towards the top speed, where the motor is weakest,
// ending exactly at the given last value. The step is a0 + C * g(s) at s = k / N of the
// N steps after the given values, g(s) = 27/4 * s * (1 - s)^2 (0 at both ends, 1 at s = 1/3),
// C chosen so that the steps add up to the given last value.
//
// Curve 7 is given in full (1.9 steps a second more per step). The go-home curve is given
// only by its ends (256 values from 200 to 455): constant acceleration between them.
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

constexpr double Bump(double s)
{
    return 27.0 / 4.0 * s * (1 - s) * (1 - s);
}

// Writes a curve of shape s into row: the three given values, then the ramp to the last one.
constexpr void Ramp(double* row, const CurveShape& s)
{
    for (int i = 0; i < 3; ++i)
        row[i] = s.first[i];
    const double u0 = s.first[2] * s.first[2];
    const double a0 = u0 - s.first[1] * s.first[1];  // squared-speed step already reached
    const double uEnd = s.last * s.last;
    const int n = s.length - 3;
    double bumps = 0;
    for (int k = 1; k <= n; ++k)
        bumps += Bump(double(k) / n);
    const double c = (uEnd - u0 - a0 * n) / bumps;
    double u = u0;
    for (int k = 1; k < n; ++k) {
        u += a0 + c * Bump(double(k) / n);
        row[2 + k] = Root(u);
    }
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
    constexpr int kCount = 256;
    constexpr double kFirst = 200, kLast = 455;
    CurveRow r{};
    for (int i = 0; i < kCount; ++i)
        r.value[i] = Root(kFirst * kFirst + (kLast * kLast - kFirst * kFirst) * i / (kCount - 1));
    r.value[0] = kFirst;
    r.value[kCount - 1] = kLast;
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
