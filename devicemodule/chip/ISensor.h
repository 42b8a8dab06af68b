// The sensor block of the chip object: exposure times of a contact image sensor.
#pragma once

#include "devicemodule/chip/UsbScan.h"

class ISensor : public virtual UsbScan {
public:
    virtual ~ISensor() = default;
    // Registers 0x10/0x11, 0x12/0x13, 0x14/0x15, high byte first, one register at a time.
    virtual int SetCISExposureTime(UInt16 r, UInt16 g, UInt16 b);
};
