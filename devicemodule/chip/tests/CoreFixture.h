// The driver core on the module's chip object, bound to a virtual scanner through Pondrel.
#pragma once

#include "devicemodule/chip/DriverCore.h"
#include "devicemodule/chip/ScanCtrl.h"
#include "devicemodule/chip/tests/VirtualScannerFixture.h"
#include "sim/VirtualScanner.h"

#include <memory>
#include <vector>

namespace chiptest {

class CoreTest : public VirtualScannerTest {
protected:
    void TearDown() override
    {
        GStopScan();
        ScanObj.FreeDiffBuf();
        GTerminateDriver();
        ScanObj.m_bDirectLineRead = 0;
        VirtualScannerTest::TearDown();
    }
    // Plugs a scanner in (with engine, when given) and starts the driver on it.
    void start(std::unique_ptr<sim::ScanEngine> engine = nullptr, bool knownModel = true)
    {
        m_scanner = plug();
        if (engine)
            m_scanner->setScanEngine(std::move(engine));
        ASSERT_EQ(GFindScannerEx(m_path.c_str()), 1);
        ScanObj.m_bKnownModel = knownModel;
        ASSERT_EQ(GInitializeDriver(), 1);
        ASSERT_EQ(GInitializeScanner(), 1);
        m_scanner->clearRequestLog();
    }
    uint8_t reg(uint8_t number) const { return m_scanner->chipRegister(number); }
    uint16_t reg16(uint8_t number) const { return uint16_t(reg(number) << 8 | reg(number + 1)); }
    uint32_t reg24(uint8_t number) const { return uint32_t(reg(number) & 0x0F) << 16 | reg16(number + 1); }
};

} // namespace chiptest
