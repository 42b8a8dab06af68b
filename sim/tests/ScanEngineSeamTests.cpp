// The seam a scan engine plugs into: register writes with side effects reach it, its status
// shows in the computed registers, it feeds the data port while a scan runs, and cancel
// reaches it.
#include "sim/tests/ScannerRequests.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

using sim::UsbResult;
using sim::VirtualScanner;
using simtest::Requests;

namespace {

// Plugs a recording engine into a virtual scanner, drives the scanner with host requests and
// checks what passes between the two. The log is their shared state: the engine notes writes and
// the cancel in it, and the test raises its byte count to release scan data. A write to register
// 0x0F starts the scan, the bulk read then draws its bytes through the engine, and cancel ends it.
struct EngineLog {
    std::vector<std::pair<uint8_t, uint8_t>> chipWrites;
    std::vector<uint8_t> usbWrites;
    // Atomic because the test thread raises it while a bulk read is waiting on another thread.
    std::atomic<size_t> available{0};  // scan bytes the "motor" has produced so far
    bool cancelled = false;
};

class RecordingEngine final : public sim::ScanEngine {
public:
    explicit RecordingEngine(EngineLog& log) : m_log(log) {}
    void chipRegisterWritten(sim::ChipAccess&, uint8_t reg, uint8_t value) override
    {
        m_log.chipWrites.emplace_back(reg, value);
        if (reg == 0x0F)
            m_scanning = true;
    }
    void usbRegisterWritten(sim::ChipAccess&, uint8_t reg, const uint8_t*, size_t) override
    {
        m_log.usbWrites.push_back(reg);
    }
    sim::EngineStatus status(const sim::ChipAccess&) override
    {
        sim::EngineStatus s;
        s.motorMoving = m_scanning;
        s.dataReady = m_log.available > m_sent;
        // Unsent bytes halved to words: 250 produced and none sent gives 125. The difference can't
        // go below zero, since readScanData never sends more than was produced.
        s.wordsBuffered = uint16_t((m_log.available - m_sent) / 2);
        // Three different bytes, so registers 0x4B to 0x4D read in the wrong order would show.
        s.lineCounter = 0x012345;
        s.oneMotorHoming = 1;
        return s;
    }
    bool scanActive() const override { return m_scanning; }
    size_t readScanData(sim::ChipAccess&, uint8_t* data, size_t length) override
    {
        // Returns 0 once the reader has caught up, while the scan still counts as active.
        const size_t n = std::min(length, m_log.available - m_sent);
        // The pattern runs on from m_sent across calls, so a lost or repeated portion breaks it;
        // byte 256 wraps to 0.
        for (size_t i = 0; i < n; ++i)
            data[i] = uint8_t(m_sent + i);
        m_sent += n;
        return n;
    }
    void cancel(sim::ChipAccess&) override
    {
        m_log.cancelled = true;
        m_scanning = false;
    }
    void powerCycle() override {}

private:
    EngineLog& m_log;
    bool m_scanning = false;
    size_t m_sent = 0;
};

TEST(ScanEngineSeam, EngineSeesWritesFeedsTheDataPortAndHearsCancel)
{
    VirtualScanner scanner;
    simtest::configure(scanner);
    EngineLog log;
    scanner.setScanEngine(std::make_unique<RecordingEngine>(log));
    Requests host{scanner};

    host.out(0x83, {0x01, 0x01, 0x0F, 0xFF});
    host.out(0x8C, {0x10, 0x27, 0x00}, 0x1A);
    // The three-byte block sent to 0x1A adds nothing here and counts as one USB write.
    ASSERT_EQ(log.chipWrites.size(), 2u);
    EXPECT_EQ(log.chipWrites[1], (std::pair<uint8_t, uint8_t>{0x0F, 0xFF}));
    EXPECT_EQ(log.usbWrites, std::vector<uint8_t>{0x1A});
    EXPECT_EQ(host.reg(0x41) & 0x11, 0x01);  // moving, no data yet
    EXPECT_EQ(host.usbReg(0x1C), 0x01);
    EXPECT_EQ((host.reg(0x4B) << 16) | (host.reg(0x4C) << 8) | host.reg(0x4D), 0x012345);

    host.out(0x83, {0x45});
    host.header(0, 1000);
    auto reader = std::async(std::launch::async, [&] {
        // Larger than the 1000 bytes announced in the header, so the read has to end at the
        // announced length.
        std::vector<uint8_t> data(1024);
        uint32_t done = 0;
        const UsbResult result = scanner.bulkIn(VirtualScanner::kBulkInEndpoint, data.data(), 1024, done, 0);
        data.resize(done);
        return std::make_pair(result, data);
    });
    // The data comes in portions while the read waits: no filler bytes, the engine's bytes.
    for (size_t produced = 250; produced <= 1000; produced += 250) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        log.available = produced;
    }
    const auto [result, data] = reader.get();
    ASSERT_EQ(result, UsbResult::ok);
    ASSERT_EQ(data.size(), 1000u);
    for (size_t i = 0; i < data.size(); ++i)
        ASSERT_EQ(data[i], uint8_t(i)) << i;

    host.out(0x8D, {1});
    EXPECT_TRUE(log.cancelled);
    EXPECT_EQ(host.reg(0x41) & 0x01, 0x00);
}

} // namespace
