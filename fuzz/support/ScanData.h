// A scan's lines as a fuzz input delivers them: its bytes over and over for as long as the device
// is read (zeros when it has none), until the read that fails, which leaves the device status
// 155 for the driver to ask.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzzsupport {

struct ScanData {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t at = 0;
    int readsLeft = -1;  // reads before the one that fails (-1: none fails)
    uint8_t status = 0;

    // A device read of length bytes: 1 when read, 0 when it failed.
    int32_t Read(unsigned char* buffer, uint32_t length)
    {
        if (readsLeft == 0) {
            status = 155;
            return 0;
        }
        if (readsLeft > 0)
            --readsLeft;
        for (uint32_t i = 0; i < length; ++i)
            buffer[i] = size ? data[(at + i) % size] : 0;
        at += length;
        return 1;
    }
};

} // namespace fuzzsupport
