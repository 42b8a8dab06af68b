// What the host asked of a virtual device, in order, for tests and golden traces. Bounded: the
// oldest entries go once the log is full.
#pragma once

#include "sim/VirtualUsbDevice.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace sim {

struct LoggedRequest {
    enum class Kind { control, bulkIn, bulkOut };
    Kind kind = Kind::control;
    UsbSetup setup;            // control transfers
    uint8_t endpoint = 0;      // bulk transfers
    uint32_t length = 0;       // bytes asked (wLength for control)
    uint32_t done = 0;         // bytes moved
    std::vector<uint8_t> data; // control data stage (sent or answered); empty for bulk
    UsbResult result = UsbResult::ok;
};

class RequestLog {
public:
    static constexpr size_t kCapacity = 1 << 16;

    void add(LoggedRequest entry)
    {
        if (m_entries.size() == kCapacity)
            m_entries.pop_front();
        m_entries.push_back(std::move(entry));
    }
    std::vector<LoggedRequest> entries() const { return {m_entries.begin(), m_entries.end()}; }
    void clear() { m_entries.clear(); }

private:
    std::deque<LoggedRequest> m_entries;
};

} // namespace sim
