// Pondrel, the scanner's USB transport: finds the scanner by vendor and product id, opens and
// configures it, and carries device requests and bulk reads and writes. The device module
// loads the bundle at run time and binds these functions by name.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// Filled by the caller; only the vendor and product ids are used.
struct SScannerUSBDesc {
    uint8_t usbClass;
    uint8_t usbSubClass;
    uint8_t usbProtocol;
    uint8_t pad;
    uint16_t usbVendor;
    uint16_t usbProduct;
};
static_assert(sizeof(SScannerUSBDesc) == 8);
static_assert(offsetof(SScannerUSBDesc, usbVendor) == 4 && offsetof(SScannerUSBDesc, usbProduct) == 6);

struct CommandHeader {
    uint8_t bmRequestType;
    uint8_t bRequest;
    uint16_t wValue;
    uint16_t wIndex;
    uint16_t wLength;
};
static_assert(sizeof(CommandHeader) == 8);

// A control request: the header in host byte order, then the data stage buffer (wLength
// bytes, sent for an OUT request, filled for an IN request).
struct CommandBlock {
    CommandHeader header;
    uint8_t* data;
};
static_assert(offsetof(CommandBlock, data) == 8);
using CommandBlockPtr = CommandBlock*;

// 0 = success, otherwise the IOReturn of the failing IOKit call.
using ErrStat = uint32_t;

struct SScannerContext;  // opaque; NULL means no scanner
using SScannerHandle = SScannerContext*;

SScannerHandle OpenUSBScannerDriver(SScannerUSBDesc* descP, int config);
void CloseUSBScannerDriver(SScannerHandle inScannerHandle);
ErrStat SendCommand(SScannerHandle inScannerHandle, CommandBlockPtr pCmd);
ErrStat SendRead(SScannerHandle inScannerHandle, uint8_t* inBuff, uint32_t* ioCount);
ErrStat SendWrite(SScannerHandle inScannerHandle, uint8_t* outBuff, uint32_t ioCount);
void ResetConfig(SScannerHandle inScannerHandle);

// The types of the bound entry points.
using OpenUSBScannerDriverProc = SScannerHandle (*)(SScannerUSBDesc*, int);
using CloseUSBScannerDriverProc = void (*)(SScannerHandle);
using SendCommandProc = ErrStat (*)(SScannerHandle, CommandBlockPtr);
using SendReadProc = ErrStat (*)(SScannerHandle, uint8_t*, uint32_t*);
using SendWriteProc = ErrStat (*)(SScannerHandle, uint8_t*, uint32_t);
using ResetConfigProc = void (*)(SScannerHandle);

} // extern "C"
