#include "sim/ScanFormat.h"

#include "sim/TestChart.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

uint32_t Reg16(const ChipAccess& chip, uint8_t high) { return (uint32_t(chip.reg(high)) << 8) | chip.reg(high + 1); }

uint32_t TimerMultiplier(const ChipAccess& chip)
{
    const uint8_t code = chip.reg(0x1C) & 0x07;
    return code <= 5 ? 1u << code : 1u;
}

constexpr double kTickSeconds = 0.375e-6;
constexpr double kWhiteLevel = 0.8 * 65535.0;  // paper white at unit gain
constexpr double kDarkLevel = 600.0;          // what the sensor gives without light

// Lines per inch from the scan motor's constant speed: its step period (the last entry of
// table 1 at word 0x4000, x the multiplier and the step unit in 0x1F) against the line period,
// with D lines per step (0x1E) and 1600 motor steps per inch. Snapped to the nearest resolution
// the motor runs at; 0 when the tables say nothing.
double LinesPerInch(const ChipAccess& chip)
{
    const uint32_t count = uint32_t(chip.reg(0x21)) * 4;
    const uint32_t period = Reg16(chip, 0x38);
    if (count == 0 || period == 0)
        return 0;
    const uint32_t entry = chip.motorMemoryWord(0x4000 + count - 1);
    const uint32_t unit = chip.reg(0x1F) ? chip.reg(0x1F) : 1;
    const uint32_t linesPerStep = (chip.reg(0x1E) & 0x0F) + 1;
    if (entry == 0)
        return 0;
    const double y = 1600.0 * entry * unit / (double(linesPerStep) * period);
    static const double kResolutions[] = {200.0 / 3, 100, 400.0 / 3, 150, 200, 300, 400, 600,
                                          800, 1200, 1600, 2400, 3200, 4800, 6400};
    double best = 0;
    for (double r : kResolutions)
        if (best == 0 || std::fabs(std::log(y / r)) < std::fabs(std::log(y / best)))
            best = r;
    return std::fabs(std::log(y / best)) < 0.2 ? best : 0;
}

} // namespace

ScanFormat ReadScanFormat(const ChipAccess& chip)
{
    ScanFormat f;
    const uint8_t depth = chip.reg(0x04);
    f.lineArt = (depth & 0x80) != 0;
    f.sixteenBit = !f.lineArt && (depth & 0x40) != 0;
    f.channel = (depth >> 2) & 0x03;
    f.colour = f.channel == 0 && !f.lineArt;
    if (f.lineArt)
        f.channel = 1;
    else if (!f.colour)
        f.channel -= 1;
    f.transparency = (chip.reg(0x05) & 0xC0) == 0x80;
    f.backward = (chip.reg(0x09) & 0x08) != 0;

    const uint32_t resolution = Reg16(chip, 0x2C);
    const uint32_t start = Reg16(chip, 0x30), end = Reg16(chip, 0x32);
    const uint32_t unit = f.transparency ? 2400 : 4800;
    f.pixels = end > start ? uint32_t(uint64_t(end - start) * resolution / unit) : 0;
    // The resolution register counts in 1/4800 (1/2400 through film) of the sensor's 3200 dpi.
    f.xDpi = std::clamp<uint32_t>(uint32_t(uint64_t(resolution) * kSensorDpi / unit), 1, kSensorDpi);
    // The averaging across (3200 / x) is not in a register: with 0x2C at its usual value for
    // 3200, 1600 and 800 dpi, x is taken as no finer than the lines along.
    const double y = LinesPerInch(chip);
    f.yDpiExact = y > 0 ? y : f.xDpi;
    if (y > 0 && y < f.xDpi)
        f.xDpi = uint32_t(y);
    f.yDpi = uint32_t(f.yDpiExact);
    f.startXInch = double(start) / 4800.0;
    if (f.colour)
        f.colourLag = uint32_t(kColourRowsAt3200 * f.yDpiExact / kSensorDpi);
    if (f.xDpi == kSensorDpi)
        f.stagger = uint32_t(kStaggerAt3200 * f.yDpiExact / kSensorDpi);

    const uint32_t samples = f.colour ? 3 : 1;
    if (f.lineArt)
        f.lineBytes = (f.pixels + 7) / 8;
    else
        f.lineBytes = f.pixels * samples * (f.sixteenBit ? 2 : 1);
    f.programmedLines = (uint32_t(chip.reg(0x25)) << 16) | Reg16(chip, 0x26);
    f.linePeriodSeconds = Reg16(chip, 0x38) * TimerMultiplier(chip) * kTickSeconds;
    return f;
}

SensorView ReadSensorView(const ChipAccess& chip, const ScanFormat& format)
{
    SensorView v;
    const bool lamp = (chip.reg(0x03) & 0x10) != 0;
    v.infrared = (chip.reg(0xA6) & 0x01) != 0 && format.transparency;
    v.lampOn = lamp || v.infrared;
    const uint32_t line = Reg16(chip, 0x38);
    // With separate channel times (0x17 bits 7-6), 0x10..0x15 hold the dark part of each line.
    const bool perChannel = (chip.reg(0x17) & 0xC0) != 0 && line != 0;
    for (int c = 0; c < 3; ++c) {
        if (perChannel) {
            const uint32_t off = std::min(Reg16(chip, uint8_t(0x10 + 2 * c)), line);
            v.exposure[c] = double(line - off) / line;
        }
        const uint16_t gainCode = chip.frontEnd(uint8_t(0x28 + c)) & 0xFF;
        v.gain[c] = 208.0 / (283.0 - gainCode);
        v.offset[c] = (double(chip.frontEnd(uint8_t(0x20 + c)) & 0xFF) - 128.0) * 64.0;
    }
    return v;
}

uint16_t GlassSample(const ScanFormat& f, const SensorView& v, double startYInch, int64_t row, uint32_t pixel,
                     int channel)
{
    double light = 0;
    if (v.lampOn) {
        const double x = f.startXInch + (pixel + 0.5) / f.xDpi;
        const double dy = (double(row) + 0.5) / f.yDpiExact;
        const double y = f.backward ? startYInch - dy : startYInch + dy;
        if (v.infrared)
            light = FilmInfraredAt(x, y);
        else
            light = (f.transparency ? FilmStripAt(x, y) : TestChartAt(x, y)).channel(channel);
    }
    const double signal = (kDarkLevel + light * kWhiteLevel * v.exposure[channel]) * v.gain[channel] + v.offset[channel];
    return uint16_t(std::clamp(std::lround(signal), 0L, 65535L));
}

void RenderRawLine(const ScanFormat& f, const SensorView& v, double startYInch, int64_t t, std::vector<uint8_t>& out)
{
    out.assign(f.lineBytes, 0);
    const int channels = f.colour ? 3 : 1;
    for (uint32_t p = 0; p < f.pixels; ++p) {
        // Forward the odd pixels trail, backward the even ones.
        const bool lagging = f.stagger && ((p & 1) != 0) != f.backward;
        for (int k = 0; k < channels; ++k) {
            const int channel = f.colour ? k : f.channel;
            // Forward red leads and blue trails by 2d; backward the other way round.
            const int order = f.colour ? (f.backward ? 2 - channel : channel) : 0;
            const int64_t row = t - int64_t(order) * f.colourLag - (lagging ? f.stagger : 0);
            const uint16_t value = GlassSample(f, v, startYInch, row, p, channel);
            if (f.lineArt) {
                if (value >= 0x8000)
                    out[p / 8] |= uint8_t(0x80 >> (p % 8));
            } else if (f.sixteenBit) {
                const size_t at = (size_t(p) * channels + k) * 2;
                out[at] = uint8_t(value);
                out[at + 1] = uint8_t(value >> 8);
            } else {
                out[size_t(p) * channels + k] = uint8_t(value >> 8);
            }
        }
    }
}

} // namespace sim
