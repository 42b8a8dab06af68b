// A scan engine of the tests' own for the virtual scanner: motors and homing that report
// whatever the test says, and a scan whose data never comes, counting the device's looks for it.
#pragma once

#include "sim/ScanEngine.h"

#include <atomic>

namespace chiptest {

class ScriptedEngine final : public sim::ScanEngine {
public:
    std::atomic<bool> motorMoving{false};
    std::atomic<uint8_t> oneMotorHoming{0};
    std::atomic<uint8_t> twoMotorHoming{0};
    std::atomic<bool> scanning{false};
    std::atomic<unsigned> dataLooks{0};  // bulk-in waiting for scan data
    std::atomic<unsigned> cancels{0};

    void chipRegisterWritten(sim::ChipAccess&, uint8_t, uint8_t) override {}
    void usbRegisterWritten(sim::ChipAccess&, uint8_t, const uint8_t*, size_t) override {}
    sim::EngineStatus status(const sim::ChipAccess&) override
    {
        sim::EngineStatus s;
        s.motorMoving = motorMoving;
        s.oneMotorHoming = oneMotorHoming;
        s.twoMotorHoming = twoMotorHoming;
        return s;
    }
    bool scanActive() const override { return scanning; }
    size_t readScanData(sim::ChipAccess&, uint8_t*, size_t) override
    {
        ++dataLooks;
        return 0;
    }
    void cancel(sim::ChipAccess&) override { ++cancels; }
    void powerCycle() override {}
};

} // namespace chiptest
