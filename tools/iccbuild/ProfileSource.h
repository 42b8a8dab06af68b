// One readable source of an ICC profile: what the profile is (class, version, colour space,
// texts, device signatures) and, for RGB, its primaries, white and tone curve.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace iccbuild {

// A source error: "file:line: error: message".
class SourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Chromaticity {
    double x = 0, y = 0;
};

struct ProfileSpec {
    uint32_t profileClass = 0;     // 'scnr', 'mntr' or 'prtr'
    double version = 0;            // 2.0 up to 4.4
    uint32_t space = 0;            // 'RGB ' or 'CMYK'
    std::string description;
    std::string copyright;
    uint32_t manufacturer = 0;     // four characters, or 0
    uint32_t model = 0;
    uint32_t intent = 0;           // 0 perceptual, 1 relative, 2 saturation, 3 absolute
    uint16_t date[6] = {};         // year, month, day, hours, minutes, seconds (UTC)
    // RGB only.
    Chromaticity white, red, green, blue;
    bool srgbCurve = false;        // the sRGB curve, else a plain gamma
    double gamma = 0;
};

// Reads a source; throws SourceError.
ProfileSpec ReadProfileSource(const std::string& path, const std::string& text);

} // namespace iccbuild
