// The rows of the image, in memory or in files: read in order (twice), written in order.
#pragma once

#include "libs/backlight/Mirel.h"

#include <cstdio>

namespace mirel {

struct Geometry {
    uint32_t width, height;
    uint32_t channels;     // 1 or 3
    uint32_t bytes;        // per sample, 1 or 2
    size_t rowBytes;       // packed
    uint32_t left, top, areaWidth, areaHeight;  // inside the image
};

// Geometry of a sound image description; false for anything the correction does not take.
bool MakeGeometry(const MIREL_IMAGEINFO& info, Geometry& g);

class RowSource {
public:
    RowSource(const Geometry& g, const MIREL_BUFFER& buffer) : m_g(g), m_buffer(buffer) {}
    ~RowSource();
    RowSource(const RowSource&) = delete;
    RowSource& operator=(const RowSource&) = delete;
    // Back to the first row; false when the file does not open.
    bool Start();
    // The next row into row; false past the end or when the file is short.
    bool Next(uint8_t* row);

private:
    const Geometry& m_g;
    MIREL_BUFFER m_buffer;
    FILE* m_file = nullptr;
    uint32_t m_row = 0;
};

class RowSink {
public:
    RowSink(const Geometry& g, const MIREL_BUFFER& buffer) : m_g(g), m_buffer(buffer) {}
    ~RowSink();
    RowSink(const RowSink&) = delete;
    RowSink& operator=(const RowSink&) = delete;
    bool Start();
    bool Put(const uint8_t* row);
    // Flushes and closes a file; false when anything failed to reach it.
    bool Finish();

private:
    const Geometry& m_g;
    MIREL_BUFFER m_buffer;
    FILE* m_file = nullptr;
    uint32_t m_row = 0;
};

} // namespace mirel
