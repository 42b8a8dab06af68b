// The records that cross between the device module and Pondrel, and the types of Pondrel's
// entry points as the device module binds them by name. Host byte order throughout (the
// transport puts the 16-bit fields on the wire least significant byte first).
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
static_assert(offsetof(CommandHeader, wValue) == 2 && offsetof(CommandHeader, wIndex) == 4 &&
              offsetof(CommandHeader, wLength) == 6);

// A control request: the header, then the data stage buffer (wLength bytes, sent for an OUT
// request, filled for an IN request). The buffer is a pointer, so the block is 8 bytes plus a
// pointer on this host.
struct CommandBlock {
    CommandHeader header;
    uint8_t* data;
};
static_assert(offsetof(CommandBlock, data) == 8);
static_assert(sizeof(CommandBlock) == 8 + sizeof(void*));
using CommandBlockPtr = CommandBlock*;

// 0 = success, otherwise the IOReturn of the failing IOKit call.
using ErrStat = uint32_t;

struct SScannerContext;  // opaque; NULL means no scanner
using SScannerHandle = SScannerContext*;

using OpenUSBScannerDriverProc = SScannerHandle (*)(SScannerUSBDesc* descP, int config);
using CloseUSBScannerDriverProc = void (*)(SScannerHandle inScannerHandle);
using SendCommandProc = ErrStat (*)(SScannerHandle inScannerHandle, CommandBlockPtr pCmd);
using SendReadProc = ErrStat (*)(SScannerHandle inScannerHandle, uint8_t* inBuff, uint32_t* ioCount);
using SendWriteProc = ErrStat (*)(SScannerHandle inScannerHandle, uint8_t* outBuff, uint32_t ioCount);
using ResetConfigProc = void (*)(SScannerHandle inScannerHandle);
using AbortReadProc = void (*)(SScannerHandle inScannerHandle);

} // extern "C"
