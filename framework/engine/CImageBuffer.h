// The scan data buffer between the final-scan thread and the memory transfer: a block of whole
// lines kept in order from its start. The scan thread appends finished lines while there is
// room; each transfer call reads the oldest out, which moves the rest to the front.
#pragma once

#include "platform/core/MacTypes.h"

class CImageBuffer {
public:
    // lines x bytesPerLine bytes, as temporary memory or else in the application heap; when
    // both fail an LException with the Memory Manager's error (or -108) is thrown.
    CImageBuffer(UInt32 bytesPerLine, UInt32 lines);
    ~CImageBuffer();
    CImageBuffer(const CImageBuffer&) = delete;
    CImageBuffer& operator=(const CImageBuffer&) = delete;

    // One line behind the held ones; false when the buffer is full.
    bool Append(const unsigned char* line);
    // As many of count lines as there is room for; count becomes that number. False, with
    // count 0, when there is no room at all.
    bool Append(const unsigned char* lines, UInt32& count);
    // The oldest min(count, held) lines into dst; count becomes that number.
    void Read(unsigned char* dst, UInt32& count);
    // Drops min(lines, held) lines from the front.
    void Seek(UInt32 lines);

    void LockImage();
    void UnlockImage();
    // The start of the held lines; null without a block.
    unsigned char* GetImagePtr() const;
    UInt32 GetCurrentPos() const { return m_held; }
    UInt32 GetBytesPerLine() const { return m_bytesPerLine; }
    UInt32 GetCapacity() const { return m_capacity; }

private:
    Handle m_data = nullptr;
    UInt32 m_bytesPerLine;
    UInt32 m_capacity;
    UInt32 m_held = 0;
};
