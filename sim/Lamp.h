// The scanner's light sources: the flatbed lamp on the carriage, the transparency lamp in the
// film adapter (both cold-cathode tubes that take a while to warm up) and the infrared lamp (an
// LED, at full light at once). Light rises from a cold start towards its steady level while a
// lamp burns and the lamp cools down while it is off; a lamp can be made to fail. Times are the
// device's own seconds (the engine's clock, steppable in tests).
#pragma once

#include "sim/ScanEngine.h"

namespace sim {

enum class LampId { flatbed = 0, transparency = 1, infrared = 2 };

class Lamps {
public:
    // Cold tubes give this share of their steady light when switched on.
    static constexpr double kColdLight = 0.3;
    static constexpr double kWarmUpSeconds = 20.0;   // time constant towards the steady level
    static constexpr double kCoolDownSeconds = 120.0;

    // Follows the lamp switches in the registers (0x03 bits 4-5, 0xA6 bit 0) at time t.
    void follow(const ChipAccess& chip, double t);
    // Light of a lamp at time t, 0 (off or failed) to 1 (warm), before the PWM duty.
    double light(LampId lamp, double t) const;
    // Fault: the lamp gives no light although the chip drives it.
    void setFailed(LampId lamp, bool failed) { m_lamps[int(lamp)].failed = failed; }
    void powerCycle();

private:
    struct Lamp {
        bool on = false;
        bool failed = false;
        double warmth = 0;  // 0 cold .. 1 warm, at `since`
        double since = 0;
    };
    static double warmthAt(const Lamp& lamp, double t);
    static bool instant(LampId lamp) { return lamp == LampId::infrared; }

    Lamp m_lamps[3];
};

// The lamp's PWM duty: on time 0x98/0x99 against off time 0x9A/0x9B; full light before the
// host programs either.
double LampDuty(const ChipAccess& chip);

} // namespace sim
