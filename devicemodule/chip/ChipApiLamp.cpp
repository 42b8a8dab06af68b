// Lamps, lamp time-out and duty, sensor power, and the front end's offsets and gains.
#include "devicemodule/chip/ChipApi.h"

#include "devicemodule/chip/ScanCtrl.h"

#include <cstdlib>

namespace {

// Sum of the two durations GL_SetLampLuminanceEx writes.
constexpr UInt16 kPwmPeriod = 400;

// Register reg from its shadow with bit set or cleared, written at once.
bool SetBit(UInt8 reg, UInt8 bit, bool on)
{
    return ScanObj.WriteRegisterBit(reg, bit, on) != 0;
}

}  // namespace

// A zero timeout only clears bit 0x80 of register 0x03. Others become a count of at most 15 in its
// low four bits and a scale code in bits 4 and 5 of register 0x05: 20 gives count 10 with code 1,
// 45 gives 11 with code 2, and anything above 60 gives 15 with code 2.
void GL_SetLampTimeout(UInt16 timeout)
{
    ScanCtrl& c = ScanObj;
    if (!Uapi_Ret)
        return;
    UInt8 status = 0;
    if (!c.ReadRegister(UsbScan::kRegStatus, &status)) {
        Uapi_Ret = 0;
        return;
    }
    // Bit 0x10 follows the status just read, not the shadow, which may be out of date.
    const UInt8 lit = (status & 0x04) ? 0x10 : 0;
    const UInt8 value = UInt8((c.m_RegShadow[0x03].value & ~0x10) | lit);
    if (timeout == 0) {
        if (!c.WriteRegister(0x03, UInt8(value & ~0x80)))
            Uapi_Ret = 0;
        return;
    }
    UInt8 count = 15, code = 2;
    if (timeout < 16) {
        count = UInt8(timeout);
        code = 0;
    } else if (timeout < 32) {
        count = UInt8(timeout / 2);
        code = 1;
    } else if (timeout <= 60) {
        count = UInt8(timeout / 4);
    }
    // Bit 0x80 stays clear while count and code change, and is set only once both are written.
    if (!c.WriteRegister(0x03, UInt8((value & 0x60) | count)) ||
        !c.WriteRegister(0x05, UInt8((c.m_RegShadow[0x05].value & 0xCF) | (code << 4))) ||
        !c.WriteRegister(0x03, UInt8(c.m_RegShadow[0x03].value | 0x90)))
        Uapi_Ret = 0;
}

void separateWord(UInt16 value, UInt8* high, UInt8* low)
{
    *high = UInt8(value >> 8);
    *low = UInt8(value);
}

// The high byte goes to the lower register: 300 for on puts 0x01 in 0x98 and 0x2C in 0x99.
int writePWMDur(int on, UInt16 duration)
{
    UInt8 high = 0, low = 0;
    separateWord(duration, &high, &low);
    const UInt8 reg = on ? 0x98 : 0x9A;
    return ScanObj.WriteRegister(reg, high) && ScanObj.WriteRegister(UInt8(reg + 1), low) ? 1 : 0;
}

int GL_SetLampLuminanceEx(UInt16 on)
{
    if (!ScanObj.WriteRegister(0x0A, 0x10)) {
        Uapi_Ret = 0;
        return 0;
    }
    // Without this limit the subtraction below would wrap; 300 gives durations 300 and 100, 500
    // gives 400 and 0.
    if (on > kPwmPeriod)
        on = kPwmPeriod;
    const int written = writePWMDur(1, on) && writePWMDur(0, UInt16(kPwmPeriod - on));
    if (!written)
        Uapi_Ret = 0;
    return written;
}

// The level is ignored, and the durations already in the chip stay.
int GL_SetLampLuminance(UInt8)
{
    if (ScanObj.WriteRegister(0x0A, 0x10))
        return 1;
    Uapi_Ret = 0;
    return 0;
}

void GL_SwitchLampPower(UInt8 lamp, UInt8 on)
{
    ScanCtrl& c = ScanObj;
    if (!Uapi_Ret || lamp > 2)
        return;
    const bool switchOn = on == 1;
    bool ok;
    if (lamp == 2) {
        ok = c.SetLampOnOff(0) && SetBit(0x6C, 0x40, switchOn);
        // Follows the 0x6C bit as soon as that is written, even if a later write fails.
        if (ok)
            beIrScan = switchOn ? 1 : 0;
        ok = ok && SetBit(0x6E, 0x40, true) && SetBit(0xA6, 0x01, switchOn) && SetBit(0xA7, 0x01, true);
    } else {
        ok = switchOn ? c.SetXPLampOnOff(lamp == 1) && c.SetLampOnOff(1) : c.SetLampOnOff(0) != 0;
        ok = ok && SetBit(0x6C, 0x40, false) && SetBit(0x6E, 0x40, true) && SetBit(0xA6, 0x01, false) &&
             SetBit(0xA7, 0x01, true);
    }
    if (!ok) {
        Uapi_Ret = 0;
        return;
    }
    gLampStatus = on;
}

void GL_SwitchCCDPower(UInt8 on)
{
    ScanCtrl& c = ScanObj;
    if (!Uapi_Ret)
        return;
    const bool switchOn = on == 1;
    // Nothing is written when the shadow already shows the wanted state.
    if (((c.m_RegShadow[0x6C].value & 0x20) != 0) == switchOn)
        return;
    if (!SetBit(0x6E, 0x20, true) || !SetBit(0x6C, 0x20, switchOn))
        Uapi_Ret = 0;
}

void GL_SetAspOffset(short* offsets)
{
    if (!Uapi_Ret || !offsets)
        return;
    // Only the magnitude's low byte is kept, so -5 becomes 5 and 300 becomes 44; no register is
    // written here.
    for (int i = 0; i < 3; ++i)
        ScanObj.m_AfeOffset[i] = std::abs(int(offsets[i])) & 0xFF;
}

void GL_SetAspGainCode(UInt8* gains)
{
    if (!Uapi_Ret || !gains)
        return;
    for (int i = 0; i < 3; ++i)
        ScanObj.m_AfeGain[i] = gains[i];
}

// These three accept their arguments and change nothing, Uapi_Ret included.
void GL_SetAspClamping(UInt8*) {}
void GL_SwitchAsicPower(UInt8) {}
void GL_SwitchBulbPower(UInt8, UInt8) {}
