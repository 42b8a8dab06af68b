/*
 * Moves typed values to and from a byte stream in a fixed big-endian form. The typed operations
 * end in WriteBlock or ReadBlock, which turn a short or failed transfer into an exception; these
 * call PutBytes and GetBytes, which refuse in the base and must be overridden to move anything.
 * WriteData, ReadData and PeekData return the count moved and drop the error code. The marker is
 * held between 0 and the length, and the checks on stored sizes rely on both.
 */
#include "platform/powerplant/LStream.h"

#include "platform/core/MacMemory.h"
#include "platform/powerplant/UException.h"

#include <algorithm>
#include <cstring>
#include <vector>

LStream::~LStream() = default;

void LStream::SetMarker(SInt32 inOffset, EStreamFrom inFromWhere)
{
    // The cast picks the 64-bit overload; without it this method would call itself.
    SetMarker(SInt64(inOffset), inFromWhere);
}

void LStream::SetMarker(SInt64 inOffset, EStreamFrom inFromWhere)
{
    SInt64 marker = m_marker;
    switch (inFromWhere) {
    case streamFrom_Start:
        marker = inOffset;
        break;
    case streamFrom_End:
        // Offsets from the end count backward: with a length of 100, an offset of 10 lands on 90.
        marker = GetLength64() - inOffset;
        break;
    case streamFrom_Marker:
        marker = m_marker + inOffset;
        break;
    }
    // A position outside the stream is moved to the nearer end rather than refused.
    m_marker = std::clamp<SInt64>(marker, 0, GetLength64());
}

SInt32 LStream::GetMarker() const
{
    return SInt32(GetMarker64());
}

void LStream::GetMarker(SInt64* outMarker) const
{
    *outMarker = m_marker;
}

void LStream::SetLength(SInt32 inLength)
{
    SetLength(SInt64(inLength));
}

void LStream::SetLength(SInt64 inLength)
{
    m_length = std::max<SInt64>(inLength, 0);
    // Cutting the stream short pulls the marker back with it, so it does not point past the end.
    if (m_marker > m_length)
        m_marker = m_length;
}

SInt32 LStream::GetLength() const
{
    return SInt32(GetLength64());
}

void LStream::GetLength(SInt64* outLength) const
{
    *outLength = m_length;
}

ExceptionCode LStream::PutBytes(const void*, SInt32& ioByteCount)
{
    // A stream that does not override this moves nothing and says so in both the count and the
    // result.
    ioByteCount = 0;
    return writErr;
}

ExceptionCode LStream::GetBytes(void*, SInt32& ioByteCount)
{
    ioByteCount = 0;
    return readErr;
}

SInt64 LStream::GetMarker64() const
{
    SInt64 marker = 0;
    GetMarker(&marker);
    return marker;
}

SInt64 LStream::GetLength64() const
{
    SInt64 length = 0;
    GetLength(&length);
    return length;
}

SInt32 LStream::WriteData(const void* inBuffer, SInt32 inByteCount)
{
    SInt32 count = std::max<SInt32>(inByteCount, 0);
    PutBytes(inBuffer, count);
    return count;
}

SInt32 LStream::ReadData(void* outBuffer, SInt32 inByteCount)
{
    SInt32 count = std::max<SInt32>(inByteCount, 0);
    GetBytes(outBuffer, count);
    return count;
}

SInt32 LStream::PeekData(void* outBuffer, SInt32 inByteCount)
{
    const SInt64 marker = GetMarker64();
    const SInt32 count = ReadData(outBuffer, inByteCount);
    // Goes back by absolute position, so a short read is undone correctly too.
    SetMarker(marker, streamFrom_Start);
    return count;
}

void LStream::WriteBlock(const void* inBuffer, SInt32 inByteCount)
{
    ThrowIf_(inByteCount < 0);
    SInt32 count = inByteCount;
    const ExceptionCode err = PutBytes(inBuffer, count);
    ThrowIfError_(err);
    // A transfer can report no error and still be short, so the count is checked as well.
    if (count != inByteCount)
        Throw_(writErr);
}

void LStream::ReadBlock(void* outBuffer, SInt32 inByteCount)
{
    ThrowIf_(inByteCount < 0);
    SInt32 count = inByteCount;
    const ExceptionCode err = GetBytes(outBuffer, count);
    ThrowIfError_(err);
    if (count != inByteCount)
        Throw_(readErr);
}

template <class U> void LStream::WriteBig(U inValue)
{
    unsigned char bytes[sizeof(U)];
    // The highest byte goes first whatever the machine's own order: 0x1234 is written as 0x12,
    // 0x34.
    for (size_t i = 0; i < sizeof(U); ++i)
        bytes[i] = (unsigned char)(inValue >> (8 * (sizeof(U) - 1 - i)));
    WriteBlock(bytes, SInt32(sizeof bytes));
}

template <class U> U LStream::ReadBig()
{
    unsigned char bytes[sizeof(U)];
    ReadBlock(bytes, SInt32(sizeof bytes));
    U value = 0;
    for (size_t i = 0; i < sizeof(U); ++i)
        value = U((value << 8) | bytes[i]);
    return value;
}

SInt32 LStream::WritePString(ConstStringPtr inString)
{
    static const unsigned char empty[1] = {0};
    // Nil is written like an empty string, as a single 0 length byte.
    if (!inString)
        inString = empty;
    WriteBlock(inString, SInt32(inString[0]) + 1);
    return SInt32(inString[0]) + 1;
}

SInt32 LStream::ReadPString(StringPtr outString, UInt8 inMaxLength)
{
    UInt8 length = 0;
    *this >> length;
    unsigned char text[255];
    // The whole text is read even when only part is kept, so the marker ends after the string; 255
    // bytes hold whatever a length byte can ask for.
    ReadBlock(text, length);
    const UInt8 kept = std::min(length, inMaxLength);
    std::memcpy(outString + 1, text, kept);
    outString[0] = kept;
    // Counts what left the stream, not what was kept: a length of 10 cut to 7 still returns 11.
    return SInt32(length) + 1;
}

SInt32 LStream::WriteCString(const char* inString)
{
    const size_t length = inString ? std::strlen(inString) : 0;
    // Leaves room for the 4-byte length in the SInt32 result.
    ThrowIf_(length > 0x7FFFFFFF - 4);
    *this << SInt32(length);
    WriteBlock(inString, SInt32(length));
    return SInt32(length) + 4;
}

SInt32 LStream::ReadCString(char* outString, SInt32 inBufferSize)
{
    ThrowIf_(inBufferSize < 1);
    SInt32 length = 0;
    *this >> length;
    // The stored length is checked against the bytes left before it steers any reading or
    // skipping.
    if (length < 0 || SInt64(length) > GetLength64() - GetMarker64())
        Throw_(readErr);
    // With a length of 10 and a buffer of 8, 7 bytes are kept, the ending zero takes the eighth, 3
    // are skipped and 14 is returned.
    const SInt32 kept = std::min(length, inBufferSize - 1);
    ReadBlock(outString, kept);
    outString[kept] = 0;
    SetMarker(SInt64(length - kept), streamFrom_Marker);
    return length + 4;
}

SInt32 LStream::WriteHandle(Handle inHandle)
{
    // Nil, an emptied handle and one of size 0 are all written as a size of 0, which ReadHandle
    // gives back as nil.
    const Size size = (inHandle && *inHandle) ? GetHandleSize(inHandle) : 0;
    *this << SInt32(size);
    if (size > 0)
        WriteBlock(*inHandle, size);
    return size + 4;
}

SInt32 LStream::ReadHandle(Handle& outHandle)
{
    SInt32 size = 0;
    *this >> size;
    outHandle = nullptr;
    if (size == 0)
        return 4;
    // Checked before NewHandle, so a wrong size cannot ask for more memory than the stream has
    // bytes.
    if (size < 0 || SInt64(size) > GetLength64() - GetMarker64())
        Throw_(readErr);
    Handle h = NewHandle(size);
    ThrowIfMemFail_(h);
    try {
        // The caller gets the handle only after a full read; until then a failure must dispose of
        // it here.
        ReadBlock(*h, size);
    } catch (...) {
        DisposeHandle(h);
        throw;
    }
    outHandle = h;
    return size + 4;
}

SInt32 LStream::WritePtr(Ptr inPtr)
{
    const Size size = inPtr ? GetPtrSize(inPtr) : 0;
    *this << SInt32(size);
    if (size > 0)
        WriteBlock(inPtr, size);
    return size + 4;
}

SInt32 LStream::ReadPtr(Ptr& outPtr)
{
    SInt32 size = 0;
    *this >> size;
    outPtr = nullptr;
    if (size == 0)
        return 4;
    if (size < 0 || SInt64(size) > GetLength64() - GetMarker64())
        Throw_(readErr);
    Ptr p = NewPtr(size);
    ThrowIfMemFail_(p);
    // As in ReadHandle, outPtr stays nil if the read fails.
    try {
        ReadBlock(p, size);
    } catch (...) {
        DisposePtr(p);
        throw;
    }
    outPtr = p;
    return size + 4;
}

LStream& LStream::operator<<(ConstStringPtr inString)
{
    WritePString(inString);
    return *this;
}

LStream& LStream::operator<<(const Rect& inRect)
{
    return *this << inRect.top << inRect.left << inRect.bottom << inRect.right;
}

LStream& LStream::operator<<(const Point& inPoint)
{
    return *this << inPoint.v << inPoint.h;
}

LStream& LStream::operator<<(Handle inHandle)
{
    WriteHandle(inHandle);
    return *this;
}

LStream& LStream::operator<<(SInt8 inNum) { WriteBig(UInt8(inNum)); return *this; }
LStream& LStream::operator<<(UInt8 inNum) { WriteBig(inNum); return *this; }
LStream& LStream::operator<<(char inChar) { WriteBig(UInt8(inChar)); return *this; }
LStream& LStream::operator<<(SInt16 inNum) { WriteBig(UInt16(inNum)); return *this; }
LStream& LStream::operator<<(UInt16 inNum) { WriteBig(inNum); return *this; }
LStream& LStream::operator<<(SInt32 inNum) { WriteBig(UInt32(inNum)); return *this; }
LStream& LStream::operator<<(UInt32 inNum) { WriteBig(inNum); return *this; }
LStream& LStream::operator<<(SInt64 inNum) { WriteBig(UInt64(inNum)); return *this; }
LStream& LStream::operator<<(UInt64 inNum) { WriteBig(inNum); return *this; }
LStream& LStream::operator<<(bool inBool) { WriteBig(UInt8(inBool ? 1 : 0)); return *this; }

LStream& LStream::operator<<(float inNum)
{
    // The bit pattern goes through an unsigned integer so that it gets the same byte order as the
    // other numbers.
    UInt32 bits;
    std::memcpy(&bits, &inNum, sizeof bits);
    WriteBig(bits);
    return *this;
}

LStream& LStream::operator<<(double inNum)
{
    UInt64 bits;
    std::memcpy(&bits, &inNum, sizeof bits);
    WriteBig(bits);
    return *this;
}

LStream& LStream::operator>>(StringPtr outString)
{
    // Needs room for 256 bytes, the length byte and up to 255 characters.
    ReadPString(outString, 255);
    return *this;
}

LStream& LStream::operator>>(Rect& outRect)
{
    return *this >> outRect.top >> outRect.left >> outRect.bottom >> outRect.right;
}

LStream& LStream::operator>>(Point& outPoint)
{
    return *this >> outPoint.v >> outPoint.h;
}

LStream& LStream::operator>>(Handle& outHandle)
{
    ReadHandle(outHandle);
    return *this;
}

LStream& LStream::operator>>(SInt8& outNum) { outNum = SInt8(ReadBig<UInt8>()); return *this; }
LStream& LStream::operator>>(UInt8& outNum) { outNum = ReadBig<UInt8>(); return *this; }
LStream& LStream::operator>>(char& outChar) { outChar = char(ReadBig<UInt8>()); return *this; }
LStream& LStream::operator>>(SInt16& outNum) { outNum = SInt16(ReadBig<UInt16>()); return *this; }
LStream& LStream::operator>>(UInt16& outNum) { outNum = ReadBig<UInt16>(); return *this; }
LStream& LStream::operator>>(SInt32& outNum) { outNum = SInt32(ReadBig<UInt32>()); return *this; }
LStream& LStream::operator>>(UInt32& outNum) { outNum = ReadBig<UInt32>(); return *this; }
LStream& LStream::operator>>(SInt64& outNum) { outNum = SInt64(ReadBig<UInt64>()); return *this; }
LStream& LStream::operator>>(UInt64& outNum) { outNum = ReadBig<UInt64>(); return *this; }
// Any byte but 0 reads as true, though operator<< writes just 0 or 1.
LStream& LStream::operator>>(bool& outBool) { outBool = ReadBig<UInt8>() != 0; return *this; }

LStream& LStream::operator>>(float& outNum)
{
    const UInt32 bits = ReadBig<UInt32>();
    std::memcpy(&outNum, &bits, sizeof bits);
    return *this;
}

LStream& LStream::operator>>(double& outNum)
{
    const UInt64 bits = ReadBig<UInt64>();
    std::memcpy(&outNum, &bits, sizeof bits);
    return *this;
}
