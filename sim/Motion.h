// How the scanner's stepper motors move under the chip: the step times the chip takes from the
// motor tables the driver writes, and whether the motor can follow them.
//
// Units. A motor has 1600 full steps an inch (the driver's 'Y gear'); the chip steps it in
// microsteps of a unit of 1, 2, 4 or 8 to a full step (0x67 bits 7-6 for tables 1 to 3,
// 0x68 bits 7-6 for tables 4 and 5, codes 0..3). Positions are counted in eighths of a full
// step, 12800 an inch, so that every unit moves a whole number of them.
//
// Tables. Motor memory (SRAM words) holds five tables of step periods, one entry a microstep:
// 1 at 0x4000 (scan acceleration, count 0x21 x 4), 2 at 0x4800 (start-stop back table, 0x24 x 4),
// 3 at 0x5000 (scan deceleration, 0x69 x 4), 4 at 0x5800 (fast move, 0x6A x 4), 5 at 0x6000
// (fast deceleration, 0x5F x 4). An entry lasts entry x m x tick, with m the timer multiplier
// (0x1C bits 2-0: 1, 2, 4, 8, 16, 32) and tick = 18 / clock microseconds (0x0B bits 7-5: 30, 40,
// 48 or 60 MHz). The last entry of an acceleration table is the speed the motor then keeps.
//
// Torque. A stepper follows its steps only while the acceleration they ask stays within what
// its torque gives: kPeakAcceleration at standstill, falling in proportion to the speed to
// nothing at kTopSpeed, times the share of the motor current the table's reference current
// field of 0x80 selects (bits 1-0 for tables 1 and 3, bits 3-2 for table 2, bits 5-4 for the
// fast tables; codes 0..3 give 100, 80, 60, 40 %). From standstill it starts only at up to
// kPullInSpeed. Slowing down, friction helps (1.25 times the acceleration). A step it cannot
// follow stalls the motor: the chip steps on, the carriage stays where it was.
//
// The acceleration a step asks is judged over the last kFollowWindow full steps, not from one
// step to the next: the rotor's inertia carries it over the jitter of single step periods. The
// chip's timer counts whole ticks, so near top speed a smooth ramp comes out as runs of equal
// periods with one tick off between them, and each such step alone would ask several times the
// ramp's acceleration.
#pragma once

#include "sim/ScanEngine.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace sim {

constexpr double kFullStepsPerInch = 1600;
constexpr int kPositionsPerStep = 8;
constexpr double kPositionsPerInch = kFullStepsPerInch * kPositionsPerStep;

constexpr double kTopSpeed = 12000;            // full steps a second where the torque is gone
constexpr double kPeakAcceleration = 600000;   // full steps a second squared, at standstill
constexpr double kPullInSpeed = 1000;          // the fastest start from standstill
constexpr double kBrakingFactor = 1.25;
constexpr double kCurrentShare[4] = {1.0, 0.8, 0.6, 0.4};
constexpr double kFollowWindow = 4;            // full steps over which an acceleration is judged
// A run whose table has no entries steps at this many full steps a second, without ramps (as
// fast as the motor starts from standstill).
constexpr double kUntabledSpeed = kPullInSpeed;

enum class MotorTable { scanUp = 0, back = 1, scanDown = 2, fast = 3, fastDown = 4 };

// Seconds one timer count of a table entry lasts (tick x multiplier).
double EntrySeconds(const ChipAccess& chip);
// Microsteps to a full step of the scan tables (1 to 3) or the fast tables (4, 5).
int StepUnit(const ChipAccess& chip, bool fastTables);
// Share of the motor's torque the reference current of a table gives.
double CurrentShare(const ChipAccess& chip, MotorTable table);
// A table's entries (its count register x 4), in timer counts.
std::vector<uint16_t> ReadTable(const ChipAccess& chip, MotorTable table);

// A stretch of steps at one unit and current: step times in seconds.
struct Stretch {
    std::vector<double> seconds;  // one a microstep; empty with `repeat` steps of `period`
    uint64_t repeat = 0;
    double period = 0;
    int unit = 1;
    double current = 1;
    bool fromRest = false;  // the motor starts it from standstill
    uint64_t steps() const { return seconds.empty() ? repeat : seconds.size(); }
    double stepSeconds(uint64_t i) const { return seconds.empty() ? period : seconds[size_t(i)]; }
};

// An acceleration table as a stretch (empty for a table without entries); reversed for the
// deceleration that walks it back.
Stretch TableStretch(const std::vector<uint16_t>& entries, double entrySeconds, int unit, double current,
                     bool reversed = false);
// n steps at the last speed of `after` (of `fallbackPeriod` when it has none).
Stretch Cruise(const Stretch& after, uint64_t n, double fallbackPeriod, int unit, double current);

// A run of the motor: stretches one after the other.
class MotorRun {
public:
    // A run that starts with the motor already turning at `speed` full steps a second (the
    // slowing down after a scan's lines), not from standstill.
    void startMoving(double speed)
    {
        m_lastSpeed = speed;
        m_moving = true;
        m_recent.push_back({speed, 0});
    }
    void add(Stretch s);
    // Steps done after `seconds` of the run, and whether the run has ended by then.
    uint64_t stepsAt(double seconds) const;
    uint64_t totalSteps() const { return m_total; }
    double duration() const { return m_duration; }
    // Positions (eighths of a full step) the carriage moves over the first n steps, up to the
    // step the motor stalls at.
    int64_t positionsAt(uint64_t steps) const;
    // The first step the motor cannot follow; totalSteps() when it follows them all.
    uint64_t stallStep() const { return std::min(m_stall, m_total); }
    bool stalls() const { return m_stall < m_total; }
    // Steps the carriage needs to move `positions` (totalSteps() + 1 when it never does), and
    // the time at which a step ends.
    uint64_t stepsFor(int64_t positions) const;
    double timeOfStep(uint64_t steps) const;
    const std::vector<Stretch>& stretches() const { return m_stretches; }

private:
    std::vector<Stretch> m_stretches;
    std::vector<double> m_startTime;     // of each stretch
    std::vector<uint64_t> m_startStep;
    uint64_t m_total = 0;
    double m_duration = 0;
    uint64_t m_stall = UINT64_MAX;
    // Whether the motor follows a step at `speed`; keeps the window of recent steps.
    bool follows(double speed, int unit, double current, bool fromRest);

    struct Sample {
        double speed;      // full steps a second
        double fullSteps;  // travelled since the run started
    };
    std::vector<Sample> m_recent;  // the steps of the last kFollowWindow full steps
    double m_fullSteps = 0;
    double m_lastSpeed = 0;  // full steps a second at the end of the last step
    bool m_moving = false;
};

// Whether a motor at `from` full steps a second can reach `to` over `fullSteps` full steps.
bool CanFollow(double from, double to, double fullSteps, double current, bool fromRest);

} // namespace sim
