/*
 * Fits a curve through a few control points and writes it out as a lookup table, flat on both
 * sides of the points' range. Fill drives both public entries: it sorts, builds the coefficients,
 * then evaluates entry by entry. The member arrays and mCount carry the state between these steps,
 * so the order is fixed, and the next call overwrites them.
 */
#include "framework/ui/toolkit/CSpline.h"

#include <algorithm>
#include <cmath>

namespace {

template <class T> T Clamped(double inValue, double inMax)
{
    // NaN compares unequal to itself; converting it to an integer would be undefined, so it gives
    // 0.
    if (!(inValue == inValue))
        return T(0);
    return T(std::clamp(std::trunc(inValue), 0.0, inMax));
}

} // namespace

int CSpline::SortXYTable(const Point* inPoints, int inCount, double inScale)
{
    const int n = std::clamp(inCount, 0, kMaxPoints);
    bool taken[kMaxPoints] = {};
    mCount = 0;
    for (int round = 0; round < n && inPoints; ++round) {
        int best = -1;
        for (int i = 0; i < n; ++i)
            if (!taken[i] && (best < 0 || inPoints[i].h < inPoints[best].h))
                best = i;
        taken[best] = true;
        const Point& p = inPoints[best];
        // Tested before the duplicates, so a removed point can't displace a usable one with the
        // same input.
        if (p.v < 0)
            continue;  // marked for removal
        const double x = double(p.h) * inScale;
        if (mCount > 0 && x == mX[mCount - 1])
            continue;  // the same input twice: the first one holds
        mX[mCount] = x;
        mY[mCount] = double(p.v) * inScale;
        ++mCount;
    }
    return mCount;
}

// Solves the natural spline's tridiagonal system by elimination and back substitution, with z zero
// at both ends. Needs three or more points with rising inputs, as their distances are divisors.
// Inputs 0, 10, 20 and outputs 0, 20, 20 give slopes 2 and 0, D[1] = 40 and z[1] = -2 / 40 =
// -0.05.
void CSpline::MakeSplineTable()
{
    const int m = mCount;
    double h[kMaxPoints] = {}, d[kMaxPoints] = {}, D[kMaxPoints] = {};
    for (int i = 0; i <= m - 2; ++i) {
        h[i] = mX[i + 1] - mX[i];
        d[i + 1] = (mY[i + 1] - mY[i]) / h[i];
    }
    double* z = mZ;
    std::fill(z, z + kMaxPoints, 0.0);
    z[1] = d[2] - d[1] - h[0] * z[0];
    D[1] = 2 * (mX[2] - mX[0]);
    for (int i = 1; i <= m - 3; ++i) {
        const double t = h[i] / D[i];
        z[i + 1] = d[i + 2] - d[i + 1] - z[i] * t;
        D[i + 1] = 2 * (mX[i + 2] - mX[i]) - h[i] * t;
    }
    z[m - 2] -= h[m - 2] * z[m - 1];
    for (int i = m - 2; i >= 1; --i)
        z[i] = (z[i] - h[i] * z[i + 1]) / D[i];
}

double CSpline::GetSpline(double inT) const
{
    int lo = 0, hi = mCount - 1;
    // Finds the first point not below inT; the segment starts one before it. In MakeSplineTable's
    // example 5 falls in segment 0 and gives 11.875, cut to 11.
    while (lo < hi) {
        const int k = (lo + hi) / 2;
        if (mX[k] < inT)
            lo = k + 1;
        else
            hi = k;
    }
    const int i = lo > 0 ? lo - 1 : 0;
    const double h = mX[i + 1] - mX[i];
    const double delta = inT - mX[i];
    const double* z = mZ;
    return std::trunc((((z[i + 1] - z[i]) * delta / h + 3 * z[i]) * delta + (mY[i + 1] - mY[i]) / h -
                       (2 * z[i] + z[i + 1]) * h) *
                          delta +
                      mY[i]);
}

void CSpline::MakeNewtonTable()
{
    double w[kMaxPoints] = {};
    // After pass i, w[j] is the divided difference of points j to i. (0, 10) and (100, 60) leave
    // 10 and 0.5 in mZ, and GetNewton(50) gives 10 + 50 * 0.5 = 35.
    for (int i = 0; i < mCount; ++i) {
        w[i] = mY[i];
        for (int j = i - 1; j >= 0; --j)
            w[j] = (w[j + 1] - w[j]) / (mX[i] - mX[j]);
        mZ[i] = w[0];
    }
}

double CSpline::GetNewton(double inT) const
{
    double p = mZ[mCount - 1];
    for (int i = mCount - 2; i >= 0; --i)
        p = mZ[i] + (inT - mX[i]) * p;
    return p;
}

template <class T> void CSpline::Fill(T* outTable, int inEntries, double inScale, const Point* inPoints, int inCount)
{
    if (!outTable)
        return;
    const double top = double(inEntries - 1);
    if (SortXYTable(inPoints, inCount, inScale) == 0) {
        for (int t = 0; t < inEntries; ++t)
            outTable[t] = T(t);  // nothing to follow: the identity
        return;
    }
    const int m = mCount;
    const bool spline = m > 2;
    if (spline)
        MakeSplineTable();
    else
        MakeNewtonTable();
    // Limited to top + 1, the entry count, so the loops stay inside the table. A single point
    // makes x0 equal xl, and no entry is evaluated.
    const int x0 = int(std::clamp(std::trunc(mX[0]), 0.0, top + 1));
    const int xl = int(std::clamp(std::trunc(mX[m - 1]), 0.0, top + 1));
    const T first = Clamped<T>(mY[0], top), last = Clamped<T>(mY[m - 1], top);
    for (int t = 0; t < x0; ++t)
        outTable[t] = first;
    for (int t = x0; t < xl; ++t)
        outTable[t] = Clamped<T>(spline ? GetSpline(t) : GetNewton(t), top);
    for (int t = xl; t < inEntries; ++t)
        outTable[t] = last;
}

void CSpline::CalculateGraph(unsigned char* outTable, const Point* inPoints, int inCount)
{
    Fill(outTable, 256, 1.0, inPoints, inCount);
}

void CSpline::CalculateGraph16(unsigned short* outTable, const Point* inPoints, int inCount)
{
    Fill(outTable, 65536, 257.0, inPoints, inCount);
}
