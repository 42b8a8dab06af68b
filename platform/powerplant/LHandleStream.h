// A stream over a Memory Manager handle that grows as it is written. The stream owns the handle
// (it is disposed of with the stream) until DetachDataHandle hands it over.
#pragma once

#include "platform/powerplant/LStream.h"

class LHandleStream : public LStream {
public:
    LHandleStream();  // an empty handle of its own
    explicit LHandleStream(Handle inHandle);  // takes the handle over
    ~LHandleStream() override;

    using LStream::SetLength;
    // A failed resize throws the Memory Manager's error.
    void SetLength(SInt64 inLength) override;
    ExceptionCode PutBytes(const void* inBuffer, SInt32& ioByteCount) override;
    ExceptionCode GetBytes(void* outBuffer, SInt32& ioByteCount) override;

    Handle GetDataHandle() const { return m_dataH; }
    // Disposes of the current handle and takes over this one.
    void SetDataHandle(Handle inHandle);
    // The handle is the caller's from now on; the stream is left empty.
    Handle DetachDataHandle();

private:
    Handle m_dataH = nullptr;
};
