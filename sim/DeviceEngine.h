// The virtual scanner's motors and scan data: two motors (carriage, film adapter) with home
// sensors at position 0, runs and homing stepped from the motor tables the driver writes (see
// Motion.h), the line counter and the scan itself, rendered from the glass; the lamp time-out.
// Time is the device's own, running `timeScale` times faster than the wall clock (or driven by
// a test's clock); events keep the device's order.
//
// A run (0x0F) moves every powered motor: with fast move (0x02 bit 3) up table 4, the feed
// (0x3D-0x3F microsteps) at its last speed and down table 4 again (table 5 with the long curve,
// 0x02 bit 0); without, up table 1 and the feed at its speed. Direction: 0x02 bit 2 XOR 0x09
// bit 3; backward runs end at the selected home sensor (0x6C bit 7: the carriage's). With scan
// enable (0x01 bit 0) the lines follow: after a fast move the motor starts again up table 1,
// then the lines come at table 1's last speed, one every 0x1E + 1 line periods; after the
// programmed lines (0x25-0x27) the carriage slows down table 3. Homing by the USB controller
// (0x1A one motor, 0x1D both) makes the fast move, then creeps on at table 1's speed until each
// motor is home or the step limit is reached.
#pragma once

#include "sim/FilmScene.h"
#include "sim/Glass.h"
#include "sim/Lamp.h"
#include "sim/LineRenderer.h"
#include "sim/Motion.h"
#include "sim/ScanEngine.h"
#include "sim/ScanFormat.h"
#include "sim/ScanReplay.h"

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
    // What lies in the film adapter; empty = a strip holder of colour negatives.
    std::shared_ptr<const FilmScene> film;
    // The sensor's noise, as a share of a real sensor's (0: none, so that a scan repeats exactly).
    double noise = 0;
    // Where the lines of every scan are kept, and a scan made again is served from (benchmarks
    // time the driver alone so); none: every line is rendered.
    std::shared_ptr<ScanReplay> replay;
};

class DeviceEngine final : public ScanEngine {
public:
    // Travel in positions (eighths of a full step, 12800 an inch).
    static constexpr int64_t kCarriageTravel = int64_t(12.5 * kPositionsPerInch);  // home to the end of the bed
    static constexpr int64_t kAdapterTravel = kCarriageTravel;  // its lamp travels over the film with the sensor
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
    double deviceTime() const override { return now(); }
    double deviceSecondsPerHostSecond() const override { return m_options.clock ? 1.0 : m_options.timeScale; }
    void advanceTo(ChipAccess& chip, double deviceTime) override;
    void registersLost(ChipAccess& chip) override;
    // Over the glass (past the calibration strip), or through the film adapter, travelling.
    ScanPlace scanPlace() const override;

    // For tests and the film path.
    int64_t carriagePosition() const { return m_motor[0].position; }
    int64_t adapterPosition() const { return m_motor[1].position; }
    void setCarriagePosition(int64_t positions) { m_motor[0].position = std::clamp<int64_t>(positions, 0, kCarriageTravel); }
    void setAdapterPosition(int64_t positions) { m_motor[1].position = std::clamp<int64_t>(positions, 0, kAdapterTravel); }
    const ScanFormat& scanFormat() const { return m_scan.format; }
    const SensorView& sensorView() const { return m_scan.view; }
    double scanStartYInch() const { return m_scan.startYInch; }
    // The last run lost its steps: a step of its tables asked more than the motor could give.
    bool lastRunStalled() const { return m_lastRunStalled; }

    // Faults: the motors turn but never get anywhere and a run never ends (until stopped), or
    // the carriage is locked (its runs take their time but it stays where it is).
    void setStuckMotor(bool stuck) { m_stuck = stuck; }
    void setCarriageLocked(bool locked) { m_locked = locked; }
    // The lamp gives no light although the chip drives it.
    void setLampFailed(LampId lamp, bool failed) { m_lamps.setFailed(lamp, failed); }

    void setGlass(std::shared_ptr<const Glass> glass);
    void setFilm(std::shared_ptr<const FilmScene> film);
    const FilmScene& film() const { return *m_options.film; }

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
        MotorRun motion;
        int64_t startPosition[2] = {0, 0};
        bool stopAtSelectedHome = false;
        int selectedMotor = 0;      // the home sensor 0x6C bit 7 selects
        bool scanAfter = false;     // the lines follow the motion
        uint64_t endSteps = 0;      // where the chip stops stepping (home sensor, or the last step)
        double endTime = 0;
    };
    struct Scan {
        bool active = false;
        bool linesRunning = false;
        bool linesBegun = false;
        bool stopped = false;       // cancel, or a line count of 0
        bool held = false;          // the chip's memory is full: the motor waits for the host
        ScanFormat format;
        SensorView view;
        ChipImagePath path;
        double duty = 1;            // the lamp's PWM duty when the scan started
        double light = 0;           // the scan's lamp when the lines started, times the duty
        double infraredLight = 0;
        double startYInch = 0;
        int64_t startPosition = 0;
        double lineInterval = 0;    // seconds from one line to the next
        double positionsPerLine = 0;
        bool stationary = false;    // the carriage motor's phases were off when it started
        bool adapterMoves = false;  // the film adapter's motor runs with the scan
        int64_t adapterStart = 0;
        double adapterPerLine = 0;  // positions the adapter's lamp moves a line
        Stretch slowDown;           // table 3 walked back after the last line
        int direction = 1;
        double linesStart = 0;
        double nextLineTime = 0;
        uint64_t linesScanned = 0;
        uint64_t bytesServed = 0;
        std::unique_ptr<LineRenderer> renderer;  // made when the first line is read
        std::vector<uint8_t, MappedAllocator<uint8_t>> block;  // the lines rendered last, from blockFirst on
        std::vector<LineLight> blockLight;  // the light each was rendered in
        int64_t blockFirst = -1;
        std::string replayKey;      // the scan's key in the replay, when there is one
    };

    double now() const;
    void advance(const ChipAccess& chip);
    void advanceAt(double t);
    void advanceRun(double t);
    void advanceLines(double t);
    void startRun(const ChipAccess& chip, bool scan);
    void startHoming(const ChipAccess& chip, RunKind kind, int64_t limit);
    // The fast move of a run or a homing: up table 4, the feed, down again.
    void addFastMove(const ChipAccess& chip, MotorRun& motion) const;
    void begin(Run run);
    void planEnd();
    void endAtStep(uint64_t steps);
    int64_t travel(int motor) const { return motor == 0 ? kCarriageTravel : kAdapterTravel; }
    void beginLines(double t);
    void endLines(double t);
    void followLamps(const ChipAccess& chip);
    void lampTimeOut(ChipAccess& chip, double t);
    void stopScan();
    // The lamps' light on a line of the scan, as they give it now.
    LineLight lightOfLine(int64_t index) const;
    // Renders lines of the scan from `first`: those scanned so far, as many as a block holds.
    void renderBlock(int64_t first);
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
    bool m_lastRunStalled = false;
    double m_lampTimer = 0;  // when the lamp's time-out began: switched on, or a scan ran
    uint64_t m_scanSerial = 0;
};

} // namespace sim
