// The seam between the chip's register side and the parts of the device that move and make
// data: motors, home sensors, homing by the USB controller, the line counter and the scan
// data that the data port serves while a scan runs. The register side calls an engine with the
// model's lock held, after the register file took the value.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sim {

// The chip as an engine sees it: the stored register file and the front end.
class ChipAccess {
public:
    virtual ~ChipAccess() = default;
    virtual uint8_t reg(uint8_t number) const = 0;
    virtual void setReg(uint8_t number, uint8_t value) = 0;  // no side effects
    virtual uint16_t frontEnd(uint8_t address) const = 0;
    virtual bool filmAdapterAttached() const = 0;
    // A word of the motor/gamma memory (SRAM), where the motor tables lie.
    virtual uint16_t motorMemoryWord(uint32_t /*wordAddress*/) const { return 0; }
    // A word of the buffer memory (DRAM), where the shading table lies.
    virtual uint16_t bufferWord(uint32_t /*wordAddress*/) const { return 0; }
};

// A 16-bit register pair, its high byte at `high`.
inline uint32_t Reg16(const ChipAccess& chip, uint8_t high)
{
    return (uint32_t(chip.reg(high)) << 8) | chip.reg(uint8_t(high + 1));
}

struct EngineStatus {
    bool motorMoving = false;       // 0x41 bit 0
    bool homeSensorActive = false;  // 0x41 bit 3, the sensor 0x6C bit 7 selects
    bool dataReady = false;         // 0x41 bit 4
    uint16_t wordsBuffered = 0;     // 0x43/0x44
    uint32_t lineCounter = 0;       // 0x4B..0x4D, 24 bits
    uint8_t oneMotorHoming = 0;     // USB register 0x1C
    uint8_t twoMotorHoming = 0;     // USB register 0x1F
};

class ScanEngine {
public:
    virtual ~ScanEngine() = default;

    // Writes with side effects: 0x0F start, 0x0D line-counter clear, 0x25..0x27 line count ...
    virtual void chipRegisterWritten(ChipAccess& chip, uint8_t reg, uint8_t value) = 0;
    // USB-controller registers, 1 to 4 bytes (0x1A/0x1B and 0x1D/0x1E homing).
    virtual void usbRegisterWritten(ChipAccess& chip, uint8_t reg, const uint8_t* bytes, size_t count) = 0;
    virtual EngineStatus status(const ChipAccess& chip) = 0;

    // While a scan is active the data port (0x45) serves scan data instead of DRAM.
    virtual bool scanActive() const = 0;
    // Copies up to `length` bytes of the scan data produced so far; 0 when none is ready yet.
    virtual size_t readScanData(ChipAccess& chip, uint8_t* data, size_t length) = 0;
    // The scan has stopped and everything it made was read: a read waiting for more ends.
    virtual bool scanDataEnded() const { return false; }
    // Vendor request 0x8D: the transfer in progress is given up.
    virtual void cancel(ChipAccess& chip) = 0;
    virtual void powerCycle() = 0;

    // The device's own clock, in seconds.
    virtual double deviceTime() const { return 0; }
    // Device seconds to one second of the host's: the timers that watch the host (the watchdog,
    // the lamp's time-out) count the host's seconds, also where the device's motion and lamps
    // are run faster than the wall clock.
    virtual double deviceSecondsPerHostSecond() const { return 1; }
    // Lets the device's time run to `deviceTime` (what happens by itself: motors, lines, the
    // lamp's time-out, which may change registers).
    virtual void advanceTo(ChipAccess& /*chip*/, double /*deviceTime*/) {}
    // The chip has just lost every register (a reset, or its watchdog): what ran stops.
    virtual void registersLost(ChipAccess& /*chip*/) {}

    // Where the running scan's lines began (the steps a fault plan follows): unknown before they
    // begin, and from an engine that does not say.
    enum class ScanPlace { unknown, elsewhere, glassOrFilm };
    virtual ScanPlace scanPlace() const { return ScanPlace::unknown; }
};

// A device whose motors never move: carriage and adapter rest at home, no scan data.
class IdleEngine final : public ScanEngine {
public:
    void chipRegisterWritten(ChipAccess&, uint8_t, uint8_t) override {}
    void usbRegisterWritten(ChipAccess&, uint8_t, const uint8_t*, size_t) override {}
    EngineStatus status(const ChipAccess& chip) override
    {
        EngineStatus s;
        // Sensor 0 (carriage) is selected by 0x6C bit 7; the adapter's sensor only exists
        // with the adapter attached.
        const bool carriageSensor = (chip.reg(0x6C) & 0x80) != 0;
        s.homeSensorActive = carriageSensor || chip.filmAdapterAttached();
        return s;
    }
    bool scanActive() const override { return false; }
    size_t readScanData(ChipAccess&, uint8_t*, size_t) override { return 0; }
    void cancel(ChipAccess&) override {}
    void powerCycle() override {}
};

} // namespace sim
