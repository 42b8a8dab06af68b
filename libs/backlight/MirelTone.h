// The correction itself. The analysis counts dark and bright pixels of the area and averages
// the luminance over cells of a coarse map, which is then blurred into the local brightness
// of every place, cells of like tone mixing and cells across an outline not. The correction raises each pixel's luminance by a gamma below 1 where the
// local brightness is below the tuning's level, more the darker the place, and scales the
// pixel's channels by the same factor, so that hues stay and nothing clips; places brighter
// than the level are left exactly as they were.
#pragma once

#include "libs/backlight/MirelParam.h"
#include "libs/backlight/MirelRows.h"

#include <vector>

namespace mirel {

class Analysis {
public:
    Analysis(const Geometry& g, const Tuning& t);
    void AddRow(uint32_t y, const uint8_t* row);
    // Ends the counting; true when the area is back-lit.
    bool Finish();

    uint32_t Cell() const { return m_cell; }
    uint32_t MapWidth() const { return m_mapWidth; }
    uint32_t MapHeight() const { return m_mapHeight; }
    // Local brightness 0..1 at the centre of cell (cx, cy).
    float At(uint32_t cx, uint32_t cy) const { return m_map[size_t(cy) * m_mapWidth + cx]; }

private:
    const Geometry& m_g;
    const Tuning& m_t;
    uint32_t m_cell, m_mapWidth, m_mapHeight;
    std::vector<double> m_sum;
    std::vector<uint32_t> m_count;
    std::vector<float> m_map;
    uint64_t m_dark = 0, m_bright = 0;
};

class Correction {
public:
    Correction(const Geometry& g, const Tuning& t, const Analysis& a);
    // Row y in place.
    void Row(uint32_t y, uint8_t* row);

private:
    const Geometry& m_g;
    const Tuning& m_t;
    const Analysis& m_a;
};

// Luminance 0..1 of pixel x of a row.
float Luminance(const Geometry& g, const uint8_t* row, uint32_t x);

} // namespace mirel
