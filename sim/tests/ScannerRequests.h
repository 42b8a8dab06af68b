// Vendor requests to a VirtualScanner as the host sends them, for the model's own tests.
#pragma once

#include "sim/VirtualScanner.h"

#include <vector>

namespace simtest {

// Turns a test's register and header operations into control transfers on one scanner. A chip
// register read takes two of them in fixed order: 0x83 selects the number, then 0x84 fetches the
// value.
struct Requests {
    sim::VirtualScanner& scanner;

    sim::UsbResult out(uint16_t code, std::vector<uint8_t> data, uint16_t index = 0)
    {
        uint32_t done = 0;
        return scanner.control({0x40, 0, code, index, uint16_t(data.size())}, data.data(), done);
    }
    sim::UsbResult in(uint16_t code, uint8_t& value, uint16_t index = 0)
    {
        uint32_t done = 0;
        return scanner.control({0xC0, 0, code, index, 1}, &value, done);
    }
    uint8_t reg(uint8_t number)
    {
        // Transfer results are dropped here, so a read that leaves the value untouched returns
        // 0xEE.
        uint8_t value = 0xEE;
        out(0x83, {number});
        in(0x84, value);
        return value;
    }
    uint8_t usbReg(uint8_t number)
    {
        uint8_t value = 0xEE;
        in(0x8E, value, number);
        return value;
    }
    void header(uint8_t direction, uint32_t length, uint8_t type = 0x82)
    {
        // The length goes low byte first: 1000 is sent as 0xE8, 0x03, 0, 0.
        out(0x82, {direction, 0, type, 0, uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16),
                   uint8_t(length >> 24)});
    }
};

inline void configure(sim::VirtualScanner& scanner) { scanner.setConfiguration(1); }

} // namespace simtest
