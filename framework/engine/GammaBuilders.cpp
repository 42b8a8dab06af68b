// Power-law curves: the threshold levels for a display gamma, and lookup tables of any size.
#include "framework/engine/CCommonRoutine.h"

#include "platform/powerplant/UException.h"

#include <cmath>

void Create_GammaThreshold(STHRESHOLD_DATA& data, double gamma)
{
    // Values 3 to 11 are levels; 1, 2 and 12 are not.
    for (int i = 2; i <= 10; ++i) {
        const double level = std::trunc(255.0 * std::pow(data.values[i] / 255.0, 1.0 / gamma));
        data.values[i] = level >= 0.0 && level <= 255.0 ? uint8_t(level) : uint8_t(level > 255.0 ? 255 : 0);
    }
}

int32_t Create_GammaTable(uint16_t* table, int32_t width, int32_t height, double gamma)
{
    const bool valid = table && width >= 2 && width <= 65536 && height >= 1 && height <= 65536 &&
                       gamma >= 0.0 && gamma <= 10.0;
    SignalIfNot_(valid);
    if (!valid)
        return 0;
    const double last = double(width - 1);
    const double top = double(height - 1);
    for (int32_t i = 0; i < width; ++i)
        table[i] = uint16_t(std::trunc(std::pow(i / last, 1.0 / gamma) * top));
    return 0;
}
