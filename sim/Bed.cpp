#include "sim/Bed.h"

namespace sim {

Colour BedAt(const Glass& glass, double x, double y)
{
    if (y >= kGlassTopInch)
        return glass.at((x - kGlassLeftPixel) / 3200.0, y - kGlassTopInch);
    if (y < kMarkBottomInch && x < kMarkRightPixel)
        return {kMarkReflectance, kMarkReflectance, kMarkReflectance};
    if (y < kStripEndInch)
        return {kWhiteStripReflectance, kWhiteStripReflectance, kWhiteStripReflectance};
    return {kFrameReflectance, kFrameReflectance, kFrameReflectance};
}

} // namespace sim
