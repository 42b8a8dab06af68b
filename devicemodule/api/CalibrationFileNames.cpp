/*
 * Turns a resolution or resolution class into the name of its calibration file, returned as a
 * string literal that the caller must not free.
 */
#include "devicemodule/api/CalibrationFileNames.h"

namespace drevant {

int ResolutionClassOf(int resolution) { return resolution > 1600 ? 3200 : resolution > 800 ? 1600 : 800; }

const char* FlatbedCalibrationFile(int resolutionClass)
{
    switch (resolutionClass) {
    case 800:
        return "RHV5417A.shd";
    case 1600:
        return "RHV5417B.shd";
    case 3200:
        return "RHV5417C.shd";
    default:
        // Only this lookup can return null, so its callers have to check; the infrared ones fall
        // back to the 3200 file.
        return nullptr;
    }
}

const char* InfraredCalibrationFile(int xResolution)
{
    switch (xResolution) {
    case 67:
    case 133:
    case 200:
    case 400:
    case 800:
        return InfraredClassFile(800);
    case 1600:
        return InfraredClassFile(1600);
    default:
        return InfraredClassFile(3200);
    }
}

const char* InfraredClassFile(int resolutionClass)
{
    return resolutionClass == 800 ? "RHV5417D.shd" : resolutionClass == 1600 ? "RHV5417E.shd" : "RHV5417F.shd";
}

} // namespace drevant
