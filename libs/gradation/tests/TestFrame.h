/*
 * Paints interleaved 16-bit RGB samples, describes them in an IMAGE_INFO and runs them through
 * DoAgFunc, returning status, record and both tables by value. The frame owns its samples and
 * data() points into them, so it must outlive any call that reads them.
 */
#pragma once
// Small synthetic 48-bit frames for the gradation tests.

#include <cstdint>
#include <vector>

#include "libs/gradation/Wexlow.h"

class TestFrame {
public:
    // `padding` extra pixels at the end of every line.
    TestFrame(uint32_t width, uint32_t height, uint32_t padding = 0)
        : m_width(width), m_height(height), m_stride((width + padding) * 3),
          m_samples(size_t(m_stride) * height, 0)
    {
    }

    // Leaves padding at 0, so code that ignores the line length picks up visibly wrong samples.
    void Fill(uint16_t r, uint16_t g, uint16_t b)
    {
        for (uint32_t y = 0; y < m_height; ++y)
            for (uint32_t x = 0; x < m_width; ++x)
                Set(x, y, r, g, b);
    }
    void Set(uint32_t x, uint32_t y, uint16_t r, uint16_t g, uint16_t b)
    {
        // The stride counts samples, not pixels or bytes. Coordinates must lie inside the frame,
        // as the index is not checked.
        uint16_t* p = &m_samples[size_t(y) * m_stride + x * 3];
        p[0] = r, p[1] = g, p[2] = b;
    }
    uint16_t Get(uint32_t x, uint32_t y, int channel) const
    {
        return m_samples[size_t(y) * m_stride + x * 3 + channel];
    }

    // The whole frame as the analysis area.
    IMAGE_INFO Info(bool negative) const
    {
        IMAGE_INFO info{};
        info.dwWidth = m_width;
        info.dwHeight = m_height;
        info.wSamples = 3;
        info.wBits = 16;
        info.sNegative = negative ? 1 : 0;
        // Two bytes per sample, padding included.
        info.dwBytesPerLine = m_stride * 2;
        return info;
    }

    const uint16_t* data() const { return m_samples.data(); }
    uint32_t width() const { return m_width; }
    uint32_t height() const { return m_height; }

private:
    uint32_t m_width, m_height, m_stride;
    std::vector<uint16_t> m_samples;
};

// The record as a fresh device procedure holds it: every gain 1.0, no gain limit.
inline tagsAgData FreshAgData()
{
    tagsAgData ag{};
    for (auto& w : ag.words)
        w = 4096;
    // Has to follow the loop, which sets this word to 4096 as well.
    ag.words[kAgWordGainLimit] = 65535;
    return ag;
}

struct AgResult {
    // Starts as a failure, so a result that was never run cannot pass for status 0.
    uint8_t status = 0xFF;
    tagsAgData ag{};
    std::vector<RGBSET> scan = std::vector<RGBSET>(kAgTableEntries);
    std::vector<RGBSET> preview = std::vector<RGBSET>(kAgTableEntries);
};

// The record is taken by value: the caller's stays as it was, and the updated one is in the
// result. A base of 0 means none was measured.
inline AgResult RunAg(const TestFrame& frame, bool negative, tagsAgData ag, uint8_t mode,
                      uint8_t levelScale = 100, uint16_t baseR = 0, uint16_t baseG = 0,
                      uint16_t baseB = 0)
{
    AgResult result;
    const IMAGE_INFO info = frame.Info(negative);
    result.ag = ag;
    result.status = DoAgFunc(frame.data(), &info, &result.ag, result.scan.data(),
                             result.preview.data(), nullptr, 0, &mode, levelScale, baseR, baseG,
                             baseB);
    return result;
}

// The table must have at least kAgTableEntries entries.
inline bool IsIdentity(const std::vector<RGBSET>& table)
{
    for (uint32_t i = 0; i < kAgTableEntries; ++i)
        if (table[i].R != i || table[i].G != i || table[i].B != i)
            return false;
    return true;
}

// Expects 0, 1 or 2; other values read blue.
inline uint16_t Channel(const RGBSET& e, int c)
{
    return c == 0 ? e.R : c == 1 ? e.G : e.B;
}
