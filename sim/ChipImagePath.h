// What the chip does to the front end's samples before they reach the host: shading correction
// with the table in its buffer memory (0x01 bit 5), per sensor position or, in area mode (0x01
// bit 1), per output pixel, and for 8-bit output the gamma thresholds in its motor/gamma memory
// (0x05 bit 3, directions and clipped ends in 0x08). Taken from the chip's memories when a scan
// starts.
#pragma once

#include "sim/ScanEngine.h"

#include <array>
#include <cstdint>
#include <vector>

namespace sim {

struct ScanFormat;

// The shading table: per pixel slot six words (dark, gain for red, green, blue; gain 8192 = 1),
// 42 slots in each 256-word block. In area mode slot j is output pixel j of the window; otherwise
// sensor position p takes slot p - dummy pixels + 2 (the table's first two slots are empty).
constexpr uint32_t kShadingSlotsPerBlock = 42;
constexpr uint32_t kShadingWordsPerBlock = 256;
uint32_t ShadingWordAddress(uint32_t slot, int channel);  // of the dark word; the gain follows

// Shading as the chip computes it: (sample - dark) x gain / 8192, limited to 0 .. 65535.
inline uint16_t Shade(uint16_t sample, uint16_t dark, uint16_t gain)
{
    const uint32_t above = sample > dark ? uint32_t(sample - dark) : 0;
    const uint32_t out = (above * gain) >> 13;
    return uint16_t(out > 65535 ? 65535 : out);
}

// One channel's 256 thresholds (SRAM words at 0x100 x channel) turned into the output level of
// each 16-bit input. Rising (0x08 bit 6 clear): the level is the first whose threshold is the
// largest not above the input; falling: the first whose threshold is the smallest not below it.
// With a clipped end (0x08 bits 5/2, 4/1, 3/0 for the high and low end of red, green, blue) the
// end entry holds the last level the curve reaches there, and levels beyond it never come out.
std::vector<uint8_t> GammaLevels(const std::array<uint16_t, 256>& thresholds, bool falling, bool clippedHigh,
                                 bool clippedLow);

class ChipImagePath {
public:
    ChipImagePath() = default;
    ChipImagePath(const ChipAccess& chip, const ScanFormat& format);

    bool shading() const { return m_shading; }
    bool areaShading() const { return m_area; }
    bool gamma() const { return m_gamma; }
    // `index`: the position's place in the window (full mode) or the output pixel (area mode).
    uint16_t shade(uint16_t sample, size_t index, int channel) const
    {
        return index < m_dark[channel].size() ? Shade(sample, m_dark[channel][index], m_gain[channel][index]) : 0;
    }
    uint8_t eightBits(uint16_t sample, int channel) const
    {
        return m_gamma ? m_levels[channel][sample] : uint8_t(sample >> 8);
    }
    // The shading table of a channel (indexed as shade() is; shorter than the window where the
    // chip's table ends), and the gamma's levels of each 16-bit input (none without gamma).
    size_t shadingSize(int channel) const { return m_dark[channel].size(); }
    const uint16_t* shadingDark(int channel) const { return m_dark[channel].data(); }
    const uint16_t* shadingGain(int channel) const { return m_gain[channel].data(); }
    const uint8_t* gammaLevels(int channel) const { return m_gamma ? m_levels[channel].data() : nullptr; }

private:
    bool m_shading = false;
    bool m_area = false;
    bool m_gamma = false;
    std::vector<uint16_t> m_dark[3], m_gain[3];
    std::vector<uint8_t> m_levels[3];
};

} // namespace sim
