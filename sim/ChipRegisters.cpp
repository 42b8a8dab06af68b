#include "sim/ChipRegisters.h"

namespace sim {

namespace {
constexpr uint8_t kStatus = 0x41;
constexpr uint8_t kFrontEndAddress = 0x51;
constexpr uint8_t kFrontEndHigh = 0x3A;
constexpr uint8_t kFrontEndLow = 0x3B;   // writing it moves the word into the front end
constexpr uint8_t kFrontEndReadSelect = 0x50;
} // namespace

void ChipRegisters::powerOn()
{
    m_regs.fill(0);
    m_frontEnd.fill(0);
    // Front-end offsets and gains as the part comes up.
    for (uint8_t address : {0x20, 0x21, 0x22})
        m_frontEnd[address] = 128;
    for (uint8_t address : {0x28, 0x29, 0x2A})
        m_frontEnd[address] = 75;
    m_valid = true;
}

void ChipRegisters::lose()
{
    m_regs.fill(0);
    m_valid = false;
}

void ChipRegisters::write(uint8_t reg, uint8_t value, ScanEngine& engine)
{
    m_regs[reg] = value;
    m_valid = true;
    if (reg == kFrontEndLow)
        m_frontEnd[m_regs[kFrontEndAddress]] = uint16_t((m_regs[kFrontEndHigh] << 8) | value);
    engine.chipRegisterWritten(*this, reg, value);
}

uint8_t ChipRegisters::gpioLow() const
{
    // Pins whose 0x6F bit is set are outputs and read back; inputs are pulled up, the buttons
    // (bits 0..3) pull low while pressed, and GPIO8 (bit 7) reads 1 without a film adapter.
    uint8_t inputs = 0xFF;
    inputs &= uint8_t(~m_buttonsPressed);
    if (m_filmAdapter)
        inputs &= 0x7F;
    const uint8_t outputs = m_regs[0x6F];
    return uint8_t((m_regs[0x6D] & outputs) | (inputs & ~outputs));
}

uint8_t ChipRegisters::read(uint8_t reg, ScanEngine& engine) const
{
    switch (reg) {
    case kStatus: {
        const EngineStatus s = engine.status(*this);
        uint8_t value = 0;
        if (s.motorMoving)
            value |= 0x01;
        if (lampOn())
            value |= 0x04;
        if (s.homeSensorActive)
            value |= 0x08;
        if (s.dataReady)
            value |= 0x10;
        if (m_valid)
            value |= 0x80;
        return value;
    }
    case 0x43:
        return uint8_t(engine.status(*this).wordsBuffered >> 8);
    case 0x44:
        return uint8_t(engine.status(*this).wordsBuffered);
    case 0x46:
        return uint8_t(m_frontEnd[m_regs[kFrontEndReadSelect]] >> 8);
    case 0x47:
        return uint8_t(m_frontEnd[m_regs[kFrontEndReadSelect]]);
    case 0x4B:
        return uint8_t(engine.status(*this).lineCounter >> 16);
    case 0x4C:
        return uint8_t(engine.status(*this).lineCounter >> 8);
    case 0x4D:
        return uint8_t(engine.status(*this).lineCounter);
    case 0x6D:
        return gpioLow();
    case 0xA6:
        // GPIO19 (bit 2) is an input while 0xA7 bit 2 is clear; nothing drives it.
        if ((m_regs[0xA7] & 0x04) == 0)
            return uint8_t(m_regs[0xA6] & ~0x04);
        return m_regs[0xA6];
    default:
        return m_regs[reg];
    }
}

} // namespace sim
