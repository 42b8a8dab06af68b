// A scripted stand-in for the scanner behind the transport, compiled into the fake transport
// bundle and reached by tests through that bundle's FakePondrel_Device(). It keeps a log of
// what the host asked, a register file, the USB controller's registers, and word-addressed
// DRAM and SRAM behind their ports, and can be told to misbehave.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace fake {

struct Request {
    enum Kind { control, bulkIn, bulkOut } kind = control;
    uint8_t type = 0;   // bmRequestType
    uint16_t code = 0;  // wValue
    uint16_t index = 0;
    std::vector<uint8_t> data;  // control data stage
    uint32_t asked = 0;         // bulk: bytes asked or sent
    uint32_t done = 0;          // bulk: bytes moved
};

constexpr uint32_t kIoError = 0xE00002BC;  // a general IOKit error
constexpr uint32_t kNotResponding = 0xE00002ED;

class Device {
public:
    uint16_t vendor = 0x3A5C;
    uint16_t product = 0x5710;
    bool usb11 = false;
    int opens = 0;
    bool open = false;

    uint8_t regs[256] = {};
    uint8_t usbRegs[256] = {};
    bool regsLost = false;
    std::vector<uint8_t> dram = std::vector<uint8_t>(1 << 20);
    std::vector<uint8_t> sram = std::vector<uint8_t>(1 << 17);
    std::vector<Request> log;

    // Misbehaviour.
    unsigned dropWrites = 0;       // the next control writes are not taken
    unsigned failCommands = 0;     // the next device requests fail
    unsigned emptyReads = 0;       // the next bulk-ins answer nothing
    bool stallIn = false;          // bulk-ins answer nothing for ever
    uint32_t extraIn = 0;          // the next bulk-in answers this many bytes beyond the announced
    std::atomic<bool> holdIn{false};  // bulk-ins do not come back until this is cleared
    std::atomic<int> heldReads{0};    // bulk-ins held now
    std::atomic<bool> holdUntilAborted{false};  // bulk-ins wait for the host's abort, then fail
    std::atomic<int> lostAborts{0};   // the next aborts come just before the read they were for

    // The host's abort of its bulk-ins: it ends the reads waiting now, not later ones.
    void abortReads()
    {
        if (lostAborts.load() > 0) {
            --lostAborts;
            return;
        }
        ++m_abortGeneration;
    }

    void loseRegisters()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        std::memset(regs, 0, sizeof regs);
        regsLost = true;
    }
    void clearLog()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        log.clear();
    }
    std::vector<Request> controlWrites(uint16_t code) const
    {
        std::vector<Request> found;
        for (const Request& r : log)
            if (r.kind == Request::control && r.type == 0x40 && r.code == code)
                found.push_back(r);
        return found;
    }
    std::vector<Request> bulk(Request::Kind kind) const
    {
        std::vector<Request> found;
        for (const Request& r : log)
            if (r.kind == kind)
                found.push_back(r);
        return found;
    }

    bool matches(uint16_t v, uint16_t p) const { return v == vendor && p == product; }

    uint32_t command(uint8_t type, uint8_t request, uint16_t code, uint16_t index, uint16_t length,
                     uint8_t* data)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        Request entry;
        entry.type = type;
        entry.code = code;
        entry.index = index;
        if (failCommands) {
            --failCommands;
            entry.data.assign(data, data + length);
            log.push_back(entry);
            return kIoError;
        }
        if (type == 0x40) {
            entry.data.assign(data, data + length);
            log.push_back(entry);
            if (dropWrites) {
                --dropWrites;
                usbRegs[0x20] = 0;
                return 0;
            }
            usbRegs[0x20] = 1;
            vendorOut(code, index, data, length);
            return 0;
        }
        if (type == 0xC0) {
            vendorIn(code, index, data, length);
            entry.data.assign(data, data + length);
            log.push_back(entry);
            return 0;
        }
        log.push_back(entry);
        return kIoError;
    }

    uint32_t bulkIn(uint8_t* data, uint32_t* count)
    {
        if (holdUntilAborted.load()) {
            const unsigned generation = m_abortGeneration.load();
            ++heldReads;
            while (holdUntilAborted.load() && m_abortGeneration.load() == generation)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            --heldReads;
            *count = 0;
            return kIoError;
        }
        // A read the device holds, as no cancel of the host ends it.
        if (holdIn.load()) {
            ++heldReads;
            while (holdIn.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            --heldReads;
        }
        std::lock_guard<std::mutex> hold(m_lock);
        Request entry;
        entry.kind = Request::bulkIn;
        entry.asked = *count;
        uint32_t n = 0;
        if (emptyReads) {
            --emptyReads;
        } else if (!stallIn && m_inAnnounced) {
            n = std::min(*count, m_remaining + extraIn);
            for (uint32_t i = 0; i < n; ++i)
                data[i] = nextInByte();
            m_remaining -= std::min(n, m_remaining);
            extraIn = 0;
        }
        entry.done = *count = n;
        log.push_back(entry);
        return 0;
    }

    uint32_t bulkOut(const uint8_t* data, uint32_t count)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        Request entry;
        entry.kind = Request::bulkOut;
        entry.asked = count;
        uint32_t n = m_outAnnounced ? std::min(count, m_remaining) : 0;
        for (uint32_t i = 0; i < n; ++i)
            putOutByte(data[i]);  // fill bytes past the announced length are ignored
        m_remaining -= n;
        entry.done = count;
        log.push_back(entry);
        return m_outAnnounced ? 0 : kNotResponding;
    }

private:
    std::atomic<unsigned> m_abortGeneration{0};

    uint32_t dramAddress() const { return 2u * ((uint32_t(regs[0x2A]) << 8) | regs[0x2B]); }
    uint32_t sramAddress() const { return 2u * ((uint32_t(regs[0x5B]) << 8) | regs[0x5C]); }

    // The memories' address pointers move on across transfers until an address is set.
    void writeRegister(uint8_t reg, uint8_t value)
    {
        regs[reg] = value;
        regsLost = false;
        if (reg == 0x2A || reg == 0x2B)
            m_dramPointer = dramAddress();
        if (reg == 0x5B || reg == 0x5C)
            m_sramPointer = sramAddress();
    }

    void vendorOut(uint16_t code, uint16_t index, const uint8_t* data, uint16_t length)
    {
        switch (code) {
        case 0x82:
            if (length == 8) {
                m_inAnnounced = data[0] == 0;
                m_outAnnounced = data[0] == 1;
                m_remaining = uint32_t(data[4]) | uint32_t(data[5]) << 8 | uint32_t(data[6]) << 16 |
                              uint32_t(data[7]) << 24;
                m_port = m_selected;
            }
            break;
        case 0x83:
            if (length == 1)
                m_selected = data[0];
            else
                for (uint16_t i = 0; i + 1 < length; i += 2)
                    writeRegister(data[i], data[i + 1]);
            break;
        case 0x85:
            writeRegister(m_selected, data[0]);
            break;
        case 0x8C:
            for (uint16_t i = 0; i < length; ++i)
                usbRegs[uint8_t(index + i)] = data[i];
            break;
        case 0x8D:
            m_remaining = 0;
            break;
        }
    }

    void vendorIn(uint16_t code, uint16_t index, uint8_t* data, uint16_t length)
    {
        std::memset(data, 0, length);
        switch (code) {
        case 0x84:
            data[0] = m_selected == 0x41 ? (regsLost ? 0x00 : uint8_t(regs[0x41] | 0x80)) : regs[m_selected];
            break;
        case 0x86:
            data[0] = 0x5A;
            break;
        case 0x8A:
            data[0] = 0xA5;
            break;
        case 0x8E:
            data[0] = index == 0x00 ? (usb11 ? 0x08 : 0x00) : usbRegs[uint8_t(index)];
            break;
        }
    }

    bool sramPort() const { return m_port == 0x28 || m_port == 0x4E; }
    uint8_t nextInByte()
    {
        std::vector<uint8_t>& mem = sramPort() ? sram : dram;
        uint32_t& pointer = sramPort() ? m_sramPointer : m_dramPointer;
        return mem[pointer++ % mem.size()];
    }
    void putOutByte(uint8_t value)
    {
        std::vector<uint8_t>& mem = sramPort() ? sram : dram;
        uint32_t& pointer = sramPort() ? m_sramPointer : m_dramPointer;
        mem[pointer++ % mem.size()] = value;
    }

    std::mutex m_lock;
    uint8_t m_selected = 0;
    uint8_t m_port = 0;
    bool m_inAnnounced = false;
    bool m_outAnnounced = false;
    uint32_t m_remaining = 0;
    uint32_t m_dramPointer = 0;
    uint32_t m_sramPointer = 0;
};

} // namespace fake
