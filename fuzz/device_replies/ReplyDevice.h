// A Velmora 5710K on the USB stand-in whose answers come from the fuzzer's bytes: it describes
// itself as the scanner does (so the transport opens it), and every vendor read, write check
// and bulk read the driver makes gets what the input says.
//
// Input: a little-endian u16 n, then n bytes of control answers (each vendor read takes its
// wLength bytes in turn), then the bulk answers (each bulk read: a result byte, a u16 length,
// then that many data bytes; result 0-3 ok, 4 stall, 5 bus error, 6 time-out, 7 aborted). The
// two streams are apart because the scan task's bulk reads run beside the caller's register
// reads. Control writes are taken (and their check answered yes) without input. A stream that
// runs dry answers "no device", so every sequence ends.
#pragma once

#include "sim/VirtualUsbDevice.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace fuzzdevice {

class Replies {
public:
    Replies() = default;
    Replies(const uint8_t* data, size_t size);
    // n bytes from the stream, false when it has not that many left.
    bool take(bool bulk, uint8_t* out, size_t n);

private:
    std::mutex m_mutex;
    std::vector<uint8_t> m_control, m_bulk;
    size_t m_controlAt = 0, m_bulkAt = 0;
};

class ReplyDevice final : public sim::VirtualUsbDevice {
public:
    ReplyDevice(const uint8_t* data, size_t size) : m_replies(data, size) {}

    sim::UsbDeviceInfo info() const override;
    bool connected() const override { return true; }
    sim::UsbResult reset() override;
    sim::UsbResult setConfiguration(uint8_t value) override;
    uint8_t configuration() const override;
    sim::UsbResult control(const sim::UsbSetup& setup, uint8_t* data, uint32_t& done) override;
    sim::UsbResult bulkIn(uint8_t endpoint, uint8_t* data, uint32_t length, uint32_t& done, uint32_t timeoutMs) override;
    sim::UsbResult bulkOut(uint8_t endpoint, const uint8_t* data, uint32_t length, uint32_t& done,
                           uint32_t timeoutMs) override;
    void abortEndpoint(uint8_t) override {}

private:
    sim::UsbResult standard(const sim::UsbSetup& setup, uint8_t* data, uint32_t& done);

    Replies m_replies;
    mutable std::mutex m_mutex;
    uint8_t m_configuration = 0;
};

} // namespace fuzzdevice
