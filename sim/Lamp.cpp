/*
 * Works out lamp brightness on demand: each lamp keeps its warmth at its last switch, and an
 * exponential gives the warmth at later times. A switch is dated to the follow() call that notices
 * it, so that call has to come before light() is asked.
 */
#include "sim/Lamp.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

bool Switched(const ChipAccess& chip, LampId lamp)
{
    const uint8_t r03 = chip.reg(0x03);
    switch (lamp) {
    case LampId::flatbed:
        // Both tubes share the on bit and bit 5 picks one, so they never burn together.
        return (r03 & 0x30) == 0x10;  // lamp on, reflective path
    case LampId::transparency:
        return (r03 & 0x30) == 0x30;
    case LampId::infrared:
        return (chip.reg(0xA6) & 0x01) != 0;
    }
    return false;
}

} // namespace

double Lamps::warmthAt(const Lamp& lamp, double t)
{
    const double dt = std::max(0.0, t - lamp.since);
    if (lamp.on)
        return 1.0 - (1.0 - lamp.warmth) * std::exp(-dt / kWarmUpSeconds);
    return lamp.warmth * std::exp(-dt / kCoolDownSeconds);
}

void Lamps::follow(const ChipAccess& chip, double t)
{
    for (LampId id : {LampId::flatbed, LampId::transparency, LampId::infrared}) {
        Lamp& lamp = m_lamps[int(id)];
        const bool on = Switched(chip, id);
        if (on == lamp.on)
            continue;
        // Must come before the two assignments below, since warmthAt() reads the old state and
        // switch time.
        lamp.warmth = warmthAt(lamp, t);
        lamp.since = t;
        lamp.on = on;
    }
}

double Lamps::light(LampId id, double t) const
{
    const Lamp& lamp = m_lamps[int(id)];
    if (!lamp.on || lamp.failed)
        return 0;
    if (instant(id))
        return 1;
    // A cold tube after 20 s has warmth 0.63, giving 0.3 + 0.7 x 0.63 = 0.74.
    return kColdLight + (1.0 - kColdLight) * warmthAt(lamp, t);
}

void Lamps::powerCycle()
{
    for (Lamp& lamp : m_lamps)
        lamp = Lamp{false, lamp.failed, 0, 0};  // a broken lamp stays broken
}

double LampDuty(const ChipAccess& chip)
{
    const double on = double(Reg16(chip, 0x98));
    const double off = double(Reg16(chip, 0x9A));
    // Avoids 0/0.
    if (on + off == 0)
        return 1;
    return on / (on + off);
}

} // namespace sim
