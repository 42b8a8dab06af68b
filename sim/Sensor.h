// The sensor and its analog front end. Each sensor pixel collects charge in proportion to the
// light reaching it (lamp light x PWM duty x the lamp's fall-off towards its ends x reflectance
// or transmittance) and to the time it integrates, with a response of its own (a fixed pattern
// of about 1.5 %) on top of a dark level of its own. A sensor position averages the pixels of
// the sensor set (0x18 bits 1-0: 1, 2, 3 or 4 pixels). The front end adds its offset (a higher
// code lowers the level), amplifies by gain = 208 / (283 - code) and digitises to 16 bits,
// clipping at 0 and full scale.
#pragma once

#include "sim/FilmScene.h"
#include "sim/Glass.h"
#include "sim/ScanEngine.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace sim {

struct ScanFormat;
struct SensorPixelTerms;

// Counts (16-bit scale, unit gain, offset code 128) of the sensor's response.
constexpr double kSensorDarkCounts = 1536;      // about 6 of 255: a dark lamp reads as at most 7
constexpr double kReferenceExposure = 5.4e-3;   // seconds
// Reflectance 1 under the warm lamp at full duty for the reference exposure, per channel; the
// white strip then reads about 157, 185 and 150 of 255 at 1600 dpi.
constexpr double kSensorResponse[3] = {42000, 50000, 40000};
constexpr double kInfraredResponse = 45000;
constexpr double kOffsetCountsPerCode = 32;

struct SensorView {
    double light = 0;          // the scan's lamp: light x PWM duty when the lines start
    double infraredLight = 0;  // the infrared lamp, through film only
    double exposure[3] = {0, 0, 0};  // seconds each channel integrates
    double gain[3] = {1, 1, 1};      // front-end gain factors
    double offset[3] = {0, 0, 0};    // front-end offsets, counts added before the gain
    const Glass* glass = nullptr;    // what lies on the glass of the reflective path
    const FilmScene* film = nullptr; // what lies in the film adapter (transparency path)
    // Noise, as a share of a real sensor's: read noise and the charge's own (shot) noise, a
    // fixed value for each pixel, channel, line and scan (so a scan can be made again).
    double noise = 0;
    uint64_t noiseSeed = 0;  // the scan
    uint64_t noiseLine = 0;
    // Each sensor pixel's dark level and response for this view's exposures, worked out once
    // rather than for every sample (none: worked out at each sample, with the same result).
    std::shared_ptr<const SensorPixelTerms> terms;
};

// What a sensor pixel adds of its own: its dark level (counts) and its response to light (the
// fixed pattern, the tube's fall-off and the channel's exposure), per channel.
struct SensorPixelTerms {
    std::vector<double> dark[3];
    std::vector<double> response[3];
};
std::shared_ptr<const SensorPixelTerms> MakeSensorPixelTerms(const SensorView& view);

// A real sensor's noise in counts (unit gain): read noise, and shot noise that grows with the
// square root of the signal.
constexpr double kReadNoiseCounts = 20;
constexpr double kShotNoisePerCount = 0.4;  // variance added per count of signal

// A sensor pixel's own dark level (counts at unit gain), for pixels the terms do not hold.
double SensorDarkCounts(int64_t pixel, int channel);
// The noise a lit pixel's sample of `signal` counts gets on the view's line (noise above 0).
double SensorNoiseCounts(const SensorView& view, int64_t pixel, int channel, double signal);

// Exposure and front end from the registers; the light comes from the lamps.
SensorView ReadSensorView(const ChipAccess& chip, const ScanFormat& format, double light, double infraredLight,
                          const Glass* glass);

// The front end's output for sensor position `position` (0x30 units) of a line at `yInch`,
// worked out sample by sample: the model the fast renderer (LineRenderer.h) is held to.
uint16_t PositionSample(const ScanFormat& format, const SensorView& view, double yInch, int64_t position,
                        int channel);

} // namespace sim
