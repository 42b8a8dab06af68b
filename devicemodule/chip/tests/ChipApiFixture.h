// The chip API and the chip operation set on the module's chip object, bound to a virtual
// scanner with its own motors and chart; the chip API's state is put back after each test.
#pragma once

#include "devicemodule/chip/CGenesys843.h"
#include "devicemodule/chip/ChipApi.h"
#include "devicemodule/chip/ChipClock.h"
#include "devicemodule/chip/DriverCore.h"
#include "devicemodule/chip/ScanCtrl.h"
#include "devicemodule/chip/tests/ChipApiState.h"
#include "devicemodule/chip/tests/VirtualScannerFixture.h"
#include "sim/DeviceEngine.h"
#include "sim/VirtualScanner.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace chiptest {

// A clock one tick further on at every look, so that a bounded wait ends at once.
inline std::atomic<UInt32> gSteppingTicks{0};
inline UInt32 SteppingTicks()
{
    return gSteppingTicks++;
}

class ChipApiTest : public VirtualScannerTest {
protected:
    void TearDown() override
    {
        SetChipTickSource(nullptr);
        if (m_scanner)
            m_scanner->plugBack();
        GStopScan();
        ScanObj.FreeDiffBuf();
        GL_ClearOffAsic();
        GTerminateDriver();
        Reset();
        VirtualScannerTest::TearDown();
    }
    static void Reset() { ResetChipApiState(); }

    // Plugs a scanner whose motors and chart run timeScale times faster than the wall clock.
    sim::DeviceEngine* plugEngine(sim::ScannerConfig config = {}, double timeScale = 400)
    {
        m_scanner = plug(config);
        sim::EngineOptions options;
        options.timeScale = timeScale;
        auto engine = std::make_unique<sim::DeviceEngine>(options);
        m_engine = engine.get();
        m_scanner->setScanEngine(std::move(engine));
        return m_engine;
    }
    // Finds the scanner and brings the chip up through the chip API.
    void bringUp(bool filmAdapter = false, int64_t carriage = 0, int64_t adapter = 0, double timeScale = 400)
    {
        sim::ScannerConfig config;
        config.filmAdapter = filmAdapter;
        plugEngine(config, timeScale);
        m_engine->setCarriagePosition(carriage);
        m_engine->setAdapterPosition(adapter);
        ASSERT_EQ(GL_CheckScannerLinked(m_path.data()), 1);
        GL_InitiateAsic();
        ASSERT_EQ(Uapi_Ret, 1);
        m_scanner->clearRequestLog();
    }
    // Waits (in wall time, with a generous bound) until the chip reports the motors still.
    void waitStill()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (GL_GetMotorStatus() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(GL_GetMotorStatus(), 0);
    }

    uint8_t reg(uint8_t number) const { return m_scanner->chipRegister(number); }
    // Values written to a chip register, in order.
    std::vector<uint8_t> written(uint8_t number) const
    {
        std::vector<uint8_t> values;
        for (const auto& r : writes(0x83))
            for (size_t i = 0; r.data.size() >= 2 && i + 1 < r.data.size(); i += 2)
                if (r.data[i] == number)
                    values.push_back(r.data[i + 1]);
        return values;
    }
    // USB-controller registers written (0x8C), in order.
    std::vector<uint16_t> usbWrites() const
    {
        std::vector<uint16_t> regs;
        for (const auto& r : writes(0x8C))
            regs.push_back(r.setup.wIndex);
        return regs;
    }
    // Selections of a register for a read (0x83 with one byte).
    size_t selects(uint8_t number) const
    {
        size_t count = 0;
        for (const auto& r : writes(0x83))
            count += r.data.size() == 1 && r.data[0] == number;
        return count;
    }
    size_t requests() const { return m_scanner->requestLog().size(); }

    sim::DeviceEngine* m_engine = nullptr;
};

} // namespace chiptest
