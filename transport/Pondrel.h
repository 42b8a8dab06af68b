// Pondrel, the scanner's USB transport: finds the scanner by vendor and product id, opens and
// configures it, and carries device requests and bulk reads and writes. The device module
// loads the bundle at run time and binds these functions by name.
#pragma once

#include "transport/PondrelRecords.h"

extern "C" {

SScannerHandle OpenUSBScannerDriver(SScannerUSBDesc* descP, int config);
void CloseUSBScannerDriver(SScannerHandle inScannerHandle);
ErrStat SendCommand(SScannerHandle inScannerHandle, CommandBlockPtr pCmd);
ErrStat SendRead(SScannerHandle inScannerHandle, uint8_t* inBuff, uint32_t* ioCount);
ErrStat SendWrite(SScannerHandle inScannerHandle, uint8_t* outBuff, uint32_t ioCount);
void ResetConfig(SScannerHandle inScannerHandle);
// Ends a bulk read waiting on the scanner at once (it answers kIOReturnAborted): the device
// module's cancel of a scan, which does not wait for the read's time limit.
void AbortRead(SScannerHandle inScannerHandle);

} // extern "C"
