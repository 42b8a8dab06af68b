// A virtual scanner that describes itself differently (fewer interfaces or endpoints), for the
// transport's edge cases.
#pragma once

#include "sim/VirtualScanner.h"

#include <functional>
#include <memory>

namespace pondreltest {

// Wraps a virtual scanner and changes just what it says about itself. Transfers, resets and
// configuration calls go straight to the inner device with their arguments and results untouched,
// while info() passes the inner description through the reshape function on its way out. The inner
// scanner is shared, so a test can keep its own pointer and look at the state behind the wrapper.
class ReshapedDevice final : public sim::VirtualUsbDevice {
public:
    ReshapedDevice(std::shared_ptr<sim::VirtualScanner> inner, std::function<void(sim::UsbDeviceInfo&)> reshape)
        : m_inner(std::move(inner)), m_reshape(std::move(reshape))
    {
    }
    sim::UsbDeviceInfo info() const override
    {
        sim::UsbDeviceInfo info = m_inner->info();
        // Edits a local copy, made afresh at each call, so the inner device keeps its full
        // description and the function must give the same shape each time.
        m_reshape(info);
        return info;
    }
    bool connected() const override { return m_inner->connected(); }
    sim::UsbResult reset() override { return m_inner->reset(); }
    sim::UsbResult setConfiguration(uint8_t value) override { return m_inner->setConfiguration(value); }
    uint8_t configuration() const override { return m_inner->configuration(); }
    sim::UsbResult control(const sim::UsbSetup& setup, uint8_t* data, uint32_t& done) override
    {
        return m_inner->control(setup, data, done);
    }
    sim::UsbResult bulkIn(uint8_t endpoint, uint8_t* data, uint32_t length, uint32_t& done, uint32_t timeoutMs) override
    {
        return m_inner->bulkIn(endpoint, data, length, done, timeoutMs);
    }
    sim::UsbResult bulkOut(uint8_t endpoint, const uint8_t* data, uint32_t length, uint32_t& done,
                           uint32_t timeoutMs) override
    {
        return m_inner->bulkOut(endpoint, data, length, done, timeoutMs);
    }
    void abortEndpoint(uint8_t endpoint) override { m_inner->abortEndpoint(endpoint); }
    sim::UsbResult clearHalt(uint8_t endpoint) override { return m_inner->clearHalt(endpoint); }

private:
    std::shared_ptr<sim::VirtualScanner> m_inner;
    std::function<void(sim::UsbDeviceInfo&)> m_reshape;
};

} // namespace pondreltest
