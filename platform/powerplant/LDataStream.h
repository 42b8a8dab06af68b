// A stream over a block of memory the caller keeps. Its length is fixed: writing past the end
// writes what fits and answers writErr; reading past it reads what is there and answers readErr.
#pragma once

#include "platform/powerplant/LStream.h"

class LDataStream : public LStream {
public:
    LDataStream() = default;
    LDataStream(void* inBuffer, SInt32 inLength);

    void SetBuffer(void* inBuffer, SInt32 inLength);
    void* GetBuffer() const { return m_buffer; }

    using LStream::SetLength;
    // The length cannot pass the buffer it was given.
    void SetLength(SInt64 inLength) override;
    ExceptionCode PutBytes(const void* inBuffer, SInt32& ioByteCount) override;
    ExceptionCode GetBytes(void* outBuffer, SInt32& ioByteCount) override;

private:
    char* m_buffer = nullptr;
    SInt64 m_capacity = 0;
};
