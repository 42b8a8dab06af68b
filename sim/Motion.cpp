/*
 * Turns the chip's registers and motor tables into timed microsteps and works out where the
 * carriage is at a given time. Table entries become a Stretch through TableStretch, and Cruise
 * carries the last speed on. MotorRun::add appends each stretch, records its start time and first
 * step, and tests its steps until one stalls the motor. The queries from stepsAt to timeOfStep
 * search those recorded starts, so the stretches must be added in the order they run.
 */
#include "sim/Motion.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

// Both arrays are indexed by the value of MotorTable, so their order must match the enum's.
constexpr uint32_t kTableAddress[5] = {0x4000, 0x4800, 0x5000, 0x5800, 0x6000};
constexpr uint8_t kCountRegister[5] = {0x21, 0x24, 0x69, 0x6A, 0x5F};

int UnitOfCode(uint8_t code)
{
    return 1 << (code & 3);
}

// Full steps a second of a microstep that lasts `seconds` at `unit`.
double SpeedOf(double seconds, int unit)
{
    // A step of no duration gets twice the top speed, which CanFollow refuses, so it stalls the
    // motor instead of dividing by zero.
    return seconds > 0 ? 1.0 / (seconds * unit) : kTopSpeed * 2;
}

} // namespace

double EntrySeconds(const ChipAccess& chip)
{
    double mhz = 48;
    switch (chip.reg(0x0B) & 0xE0) {
    case 0x20: mhz = 30; break;
    case 0x40: mhz = 40; break;
    case 0x80: mhz = 60; break;
    default: break;
    }
    const uint8_t code = chip.reg(0x1C) & 0x07;
    // Codes 6 and 7 count as 1. At 48 MHz, code 2 gives 18 / 48 x 4 = 1.5 microseconds a count.
    const double multiplier = code <= 5 ? double(1u << code) : 1.0;
    return 18.0 / mhz * multiplier * 1e-6;
}

int StepUnit(const ChipAccess& chip, bool fastTables)
{
    return UnitOfCode(uint8_t(chip.reg(fastTables ? 0x68 : 0x67) >> 6));
}

double CurrentShare(const ChipAccess& chip, MotorTable table)
{
    int shift = 0;  // bits 1-0: the scan tables
    if (table == MotorTable::back)
        shift = 2;
    else if (table == MotorTable::fast || table == MotorTable::fastDown)
        shift = 4;
    return kCurrentShare[(chip.reg(0x80) >> shift) & 3];
}

std::vector<uint16_t> ReadTable(const ChipAccess& chip, MotorTable table)
{
    const int index = int(table);
    // At most 255 x 4 = 1020 entries, which stays within the 0x800 words between two tables.
    const uint32_t count = uint32_t(chip.reg(kCountRegister[index])) * 4;
    std::vector<uint16_t> entries(count);
    for (uint32_t i = 0; i < count; ++i)
        entries[i] = chip.motorMemoryWord(kTableAddress[index] + i);
    return entries;
}

Stretch TableStretch(const std::vector<uint16_t>& entries, double entrySeconds, int unit, double current,
                     bool reversed)
{
    Stretch s;
    s.unit = unit;
    s.current = current;
    s.seconds.reserve(entries.size());
    // A zero entry lasts one count, so that every step takes some time.
    for (uint16_t e : entries)
        s.seconds.push_back(double(e ? e : 1) * entrySeconds);
    if (reversed)
        std::reverse(s.seconds.begin(), s.seconds.end());
    return s;
}

Stretch Cruise(const Stretch& after, uint64_t n, double fallbackPeriod, int unit, double current)
{
    Stretch s;
    s.repeat = n;
    s.period = after.steps() ? after.stepSeconds(after.steps() - 1) : fallbackPeriod;
    s.unit = unit;
    s.current = current;
    return s;
}

bool CanFollow(double from, double to, double fullSteps, double current, bool fromRest)
{
    if (to > kTopSpeed)
        return false;
    // From rest only the pull-in speed decides; the distance and the current play no part.
    if (fromRest)
        return to <= kPullInSpeed;
    const double fastest = std::max(from, to);
    const double room = kPeakAcceleration * current * std::max(0.0, 1.0 - fastest / kTopSpeed);
    // From v² = u² + 2as. Going from 6000 to 6300 over 4 full steps at full current asks 461250,
    // while the room at 6300 is 600000 x 0.475 = 285000, so the step is refused.
    const double asked = (to * to - from * from) / (2.0 * fullSteps);
    return asked >= 0 ? asked <= room : -asked <= kBrakingFactor * room;
}

bool MotorRun::follows(double speed, int unit, double current, bool fromRest)
{
    m_fullSteps += 1.0 / unit;
    if (fromRest)
        m_recent.clear();
    // The oldest step still within the window is where the acceleration is measured from.
    size_t drop = 0;
    while (drop < m_recent.size() && m_fullSteps - m_recent[drop].fullSteps > kFollowWindow + 1e-9)
        ++drop;
    m_recent.erase(m_recent.begin(), m_recent.begin() + std::ptrdiff_t(drop));
    bool ok = true;
    if (fromRest || m_recent.empty()) {
        ok = CanFollow(m_lastSpeed, speed, 1.0 / unit, current, fromRest);
    } else {
        const Sample& from = m_recent.front();
        ok = CanFollow(from.speed, speed, m_fullSteps - from.fullSteps, current, false);
    }
    m_recent.push_back({speed, m_fullSteps});
    return ok;
}

void MotorRun::add(Stretch s)
{
    // An empty stretch would share its start with the next one, and steps() - 1 below would wrap
    // around.
    if (s.steps() == 0)
        return;
    m_startTime.push_back(m_duration);
    m_startStep.push_back(m_total);
    // Only the first stall counts, so after it no step is tested any more.
    if (m_stall == UINT64_MAX) {
        // Every step of an explicit stretch; of a cruise only its first (it keeps its speed).
        const uint64_t checked = s.seconds.empty() ? 1 : s.steps();
        for (uint64_t i = 0; i < checked && m_stall == UINT64_MAX; ++i) {
            const double speed = SpeedOf(s.stepSeconds(i), s.unit);
            // The run's first step starts from rest unless startMoving was called before the first
            // add.
            const bool fromRest = (m_total == 0 && i == 0 && !m_moving) || (i == 0 && s.fromRest);
            if (!follows(speed, s.unit, s.current, fromRest))
                m_stall = m_total + i;
            m_lastSpeed = speed;
        }
    }
    m_lastSpeed = SpeedOf(s.stepSeconds(s.steps() - 1), s.unit);
    if (s.seconds.empty() && s.repeat > 1) {
        // The cruise's other steps, at its speed, move the window on.
        m_fullSteps += double(s.repeat - 1) / s.unit;
        m_recent.assign(1, {m_lastSpeed, m_fullSteps});
    }
    double seconds = 0;
    if (s.seconds.empty())
        seconds = s.period * double(s.repeat);
    else
        for (double t : s.seconds)
            seconds += t;
    m_total += s.steps();
    m_duration += seconds;
    m_stretches.push_back(std::move(s));
}

uint64_t MotorRun::stepsAt(double seconds) const
{
    if (seconds >= m_duration)
        return m_total;
    if (seconds <= 0 || m_stretches.empty())
        return 0;
    // The last stretch that starts at or before `seconds`. The first starts at 0 and `seconds` is
    // positive here, so the subtraction cannot go below zero.
    const size_t k = size_t(std::upper_bound(m_startTime.begin(), m_startTime.end(), seconds) - m_startTime.begin()) - 1;
    const Stretch& s = m_stretches[k];
    double left = seconds - m_startTime[k];
    uint64_t done = 0;
    if (s.seconds.empty()) {
        done = std::min<uint64_t>(s.repeat, uint64_t(left / s.period));
    } else {
        // A step counts only once its whole time has passed.
        while (done < s.seconds.size() && left >= s.seconds[done])
            left -= s.seconds[done++];
    }
    return m_startStep[k] + done;
}

int64_t MotorRun::positionsAt(uint64_t steps) const
{
    // Steps from the stall on move nothing.
    steps = std::min(steps, m_stall == UINT64_MAX ? m_total : m_stall);
    int64_t positions = 0;
    for (size_t k = 0; k < m_stretches.size() && m_startStep[k] < steps; ++k) {
        const uint64_t in = std::min<uint64_t>(m_stretches[k].steps(), steps - m_startStep[k]);
        positions += int64_t(in) * (kPositionsPerStep / m_stretches[k].unit);
    }
    return positions;
}

uint64_t MotorRun::stepsFor(int64_t positions) const
{
    if (positions <= 0)
        return 0;
    uint64_t steps = 0;
    int64_t moved = 0;
    const uint64_t movable = std::min(m_stall, m_total);
    for (size_t k = 0; k < m_stretches.size() && m_startStep[k] < movable; ++k) {
        const int64_t each = kPositionsPerStep / m_stretches[k].unit;
        const uint64_t in = std::min<uint64_t>(m_stretches[k].steps(), movable - m_startStep[k]);
        // Rounds up to whole microsteps: at unit 4 each moves 2 positions, so 5 positions take 3
        // steps.
        if (moved + int64_t(in) * each >= positions)
            return steps + uint64_t((positions - moved + each - 1) / each);
        moved += int64_t(in) * each;
        steps += in;
    }
    return m_total + 1;
}

double MotorRun::timeOfStep(uint64_t steps) const
{
    if (steps >= m_total)
        return m_duration;
    // A step count on the border of two stretches falls in the later one with `in` 0, giving the
    // time the earlier one ends.
    const size_t k = size_t(std::upper_bound(m_startStep.begin(), m_startStep.end(), steps) - m_startStep.begin()) - 1;
    const Stretch& s = m_stretches[k];
    const uint64_t in = steps - m_startStep[k];
    double t = m_startTime[k];
    if (s.seconds.empty())
        return t + s.period * double(in);
    for (uint64_t i = 0; i < in; ++i)
        t += s.seconds[size_t(i)];
    return t;
}

} // namespace sim
