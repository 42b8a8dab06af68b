// The analog front end of the chip object, reached through the chip's front-end port
// registers: address 0x51 (write) and 0x50 (read), data 0x3A/0x3B (write) and 0x46/0x47 (read).
#pragma once

#include "devicemodule/chip/RegRec.h"
#include "devicemodule/chip/UsbScan.h"

class IAFE : public virtual UsbScan {
public:
    // Front-end registers of the offsets and gains of red, green and blue.
    enum : UInt8 { kAfeOffsetRed = 0x20, kAfeGainRed = 0x28 };

    // Address and both data bytes in one request: the front end sees a whole write or none.
    int WriteAFERegister(UInt16 addr, UInt16 value, int);
    int ReadAFERegister(UInt16 addr, UInt16* value);
    int SetAFEGain(UInt8 r, UInt8 g, UInt8 b);
    int SetAFEOffset(int r, int g, int b);
    int SetAFEMode(int mode);
    int SetAFEScanConfig(RegTable* modes, int count)
    {
        m_pAfeModes = modes;
        m_AfeModeCount = count;
        return 1;
    }

    RegTable* m_pAfeModes = nullptr;
    SInt32 m_AfeModeCount = 0;
    UInt8 m_AfeGain[3] = {};
    SInt32 m_AfeOffset[3] = {};
};
