// Tone curves from control points (h the input level, v the output, 0 to 255): a natural cubic
// spline through three or more points, a straight line (Newton polynomial) through two, a
// constant through one. Points with a negative output are left out; of points with equal
// inputs the first is kept; without any usable point the table is the identity.
#pragma once

#include "platform/quickdraw/QDTypes.h"

#include <cstdint>

class CSpline {
public:
    static constexpr int kMaxPoints = 15;

    CSpline() = default;
    void Reset() {}

    // 256 entries of 0 to 255.
    void CalculateGraph(unsigned char* outTable, const Point* inPoints, int inCount);
    // 65536 entries of 0 to 65535: inputs and outputs scaled by 257.
    void CalculateGraph16(unsigned short* outTable, const Point* inPoints, int inCount);

private:
    // The usable points in order of input, into mX and mY; answers how many.
    int SortXYTable(const Point* inPoints, int inCount, double inScale);
    void MakeSplineTable();
    double GetSpline(double inT) const;
    void MakeNewtonTable();
    double GetNewton(double inT) const;
    template <class T> void Fill(T* outTable, int inEntries, double inScale, const Point* inPoints, int inCount);

    double mX[kMaxPoints] = {};
    double mY[kMaxPoints] = {};
    double mZ[kMaxPoints] = {};  // second derivatives over 6, or the divided differences
    int mCount = 0;
};
