/*
 * Reads and writes at a marker inside a relocatable block. Writing past the end first grows the
 * handle through SetLength, while reading past it is cut short. SetLength reports failure by
 * throwing, PutBytes and GetBytes by returning a code.
 */
#include "platform/powerplant/LHandleStream.h"

#include "platform/core/MacMemory.h"
#include "platform/powerplant/UException.h"

#include <algorithm>
#include <cstring>

LHandleStream::LHandleStream()
{
    m_dataH = NewHandle(0);
    ThrowIfMemFail_(m_dataH);
}

LHandleStream::LHandleStream(Handle inHandle)
{
    SetDataHandle(inHandle);
}

LHandleStream::~LHandleStream()
{
    if (m_dataH)
        DisposeHandle(m_dataH);
}

void LHandleStream::SetDataHandle(Handle inHandle)
{
    // Passing the handle already held does not dispose of it; its size is read again and the
    // marker rewinds.
    if (m_dataH && m_dataH != inHandle)
        DisposeHandle(m_dataH);
    m_dataH = inHandle;
    m_length = inHandle ? std::max<Size>(GetHandleSize(inHandle), 0) : 0;
    m_marker = 0;
}

Handle LHandleStream::DetachDataHandle()
{
    Handle h = m_dataH;
    m_dataH = nullptr;
    m_length = 0;
    m_marker = 0;
    return h;
}

void LHandleStream::SetLength(SInt64 inLength)
{
    if (inLength < 0)
        inLength = 0;
    if (inLength > 0x7FFFFFFF)
        Throw_(memFullErr);
    if (!m_dataH) {
        m_dataH = NewHandle(Size(inLength));
        ThrowIfMemFail_(m_dataH);
    } else {
        SetHandleSize(m_dataH, Size(inLength));
        ThrowIfMemError_();
    }
    // Reached only once the handle has its new size, so a failed resize leaves the recorded length
    // alone.
    LStream::SetLength(inLength);
}

ExceptionCode LHandleStream::PutBytes(const void* inBuffer, SInt32& ioByteCount)
{
    const SInt64 count = std::max<SInt32>(ioByteCount, 0);
    if (m_marker + count > m_length) {
        try {
            SetLength(m_marker + count);
        } catch (const LException& e) {
            // Nothing was written, and the marker stays where it was.
            ioByteCount = 0;
            return e.GetErrorCode();
        }
    }
    // The handle is dereferenced only after any resize, because growing can move the block.
    if (count > 0)
        std::memmove(*m_dataH + m_marker, inBuffer, size_t(count));
    m_marker += count;
    ioByteCount = SInt32(count);
    return noErr;
}

ExceptionCode LHandleStream::GetBytes(void* outBuffer, SInt32& ioByteCount)
{
    ExceptionCode err = noErr;
    SInt64 count = std::max<SInt32>(ioByteCount, 0);
    if (m_marker + count > m_length) {
        // With length 10, marker 8 and 5 bytes asked for, 2 are copied and readErr is returned
        // with a count of 2.
        count = m_length - m_marker;
        err = readErr;
    }
    if (count > 0)
        std::memmove(outBuffer, *m_dataH + m_marker, size_t(count));
    m_marker += count;
    ioByteCount = SInt32(count);
    return err;
}
