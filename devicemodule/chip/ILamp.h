// The lamp block of the chip object: flatbed and transparency lamps and the chip's timer
// multiplier.
#pragma once

#include "devicemodule/chip/UsbScan.h"

class ILamp : public virtual UsbScan {
public:
    int SetLampOnOff(int on);
    int SetXPLampOnOff(int on) { return WriteRegisterBit(0x03, 0x20, on); }
    // 1 when the chip reports the lamp lit; 0 otherwise or when the read fails.
    int LampState();
    int SetPeriodTime(UInt8 n);
    int EnableLampWatchDog(int) { return 0; }
};
