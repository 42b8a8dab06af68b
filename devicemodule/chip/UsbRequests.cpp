/*
 * Packs vendor and descriptor requests into command blocks for the open scanner. Control writes
 * are read back for confirmation through _UsbStatus unless the link is known to be USB 1.1.
 * Nonzero results pass up unchanged as status codes.
 */
#include "devicemodule/chip/UsbRequests.h"

#include "devicemodule/chip/TransportBinding.h"

UInt8 USB_Version = 0;

namespace {

constexpr int kMaxControlSends = 10;

UInt32 Send(UInt8 requestType, UInt8 code, UInt8 index, UInt8 length, UInt8* data)
{
    if (!gScannerHandle)
        return kNoTransportStatus;
    CommandBlock block{{requestType, 0, code, index, length}, data};
    return SendCommand(gScannerHandle, &block);
}

}  // namespace

UInt32 _UsbControl(UInt8 code, UInt8 index, UInt8 length, UInt8* data)
{
    if (!gScannerHandle)
        return kNoTransportStatus;
    if (USB_Version == 1)
        return Send(0x40, code, index, length, data);
    // Each pass repeats the whole write until bit 0 of the status register reads set; a transport
    // error ends the loop at once. An unknown version (0) is confirmed too.
    for (int send = 0; send < kMaxControlSends; ++send) {
        if (UInt32 status = Send(0x40, code, index, length, data))
            return status;
        UInt8 taken = 0;
        if (UInt32 status = _UsbStatus(kReqReadUsbRegister, kUsbRegCtrlWriteStatus, 1, &taken))
            return status;
        if (taken & 0x01)
            return 0;
    }
    return kUnconfirmedWriteStatus;
}

UInt32 _UsbStatus(UInt8 code, UInt8 index, UInt8 length, UInt8* data)
{
    return Send(0xC0, code, index, length, data);
}

UInt32 _UsbDescriptor(UInt8 type, UInt8 index, UInt16 length, UInt8* data)
{
    if (!gScannerHandle)
        return kNoTransportStatus;
    // The descriptor type sits in the high byte of the value field: type 1, index 0 gives 0x0100.
    CommandBlock block{{0x80, 0x06, UInt16(type << 8 | index), 0, length}, data};
    return SendCommand(gScannerHandle, &block);
}
