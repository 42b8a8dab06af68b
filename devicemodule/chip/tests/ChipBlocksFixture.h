// The chip object bound to the virtual scanner through Pondrel, with the register, memory and
// front-end views of the device at hand.
#pragma once

#include "devicemodule/chip/ScanCtrl.h"
#include "devicemodule/chip/tests/VirtualScannerFixture.h"

#include <memory>

namespace chiptest {

class ChipBlocksTest : public VirtualScannerTest {
protected:
    void openCtrl(sim::ScannerConfig config = {})
    {
        m_scanner = plug(config);
        ASSERT_EQ(m_ctrl->OpenDevice(m_path.c_str()), 1);
        m_scanner->clearRequestLog();
    }
    uint8_t reg(uint8_t number) const { return m_scanner->chipRegister(number); }
    // Register writes of number sent in pair lists (request 0x83 with more than one byte).
    size_t pairWritesOf(uint8_t number) const
    {
        size_t count = 0;
        for (const auto& r : writes(0x83))
            for (size_t i = 0; r.data.size() > 1 && i + 1 < r.data.size(); i += 2)
                count += r.data[i] == number;
        return count;
    }

    std::unique_ptr<ScanCtrl> m_ctrl = std::make_unique<ScanCtrl>();
};

} // namespace chiptest
