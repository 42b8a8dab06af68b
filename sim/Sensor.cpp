#include "sim/Sensor.h"

#include "sim/Bed.h"
#include "sim/ScanFormat.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sim {

namespace {

// A fixed value in [-1, 1) per sensor pixel, channel and kind of variation.
double Pattern(int64_t pixel, int channel, uint32_t kind)
{
    uint32_t h = uint32_t(pixel) * 2654435761u ^ (uint32_t(channel) + 1) * 0x9E3779B9u ^ kind * 0x85EBCA6Bu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return double(h) / 2147483648.0 - 1.0;
}

// A value of a standard normal distribution fixed by pixel, channel, scan and line: the sum of
// four uniform values (Irwin-Hall), scaled to unit variance.
double Normal(int64_t pixel, int channel, uint64_t scan, uint64_t line)
{
    double sum = 0;
    for (uint32_t k = 0; k < 4; ++k)
        sum += Pattern(pixel, channel, 0x1000u + k + 4u * uint32_t(line * 2654435761u ^ scan * 0x9E3779B9u));
    return sum * std::sqrt(3.0 / 4.0);
}

// The tube gives less light towards its ends; at each pixel's centre, worked out once rather
// than for every sample.
double LampProfile(int64_t pixel)
{
    static const std::vector<double> profile = [] {
        std::vector<double> p(kSensorPixels);
        for (int i = 0; i < kSensorPixels; ++i) {
            const double x = double(i) + 0.5;
            p[size_t(i)] = 1.0 - 0.2 * std::exp(-x / 1600.0) - 0.2 * std::exp(-(kSensorPixels - x) / 1600.0);
        }
        return p;
    }();
    return profile[size_t(pixel)];
}


double Response(const SensorView& v, int64_t pixel, int channel)
{
    return (1.0 + 0.015 * Pattern(pixel, channel, 2)) * LampProfile(pixel) * v.exposure[channel] / kReferenceExposure;
}

double PixelCounts(const ScanFormat& f, const SensorView& v, double yInch, int64_t pixel, int channel)
{
    const bool onSensor = pixel >= 0 && pixel < kSensorPixels;
    const double dark = v.terms && onSensor ? v.terms->dark[channel][size_t(pixel)] : SensorDarkCounts(pixel, channel);
    if (pixel < kBlackReferencePixels || pixel >= kSensorPixels)
        return dark;
    const double x = double(pixel) + 0.5;
    const double response = v.terms ? v.terms->response[channel][size_t(pixel)] : Response(v, pixel, channel);
    double light = 0;
    if (f.transparency && v.film) {
        // The film area shares the glass's origin; the adapter's lamp travels with the sensor.
        const double xDots = x - kGlassLeftPixel, yDots = (yInch - kGlassTopInch) * 3200;
        if (v.light > 0)
            light += v.light * kSensorResponse[channel] * v.film->visible(xDots, yDots).channel(channel);
        if (v.infraredLight > 0)
            light += v.infraredLight * kInfraredResponse * v.film->infrared(xDots, yDots);
    } else if (v.light > 0 && v.glass) {
        const Colour reflectance = BedAt(*v.glass, x, yInch);
        light = v.light * kSensorResponse[channel] * reflectance.channel(channel);
    }
    const double signal = light * response;
    if (v.noise <= 0)
        return dark + signal;
    return dark + signal + SensorNoiseCounts(v, pixel, channel, signal);
}

} // namespace

double SensorDarkCounts(int64_t pixel, int channel) { return kSensorDarkCounts + 40.0 * Pattern(pixel, channel, 1); }

double SensorNoiseCounts(const SensorView& v, int64_t pixel, int channel, double signal)
{
    const double sigma = std::sqrt(kReadNoiseCounts * kReadNoiseCounts + kShotNoisePerCount * std::max(0.0, signal));
    return v.noise * sigma * Normal(pixel, channel, v.noiseSeed, v.noiseLine);
}

SensorView ReadSensorView(const ChipAccess& chip, const ScanFormat& format, double light, double infraredLight,
                          const Glass* glass)
{
    SensorView v;
    v.light = light;
    v.infraredLight = format.transparency ? infraredLight : 0;
    v.glass = glass;
    const uint32_t line = Reg16(chip, 0x38);
    // With separate channel times (0x17 bits 7-6), 0x10..0x15 hold the dark part of each line.
    const bool perChannel = (chip.reg(0x17) & 0xC0) != 0 && line != 0;
    for (int c = 0; c < 3; ++c) {
        double share = 1;
        if (perChannel)
            share = double(line - std::min(Reg16(chip, uint8_t(0x10 + 2 * c)), line)) / line;
        v.exposure[c] = format.linePeriodSeconds * share;
        const uint16_t gainCode = chip.frontEnd(uint8_t(0x28 + c)) & 0xFF;
        v.gain[c] = 208.0 / (283.0 - gainCode);
        v.offset[c] = (128.0 - double(chip.frontEnd(uint8_t(0x20 + c)) & 0xFF)) * kOffsetCountsPerCode;
    }
    v.terms = MakeSensorPixelTerms(v);
    return v;
}

std::shared_ptr<const SensorPixelTerms> MakeSensorPixelTerms(const SensorView& v)
{
    auto terms = std::make_shared<SensorPixelTerms>();
    for (int c = 0; c < 3; ++c) {
        terms->dark[c].resize(kSensorPixels);
        terms->response[c].resize(kSensorPixels);
        for (int64_t p = 0; p < kSensorPixels; ++p) {
            terms->dark[c][size_t(p)] = SensorDarkCounts(p, c);
            terms->response[c][size_t(p)] = Response(v, p, c);
        }
    }
    return terms;
}

uint16_t PositionSample(const ScanFormat& f, const SensorView& v, double yInch, int64_t position, int channel)
{
    // Positions before the dummy count are the line's dummy pixels: no light reaches them.
    const int64_t group = position - int64_t(f.dummyPixels);
    double counts = 0;
    for (uint32_t i = 0; i < f.sensorSet; ++i)
        counts += group < 0 ? kSensorDarkCounts : PixelCounts(f, v, yInch, group * f.sensorSet + i, channel);
    counts /= f.sensorSet;
    const double out = (counts + v.offset[channel]) * v.gain[channel];
    return uint16_t(std::clamp(std::lround(out), 0L, 65535L));
}

} // namespace sim
