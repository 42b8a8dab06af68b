/*
 * Builds bulk transfers out of control requests and transport reads and writes. An 8-byte header
 * announces each transfer, then the data moves in chunks. SetupBulkRead records the announced size
 * in m_BulkRemain, and the read loops count it down, possibly over several calls. The connection
 * type read here sets the global USB_Version, which selects the read chunk size and whether
 * control writes are confirmed, so it should be read before bulk work starts.
 */
#include "devicemodule/chip/UsbCmd.h"

#include "devicemodule/chip/TransportBinding.h"
#include "devicemodule/chip/UsbRequests.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Bytes 4 to 7 take the length lowest byte first: 0xF000 becomes 00 F0 00 00.
void PutLength(cmd* header, UInt32 length)
{
    for (int i = 0; i < 4; ++i)
        header->bytes[4 + i] = UInt8(length >> (8 * i));
}

constexpr int kMaxWriteStatusReads = 100;

}  // namespace

int UsbCmd::WriteCommand(UInt8 code, UInt8 length, UInt8* data)
{
    return _UsbControl(code, 0, length, data) == 0;
}

int UsbCmd::WriteCommand(UInt8 code, UInt8 index, UInt8 length, UInt8* data)
{
    return _UsbControl(code, index, length, data) == 0;
}

int UsbCmd::ReadCommand(UInt8 code, UInt8 index, UInt8 length, UInt8* data)
{
    return _UsbStatus(code, index, length, data) == 0;
}

// With 512-byte packets 1000 becomes 1024, while 1024 and 0 stay as they are. A packet size of 0
// switches the rounding off and avoids a division by zero.
UInt32 UsbCmd::PacketLength(UInt32 length) const
{
    if (m_MaxPacket == 0 || length % m_MaxPacket == 0)
        return length;
    return length + (m_MaxPacket - length % m_MaxPacket);
}

int UsbCmd::BulkWrite(UInt8* data, UInt32 length, cmd* header)
{
    if (!header || (!data && length))
        return 0;
    auto writeChunk = [&](UInt8* chunk, UInt32 size) {
        // The header carries the true size even when the transfer below is padded. A full chunk of
        // 61440 bytes is a multiple of both 512 and 64, so just the last one needs fill: 100000
        // bytes go out as 61440 and 38560, the latter raised to 38912 with 512-byte packets.
        PutLength(header, size);
        if (!WriteCommand(kReqBulkHeader, 8, header->bytes))
            return false;
        UInt32 raised = PacketLength(size);
        if (raised == size)
            return SendWrite(gScannerHandle, chunk, size) == 0;
        // The chip ignores the fill bytes of the last packet; they come from a copy, not from
        // past the end of the caller's data.
        std::vector<UInt8> padded(raised, 0);
        std::memcpy(padded.data(), chunk, size);
        return SendWrite(gScannerHandle, padded.data(), raised) == 0;
    };
    while (length > kBulkWriteChunk) {
        if (!writeChunk(data, kBulkWriteChunk))
            return 0;
        data += kBulkWriteChunk;
        length -= kBulkWriteChunk;
    }
    return length == 0 || writeChunk(data, length) ? 1 : 0;
}

int UsbCmd::SetupBulkRead(UInt32 length)
{
    cmd header{{0, 0, m_BulkType, 0}};
    PutLength(&header, length);
    if (!WriteCommand(kReqBulkHeader, 8, header.bytes))
        return 0;
    // Set once the chip has taken the header, so a failed announcement leaves the earlier count
    // alone.
    m_BulkRemain = length;
    return 1;
}

int UsbCmd::BulkRead(UInt8* data, UInt32 length)
{
    return BulkReadInto(data, length, length);
}

bool UsbCmd::ReadSome(UInt8* data, UInt32 capacity, UInt32 offset, UInt32 ask, UInt32& got,
                      int& empty)
{
    got = ask;
    ErrStat status;
    // Testing offset first keeps the subtraction from wrapping. With capacity 1000, offset 0 and
    // ask 1024 the request takes the bounce path and the first 1000 bytes are kept.
    if (offset <= capacity && ask <= capacity - offset) {
        status = SendRead(gScannerHandle, data + offset, &got);
    } else {
        std::vector<UInt8> bounce(ask);
        status = SendRead(gScannerHandle, bounce.data(), &got);
        if (status == 0) {
            UInt32 room = offset < capacity ? capacity - offset : 0;
            if (UInt32 keep = std::min({got, ask, room}))
                std::memcpy(data + offset, bounce.data(), keep);
        }
    }
    if (status != 0)
        return false;
    got = std::min(got, ask);
    if (got > 0) {
        empty = 0;
        return true;
    }
    // An empty answer is no error at first: the caller sees got as 0 and asks again, and the tenth
    // in a row fails. Any data resets the count.
    return ++empty < kMaxEmptyBulkReads;
}

int UsbCmd::BulkReadInto(UInt8* data, UInt32 capacity, UInt32 length)
{
    if (!data && capacity)
        return 0;
    // A version still unknown (0) gets the USB 1.1 chunk size.
    const UInt32 chunk = USB_Version == 2 ? kBulkReadChunkUsb2 : kBulkReadChunkUsb11;
    UInt32 offset = 0;
    UInt32 got = 0;
    int empty = 0;
    while (length > chunk) {
        if (!ReadSome(data, capacity, offset, chunk, got, empty)) {
            m_BulkRemain = 0;
            return 0;
        }
        offset += got;
        length -= got;
        // The smaller of the two is subtracted so that the unsigned count stops at 0 instead of
        // wrapping.
        m_BulkRemain -= std::min(got, m_BulkRemain);
    }
    // A full buffer ends the read too: a scan announced as a whole is read a buffer at a time.
    while (m_BulkRemain > 0 && length > 0) {
        if (!ReadSome(data, capacity, offset, length, got, empty)) {
            m_BulkRemain = 0;
            return 0;
        }
        // Happens with packet rounding: 1000 bytes announced, 1024 asked for and received.
        // ReadSome has already stored the part that fits, so the read still succeeds.
        if (got > m_BulkRemain) {  // more than announced: the read ends here
            m_BulkRemain = 0;
            break;
        }
        offset += got;
        length -= got;
        m_BulkRemain -= got;
    }
    return 1;
}

int UsbCmd::CancelBulkRead()
{
    UInt8 one = 1;
    const int cancelled = WriteCommand(kReqCancelBulk, 1, &one);
    // The chip gives the transfer up; a read still waiting for it ends now as well, not at its
    // time limit.
    AbortRead(gScannerHandle);
    // Reports the control write alone; the abort above is tried even when that write failed.
    return cancelled;
}

int UsbCmd::GetConnectionType(UInt8* type)
{
    UInt8 value = 0;
    if (!ReadCommand(kReqReadUsbRegister, kUsbRegConnection, 1, &value))
        return 0;
    UInt8 connection = (value & 0x08) ? 1 : 2;
    USB_Version = connection;
    if (type)
        *type = connection;
    return 1;
}

int UsbCmd::GetDeviceID(UInt16* vendor, UInt16* product)
{
    UInt8 descriptor[18] = {};
    // Byte 1 of a descriptor is its type, 1 for a device. The ids follow at bytes 8 and 10, low
    // byte first, so 34 12 reads as 0x1234.
    if (_UsbDescriptor(1, 0, sizeof descriptor, descriptor) != 0 || descriptor[1] != 1)
        return 0;
    if (vendor)
        *vendor = UInt16(descriptor[8] | descriptor[9] << 8);
    if (product)
        *product = UInt16(descriptor[10] | descriptor[11] << 8);
    return 1;
}

int UsbCmd::GetDeviceFeatures()
{
    // A failed read leaves m_ConnectionType as it was; any value but 2 selects 64-byte packets.
    GetConnectionType(&m_ConnectionType);
    m_MaxPacket = m_ConnectionType == 2 ? 512 : 64;
    return 1;
}

int UsbCmd::GetCtrlWriteStatus()
{
    UInt8 value = 0;
    return ReadCommand(kReqReadUsbRegister, kUsbRegCtrlWriteStatus, 1, &value) && (value & 0x01);
}

// Polls without a pause until bits 2 and 3 are both clear. A failed read ends the wait at once,
// and running out of polls also gives 0.
int UsbCmd::Wait_BulkWriteStatus()
{
    for (int i = 0; i < kMaxWriteStatusReads; ++i) {
        UInt8 value = 0;
        if (!ReadCommand(kReqReadUsbRegister, kUsbRegBulkWriteStatus, 1, &value))
            return 0;
        if (!(value & 0x0C))
            return 1;
    }
    return 0;
}
