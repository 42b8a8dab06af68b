// A scan engine of the tests' own: the motor is still, a scan starts when the motor is
// switched on (register 0x0F) and its data are lines of a known pattern, byte j of line i
// being (i * 7 + j) & 0xFF. It can stop after a number of bytes, as a device that stops at
// its programmed line count.
#pragma once

#include "sim/ScanEngine.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace chiptest {

class LineEngine final : public sim::ScanEngine {
public:
    // lineBytes 0: no data at all. limit 0: without end.
    LineEngine(size_t lineBytes, size_t limit) : m_lineBytes(lineBytes), m_limit(limit) {}

    static uint8_t Byte(size_t line, size_t j) { return uint8_t(line * 7 + j); }

    std::atomic<bool> started{false};

    void chipRegisterWritten(sim::ChipAccess&, uint8_t reg, uint8_t) override
    {
        if (reg == 0x0F)
            started = true;
    }
    void usbRegisterWritten(sim::ChipAccess&, uint8_t, const uint8_t*, size_t) override {}
    sim::EngineStatus status(const sim::ChipAccess&) override
    {
        sim::EngineStatus s;
        s.homeSensorActive = true;
        s.dataReady = started;
        s.wordsBuffered = started ? 1 : 0;
        return s;
    }
    bool scanActive() const override { return started; }
    size_t readScanData(sim::ChipAccess&, uint8_t* data, size_t length) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_lineBytes == 0)
            return 0;
        size_t n = length;
        if (m_limit)
            n = std::min(n, m_limit - std::min(m_limit, m_served));
        for (size_t k = 0; k < n; ++k, ++m_served)
            data[k] = Byte(m_served / m_lineBytes, m_served % m_lineBytes);
        return n;
    }
    void cancel(sim::ChipAccess&) override {}
    void powerCycle() override {}

private:
    std::mutex m_mutex;
    size_t m_lineBytes;
    size_t m_limit;
    size_t m_served = 0;
};

} // namespace chiptest
