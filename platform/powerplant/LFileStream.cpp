/*
 * Implements the stream calls directly on the File Manager's own mark and end of file, with no
 * copy kept here, so direct calls on the same reference number stay in step. Marker and length
 * calls throw their errors, while the byte transfers return them along with the count moved.
 */
#include "platform/powerplant/LFileStream.h"

#include "platform/powerplant/UException.h"

#include <algorithm>

LFileStream::~LFileStream() = default;

namespace {

// The classic File Manager works with 32-bit offsets.
SInt32 FileOffset(SInt64 value)
{
    // A larger value would be cut off by the cast. Both callers raise negative values to 0 first,
    // so for them the upper limit is the one that matters.
    if (value > 0x7FFFFFFF || value < -SInt64(0x7FFFFFFF))
        Throw_(posErr);
    return SInt32(value);
}

} // namespace

void LFileStream::SetMarker(SInt64 inOffset, EStreamFrom inFromWhere)
{
    if (m_dataForkRefNum == refNum_Undefined)
        Throw_(fnOpnErr);
    SInt64 target = inOffset;
    // From the end, the offset counts backwards: in a 100-byte fork an offset of 10 gives 90.
    if (inFromWhere == streamFrom_End)
        target = GetLength64() - inOffset;
    else if (inFromWhere == streamFrom_Marker)
        target = GetMarker64() + inOffset;
    // A target outside the fork stops at its nearer end instead of failing: 90 plus 20 in a
    // 100-byte fork gives 100.
    target = std::clamp<SInt64>(target, 0, GetLength64());
    ThrowIfOSErr_(::SetFPos(m_dataForkRefNum, fsFromStart, FileOffset(target)));
}

void LFileStream::GetMarker(SInt64* outMarker) const
{
    if (m_dataForkRefNum == refNum_Undefined)
        Throw_(fnOpnErr);
    SInt32 position = 0;
    ThrowIfOSErr_(::GetFPos(m_dataForkRefNum, &position));
    *outMarker = position;
}

void LFileStream::SetLength(SInt64 inLength)
{
    if (m_dataForkRefNum == refNum_Undefined)
        Throw_(fnOpnErr);
    ThrowIfOSErr_(::SetEOF(m_dataForkRefNum, FileOffset(std::max<SInt64>(inLength, 0))));
}

void LFileStream::GetLength(SInt64* outLength) const
{
    if (m_dataForkRefNum == refNum_Undefined)
        Throw_(fnOpnErr);
    SInt32 length = 0;
    ThrowIfOSErr_(::GetEOF(m_dataForkRefNum, &length));
    *outLength = length;
}

ExceptionCode LFileStream::PutBytes(const void* inBuffer, SInt32& ioByteCount)
{
    if (m_dataForkRefNum == refNum_Undefined) {
        ioByteCount = 0;
        return fnOpnErr;
    }
    // Nothing to transfer is a success with a count of 0. Otherwise FSWrite replaces the count
    // with the bytes it really wrote.
    if (ioByteCount <= 0) {
        ioByteCount = 0;
        return noErr;
    }
    return ::FSWrite(m_dataForkRefNum, &ioByteCount, inBuffer);
}

ExceptionCode LFileStream::GetBytes(void* outBuffer, SInt32& ioByteCount)
{
    if (m_dataForkRefNum == refNum_Undefined) {
        ioByteCount = 0;
        return fnOpnErr;
    }
    if (ioByteCount <= 0) {
        ioByteCount = 0;
        return noErr;
    }
    return ::FSRead(m_dataForkRefNum, &ioByteCount, outBuffer);
}
