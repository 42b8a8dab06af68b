// Scans set up the way the chip driver sets them up: a window given in sensor pixels at 3200
// dpi (the driver's left edge), the sensor set and dummy pixels of its resolution, the exposure
// as the line period, the chip's shading, averaging and gamma switches; and the memory writes
// of shading tables and gamma thresholds. Shared by the tests and the renderer's benchmark.
#pragma once

#include "sim/tests/EngineSetup.h"

#include <vector>

namespace simtest {

constexpr uint32_t kDriverDummyPixels = 20;  // what the driver writes to 0x34

struct DriverWindow {
    uint32_t left = 10500;  // 1/3200 inch from the sensor's first pixel
    uint32_t width = 64;    // pixels at `dpi`
    uint32_t dpi = 1600;
    uint32_t lines = 1;
    bool sixteenBit = true;
    bool colour = true;
    double exposureMs = 5.4;
    uint32_t feed = 1;          // carriage steps: the carriage stays at home
    uint8_t lampBits = 0x10;    // 0x03 low bits: lamp on, reflective path
    bool averaging = false;     // 0x03 bit 6
    uint8_t shadingBits = 0;    // 0x01 bit 5 (shading), bit 1 (area mode)
    bool gamma = false;         // 0x05 bit 3
    uint8_t gammaFlags = 0;     // 0x08

    uint32_t sensorSet() const { return dpi >= 3200 ? 1 : dpi >= 1600 ? 2 : 4; }
    uint32_t resolution() const { return 4800 / (3200 / dpi) * sensorSet(); }
    uint32_t firstPosition() const { return (left / sensorSet() + kDriverDummyPixels) & ~1u; }
    int channels() const { return colour ? 3 : 1; }
    uint32_t lineBytes() const { return width * uint32_t(channels()) * (sixteenBit ? 2 : 1); }

    void apply(EngineRig& rig) const
    {
        const uint32_t first = firstPosition();
        const uint32_t end = first + width * (3200 / dpi) / sensorSet();
        const uint32_t ticks = uint32_t(exposureMs * 1000.0 / 0.375 + 0.5);
        rig.write({0x04, uint8_t((sixteenBit ? 0x40 : 0x00) | (colour ? 0x00 : 0x08)), 0x05,
                   uint8_t(0xC0 | (gamma ? 0x08 : 0x00)), 0x08, gammaFlags, 0x17, 0x0C, 0x1C, 0x00, 0x03,
                   uint8_t(lampBits | (averaging ? 0x40 : 0x00)), 0x18,
                   uint8_t(0x10 | (sensorSet() - 1)), 0x34, uint8_t(kDriverDummyPixels)});
        rig.write16(0x2C, resolution());
        rig.write16(0x30, first);
        rig.write16(0x32, end);
        rig.write16(0x38, ticks);
        rig.write24(0x25, lines);
        rig.write24(0x3D, feed);
        rig.write({0x02, 0x00, 0x09, 0x00, 0x6B, 0x80, 0x6C, 0x80, 0x0D, 0x01, 0x01, uint8_t(0x01 | shadingBits)});
        rig.write({0x0F, 0xFF});
    }
};

// Words through a memory port (0x3C buffer, 0x28 motor/gamma memory), little-endian, in one
// announced bulk write raised to whole packets.
inline sim::UsbResult SendWords(EngineRig& rig, uint8_t port, const std::vector<uint16_t>& words)
{
    rig.r.out(0x83, {port});
    std::vector<uint8_t> bytes;
    for (uint16_t w : words) {
        bytes.push_back(uint8_t(w));
        bytes.push_back(uint8_t(w >> 8));
    }
    rig.r.header(1, uint32_t(bytes.size()));
    bytes.resize((bytes.size() + 511) / 512 * 512);
    uint32_t done = 0;
    return rig.scanner.bulkOut(0x01, bytes.data(), uint32_t(bytes.size()), done, 1000);
}

// Words into the chip's buffer memory (DRAM) at a word address.
inline sim::UsbResult SendBufferWords(EngineRig& rig, uint32_t wordAddress, const std::vector<uint16_t>& words)
{
    rig.write({0x29, uint8_t(wordAddress >> 16), 0x2A, uint8_t(wordAddress >> 8), 0x2B, uint8_t(wordAddress)});
    return SendWords(rig, 0x3C, words);
}

// Words into the motor/gamma memory (SRAM) at a word address.
inline sim::UsbResult SendSramWords(EngineRig& rig, uint32_t wordAddress, const std::vector<uint16_t>& words)
{
    rig.write({0x5B, uint8_t(wordAddress >> 8), 0x5C, uint8_t(wordAddress)});
    const sim::UsbResult result = SendWords(rig, 0x28, words);
    rig.write({0x5B, 0x00});
    return result;
}

} // namespace simtest
