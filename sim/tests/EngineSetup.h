// A DeviceEngine in a VirtualScanner on a clock the test moves, and the register writes the
// driver sends to run motors and set up scans.
#pragma once

#include "sim/Bed.h"
#include "sim/DeviceEngine.h"
#include "sim/tests/ScannerRequests.h"

#include <cmath>
#include <memory>
#include <vector>

namespace simtest {

// Register values for a place on the glass (inches from its top left corner): the window's
// first position with one sensor pixel a position and no dummy pixels, and the carriage feed in
// full steps (step unit 1, no motor table).
inline uint32_t GlassX(double inch) { return uint32_t(sim::kGlassLeftPixel + inch * 3200.0 + 0.5); }
inline uint32_t GlassFeed(double inch) { return uint32_t((sim::kGlassTopInch + inch) * sim::kFullStepsPerInch + 0.5); }
// n table entries (timer counts of 0.375 us) for speeds rising evenly from `from` to `to` full
// steps a second at step unit `unit`.
inline std::vector<uint16_t> SpeedRamp(int n, double from, double to, int unit)
{
    std::vector<uint16_t> entries;
    for (int i = 0; i < n; ++i) {
        const double v = n > 1 ? from + (to - from) * i / (n - 1) : from;
        entries.push_back(uint16_t(std::lround(1e6 / (v * 0.375 * unit))));
    }
    return entries;
}
// Seconds the entries of a table take (multiplier 1, 48 MHz).
inline double TableSeconds(const std::vector<uint16_t>& entries)
{
    double sum = 0;
    for (uint16_t e : entries)
        sum += e * 0.375e-6;
    return sum;
}

// Device seconds a feed of full steps takes without a motor table.
inline double FeedSeconds(uint32_t steps) { return steps / sim::kUntabledSpeed; }
// A carriage position (eighths of a full step) for a place in inches from home, and for a
// place in inches down the glass.
inline int64_t Positions(double inch) { return int64_t(std::lround(inch * sim::kPositionsPerInch)); }
inline int64_t GlassPosition(double inch) { return Positions(sim::kGlassTopInch + inch); }

struct EngineRig {
    double clock = 0;  // device seconds
    sim::VirtualScanner scanner;
    sim::DeviceEngine* engine = nullptr;  // owned by the scanner; the tests run on one thread
    Requests r{scanner};

    explicit EngineRig(bool blankContinuation = true, bool filmAdapter = false, double noise = 0)
        : scanner(Config(filmAdapter))
    {
        sim::EngineOptions options;
        options.clock = [this] { return clock; };
        options.blankContinuation = blankContinuation;
        options.noise = noise;
        auto owned = std::make_unique<sim::DeviceEngine>(options);
        engine = owned.get();
        scanner.setScanEngine(std::move(owned));
        configure(scanner);
    }

    static sim::ScannerConfig Config(bool filmAdapter)
    {
        sim::ScannerConfig config;
        config.filmAdapter = filmAdapter;
        return config;
    }

    // Switches lamps on (0x03, 0xA6) and lets them reach their steady light.
    void warmLamps(uint8_t r03 = 0x10, uint8_t rA6 = 0x00)
    {
        write({0x03, r03, 0xA6, rA6});
        clock += 1000;  // steady to the last bit
    }

    void write(std::vector<uint8_t> pairs) { r.out(0x83, std::move(pairs)); }
    void write16(uint8_t reg, uint32_t value) { write({reg, uint8_t(value >> 8), uint8_t(reg + 1), uint8_t(value)}); }
    void write24(uint8_t reg, uint32_t value)
    {
        write({reg, uint8_t(value >> 16), uint8_t(reg + 1), uint8_t(value >> 8), uint8_t(reg + 2), uint8_t(value)});
    }
    uint8_t status() { return r.reg(0x41); }
    bool moving() { return (status() & 0x01) != 0; }
    bool atHome() { return (status() & 0x08) != 0; }

    // A plain motor run: feed steps, direction bits, carriage sensor selected.
    void run(uint32_t feed, bool backwardBit, bool reverseBit = false, bool carriageSensor = true)
    {
        write24(0x3D, feed);
        write({0x02, uint8_t(backwardBit ? 0x04 : 0x00), 0x09, uint8_t(reverseBit ? 0x08 : 0x00), 0x6C,
               uint8_t(carriageSensor ? 0x80 : 0x00), 0x01, 0x00, 0x0F, 0xFF});
    }

    // A fast move: up table 4, the feed (microsteps at the unit of 0x68), down table 4.
    void fastRun(uint32_t feed, bool backward, bool carriageSensor = true)
    {
        write24(0x3D, feed);
        write({0x02, uint8_t(0x08 | (backward ? 0x04 : 0x00)), 0x09, 0x00, 0x6C, uint8_t(carriageSensor ? 0x80 : 0x00),
               0x01, 0x00, 0x0F, 0xFF});
    }

    // Positions as they stand at the clock's time.
    int64_t carriage() { status(); return engine->carriagePosition(); }
    int64_t adapter() { status(); return engine->adapterPosition(); }

    // Motor table 1 (word 0x4000) through the SRAM port, as the driver writes it.
    void writeMotorTable(const std::vector<uint16_t>& words) { writeTable(sim::MotorTable::scanUp, words); }
    // A motor table at its address, with its count register (entries / 4).
    void writeTable(sim::MotorTable table, const std::vector<uint16_t>& words)
    {
        static constexpr uint8_t kAddressHigh[5] = {0x40, 0x48, 0x50, 0x58, 0x60};
        static constexpr uint8_t kCount[5] = {0x21, 0x24, 0x69, 0x6A, 0x5F};
        write({0x5B, kAddressHigh[int(table)], 0x5C, 0x00});
        r.out(0x83, {0x28});
        std::vector<uint8_t> bytes;
        for (uint16_t w : words) {
            bytes.push_back(uint8_t(w));
            bytes.push_back(uint8_t(w >> 8));
        }
        r.header(1, uint32_t(bytes.size()));
        bytes.resize((bytes.size() + 511) / 512 * 512);
        uint32_t done = 0;
        scanner.bulkOut(0x01, bytes.data(), uint32_t(bytes.size()), done, 1000);
        write({0x5B, 0x00, kCount[int(table)], uint8_t(words.size() / 4)});
    }

    uint32_t lineCounter() { return (uint32_t(r.reg(0x4B)) << 16) | (uint32_t(r.reg(0x4C)) << 8) | r.reg(0x4D); }

    // A bulk read of the scan data port; the result and the bytes that came.
    sim::UsbResult readScan(uint32_t length, std::vector<uint8_t>& bytes, uint32_t timeoutMs = 2000)
    {
        r.out(0x83, {0x45});
        r.header(0, length);
        bytes.assign((length + 511) / 512 * 512 + 512, 0);
        uint32_t done = 0;
        const sim::UsbResult result = scanner.bulkIn(0x82, bytes.data(), uint32_t(bytes.size()), done, timeoutMs);
        bytes.resize(done);
        return result;
    }
};

// The scan window and format as the driver writes them, register by register.
struct ScanSetup {
    uint32_t resolution = 4800;  // 0x2C: 4800 = 3200 dpi
    uint32_t startX = GlassX(6.9);  // 200 line pairs per inch
    uint32_t pixels = 32;
    bool sixteenBit = false;
    uint8_t channelCode = 0;     // 0x04 bits 3-2: 0 colour, 1..3 one channel
    bool backward = false;
    uint32_t lines = 12;
    uint32_t feed = GlassFeed(9.2);  // the lines across
    uint16_t linePeriod = 2000;  // timer ticks
    bool lamp = true;
    uint8_t lampBits = 0x10;     // 0x03 with the lamp on

    void apply(EngineRig& rig) const
    {
        const uint32_t start = startX;
        rig.write({0x04, uint8_t((sixteenBit ? 0x40 : 0x00) | (channelCode << 2)), 0x05, 0xC0, 0x17, 0x00, 0x1C, 0x00,
                   0x03, uint8_t(lamp ? lampBits : 0x00)});
        rig.write16(0x2C, resolution);
        rig.write16(0x30, start);
        rig.write16(0x32, start + pixels * 4800 / resolution);
        rig.write16(0x38, linePeriod);
        rig.write24(0x25, lines);
        rig.write24(0x3D, feed);
        // The motor's phases on (0x6B bit 7), as the driver switches them for a scan that travels.
        rig.write({0x02, 0x00, 0x09, uint8_t(backward ? 0x08 : 0x00), 0x6B, 0x80, 0x6C, 0x80, 0x0D, 0x01, 0x01, 0x01});
        rig.write({0x0F, 0xFF});
    }
};

} // namespace simtest
