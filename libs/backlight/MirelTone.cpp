#include "libs/backlight/MirelTone.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mirel {

namespace {

// Cells of the map are at least this many pixels wide, so that a cell's mean is the tone of a
// place and not of a detail.
constexpr uint32_t kMinimumCell = 4;
// Box blur passes over the map and their radius in cells: close to a Gaussian of about two
// cells, wide enough that a subject's inner detail does not change its own lift.
constexpr int kBlurPasses = 3;
constexpr int kBlurRadius = 1;
// 1 / the tone difference at which a neighbour counts half.
constexpr float kToneReach = 10.0f;
// Keeps the gain of near-black pixels finite, so noise in the deepest shadows is not blown up.
constexpr float kFloor = 0.01f;

float Sample(const Geometry& g, const uint8_t* p)
{
    if (g.bytes == 1)
        return *p / 255.0f;
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v / 65535.0f;
}

// How much a value counts beside another: near 1 for the same tone, falling off over about a
// tenth of the range. Cells of another tone (the sky beside a face) hardly count, so the map
// does not bleed across the subject's outline.
float Similar(float a, float b)
{
    const float d = (a - b) * kToneReach;
    return 1 / (1 + d * d);
}

// The map blurred among cells of similar tone, a few cells wide.
void Blur(std::vector<float>& map, uint32_t w, uint32_t h)
{
    std::vector<float> tmp(map.size());
    auto pass = [&](const std::vector<float>& from, std::vector<float>& to, bool across) {
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const float centre = from[size_t(y) * w + x];
                float sum = 0, weight = 0;
                for (int d = -kBlurRadius; d <= kBlurRadius; ++d) {
                    const int64_t xx = int64_t(x) + (across ? d : 0), yy = int64_t(y) + (across ? 0 : d);
                    if (xx < 0 || yy < 0 || xx >= int64_t(w) || yy >= int64_t(h))
                        continue;
                    const float v = from[size_t(yy) * w + size_t(xx)];
                    const float k = Similar(v, centre);
                    sum += k * v, weight += k;
                }
                to[size_t(y) * w + x] = sum / weight;
            }
    };
    for (int k = 0; k < kBlurPasses; ++k) {
        pass(map, tmp, true);
        pass(tmp, map, false);
    }
}

// Position of pixel i between the cell centres: the cell before and the weight of the next.
void Between(uint32_t i, uint32_t cell, uint32_t cells, uint32_t& c0, float& f)
{
    const float p = std::clamp((float(i) + 0.5f) / float(cell) - 0.5f, 0.0f, float(cells - 1));
    c0 = std::min(uint32_t(p), cells - 1);
    f = p - float(c0);
}

} // namespace

float Luminance(const Geometry& g, const uint8_t* row, uint32_t x)
{
    const uint8_t* p = row + size_t(x) * g.channels * g.bytes;
    if (g.channels == 1)
        return Sample(g, p);
    return 0.299f * Sample(g, p) + 0.587f * Sample(g, p + g.bytes) + 0.114f * Sample(g, p + 2 * g.bytes);
}

Analysis::Analysis(const Geometry& g, const Tuning& t) : m_g(g), m_t(t)
{
    m_cell = std::max(kMinimumCell, uint32_t(t.cellShare * std::max(g.width, g.height)));
    m_mapWidth = (g.width + m_cell - 1) / m_cell;
    m_mapHeight = (g.height + m_cell - 1) / m_cell;
    m_sum.assign(size_t(m_mapWidth) * m_mapHeight, 0);
    m_count.assign(m_sum.size(), 0);
}

void Analysis::AddRow(uint32_t y, const uint8_t* row)
{
    const bool inArea = y >= m_g.top && y < m_g.top + m_g.areaHeight;
    double* sums = &m_sum[size_t(y / m_cell) * m_mapWidth];
    uint32_t* counts = &m_count[size_t(y / m_cell) * m_mapWidth];
    for (uint32_t x = 0; x < m_g.width; ++x) {
        const float v = Luminance(m_g, row, x);
        sums[x / m_cell] += v;
        ++counts[x / m_cell];
        if (inArea && x >= m_g.left && x < m_g.left + m_g.areaWidth) {
            m_dark += v <= m_t.darkLevel;
            m_bright += v >= m_t.brightLevel;
        }
    }
}

bool Analysis::Finish()
{
    m_map.resize(m_sum.size());
    for (size_t i = 0; i < m_sum.size(); ++i)
        m_map[i] = m_count[i] ? float(m_sum[i] / m_count[i]) : 0.0f;
    Blur(m_map, m_mapWidth, m_mapHeight);
    const double pixels = double(m_g.areaWidth) * m_g.areaHeight;
    return m_dark >= m_t.minDarkShare * pixels && m_bright >= m_t.minBrightShare * pixels;
}

Correction::Correction(const Geometry& g, const Tuning& t, const Analysis& a) : m_g(g), m_t(t), m_a(a) {}

void Correction::Row(uint32_t y, uint8_t* row)
{
    uint32_t cy;
    float fy;
    Between(y, m_a.Cell(), m_a.MapHeight(), cy, fy);
    const uint32_t cy1 = std::min(cy + 1, m_a.MapHeight() - 1);
    const float level = float(m_t.liftBelow), strength = float(m_t.strength);
    const float top = m_g.bytes == 1 ? 255.0f : 65535.0f;
    for (uint32_t x = 0; x < m_g.width; ++x) {
        uint32_t cx;
        float fx;
        Between(x, m_a.Cell(), m_a.MapWidth(), cx, fx);
        const uint32_t cx1 = std::min(cx + 1, m_a.MapWidth() - 1);
        // The local brightness from the four cells around the pixel, those of the pixel's own
        // tone counting most: a dark pixel at the subject's edge takes the subject's cells,
        // a bright one the background's.
        const float v = Luminance(m_g, row, x);
        const float cells[4] = {m_a.At(cx, cy), m_a.At(cx1, cy), m_a.At(cx, cy1), m_a.At(cx1, cy1)};
        const float near[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
        float sum = 0, weight = 0;
        for (int k = 0; k < 4; ++k) {
            const float w = near[k] * Similar(cells[k], v) + 1e-6f;
            sum += w * cells[k], weight += w;
        }
        const float local = sum / weight;
        if (local >= level)
            continue;
        const float depth = (level - local) / level;
        const float gamma = 1 / (1 + strength * depth * depth);
        float gain = (std::pow(v, gamma) + kFloor) / (v + kFloor);
        uint8_t* p = row + size_t(x) * m_g.channels * m_g.bytes;
        float peak = 0;
        for (uint32_t c = 0; c < m_g.channels; ++c)
            peak = std::max(peak, Sample(m_g, p + c * m_g.bytes));
        if (peak * gain > 1)
            gain = 1 / peak;
        for (uint32_t c = 0; c < m_g.channels; ++c) {
            uint8_t* s = p + c * m_g.bytes;
            const float out = std::min(Sample(m_g, s) * gain * top + 0.5f, top);
            if (m_g.bytes == 1) {
                *s = uint8_t(out);
            } else {
                const uint16_t w = uint16_t(out);
                std::memcpy(s, &w, 2);
            }
        }
    }
}

} // namespace mirel
