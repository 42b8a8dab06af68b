// The records that cross between the device module and the USB transport bundle Pondrel, and
// the types of its five entry points that the module binds by name. Host byte order throughout
// (the transport puts the 16-bit fields on the wire least significant byte first).
#pragma once

#include "platform/core/MacTypes.h"

#include <cstddef>

struct SScannerUSBDesc {
    UInt8 usbClass;
    UInt8 usbSubClass;
    UInt8 usbProtocol;
    UInt8 pad;
    UInt16 usbVendor;
    UInt16 usbProduct;
};
static_assert(sizeof(SScannerUSBDesc) == 8);
static_assert(offsetof(SScannerUSBDesc, usbVendor) == 4);
static_assert(offsetof(SScannerUSBDesc, usbProduct) == 6);

struct CommandHeader {
    UInt8 bmRequestType;
    UInt8 bRequest;
    UInt16 wValue;
    UInt16 wIndex;
    UInt16 wLength;
};
static_assert(sizeof(CommandHeader) == 8);
static_assert(offsetof(CommandHeader, wValue) == 2);
static_assert(offsetof(CommandHeader, wIndex) == 4);
static_assert(offsetof(CommandHeader, wLength) == 6);

// The data stage buffer is a pointer, so the block is 8 bytes plus a pointer on this host.
struct CommandBlock {
    CommandHeader header;
    void* data;
};
static_assert(offsetof(CommandBlock, data) == 8);
static_assert(sizeof(CommandBlock) == 8 + sizeof(void*));
using CommandBlockPtr = CommandBlock*;

struct SScannerContext;  // opaque: the transport's own
using SScannerHandle = SScannerContext*;
using ErrStat = UInt32;  // 0 = success, else the IOKit result

using OpenUSBScannerDriverProc = SScannerHandle (*)(SScannerUSBDesc* descP, int config);
using CloseUSBScannerDriverProc = void (*)(SScannerHandle inScannerHandle);
using SendCommandProc = ErrStat (*)(SScannerHandle inScannerHandle, CommandBlockPtr pCmd);
using SendReadProc = ErrStat (*)(SScannerHandle inScannerHandle, UInt8* inBuff, UInt32* ioCount);
using SendWriteProc = ErrStat (*)(SScannerHandle inScannerHandle, UInt8* outBuff, UInt32 ioCount);
