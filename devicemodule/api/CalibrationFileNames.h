// Names of the calibration files in the "Sollary" preferences folder, and the resolution class
// a resolution is calibrated in.
#pragma once

namespace drevant {

// 3200 above 1600 dpi, 1600 above 800 dpi, else 800.
int ResolutionClassOf(int resolution);
// The flatbed file of a resolution class (A 800, B 1600, C 3200); null for any other class.
const char* FlatbedCalibrationFile(int resolutionClass);
// The infrared file of a scan's x resolution: D up to 800 dpi, E at 1600, F for the rest.
const char* InfraredCalibrationFile(int xResolution);
// The infrared file of a resolution class (D 800, E 1600, F 3200).
const char* InfraredClassFile(int resolutionClass);
// The film procedure keeps one file for every class.
inline constexpr const char* kFilmCalibrationFile = "RHV5417M.shd";

} // namespace drevant
