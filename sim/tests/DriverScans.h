// The driver's scan set-up (DriverSetup.h) with the tests' checks: a window scanned to its end,
// the samples of its lines, and memory writes that must go through.
#pragma once

#include "sim/tests/DriverSetup.h"

#include <gtest/gtest.h>

#include <vector>

namespace simtest {

struct Window : DriverWindow {
    // Runs the scan to its end and reads every line.
    std::vector<uint8_t> scan(EngineRig& rig) const
    {
        apply(rig);
        rig.clock += 1.0 + 2.0 * lines * exposureMs / 1000.0;
        std::vector<uint8_t> raw;
        EXPECT_EQ(rig.readScan(lines * lineBytes(), raw), sim::UsbResult::ok);
        EXPECT_EQ(raw.size(), size_t(lines) * lineBytes());
        return raw;
    }
};

// Sample k (channel within the pixel) of pixel p in raw line t.
inline uint32_t Sample(const Window& w, const std::vector<uint8_t>& raw, uint32_t t, uint32_t p, int k)
{
    const size_t index = size_t(t) * w.lineBytes() + (size_t(p) * w.channels() + k) * (w.sixteenBit ? 2 : 1);
    if (index + (w.sixteenBit ? 1 : 0) >= raw.size())
        return 0;
    return w.sixteenBit ? uint32_t(raw[index] | (raw[index + 1] << 8)) : raw[index];
}

inline void WriteBufferWords(EngineRig& rig, uint32_t wordAddress, const std::vector<uint16_t>& words)
{
    ASSERT_EQ(SendBufferWords(rig, wordAddress, words), sim::UsbResult::ok);
}

inline void WriteSramWords(EngineRig& rig, uint32_t wordAddress, const std::vector<uint16_t>& words)
{
    ASSERT_EQ(SendSramWords(rig, wordAddress, words), sim::UsbResult::ok);
}

} // namespace simtest
