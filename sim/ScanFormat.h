// A scan as the chip's registers describe it, and the raw lines the sensor sends for it.
#pragma once

#include "sim/ChipImagePath.h"
#include "sim/ScanEngine.h"
#include "sim/Sensor.h"

#include <cstdint>
#include <vector>

namespace sim {

struct ScanFormat {
    uint32_t pixels = 0;
    uint32_t lineBytes = 0;
    bool lineArt = false;        // 0x04 bit 7
    bool sixteenBit = false;     // 0x04 bit 6
    bool colour = true;          // 0x04 bits 3-2 = 0
    int channel = 0;             // the one channel otherwise
    bool transparency = false;   // the light comes through the film adapter
    bool backward = false;       // 0x09 bit 3
    uint32_t xDpi = 0;           // pixels per inch across
    uint32_t yDpi = 0;           // lines per inch along the travel
    double yDpiExact = 0;        // the same, 200/3 and 400/3 kept exact
    uint32_t colourLag = 0;      // d: lines between the colour rows
    uint32_t stagger = 0;        // s: lines the lagging half of the pixels trails, at 3200 dpi x
    uint32_t firstPosition = 0;      // 0x30/0x31: the window's first sensor position
    uint32_t positionsPerPixel = 1;  // positions an output pixel spans: 4800 (2400 through film) / 0x2C
    uint32_t sensorSet = 1;          // sensor pixels a position averages: 0x18 bits 1-0, plus 1
    uint32_t dummyPixels = 0;        // 0x34: positions at the line's start before the first pixel
    bool averaging = false;          // 0x03 bit 6: an output pixel averages its positions
    uint32_t programmedLines = 0;  // 0x25..0x27
    double linePeriodSeconds = 0;  // 0x38/0x39 x multiplier x tick: what a line integrates
    double lineSeconds = 0;        // from one line to the next: 0x1E low nibble + 1 line periods
    double inchPerLine = 0;        // the carriage's travel from one line to the next
};

// The sensor's geometry: colour rows 48 lines apart and staggered rows 6 lines apart at 3200 dpi.
constexpr uint32_t kColourRowsAt3200 = 48;
constexpr uint32_t kStaggerAt3200 = 6;
constexpr uint32_t kSensorDpi = 3200;

ScanFormat ReadScanFormat(const ChipAccess& chip);

// Where the carriage is for row `row` of a scan: rows follow the scan direction from
// `startYInch`, each at the middle of its line's travel.
double ScanRowInch(const ScanFormat& format, double startYInch, int64_t row);

// The sample a channel of a glass row shows, 16 bits, as the front end gives it (before the
// chip's shading and gamma); row 0 is the first line scanned and rows follow the scan
// direction from `startYInch`.
uint16_t GlassSample(const ScanFormat& format, const SensorView& view, double startYInch, int64_t row,
                     uint32_t pixel, int channel);

// Raw line t as the chip sends it: channel rows d lines apart, staggered pixels s lines apart,
// both orders reversed on a backward scan; shading and gamma applied when `path` enables them.
// Sample by sample, the model LineRenderer is held to.
void RenderRawLine(const ScanFormat& format, const SensorView& view, double startYInch, int64_t line,
                   std::vector<uint8_t>& out, const ChipImagePath& path = ChipImagePath());

// Puts pixel p's sample k (of `channels` a pixel; `channel` the colour it is) of a raw line as
// the format sends it: a bit of line art, 16 bits little-endian, or 8 bits through the chip's
// gamma.
inline void PutRawSample(const ScanFormat& f, const ChipImagePath& path, uint8_t* out, uint32_t p, int k,
                         int channels, int channel, uint16_t value)
{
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

} // namespace sim
