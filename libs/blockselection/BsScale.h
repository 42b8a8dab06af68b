#pragma once
// Sizes on the page in pixels at its resolution.

#include <algorithm>
#include <cstdint>

namespace bs {

// Text taller than this is not taken for characters: the largest headings stay below it.
inline constexpr double kMaxTextInch = 0.45;

struct PageScale {
    int32_t resolution; // dpi

    // Pixels of a length in millimetres, at least `floor`.
    int32_t Mm(double mm, int32_t floor = 1) const
    {
        return std::max(floor, int32_t(mm * resolution / 25.4 + 0.5));
    }
    // Pixels of a length in inches, at least `floor`.
    int32_t Inch(double inch, int32_t floor = 1) const
    {
        return std::max(floor, int32_t(inch * resolution + 0.5));
    }
};

} // namespace bs
