/*
 * Copies bytes to and from a caller's memory block, with one marker that reads and writes both
 * move forward.
 */
#include "platform/powerplant/LDataStream.h"

#include <algorithm>
#include <cstring>

LDataStream::LDataStream(void* inBuffer, SInt32 inLength)
{
    SetBuffer(inBuffer, inLength);
}

void LDataStream::SetBuffer(void* inBuffer, SInt32 inLength)
{
    m_buffer = static_cast<char*>(inBuffer);
    // A null buffer or a negative length gives capacity 0, so nothing can be copied.
    m_capacity = m_buffer ? std::max<SInt32>(inLength, 0) : 0;
    m_length = m_capacity;
    m_marker = 0;
}

void LDataStream::SetLength(SInt64 inLength)
{
    LStream::SetLength(std::min(inLength, m_capacity));
}

ExceptionCode LDataStream::PutBytes(const void* inBuffer, SInt32& ioByteCount)
{
    ExceptionCode err = noErr;
    SInt64 count = std::max<SInt32>(ioByteCount, 0);
    // With length 10 and the marker at 8, a request for 4 copies 2, sets ioByteCount to 2, leaves
    // the marker at 10 and returns writErr. GetBytes cuts a request short in the same way.
    if (m_marker + count > m_length) {
        count = m_length - m_marker;
        err = writErr;
    }
    if (count > 0)
        std::memmove(m_buffer + m_marker, inBuffer, size_t(count));
    m_marker += count;
    ioByteCount = SInt32(count);
    return err;
}

ExceptionCode LDataStream::GetBytes(void* outBuffer, SInt32& ioByteCount)
{
    ExceptionCode err = noErr;
    SInt64 count = std::max<SInt32>(ioByteCount, 0);
    if (m_marker + count > m_length) {
        count = m_length - m_marker;
        err = readErr;
    }
    if (count > 0)
        std::memmove(outBuffer, m_buffer + m_marker, size_t(count));
    m_marker += count;
    ioByteCount = SInt32(count);
    return err;
}
