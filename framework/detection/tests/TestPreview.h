// A 48-bit preview buffer for the detection tests, with the image record that describes it.
#pragma once

#include "framework/detection/CapsTypes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace caps::test {

class TestPreview {
public:
    // rowBytes may exceed six bytes a pixel (padding after each row is filled with 0xEE, never
    // read by a correct routine).
    TestPreview(int width, int height, int rowBytes = 0)
        : m_info{uint16_t(width), uint16_t(height), 200, 200, uint16_t(rowBytes ? rowBytes : width * 6)},
          m_data(size_t(m_info.rowBytes) * height + 1, 0xEE)
    {
        Fill(0, 0, width, height, Pixel48{0, 0, 0});
    }

    const CAPS2_IMAGE_INFO* info() const { return &m_info; }
    CAPS2_IMAGE_INFO* info() { return &m_info; }
    const unsigned char* data() const { return m_data.data(); }
    int width() const { return m_info.width; }
    int height() const { return m_info.height; }

    void Set(int x, int y, Pixel48 p) { std::memcpy(&m_data[size_t(y) * m_info.rowBytes + size_t(x) * 6], &p, 6); }
    Pixel48 Get(int x, int y) const
    {
        Pixel48 p;
        std::memcpy(&p, &m_data[size_t(y) * m_info.rowBytes + size_t(x) * 6], 6);
        return p;
    }
    // Columns x0 to x1 - 1 and rows y0 to y1 - 1, cut to the image.
    void Fill(int x0, int y0, int x1, int y1, Pixel48 p)
    {
        for (int y = std::max(y0, 0); y < std::min(y1, height()); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, width()); ++x)
                Set(x, y, p);
    }
    void FillGrey(int x0, int y0, int x1, int y1, uint16_t v) { Fill(x0, y0, x1, y1, Pixel48{v, v, v}); }

private:
    CAPS2_IMAGE_INFO m_info;
    std::vector<unsigned char> m_data;
};

} // namespace caps::test
