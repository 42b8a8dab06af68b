#pragma once
// Black runs of a page, row by row, and the connected components they make.

#include "libs/blockselection/BsMemory.h"

#include <cstdint>

namespace bs {

// One horizontal run of black pixels, both ends included.
struct Run {
    int32_t x0;
    int32_t x1;
};

// The runs of an image of width x height pixels, in row order, left to right.
struct RunRows {
    int32_t width = 0;
    int32_t height = 0;
    Vector<Run> runs;
    Vector<uint32_t> rowStart; // height + 1 entries: runs of row y are [rowStart[y], rowStart[y + 1])
};

// The runs of the window (left, top, width, height) of a one-bit page whose black pixels are
// the bits equal to `blackBit`; coordinates relative to the window. Bits past the page width
// are never read.
void RunsFromBits(const uint8_t* bits, size_t rowBytes, int32_t left, int32_t top, int32_t width,
                  int32_t height, bool blackIsOne, RunRows& out);
// The runs of a plane of width x height bytes, nonzero being black.
void RunsFromMask(const uint8_t* mask, int32_t width, int32_t height, RunRows& out);

// A connected area of black pixels (eight neighbours), its bounds included.
struct Component {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    uint32_t pixels;
    uint32_t runCount;

    int32_t Width() const { return right - left + 1; }
    int32_t Height() const { return bottom - top + 1; }
    double Density() const { return double(pixels) / (double(Width()) * Height()); }
};

// Labels the runs: runLabel[i] is the component of run i, components are numbered in the
// order of their first run.
void LabelRuns(const RunRows& rows, Vector<uint32_t>& runLabel, Vector<Component>& components);

// The runs of each component: runs of component c are order[first[c]] to order[first[c + 1] - 1],
// in row order.
struct ComponentRuns {
    Vector<uint32_t> first;
    Vector<uint32_t> order;
};
void GroupRuns(const Vector<uint32_t>& runLabel, size_t componentCount, ComponentRuns& out);

// Row index of each run.
void RunRowsIndex(const RunRows& rows, Vector<int32_t>& runRow);

} // namespace bs
