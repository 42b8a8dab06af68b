// The device block of the chip object: finds and binds the scanner through the transport and
// reads the chip's status register.
#pragma once

#include "devicemodule/chip/UsbScan.h"

class IDevice : public virtual UsbScan {
public:
    // path: the transport bundle (see load_driver). 1 when the scanner was found; then the
    // connection type and packet size are known.
    int OpenDevice(const char* path);
    int BindDevice(char** handle);
    int GetDeviceStatus(UInt8* status) { return ReadRegister(kRegStatus, status); }
    int CloseDevice() { return 1; }  // the transport is closed when the driver terminates
};
