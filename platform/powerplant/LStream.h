// A sequence of bytes with a marker: subclasses keep the bytes (memory, a handle, a file) and
// supply PutBytes/GetBytes, marker and length. The typed helpers write and read big-endian
// fields, whatever the host, so streams made here read like those made on the Mac.
#pragma once

#include "platform/powerplant/PPTypes.h"

enum EStreamFrom : SInt16 { streamFrom_Start = 1, streamFrom_End = 2, streamFrom_Marker = 3 };

class LStream {
public:
    LStream() = default;
    LStream(const LStream&) = delete;
    LStream& operator=(const LStream&) = delete;
    virtual ~LStream();

    // From the end, a positive offset counts back. The marker stays within 0..length.
    virtual void SetMarker(SInt32 inOffset, EStreamFrom inFromWhere);
    virtual void SetMarker(SInt64 inOffset, EStreamFrom inFromWhere);
    virtual SInt32 GetMarker() const;
    virtual void GetMarker(SInt64* outMarker) const;
    virtual void SetLength(SInt32 inLength);
    virtual void SetLength(SInt64 inLength);
    virtual SInt32 GetLength() const;
    virtual void GetLength(SInt64* outLength) const;
    // Write or read up to ioByteCount bytes at the marker; ioByteCount becomes the count done.
    // The result is an error code (readErr past the end of the data), never thrown.
    virtual ExceptionCode PutBytes(const void* inBuffer, SInt32& ioByteCount);
    virtual ExceptionCode GetBytes(void* outBuffer, SInt32& ioByteCount);

    Boolean AtEnd() const { return GetMarker64() >= GetLength64(); }
    SInt64 GetMarker64() const;
    SInt64 GetLength64() const;

    // Byte counts done; errors are not thrown.
    SInt32 WriteData(const void* inBuffer, SInt32 inByteCount);
    SInt32 ReadData(void* outBuffer, SInt32 inByteCount);
    SInt32 PeekData(void* outBuffer, SInt32 inByteCount);
    // All or an LException with the error.
    void WriteBlock(const void* inBuffer, SInt32 inByteCount);
    void ReadBlock(void* outBuffer, SInt32 inByteCount);

    // Length byte and text. Reading keeps at most inMaxLength characters and skips the rest.
    SInt32 WritePString(ConstStringPtr inString);
    SInt32 ReadPString(StringPtr outString, UInt8 inMaxLength = 255);
    // A 32-bit length, then the characters without a terminator. Reading stops at the room of
    // the buffer (inBufferSize bytes with the terminator) and skips the rest.
    SInt32 WriteCString(const char* inString);
    SInt32 ReadCString(char* outString, SInt32 inBufferSize);
    // A 32-bit size, then the bytes; nil writes size 0 and reads back as nil. A size beyond
    // the stream's data throws readErr.
    SInt32 WriteHandle(Handle inHandle);
    SInt32 ReadHandle(Handle& outHandle);
    SInt32 WritePtr(Ptr inPtr);
    SInt32 ReadPtr(Ptr& outPtr);

    LStream& operator<<(ConstStringPtr inString);
    LStream& operator<<(const Rect& inRect);
    LStream& operator<<(const Point& inPoint);
    LStream& operator<<(Handle inHandle);
    LStream& operator<<(SInt8 inNum);
    LStream& operator<<(UInt8 inNum);
    LStream& operator<<(char inChar);
    LStream& operator<<(SInt16 inNum);
    LStream& operator<<(UInt16 inNum);
    LStream& operator<<(SInt32 inNum);
    LStream& operator<<(UInt32 inNum);
    LStream& operator<<(SInt64 inNum);
    LStream& operator<<(UInt64 inNum);
    LStream& operator<<(float inNum);
    LStream& operator<<(double inNum);
    LStream& operator<<(bool inBool);
    LStream& operator<<(const char*) = delete;  // would turn into a bool: use WriteCString

    LStream& operator>>(StringPtr outString);  // room for a Str255
    LStream& operator>>(Rect& outRect);
    LStream& operator>>(Point& outPoint);
    LStream& operator>>(Handle& outHandle);
    LStream& operator>>(SInt8& outNum);
    LStream& operator>>(UInt8& outNum);
    LStream& operator>>(char& outChar);
    LStream& operator>>(SInt16& outNum);
    LStream& operator>>(UInt16& outNum);
    LStream& operator>>(SInt32& outNum);
    LStream& operator>>(UInt32& outNum);
    LStream& operator>>(SInt64& outNum);
    LStream& operator>>(UInt64& outNum);
    LStream& operator>>(float& outNum);
    LStream& operator>>(double& outNum);
    LStream& operator>>(bool& outBool);

protected:
    // Marker and length kept here for streams that keep their bytes in memory.
    SInt64 m_marker = 0;
    SInt64 m_length = 0;

private:
    template <class U> void WriteBig(U inValue);
    template <class U> U ReadBig();
};
