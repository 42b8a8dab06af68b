// The GL843's register file as the host sees it through vendor requests: stored registers that
// read back, the computed status registers, the front end (AFE) behind 0x51/0x3A/0x3B and
// 0x50/0x46/0x47, and the GPIO inputs (buttons, film-adapter presence). Not locked: the
// scanner model holds its lock around every call.
#pragma once

#include "sim/ScanEngine.h"

#include <array>
#include <cstdint>
#include <vector>

namespace sim {

class ChipRegisters final : public ChipAccess {
public:
    ChipRegisters() { powerOn(); }

    void powerOn();
    // Everything cleared and "registers valid" (0x41 bit 7) off until the next write.
    void lose();

    // A host write through 0x83 pairs or the 0x85 data port, with its side effects.
    void write(uint8_t reg, uint8_t value, ScanEngine& engine);
    // A host read through 0x84: stored or computed.
    uint8_t read(uint8_t reg, ScanEngine& engine) const;

    // ChipAccess
    uint8_t reg(uint8_t number) const override { return m_regs[number]; }
    void setReg(uint8_t number, uint8_t value) override { m_regs[number] = value; }
    uint16_t frontEnd(uint8_t address) const override { return m_frontEnd[address]; }
    bool filmAdapterAttached() const override { return m_filmAdapter; }
    uint16_t motorMemoryWord(uint32_t wordAddress) const override
    {
        if (!m_motorMemory || 2 * size_t(wordAddress) + 1 >= m_motorMemory->size())
            return 0;
        return uint16_t((*m_motorMemory)[2 * size_t(wordAddress)] | ((*m_motorMemory)[2 * size_t(wordAddress) + 1] << 8));
    }
    // The model's SRAM, read by the engine; it outlives the register file.
    void attachMotorMemory(const std::vector<uint8_t>* sram) { m_motorMemory = sram; }
    uint16_t bufferWord(uint32_t wordAddress) const override
    {
        if (!m_buffer || m_buffer->empty())
            return 0;
        const size_t at = 2 * size_t(wordAddress) % m_buffer->size();
        return uint16_t((*m_buffer)[at] | ((*m_buffer)[(at + 1) % m_buffer->size()] << 8));
    }
    // The model's DRAM, likewise.
    void attachBuffer(const std::vector<uint8_t>* dram) { m_buffer = dram; }

    void setFilmAdapter(bool attached) { m_filmAdapter = attached; }
    void setButtonsPressed(uint8_t mask) { m_buttonsPressed = mask & 0x0F; }
    bool valid() const { return m_valid; }
    bool lampOn() const { return (m_regs[0x03] & 0x10) != 0; }
    bool infraredLampOn() const { return (m_regs[0xA6] & 0x01) != 0; }

    // Byte addresses of the memory pointers (word addresses in the registers).
    uint32_t dramByteAddress() const
    {
        return ((uint32_t(m_regs[0x29]) << 16) | (uint32_t(m_regs[0x2A]) << 8) | m_regs[0x2B]) * 2;
    }
    uint32_t sramByteAddress() const { return ((uint32_t(m_regs[0x5B]) << 8) | m_regs[0x5C]) * 2; }

private:
    uint8_t gpioLow() const;

    std::array<uint8_t, 256> m_regs{};
    std::array<uint16_t, 256> m_frontEnd{};
    bool m_valid = true;
    bool m_filmAdapter = false;
    uint8_t m_buttonsPressed = 0;
    const std::vector<uint8_t>* m_motorMemory = nullptr;
    const std::vector<uint8_t>* m_buffer = nullptr;
};

} // namespace sim
