/*
 * Keeps image lines in one memory block as a first-in, first-out queue of fixed capacity. Append
 * copies to the end, and Read copies from the front and drops those lines through Seek. The held
 * lines always start at the block's beginning, so m_held alone gives both the fill level and the
 * place of the next line.
 */
#include "framework/engine/CImageBuffer.h"

#include "platform/core/MacErrors.h"
#include "platform/core/MacMemory.h"
#include "platform/powerplant/LException.h"

#include <algorithm>
#include <cstring>
#include <limits>

CImageBuffer::CImageBuffer(UInt32 bytesPerLine, UInt32 lines) : m_bytesPerLine(bytesPerLine), m_capacity(lines)
{
    // Multiplied in 64 bits, so a large product is refused instead of wrapping to a small block.
    const UInt64 bytes = UInt64(bytesPerLine) * lines;
    if (bytes > UInt64(std::numeric_limits<Size>::max()))
        throw LException(memFullErr);
    OSErr err = noErr;
    m_data = TempNewHandle(Size(bytes), &err);
    if (!m_data)
        m_data = NewHandle(Size(bytes));
    if (!m_data) {
        const OSErr why = MemError();
        throw LException(why != noErr ? why : OSErr(memFullErr));
    }
}

CImageBuffer::~CImageBuffer()
{
    if (m_data)
        DisposeHandle(m_data);
}

unsigned char* CImageBuffer::GetImagePtr() const
{
    return m_data ? reinterpret_cast<unsigned char*>(*m_data) : nullptr;
}

bool CImageBuffer::Append(const unsigned char* line)
{
    if (m_held >= m_capacity)
        return false;
    std::memcpy(GetImagePtr() + size_t(m_held) * m_bytesPerLine, line, m_bytesPerLine);
    ++m_held;
    return true;
}

// Takes what fits: with room for 2, a count of 5 becomes 2 and the answer is still true, so the
// caller must check count.
bool CImageBuffer::Append(const unsigned char* lines, UInt32& count)
{
    const UInt32 room = m_capacity - m_held;
    count = std::min(count, room);
    if (count == 0)
        return false;
    std::memcpy(GetImagePtr() + size_t(m_held) * m_bytesPerLine, lines, size_t(count) * m_bytesPerLine);
    m_held += count;
    return true;
}

void CImageBuffer::Read(unsigned char* dst, UInt32& count)
{
    count = std::min(count, m_held);
    if (count == 0)
        return;
    std::memcpy(dst, GetImagePtr(), size_t(count) * m_bytesPerLine);
    Seek(count);
}

void CImageBuffer::Seek(UInt32 lines)
{
    lines = std::min(lines, m_held);
    if (lines == 0)
        return;
    unsigned char* data = GetImagePtr();
    // The remaining lines move down over the dropped ones; the ranges can overlap, hence memmove.
    std::memmove(data, data + size_t(lines) * m_bytesPerLine, size_t(m_held - lines) * m_bytesPerLine);
    m_held -= lines;
}

void CImageBuffer::LockImage()
{
    if (m_data)
        HLock(m_data);
}

void CImageBuffer::UnlockImage()
{
    if (m_data)
        HUnlock(m_data);
}
