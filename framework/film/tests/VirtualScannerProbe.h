// The virtual scanner behind a scan test's tree, seen from outside the driver: its clock sped
// up, and its carriage read the way a host reads it. The model moves its motors only when a
// request comes, so the carriage is asked through the chip's status register (vendor requests,
// as the driver sends them), polled until the motor stands, before its position is taken.
#pragma once

#include "platform/core/DeviceWaits.h"
#include "platform/usb/UsbTestAPI.h"
#include "sim/DeviceEngine.h"
#include "sim/tests/ScannerRequests.h"

#include <chrono>
#include <memory>
#include <thread>

namespace scantest {

inline std::shared_ptr<sim::VirtualScanner> TheVirtualScanner()
{
    const auto scanners = platform::usb::ConfiguredVirtualScanners();
    return scanners.size() == 1 ? scanners.front() : nullptr;
}

// How much shorter the driver's own waits on the device run in a test whose scanner is unpaced.
inline constexpr double kDriverWaitSpeedUp = 100;

enum class DriverWaits { shortened, full };

// The device's clock a million times faster than the wall clock: motors and lamp no longer pace
// the scan. The driver's waits on the device (its lamp and settling waits, each still made in
// its place) then wait for nothing but the wall clock, and are shortened too unless `waits`
// says full (a benchmark, which names them as the fixed cost). Before the source opens.
inline void Unpace(sim::VirtualScanner& scanner, DriverWaits waits = DriverWaits::shortened)
{
    sim::EngineOptions unpaced;
    unpaced.timeScale = 1e6;
    scanner.setScanEngine(std::make_unique<sim::DeviceEngine>(unpaced));
    SetDeviceWaitSpeedUpForTests(waits == DriverWaits::shortened ? kDriverWaitSpeedUp : 1);
}

// The wall clock with the time the shortened waits saved added back: what a bound on how long
// the driver takes is checked against, so that a driver that waited too long at full length
// still fails it.
struct FullWaitsClock {
    using duration = std::chrono::steady_clock::duration;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<FullWaitsClock>;
    static constexpr bool is_steady = true;
    static time_point now()
    {
        const auto saved = std::chrono::duration_cast<duration>(std::chrono::duration<double, std::milli>(DeviceWaitMsSaved()));
        return time_point(std::chrono::steady_clock::now().time_since_epoch() + saved);
    }
};

struct Carriage {
    bool moving = true;
    bool home = false;         // the carriage's home sensor (status bit 3 with sensor 0 selected)
    int64_t position = -1;     // eighths of a full step from home
    double scanStartInch = 0;  // where the last scan's lines began, inches of travel from home
};

// The carriage once its motor stands (or the limit passes with it still moving).
inline Carriage CarriageAtRest(sim::VirtualScanner& scanner, std::chrono::seconds limit = std::chrono::seconds(30))
{
    simtest::Requests device{scanner};
    constexpr uint8_t kStatus = 0x41, kMotorMoving = 0x01, kHomeSensor = 0x08;
    Carriage carriage;
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const uint8_t status = device.reg(kStatus);
        carriage.moving = (status & kMotorMoving) != 0;
        carriage.home = (status & kHomeSensor) != 0;
        if (!carriage.moving || std::chrono::steady_clock::now() > end)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    scanner.withEngine([&](sim::ScanEngine& engine) {
        if (const auto* model = dynamic_cast<const sim::DeviceEngine*>(&engine)) {
            carriage.position = model->carriagePosition();
            carriage.scanStartInch = model->scanStartYInch();
        }
    });
    return carriage;
}

// Where the scan now running began on the glass, as the model last saw it (no request sent).
inline double ScanStartInch(sim::VirtualScanner& scanner)
{
    double start = -1;
    scanner.withEngine([&](sim::ScanEngine& engine) {
        if (const auto* model = dynamic_cast<const sim::DeviceEngine*>(&engine))
            start = model->scanStartYInch();
    });
    return start;
}

} // namespace scantest
