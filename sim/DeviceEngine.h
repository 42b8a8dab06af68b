// The virtual scanner's motors and scan data: two motors (carriage, film adapter) with home
// sensors at position 0, runs by feed, homing by the USB controller, the line counter and the
// scan itself, rendered from the glass. Time is the device's own, running `timeScale` times
// faster than the wall clock (or driven by a test's clock); events keep the device's order.
#pragma once

#include "sim/Glass.h"
#include "sim/Lamp.h"
#include "sim/ScanEngine.h"
#include "sim/ScanFormat.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace sim {

struct EngineOptions {
    double timeScale = 50.0;
    // Device seconds; empty = the wall clock times `timeScale`.
    std::function<double()> clock;
    // Bytes asked for beyond the programmed lines are served as blank lines (true), or the
    // data ends at the programmed count and a read waiting for more ends at once (false).
    bool blankContinuation = true;
    // What lies on the glass; empty = the test chart.
    std::shared_ptr<const Glass> glass;
};

class DeviceEngine final : public ScanEngine {
public:
    // Travel and speeds in motor steps.
    static constexpr int64_t kCarriageTravel = 60000;  // home to the end of the bed
    static constexpr int64_t kAdapterTravel = 20000;
    static constexpr double kStepsPerInch = 4800.0;
    static constexpr double kRunStepsPerSecond = 40000.0;
    static constexpr double kHomingStepsPerSecond = 30000.0;
    static constexpr uint32_t kBufferBytes = 8u << 20;  // the chip's DRAM holds this much scan data

    explicit DeviceEngine(EngineOptions options = {});

    void chipRegisterWritten(ChipAccess& chip, uint8_t reg, uint8_t value) override;
    void usbRegisterWritten(ChipAccess& chip, uint8_t reg, const uint8_t* bytes, size_t count) override;
    EngineStatus status(const ChipAccess& chip) override;
    bool scanActive() const override { return m_scan.active; }
    bool scanDataEnded() const override;
    size_t readScanData(ChipAccess& chip, uint8_t* data, size_t length) override;
    void cancel(ChipAccess& chip) override;
    void powerCycle() override;

    // For tests and the film path.
    int64_t carriagePosition() const { return m_motor[0].position; }
    int64_t adapterPosition() const { return m_motor[1].position; }
    void setCarriagePosition(int64_t steps) { m_motor[0].position = std::clamp<int64_t>(steps, 0, kCarriageTravel); }
    void setAdapterPosition(int64_t steps) { m_motor[1].position = std::clamp<int64_t>(steps, 0, kAdapterTravel); }
    const ScanFormat& scanFormat() const { return m_scan.format; }
    const SensorView& sensorView() const { return m_scan.view; }
    double scanStartYInch() const { return m_scan.startYInch; }

    // Faults: the motors turn but never get anywhere and a run never ends (until stopped), or
    // the carriage is locked (its runs take their time but it stays where it is).
    void setStuckMotor(bool stuck) { m_stuck = stuck; }
    void setCarriageLocked(bool locked) { m_locked = locked; }
    // The lamp gives no light although the chip drives it.
    void setLampFailed(LampId lamp, bool failed) { m_lamps.setFailed(lamp, failed); }

    void setGlass(std::shared_ptr<const Glass> glass);

private:
    enum class RunKind { none, feed, homing1, homing2 };
    struct Motor {
        int64_t position = 0;
    };
    struct Run {
        RunKind kind = RunKind::none;
        bool motorOn[2] = {false, false};
        int direction = 1;          // +1 away from home
        double startTime = 0;
        double speed = kRunStepsPerSecond;
        double rampSeconds = 0;     // acceleration and deceleration
        int64_t steps = 0;          // to go at start
        int64_t startPosition[2] = {0, 0};
        bool stopAtSelectedHome = false;
        bool bothHome = false;      // two-motor homing: each stops at its own sensor
        bool scanAfter = false;
        int selectedMotor = 0;      // the home sensor 0x6C bit 7 selects
        int64_t distance = 0;       // where the run really ends
        double endTime = 0;
    };
    struct Scan {
        bool active = false;
        bool linesRunning = false;
        bool stopped = false;       // cancel, or a line count of 0
        ScanFormat format;
        SensorView view;
        ChipImagePath path;
        double duty = 1;            // the lamp's PWM duty when the scan started
        double startYInch = 0;
        int64_t startPosition = 0;
        double nextLineTime = 0;
        uint64_t linesScanned = 0;
        uint64_t bytesServed = 0;
        std::vector<uint8_t> line;
        int64_t lineIndex = -1;
    };

    double now() const;
    void advance(const ChipAccess& chip);
    void advanceRun(const ChipAccess& chip, double t);
    void advanceLines(double t);
    void startRun(const ChipAccess& chip, bool scan);
    void startHoming(const ChipAccess& chip, RunKind kind, int64_t limit);
    void planRun();
    int64_t reach(int motor) const;  // steps a motor can go before home or the end stops it
    void beginLines(double t);
    void followLamps(const ChipAccess& chip);
    void stopScan();
    bool homeSensor(const ChipAccess& chip) const;
    uint64_t bytesAvailable() const;

    EngineOptions m_options;
    double m_wallStart = 0;
    Lamps m_lamps;
    Motor m_motor[2];
    Run m_run;
    Scan m_scan;
    uint32_t m_lineCounter = 0;
    bool m_stuck = false;
    bool m_locked = false;
};

} // namespace sim
