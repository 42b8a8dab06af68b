// The request layer: control writes and reads, bulk headers, chunked bulk reads and writes,
// and the connection type. Boolean results: 1 success, 0 failure.
#pragma once

#include "platform/core/MacTypes.h"

// An 8-byte bulk header: direction (1 out, 0 in), 0, bulk type, 0, length (least significant
// byte first).
struct cmd {
    UInt8 bytes[8];
};
static_assert(sizeof(cmd) == 8);

class UsbCmd {
public:
    static constexpr UInt32 kBulkWriteChunk = 0xF000;
    static constexpr UInt32 kBulkReadChunkUsb2 = 32768;
    static constexpr UInt32 kBulkReadChunkUsb11 = 64512;
    // A bulk read that keeps receiving nothing while data is owed gives up after this many.
    static constexpr int kMaxEmptyBulkReads = 10;

    UsbCmd() = default;
    virtual ~UsbCmd() = default;
    UsbCmd(const UsbCmd&) = delete;
    UsbCmd& operator=(const UsbCmd&) = delete;

    int WriteCommand(UInt8 code, UInt8 length, UInt8* data);
    int WriteCommand(UInt8 code, UInt8 index, UInt8 length, UInt8* data);
    int ReadCommand(UInt8 code, UInt8 index, UInt8 length, UInt8* data);

    // header: bytes 0 to 3 filled by the caller; each chunk gets its own length and header.
    int BulkWrite(UInt8* data, UInt32 length, cmd* header);
    // Announces a bulk read of length bytes; the read then owes that many (m_BulkRemain).
    int SetupBulkRead(UInt32 length);
    int BulkRead(UInt8* data, UInt32 length);
    int CancelBulkRead();

    int GetConnectionType(UInt8* type);
    int GetDeviceFeatures();
    int GetCtrlWriteStatus();
    int Wait_BulkWriteStatus();
    // Vendor and product id from the device descriptor; 0 when it cannot be read.
    int GetDeviceID(UInt16* vendor, UInt16* product);
    int GetDeviceDescriptor() { return 1; }
    int InterruptIoCtl() { return 1; }

    char** m_hDevice = nullptr;  // for reference: the requests use gScannerHandle
    UInt8 m_BulkType = 0;
    UInt8 m_ConnectionType = 0;
    UInt32 m_MaxPacket = 512;
    UInt32 m_BulkRemain = 0;

protected:
    // length raised to whole packets.
    UInt32 PacketLength(UInt32 length) const;
    // Bulk read of length bytes asked of the device, into a buffer of capacity bytes: the
    // part of a request past capacity goes through a bounce buffer and is dropped.
    int BulkReadInto(UInt8* data, UInt32 capacity, UInt32 length);
    // One bulk-in request; false on a transport error or too many empty answers in a row.
    bool ReadSome(UInt8* data, UInt32 capacity, UInt32 offset, UInt32 ask, UInt32& got,
                  int& empty);
};
