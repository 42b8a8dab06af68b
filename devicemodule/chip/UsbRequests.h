// The two vendor requests every chip access ends in: a control write (verified on USB 2.0) and
// a control read, each one CommandBlock handed to the transport.
#pragma once

#include "platform/core/MacTypes.h"

// Status of a request when no scanner is open.
constexpr UInt32 kNoTransportStatus = 155;
// Status of a USB 2.0 control write the chip never confirmed.
constexpr UInt32 kUnconfirmedWriteStatus = 1;

// 0 until the connection type was read, then 1 = USB 1.1, 2 = USB 2.0.
extern UInt8 USB_Version;

// Vendor request codes (wValue) of the GL843.
enum : UInt8 {
    kReqBulkHeader = 0x82,
    kReqRegister = 0x83,       // select a register, or write (register, value) pairs
    kReqReadRegister = 0x84,
    kReqWriteRegister = 0x85,  // the selected register's data port
    kReqStatus = 0x86,
    kReqGpio = 0x8A,
    kReqWriteUsbRegister = 0x8C,
    kReqCancelBulk = 0x8D,
    kReqReadUsbRegister = 0x8E,
};

// Registers of the chip's USB controller (wIndex of 0x8C/0x8E).
enum : UInt8 {
    kUsbRegConnection = 0x00,  // bit 3 set: USB 1.1
    kUsbRegBulkMode = 0x0F,
    kUsbRegBulkWriteStatus = 0x18,
    kUsbRegCtrlWriteStatus = 0x20,  // bit 0 set: the last control write was taken
};

// 0 success, 155 no scanner, 1 unconfirmed after 10 sends, else the transport's status.
UInt32 _UsbControl(UInt8 code, UInt8 index, UInt8 length, UInt8* data);
UInt32 _UsbStatus(UInt8 code, UInt8 index, UInt8 length, UInt8* data);
// A standard GET_DESCRIPTOR request for the descriptor of type and index: 0 or the status.
UInt32 _UsbDescriptor(UInt8 type, UInt8 index, UInt16 length, UInt8* data);
