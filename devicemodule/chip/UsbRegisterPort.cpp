/*
 * Gives free functions for the chip's registers and memory on top of the control requests and the
 * shared gScannerHandle. A register access takes two steps: select the register, then move data
 * through its port, so calls that select another register must not come in between. Block
 * transfers select the data port once and then send a header before each chunk. Values written
 * here do not enter the register shadow of UsbScan, so its rewrite after a chip reset does not
 * restore them.
 */
#include "devicemodule/chip/UsbRegisterPort.h"

#include "devicemodule/chip/TransportBinding.h"
#include "devicemodule/chip/UsbCmd.h"
#include "devicemodule/chip/UsbRequests.h"

#include <algorithm>

namespace {

constexpr UInt32 kBlockChunk = 0xFF00;
constexpr UInt8 kBlockDataPort = 0x24;
constexpr UInt8 kSdramAddressPort = 0x21;

bool SendBlockHeader(UInt8 direction, UInt32 length)
{
    // The length goes lowest byte first: a chunk of 0xFF00 is sent as 00 FF 00 00.
    UInt8 header[8] = {direction, 0, 0x82, 0, UInt8(length), UInt8(length >> 8),
                       UInt8(length >> 16), UInt8(length >> 24)};
    return _UsbControl(kReqBulkHeader, 0, 8, header) == 0;
}

// Reads one announced chunk whole; a device that keeps sending nothing is given up on.
bool ReadChunk(UInt8* data, UInt32 length)
{
    int empty = 0;
    while (length > 0) {
        UInt32 got = length;
        if (SendRead(gScannerHandle, data, &got) != 0)
            return false;
        got = std::min(got, length);
        // The count rises just for empty answers, because the second test runs only when got is 0.
        if (got == 0 && ++empty >= UsbCmd::kMaxEmptyBulkReads)
            return false;
        if (got > 0)
            empty = 0;
        data += got;
        length -= got;
    }
    return true;
}

}  // namespace

int UsbWriteCommand(UInt8 code, UInt8 index, UInt8 length, UInt8* data)
{
    return _UsbControl(code, index, length, data) == 0;
}

int UsbReadCommand(UInt8 code, UInt8 length, UInt8* data)
{
    return _UsbStatus(code, 0, length, data) == 0;
}

int USBIF_WriteRegisterPortAddr(UInt8 reg)
{
    return UsbWriteCommand(kReqRegister, 0, 1, &reg);
}

int EppAddrWrite(UInt8 reg)
{
    return USBIF_WriteRegisterPortAddr(reg);
}

int USBIF_WriteRegisterPortData(UInt8 value)
{
    return UsbWriteCommand(kReqWriteRegister, 0, 1, &value);
}

int USBIF_WriteRegisterData(UInt8 reg, UInt8 value)
{
    // If the selection fails the value is not sent, since it would land in whichever register was
    // selected before.
    return USBIF_WriteRegisterPortAddr(reg) && USBIF_WriteRegisterPortData(value);
}

int USBIF_ReadRegisterData(UInt8 reg, UInt8* value)
{
    return value && USBIF_WriteRegisterPortAddr(reg) && UsbReadCommand(kReqReadRegister, 1, value);
}

int USBIF_WriteUSBRegister(UInt8 reg, UInt8 value)
{
    return UsbWriteCommand(kReqWriteUsbRegister, reg, 1, &value);
}

// Reports the type without storing it in USB_Version, unlike the method of the same purpose in
// UsbCmd.
int USBIF_GetConnectionType(UInt8* type)
{
    UInt8 value = 0;
    if (!type || _UsbStatus(kReqReadUsbRegister, kUsbRegConnection, 1, &value) != 0)
        return 0;
    *type = (value & 0x08) ? 1 : 2;
    return 1;
}

int USBIF_GLGpioRead()
{
    UInt8 value = 0;
    // The byte widens to 0 through 255, so -1 cannot be mistaken for a reading.
    return UsbReadCommand(kReqGpio, 1, &value) ? value : -1;
}

int USBIF_SetSDRamStartAddress(UInt32 addr)
{
    // Three writes to the same port, highest byte first: 0x123456 goes out as 12, 34, 56. Bits
    // above the 24th are dropped.
    return USBIF_WriteRegisterPortAddr(kSdramAddressPort) &&
           USBIF_WriteRegisterPortData(UInt8(addr >> 16)) &&
           USBIF_WriteRegisterPortData(UInt8(addr >> 8)) && USBIF_WriteRegisterPortData(UInt8(addr));
}

// Selects the register once and sends each byte as its own control write. A failure partway leaves
// the earlier bytes written; a count of 0 just selects the register.
int USBIF_WriteMultiByteData(UInt8 reg, const UInt8* data, UInt32 count)
{
    if ((!data && count) || !USBIF_WriteRegisterPortAddr(reg))
        return 0;
    for (UInt32 i = 0; i < count; ++i)
        if (!USBIF_WriteRegisterPortData(data[i]))
            return 0;
    return 1;
}

int UsbBulkOutTransfer(UInt8* data, UInt32 length)
{
    while (length > 0) {
        // 100000 bytes make two chunks, 65280 and 34720.
        UInt32 chunk = std::min(length, kBlockChunk);
        if (!SendBlockHeader(1, chunk) || SendWrite(gScannerHandle, data, chunk) != 0)
            return 0;
        data += chunk;
        length -= chunk;
    }
    return 1;
}

int UsbBulkInTransfer(UInt8* data, UInt32 length)
{
    while (length > 0) {
        UInt32 chunk = std::min(length, kBlockChunk);
        // The chunk is read to its end before the next header goes out, so announced and received
        // data stay in step.
        if (!SendBlockHeader(0, chunk) || !ReadChunk(data, chunk))
            return 0;
        data += chunk;
        length -= chunk;
    }
    return 1;
}

int USBIF_BlockDataWrite(UInt8* data, UInt32 length, UInt8)
{
    // Null data is accepted with length 0; the port is then selected and nothing is transferred.
    return (data || !length) && USBIF_WriteRegisterPortAddr(kBlockDataPort) &&
           UsbBulkOutTransfer(data, length);
}

int USBIF_BlockDataRead(UInt8* data, UInt32 length, UInt8)
{
    return (data || !length) && USBIF_WriteRegisterPortAddr(kBlockDataPort) &&
           UsbBulkInTransfer(data, length);
}

int USBIF_CloseHandle()
{
    return 1;
}
