// The lamp, front-end and sensor blocks.
#include "devicemodule/chip/IAFE.h"
#include "devicemodule/chip/ILamp.h"
#include "devicemodule/chip/ISensor.h"

int ILamp::SetLampOnOff(int on)
{
    const UInt8 before = m_RegShadow[0x03].value;
    if (!on)
        return WriteRegister(0x03, UInt8(before & ~0x10));
    // The lamp timer bit goes off while the lamp is switched on, and back on after.
    if (!WriteRegister(0x03, UInt8((before | 0x10) & ~0x80)))
        return 0;
    // The test uses the value from before the first write, because that write cleared the timer
    // bit.
    return (before & 0x80) ? WriteRegister(0x03, UInt8(before | 0x90)) : 1;
}

int ILamp::LampState()
{
    UInt8 status = 0;
    return ReadRegister(kRegStatus, &status) && (status & 0x04) ? 1 : 0;
}

int ILamp::SetPeriodTime(UInt8 n)
{
    // The code is the base-2 logarithm of n, so 8 becomes 3. Values not listed get code 0, the
    // same as 1.
    UInt8 code = 0;
    switch (n) {
    case 2: code = 1; break;
    case 4: code = 2; break;
    case 8: code = 3; break;
    case 16: code = 4; break;
    case 32: code = 5; break;
    default: code = 0; break;
    }
    // IMotor divides by this when it turns speeds into step periods, so set it before building
    // slope tables; tables built earlier keep the old timing.
    m_LampPeriod = n;
    return WriteRegisterBits(0x1C, 0x07, code);
}

int IAFE::WriteAFERegister(UInt16 addr, UInt16 value, int)
{
    // The high data byte goes to 0x3A and the low one to 0x3B: 0x0123 is sent as 0x01, then 0x23.
    UInt8 pairs[] = {0x51, UInt8(addr), 0x3A, UInt8(value >> 8), 0x3B, UInt8(value)};
    return WriteMultiRegister(pairs, sizeof pairs);
}

int IAFE::ReadAFERegister(UInt16 addr, UInt16* value)
{
    UInt8 high = 0, low = 0;
    // The address has to be written before the data registers are read. On failure the caller's
    // value stays unchanged.
    if (!value || !WriteRegister(0x50, UInt8(addr)) || !ReadRegister(0x46, &high) || !ReadRegister(0x47, &low))
        return 0;
    *value = UInt16(high * 256 + low);
    return 1;
}

int IAFE::SetAFEGain(UInt8 r, UInt8 g, UInt8 b)
{
    const UInt8 gains[3] = {r, g, b};
    for (int i = 0; i < 3; ++i)
        if (!WriteAFERegister(UInt16(kAfeGainRed + i), gains[i], 0))
            return 0;
    // Recorded after the three writes have succeeded, so a failed call leaves the previous gains
    // here.
    for (int i = 0; i < 3; ++i)
        m_AfeGain[i] = gains[i];
    return 1;
}

int IAFE::SetAFEOffset(int r, int g, int b)
{
    const int offsets[3] = {r, g, b};
    // A negative offset is sent as its low byte, -1 as 0xFF, while m_AfeOffset keeps the signed
    // number.
    for (int i = 0; i < 3; ++i)
        if (!WriteAFERegister(UInt16(kAfeOffsetRed + i), UInt16(offsets[i] & 0xFF), 0))
            return 0;
    for (int i = 0; i < 3; ++i)
        m_AfeOffset[i] = offsets[i];
    return 1;
}

int IAFE::SetAFEMode(int mode)
{
    // The table array belongs to the caller of SetAFEScanConfig and is held by pointer, so it must
    // outlive its use here.
    if (!m_pAfeModes || mode < 0 || mode >= m_AfeModeCount)
        return 0;
    const RegTable& table = m_pAfeModes[mode];
    if (table.count && !table.pairs)
        return 0;
    // count is a number of address and value pairs, so the array has twice as many elements.
    for (UInt16 i = 0; i < table.count; ++i)
        if (!WriteAFERegister(table.pairs[2 * i], table.pairs[2 * i + 1], 0))
            return 0;
    return 1;
}

int ISensor::SetCISExposureTime(UInt16 r, UInt16 g, UInt16 b)
{
    const UInt16 times[3] = {r, g, b};
    // The channels use registers 0x10/0x11, 0x12/0x13 and 0x14/0x15, high byte first.
    for (int i = 0; i < 3; ++i)
        if (!WriteRegister(UInt8(0x10 + 2 * i), UInt8(times[i] >> 8)) ||
            !WriteRegister(UInt8(0x11 + 2 * i), UInt8(times[i])))
            return 0;
    return 1;
}
