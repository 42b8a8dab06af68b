/*
 * Keeps the register shadow and the scan tables, writes both to the chip, and owns the storage of
 * the raw ring that the pump task fills. SetConfig fills the shadow first, since Initiate writes
 * the registers flagged there. Initiate also drops the scan tables, so SetScanConfig has to follow
 * it and WriteConfigTable comes last. Ring storage goes only once the pump has been joined; a pump
 * that will not end keeps it. StopScan halts pump, transfer and motor in that order.
 */
#include "devicemodule/chip/ScanCtrl.h"

#include "devicemodule/chip/OSLayer.h"
#include "devicemodule/chip/UsbRequests.h"

#include <algorithm>
#include <cstring>
#include <vector>

ScanCtrl::ScanCtrl() = default;

ScanCtrl::~ScanCtrl()
{
    // A pump still in a bulk read ends when the read's time limit passes; it gets that long
    // once more. One that ends even then keeps its ring: it may still write into it.
    if (m_hPumpTask && TerminateBufferHandler() != 0 && StopThread(m_hPumpTask, kPumpStopWaitMs) != noErr) {
        // With the pointer cleared, FreeRing below finds nothing to dispose of.
        m_pRingStorage = nullptr;
        m_RingStorageSize = 0;
    }
    m_hPumpTask = nullptr;
    FreeDiffBuf();
    FreeRing();
}

void ScanCtrl::delay_mini_second(int ms, const std::source_location& where)
{
    ::delay_mini_second(ms, where);
}

int ScanCtrl::SetConfig(RegRec* table, UInt16 count)
{
    // Registers past the end of a short table stay zero with no flags, so Initiate skips them; a
    // null table clears the whole shadow.
    std::memset(m_RegShadow, 0, sizeof m_RegShadow);
    if (table)
        std::memcpy(m_RegShadow, table, sizeof(RegRec) * (count < kShadowCount ? count : kShadowCount));
    const UInt16 addresses[5] = {0x4000, 0x4800, 0x5000, 0x5800, 0x6000};
    std::memcpy(m_SlopeAddr, addresses, sizeof addresses);
    m_MaxDpi = 3200;
    m_StgResolution = UInt16(m_MaxDpi);
    return 1;
}

int ScanCtrl::SetScanConfig(RegTable* tables, int count)
{
    // Only the pointer is kept: the tables must outlive their use by WriteConfigTable.
    m_pScanConfigs = tables;
    m_ScanConfigCount = tables ? count : 0;
    return 1;
}

int ScanCtrl::WriteConfigTable(int index)
{
    if (!m_pScanConfigs || index < 0 || index >= m_ScanConfigCount)
        return 0;
    const RegTable& table = m_pScanConfigs[index];
    if (table.count && !table.pairs)
        return 0;
    std::vector<UInt8> pairs;
    pairs.reserve(2u * table.count);
    for (UInt16 i = 0; i < table.count; ++i) {
        const UInt8 reg = table.pairs[2 * i];
        UInt8 value = table.pairs[2 * i + 1];
        // With 0x41 in the shadow and 0xFF in the table, the chip gets 0x43.
        if (reg == 0x6C)  // only the CCD power bit comes from the table
            value = UInt8((m_RegShadow[0x6C].value & ~0x02) | (value & 0x02));
        // A register beyond the shadow is still sent to the chip, it just leaves no record here.
        if (reg < kShadowCount)
            m_RegShadow[reg].value = value;
        pairs.push_back(reg);
        pairs.push_back(value);
    }
    return WriteMultiRegister(pairs.data(), UInt32(pairs.size()));
}

int ScanCtrl::Initiate(char**)
{
    m_CurLine = 0;
    m_pScanConfigs = nullptr;
    m_ScanConfigCount = 0;
    if (m_RegShadow[0x03].flags & kRegSetupFlag) {
        // The lamp bits stay as the chip has them.
        UInt8 chip = 0;
        const UInt8 table = m_RegShadow[0x03].value;
        if (!ReadRegister(0x03, &chip))
            return 0;
        // A table value of 0x35 with 0x10 read from the chip gives 0x15.
        m_RegShadow[0x03].value = UInt8((table & ~0x30) | (chip & 0x30));
    }
    // The ring comes before the register writes, so a lack of memory fails the call with the
    // set-up registers unwritten.
    if (!AllocRing())
        return 0;
    std::vector<UInt8> pairs;
    for (int reg = 0; reg < kShadowCount; ++reg)
        if (m_RegShadow[reg].flags & kRegSetupFlag) {
            pairs.push_back(UInt8(reg));
            pairs.push_back(m_RegShadow[reg].value);
        }
    return WriteMultiRegister(pairs.data(), UInt32(pairs.size()));
}

int ScanCtrl::Terminate()
{
    if (m_hPumpTask && TerminateBufferHandler() != 0)
        return 0;  // the pump still runs: its ring stays
    FreeRing();
    return 1;
}

int ScanCtrl::AllocRing()
{
    // Storage of the right size is reused as it is; ResetRing sets the positions for each scan.
    if (m_pRingStorage && m_RingStorageSize == m_RingSize)
        return 1;
    if (m_hPumpTask && TerminateBufferHandler() != 0)
        return 0;
    FreeRing();
    // The size has to fit the signed 32-bit argument of kNewPtr, and the fill count is signed as
    // well.
    if (m_RingSize == 0 || m_RingSize > 0x7FFFFFFF)
        return 0;
    m_pRingStorage = kNewPtr(SInt32(m_RingSize));
    if (!m_pRingStorage)
        return 0;
    m_RingStorageSize = m_RingSize;
    return 1;
}

void ScanCtrl::FreeRing()
{
    if (m_pRingStorage)
        kDisposePtr(m_pRingStorage);
    m_pRingStorage = nullptr;
    m_RingStorageSize = 0;
    // OpenThread, FetchRawImage and the raw reads test the start pointers, so they refuse until
    // ResetRing sets them again.
    m_pByteStart = m_pByteWrite = m_pByteRead = m_pByteLast = nullptr;
    m_pWordStart = m_pWordWrite = m_pWordRead = m_pWordLast = nullptr;
}

int ScanCtrl::SetASICWatchTime(UInt32 t)
{
    UInt8 units = UInt8(t / 30);
    if (units > 15)
        units = 15;
    // A time of 300 makes 10 units, which go into the upper four bits as 0xA0.
    return WriteRegisterBits(0x1E, 0xF0, UInt8(units << 4));
}

int ScanCtrl::SetScanForward(int forward)
{
    m_bForward = forward != 0;
    // The chip's bit means backward, hence the inversion.
    return WriteRegisterBit(0x09, 0x08, !forward);
}

// The low byte of usbClock selects the clock and any bit of the next byte adds 0x80. For usbClock
// 0x0130 (low byte 48) and asicClock 40, USB register 0x10 gets 0x06 | 0x50 | 0x80 = 0xD6,
// register 0x0B gets 0x40 in its top three bits, and the step time becomes 18 / 40 = 0.45.
int ScanCtrl::SetScannerClock(int usbClock, int asicClock)
{
    UInt8 a = 4, b = 0x20, d = 0;
    switch (usbClock & 0xFF) {
    case 12: a = 0; break;
    case 24: a = 2; break;
    case 48: a = 6; break;
    case 60: a = 8; break;
    default: break;
    }
    switch (asicClock & 0xFF) {
    case 12: b = 0; break;
    case 24: b = 0x10; break;
    case 30: b = 0x20; break;
    case 40: b = 0x50; break;
    case 48: b = 0x30; break;
    case 60: b = 0x40; break;
    default: break;
    }
    switch (asicClock) {
    case 30: d = 0x20; break;
    case 40: d = 0x40; break;
    case 48: d = 0x60; break;
    case 60: d = 0x80; break;
    default: break;
    }
    const UInt8 c = (usbClock & 0xFF00) ? 0x80 : 0;
    if (!WriteRegisterBits(0x0B, 0xE0, d))
        return 0;
    if (!WriteUsbRegister(0x10, UInt8(a | b | c)))
        return 0;
    if (asicClock > 0)
        m_StepTimeUs = 18.0 / asicClock;
    return 1;
}

int ScanCtrl::SetScanAcceleration(int a)
{
    m_ScanAcceleration = a == 8 ? 4 : a;
    return 1;
}

// Pins 1 to 16 take two writes, the level and then a cleared bit in the partner register; a failed
// first write skips the second. Pin 12 is bit 0x08 of 0x6E and 0x6C. Pins 17 and 18 have a level
// bit only.
int ScanCtrl::GPIO_ASIC(UInt8 pin, int on)
{
    if (pin >= 1 && pin <= 8) {
        const UInt8 bit = UInt8(1u << (pin - 1));
        return WriteRegisterBit(0x6F, bit, on) && WriteRegisterBit(0x6D, bit, false);
    }
    if (pin >= 9 && pin <= 16) {
        const UInt8 bit = UInt8(1u << (pin - 9));
        return WriteRegisterBit(0x6E, bit, on) && WriteRegisterBit(0x6C, bit, false);
    }
    if (pin == 17 || pin == 18)
        return WriteRegisterBit(0x6B, UInt8(1u << (pin - 17)), on);
    return 0;
}

int ScanCtrl::GetGainLevel(int code, double* level)
{
    if (!level || code == 283)
        return 0;  // no level answers to the code 283
    *level = 208.0 / (283 - code);
    return 1;
}

// Inverse of GetGainLevel: level 2 gives 283 - 104 = 179. Fractions are cut off, so 1.5 gives 144,
// and the code is not limited to a range.
int ScanCtrl::GetGainCode(double level, int* code)
{
    if (!code || level == 0)
        return 0;
    *code = int(283 - 208 / level);
    return 1;
}

double ScanCtrl::BedMicrosteps() const
{
    constexpr double kTravel = 12.5 * 3200;  // 12.5 inches in the 3200 dpi units of a distance
    // A gear of 1200 gives 3200 / 1200, so 40000 units become 15000 steps, times the step unit. A
    // gear of 0 counts as a ratio of 2 and avoids the division by zero.
    const double gear = m_YGear ? 3200.0 / m_YGear : 2.0;
    return kTravel / gear * std::max<SInt32>(m_FastStepUnit, 1);
}

int ScanCtrl::StopScan()
{
    // Whatever the pump and the device's transfer do, the chip is stopped: a scan left enabled
    // would drive the carriage on to the end of its line count.
    const bool joined = !(m_bUsePump && m_hPumpTask) || TerminateBufferHandler() == 0;
    // Covers the case without a pump, where TerminateBufferHandler has not cleared the flag.
    m_bRun = 0;
    const bool cancelled = m_RemainBytes.load() == 0 || CancelBulkRead();
    const UInt8 lineRegister = m_RegShadow[0x20].value;
    const bool lineCountCleared = WriteTriRegister(0x25, 0);
    // From here the carriage slows down and, where the scan asked for it, returns home.
    NoteScanEnd(BedMicrosteps());
    // The wait for the motor is made only if the line count was cleared and 0xFF written; the
    // restore and the disable below run regardless, and any failure shows in the result.
    const bool stopped = lineCountCleared && WriteRegister(0x20, 0xFF) && WaitMotorStop();
    const bool restored = WriteRegister(0x20, lineRegister);
    const bool disabled = EnableScan(0);
    return joined && cancelled && stopped && restored && disabled ? 1 : 0;
}
