// A tone table from control points: a straight line through two, a natural cubic spline (zero
// second derivative at both ends) through more.
#include "framework/image/ToneCurve.h"

#include <algorithm>

namespace {

constexpr int kMaxPoints = 255;

struct SplineWork {
    double x[kMaxPoints];
    double y[kMaxPoints];
    double second[kMaxPoints];  // second derivatives at the points
    double upper[kMaxPoints];   // the tridiagonal solve's work row
};
SplineWork sSpline;

// Second derivatives of the natural spline through n points with rising x.
void maketable_Gamma(int n, const double* x, const double* y, double* second, double* upper)
{
    second[0] = second[n - 1] = 0;
    upper[0] = 0;
    double carry = 0;
    for (int k = 1; k < n - 1; ++k) {
        const double h0 = x[k] - x[k - 1], h1 = x[k + 1] - x[k];
        const double rhs = 6 * ((y[k + 1] - y[k]) / h1 - (y[k] - y[k - 1]) / h0);
        const double pivot = 2 * (h0 + h1) - h0 * upper[k - 1];
        upper[k] = h1 / pivot;
        carry = (rhs - h0 * carry) / pivot;
        second[k] = carry;  // forward value, finished below
    }
    for (int k = n - 2; k >= 1; --k)
        second[k] -= upper[k] * second[k + 1];
}

// The spline at t; beyond the ends the outer pieces continue.
double spline_Gamma(double t, int n, const double* x, const double* y, const double* second)
{
    int lo = 0, hi = n - 1;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        (x[mid] > t ? hi : lo) = mid;
    }
    const double h = x[hi] - x[lo];
    const double a = (x[hi] - t) / h, b = (t - x[lo]) / h;
    return a * y[lo] + b * y[hi] + ((a * a * a - a) * second[lo] + (b * b * b - b) * second[hi]) * h * h / 6;
}

UInt32 Line(UInt32 range, const TonePoint* p, UInt32 length, UInt32* out)
{
    if (p[0].x >= p[1].x)
        return kToneTableNotRising;
    if (p[1].x >= range)
        return kToneTablePointX;
    if (p[0].y >= range || p[1].y >= range)
        return kToneTablePointY;
    const int64_t scale = int64_t(length) - 1, span = int64_t(range) - 1;
    const int64_t X0 = p[0].x * scale / span, X1 = p[1].x * scale / span;
    const int64_t Y0 = p[0].y * scale / span, Y1 = p[1].y * scale / span;
    for (int64_t i = 0; i < int64_t(length); ++i)
        out[i] = UInt32(i < X0 ? Y0 : i < X1 ? Y0 + (Y1 - Y0) * (i - X0) / (X1 - X0) : Y1);
    return kToneTableNoError;
}

UInt32 Spline(UInt32 range, int n, const TonePoint* p, UInt32 length, UInt32* out)
{
    // Every point lies inside the range and x rises from point to point; the first point is
    // held to the same rules, since its x bounds the rows written from it.
    for (int k = 0; k < n; ++k) {
        if (p[k].x >= range)
            return kToneTablePointX;
        if (p[k].y >= range)
            return kToneTablePointY;
        if (k > 0 && p[k].x <= p[k - 1].x)
            return kToneTableNotRising;
    }
    SplineWork& w = sSpline;
    const double scale = double(length) / range;
    for (int k = 0; k < n; ++k) {
        w.x[k] = p[k].x * scale;
        w.y[k] = p[k].y * scale;
    }
    maketable_Gamma(n, w.x, w.y, w.second, w.upper);
    const UInt32 start = std::min(UInt32(w.x[0]), length - 1);
    const UInt32 end = std::min<uint64_t>(uint64_t(length / range) + UInt32(w.x[n - 1]), length);
    const double top = double(length) - 1;
    UInt32 i = 0;
    for (; i <= start; ++i)
        out[i] = UInt32(w.y[0]);
    for (; i < end; ++i) {
        const double v = spline_Gamma(i, n, w.x, w.y, w.second);
        out[i] = !(v > 0) ? 0 : v >= top ? UInt32(top) : UInt32(v);
    }
    for (; i < length; ++i)
        out[i] = out[i - 1];
    return kToneTableNoError;
}

} // namespace

UInt32 Calc_Tone_Table_Gamma(UInt32 range, UInt8 count, const TonePoint* points, UInt32 length, UInt32* out)
{
    if (range < 2)
        return kToneTableRange;
    if (count < 2)
        return kToneTableCount;
    if (length < 2)
        return kToneTableLength;
    if (count == 2)
        return Line(range, points, length, out);
    return Spline(range, count, points, length, out);
}
