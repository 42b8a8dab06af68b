/*
 * Copies shading words and gamma thresholds out of the chip's memories at construction, so later
 * writes there do not reach a path already built. ShadingWordAddress finds each dark and gain
 * pair, and GammaLevels expands 256 thresholds into a table over all 16-bit inputs.
 */
#include "sim/ChipImagePath.h"

#include "sim/ScanFormat.h"

#include <algorithm>

namespace sim {

uint32_t ShadingWordAddress(uint32_t slot, int channel)
{
    // 42 slots of six words fill 252 of a block's 256, so the last four are skipped: slot 43,
    // channel 1 gives 256 + 6 + 2 = 264.
    return slot / kShadingSlotsPerBlock * kShadingWordsPerBlock + slot % kShadingSlotsPerBlock * 6 + 2 * channel;
}

std::vector<uint8_t> GammaLevels(const std::array<uint16_t, 256>& t, bool falling, bool clippedHigh, bool clippedLow)
{
    int lo = clippedLow ? std::min<int>(t[0], 255) : 0;
    int hi = clippedHigh ? std::min<int>(t[255], 255) : 255;
    // Keeps at least one entry when the clipped ends cross.
    hi = std::max(hi, lo);
    struct Entry {
        uint16_t threshold;
        int level;
    };
    std::vector<Entry> entries;
    for (int v = lo; v <= hi; ++v)
        entries.push_back({t[v], v});
    // Equal thresholds (levels the curve skips carry the one of the level before) keep the
    // first level of the group.
    std::stable_sort(entries.begin(), entries.end(), [falling](const Entry& a, const Entry& b) {
        return falling ? a.threshold > b.threshold : a.threshold < b.threshold;
    });
    // Inputs that come before the first threshold keep lo.
    std::vector<uint8_t> levels(65536, uint8_t(lo));
    size_t next = 0;
    int level = lo;
    // Inputs run in the order the thresholds are sorted, so next only moves forward. Rising
    // thresholds 0, 100, 100, 200 for levels 0 to 3 give level 0 up to input 99, 1 up to 199, then
    // 3.
    for (int step = 0; step < 65536; ++step) {
        const int x = falling ? 65535 - step : step;
        bool first = true;
        while (next < entries.size() && (falling ? entries[next].threshold >= x : entries[next].threshold <= x)) {
            // Testing first also keeps entries[next - 1] from being read while next is 0.
            if (first || entries[next].threshold != entries[next - 1].threshold)
                level = entries[next].level;
            first = false;
            ++next;
        }
        levels[size_t(x)] = uint8_t(level);
    }
    return levels;
}

ChipImagePath::ChipImagePath(const ChipAccess& chip, const ScanFormat& f)
{
    m_shading = (chip.reg(0x01) & 0x20) != 0;
    m_area = m_shading && (chip.reg(0x01) & 0x02) != 0;
    // Without gamma m_levels stays empty and eightBits() takes the sample's high byte.
    m_gamma = !f.sixteenBit && !f.lineArt && (chip.reg(0x05) & 0x08) != 0;
    if (m_shading) {
        const size_t count = m_area ? f.pixels : size_t(f.pixels) * f.positionsPerPixel;
        for (int c = 0; c < 3; ++c) {
            m_dark[c].resize(count);
            m_gain[c].resize(count);
            for (size_t i = 0; i < count; ++i) {
                // With firstPosition 0 and 10 dummy pixels, i 0 to 7 give negative slots and shade
                // to 0.
                const int64_t slot = m_area ? int64_t(i) : int64_t(f.firstPosition + i) - f.dummyPixels + 2;
                if (slot < 0)
                    continue;  // before the table: dark 0, gain 0
                const uint32_t word = ShadingWordAddress(uint32_t(slot), c);
                m_dark[c][i] = chip.bufferWord(word);
                m_gain[c][i] = chip.bufferWord(word + 1);
            }
        }
    }
    if (m_gamma) {
        const uint8_t r08 = chip.reg(0x08);
        for (int c = 0; c < 3; ++c) {
            std::array<uint16_t, 256> thresholds{};
            for (uint32_t v = 0; v < 256; ++v)
                thresholds[v] = chip.motorMemoryWord(0x100 * uint32_t(c) + v);
            m_levels[c] = GammaLevels(thresholds, (r08 & 0x40) != 0, (r08 >> (5 - c)) & 1, (r08 >> (2 - c)) & 1);
        }
    }
}

} // namespace sim
