// Images and settings for the multi-photo tests: an 8- or 24-bit source with padded rows, a
// work image set pixel by pixel, and the shipped settings read from the installed file.
#pragma once

#include "framework/detection/MultiPhotoParameterFile.h"
#include "framework/detection/MultiPhotoPrepare.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace caps::test {

class McTestImage {
public:
    // Padding after each row is filled with 0xEE, which no correct routine reads.
    McTestImage(int width, int height, int bitsPerPixel, int dpi, int padding = 3)
        : m_info{uint16_t(width), uint16_t(height), uint16_t(dpi), uint16_t(dpi),
                 uint16_t(width * (bitsPerPixel / 8) + padding), uint16_t(bitsPerPixel), 0, 0},
          m_data(size_t(m_info.rowBytes) * size_t(height), 0xEE)
    {
        Fill(0, 0, width, height, 0, 0, 0);
    }

    MC_IMAGE_INFO* info() { return &m_info; }
    uint8_t* data() { return m_data.data(); }
    int bytes() const { return m_info.bitsPerPixel / 8; }
    uint8_t* At(int x, int y) { return &m_data[size_t(y) * m_info.rowBytes + size_t(x) * size_t(bytes())]; }

    void Set(int x, int y, uint8_t r, uint8_t g, uint8_t b)
    {
        uint8_t* p = At(x, y);
        if (bytes() == 1) {
            p[0] = r;
            return;
        }
        p[0] = r, p[1] = g, p[2] = b;
    }
    // Columns x0 to x1 - 1, rows y0 to y1 - 1.
    void Fill(int x0, int y0, int x1, int y1, uint8_t r, uint8_t g, uint8_t b)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                Set(x, y, r, g, b);
    }

private:
    MC_IMAGE_INFO m_info;
    std::vector<uint8_t> m_data;
};

// A work image of one grey level.
inline mc::WorkImage FlatWork(int width, int height, uint16_t level)
{
    mc::WorkImage work;
    work.width = width;
    work.height = height;
    work.pixels = StWorkBlock<Pixel48>(uint64_t(width) * uint64_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            work.at(x, y) = Pixel48{level, level, level};
    return work;
}

inline void FillWork(mc::WorkImage& work, int x0, int y0, int x1, int y1, Pixel48 p)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            work.at(x, y) = p;
}

// The settings of the installed file.
inline MC_PARAM ShippedSettings()
{
    MC_PARAM p{};
    std::FILE* file = std::fopen(MULTIPHOTO_FILE, "r");
    EXPECT_NE(file, nullptr) << MULTIPHOTO_FILE;
    if (file) {
        ReadMultiPhotoParameters(file, p);
        std::fclose(file);
    }
    return p;
}

// mcParam set for one test and put back as when the framework is loaded afterwards.
class StSettings {
public:
    explicit StSettings(const MC_PARAM& p) { mcParam = p; }
    ~StSettings() { ResetMultiPhotoParameters(); }
    StSettings(const StSettings&) = delete;
    StSettings& operator=(const StSettings&) = delete;
};

} // namespace caps::test
