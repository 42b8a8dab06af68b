#include "sim/ScanFormat.h"

#include "sim/Bed.h"
#include "sim/Motion.h"

#include <algorithm>
#include <cmath>

namespace sim {

double ScanRowInch(const ScanFormat& f, double startYInch, int64_t row)
{
    const double dy = (double(row) + 0.5) * f.inchPerLine;
    return f.backward ? startYInch - dy : startYInch + dy;
}

namespace {

// The carriage's travel in inches from one line to the next at the scan motor's constant speed
// (the last entry of table 1 at its step unit); 0 when there is no table.
double TravelPerLine(const ChipAccess& chip, double lineSeconds)
{
    const std::vector<uint16_t> table = ReadTable(chip, MotorTable::scanUp);
    if (table.empty() || table.back() == 0)
        return 0;
    const double stepSeconds = double(table.back()) * EntrySeconds(chip);
    const double fullStepsPerSecond = 1.0 / (stepSeconds * StepUnit(chip, false));
    return fullStepsPerSecond * lineSeconds / kFullStepsPerInch;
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
    // Through the film adapter: its tube selected (0x03 bit 5), its infrared lamp lit (0xA6
    // bit 0), or the chip's film timing (0x05 bits 7-6 at 2), which also halves the unit of the
    // resolution register; a film scan whose channels share one time keeps the reflective timing.
    const bool filmTiming = (chip.reg(0x05) & 0xC0) == 0x80;
    f.transparency = filmTiming || (chip.reg(0x03) & 0x20) != 0 || (chip.reg(0xA6) & 0x01) != 0;
    f.backward = (chip.reg(0x09) & 0x08) != 0;

    const uint32_t resolution = Reg16(chip, 0x2C);
    const uint32_t start = Reg16(chip, 0x30), end = Reg16(chip, 0x32);
    const uint32_t unit = filmTiming ? 2400 : 4800;
    f.pixels = end > start ? uint32_t(uint64_t(end - start) * resolution / unit) : 0;
    f.firstPosition = start;
    f.positionsPerPixel = resolution && resolution < unit ? unit / resolution : 1;
    f.sensorSet = (chip.reg(0x18) & 0x03) + 1u;
    f.dummyPixels = chip.reg(0x34);
    f.averaging = (chip.reg(0x03) & 0x40) != 0;
    // The resolution register counts in 1/4800 (1/2400 through film) of the sensor set's pixels.
    f.xDpi = std::clamp<uint32_t>(uint32_t(uint64_t(resolution) * kSensorDpi / (uint64_t(unit) * f.sensorSet)), 1,
                                  kSensorDpi);
    f.programmedLines = (uint32_t(chip.reg(0x25)) << 16) | Reg16(chip, 0x26);
    f.linePeriodSeconds = Reg16(chip, 0x38) * EntrySeconds(chip);
    f.lineSeconds = f.linePeriodSeconds * ((chip.reg(0x1E) & 0x0F) + 1);
    // Without a scan motor table the carriage moves a line at the resolution across.
    const double travel = TravelPerLine(chip, f.lineSeconds);
    f.inchPerLine = travel > 0 ? travel : 1.0 / f.xDpi;
    f.yDpiExact = 1.0 / f.inchPerLine;
    f.yDpi = uint32_t(std::lround(f.yDpiExact));
    // The sensor's rows lie whole lines apart at every resolution the driver sets up.
    if (f.colour)
        f.colourLag = uint32_t(std::lround(kColourRowsAt3200 * f.yDpiExact / kSensorDpi));
    if (f.xDpi == kSensorDpi)
        f.stagger = uint32_t(kStaggerAt3200 * f.yDpiExact / kSensorDpi + 1e-6);

    const uint32_t samples = f.colour ? 3 : 1;
    if (f.lineArt)
        f.lineBytes = (f.pixels + 7) / 8;
    else
        f.lineBytes = f.pixels * samples * (f.sixteenBit ? 2 : 1);
    return f;
}

uint16_t GlassSample(const ScanFormat& f, const SensorView& v, double startYInch, int64_t row, uint32_t pixel,
                     int channel)
{
    const double y = ScanRowInch(f, startYInch, row);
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
    const double y = ScanRowInch(f, startYInch, row);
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
            PutRawSample(f, path, out.data(), p, k, channels, channel, ChipSample(f, v, path, startYInch, row, p, channel));
        }
    }
}

} // namespace sim
