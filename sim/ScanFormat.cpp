#include "sim/ScanFormat.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

uint32_t TimerMultiplier(const ChipAccess& chip)
{
    const uint8_t code = chip.reg(0x1C) & 0x07;
    return code <= 5 ? 1u << code : 1u;
}

// Where the carriage is for a row, rows following the scan direction from `startYInch`.
double RowInch(const ScanFormat& f, double startYInch, int64_t row)
{
    const double dy = (double(row) + 0.5) / f.yDpiExact;
    return f.backward ? startYInch - dy : startYInch + dy;
}

constexpr double kTickSeconds = 0.375e-6;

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
    f.firstPosition = start;
    f.positionsPerPixel = resolution && resolution < unit ? unit / resolution : 1;
    f.sensorSet = (chip.reg(0x18) & 0x03) + 1u;
    f.dummyPixels = chip.reg(0x34);
    f.averaging = (chip.reg(0x03) & 0x40) != 0;
    // The resolution register counts in 1/4800 (1/2400 through film) of the sensor set's pixels.
    f.xDpi = std::clamp<uint32_t>(uint32_t(uint64_t(resolution) * kSensorDpi / (uint64_t(unit) * f.sensorSet)), 1,
                                  kSensorDpi);
    const double y = LinesPerInch(chip);
    f.yDpiExact = y > 0 ? y : f.xDpi;
    f.yDpi = uint32_t(f.yDpiExact);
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

uint16_t GlassSample(const ScanFormat& f, const SensorView& v, double startYInch, int64_t row, uint32_t pixel,
                     int channel)
{
    const double y = RowInch(f, startYInch, row);
    const int64_t first = int64_t(f.firstPosition) + int64_t(pixel) * f.positionsPerPixel;
    if (!f.averaging)
        return PositionSample(f, v, y, first, channel);
    uint32_t sum = 0;
    for (uint32_t j = 0; j < f.positionsPerPixel; ++j)
        sum += PositionSample(f, v, y, first + j, channel);
    return uint16_t(sum / f.positionsPerPixel);
}

namespace {

// A pixel through the chip: shading per position before the averaging, or per output pixel
// after it in area mode.
uint16_t ChipSample(const ScanFormat& f, const SensorView& v, const ChipImagePath& path, double startYInch,
                    int64_t row, uint32_t pixel, int channel)
{
    if (!path.shading() || path.areaShading()) {
        const uint16_t sample = GlassSample(f, v, startYInch, row, pixel, channel);
        return path.shading() ? path.shade(sample, pixel, channel) : sample;
    }
    const double y = RowInch(f, startYInch, row);
    const size_t index = size_t(pixel) * f.positionsPerPixel;
    const uint32_t count = f.averaging ? f.positionsPerPixel : 1;
    uint32_t sum = 0;
    for (uint32_t j = 0; j < count; ++j)
        sum += path.shade(PositionSample(f, v, y, int64_t(f.firstPosition + index + j), channel), index + j, channel);
    return uint16_t(sum / count);
}

} // namespace

void RenderRawLine(const ScanFormat& f, const SensorView& v, double startYInch, int64_t t, std::vector<uint8_t>& out,
                   const ChipImagePath& path)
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
            const uint16_t value = ChipSample(f, v, path, startYInch, row, p, channel);
            if (f.lineArt) {
                if (value >= 0x8000)
                    out[p / 8] |= uint8_t(0x80 >> (p % 8));
            } else if (f.sixteenBit) {
                const size_t at = (size_t(p) * channels + k) * 2;
                out[at] = uint8_t(value);
                out[at + 1] = uint8_t(value >> 8);
            } else {
                out[size_t(p) * channels + k] = path.eightBits(value, channel);
            }
        }
    }
}

} // namespace sim
