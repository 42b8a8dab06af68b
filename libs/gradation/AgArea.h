#pragma once
// The inner part of an analysis area and how its pixels are read.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "libs/gradation/Wexlow.h"

struct AgArea {
    const uint8_t* image = nullptr;
    uint64_t bytesPerLine = 0;
    uint32_t top = 0, bottom = 0;  // inner lines [top, bottom)
    uint32_t left = 0, right = 0;  // inner columns [left, right)
    uint32_t k = 0;                // 0.1 % of the whole area
    uint64_t innerPixels = 0;

    // Calls fn(r, g, b) for every inner pixel, line by line.
    template <typename Fn>
    void ForEachPixel(Fn&& fn) const
    {
        ForEachPixelOfLines(0, bottom - top, fn);
    }

    // The same for the inner lines [top + first, top + end).
    template <typename Fn>
    void ForEachPixelOfLines(uint32_t first, uint32_t end, Fn&& fn) const
    {
        ForEachLine(first, end, [&fn](const uint8_t* p, uint32_t pixels) {
            for (uint32_t x = 0; x < pixels; ++x, p += 6)
                fn(Sample(p), Sample(p + 2), Sample(p + 4));
        });
    }

    // Calls fn(first inner pixel, inner pixels) for the inner lines [top + first, top + end).
    template <typename Fn>
    void ForEachLine(uint32_t first, uint32_t end, Fn&& fn) const
    {
        for (uint32_t y = top + first; y < top + end; ++y)
            fn(image + y * bytesPerLine + uint64_t(left) * 6, right - left);
    }

    // The image carries no alignment promise; a copy reads any address.
    uint32_t lines() const { return bottom - top; }
    // Inner lines per thread: enough pixels that starting one is worth it.
    size_t lineGrain() const { return std::max<size_t>(1, (size_t(1) << 16) / std::max(1u, right - left)); }

    static uint16_t Sample(const uint8_t* p)
    {
        uint16_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
};

// False when the area cannot be measured: under 1,000 pixels (k = 0), lines shorter than the
// area, or an area beyond the 4 GiB the image's 32-bit geometry can describe.
bool AgMeasurableArea(const uint16_t* image, const IMAGE_INFO& info, AgArea& area);
