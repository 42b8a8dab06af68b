// A file whose data fork is read and written as a stream: the marker is the fork's position and
// the length its end of file. Open the data fork before using the stream side.
#pragma once

#include "platform/powerplant/LFile.h"
#include "platform/powerplant/LStream.h"

class LFileStream : public LFile, public LStream {
public:
    LFileStream() = default;
    explicit LFileStream(const FSSpec& inFileSpec) : LFile(inFileSpec) {}
    ~LFileStream() override;

    using LStream::GetLength;
    using LStream::GetMarker;
    using LStream::SetLength;
    using LStream::SetMarker;
    // File Manager errors are thrown (fnOpnErr while the data fork is closed).
    void SetMarker(SInt64 inOffset, EStreamFrom inFromWhere) override;
    void GetMarker(SInt64* outMarker) const override;
    void SetLength(SInt64 inLength) override;
    void GetLength(SInt64* outLength) const override;
    // The File Manager's error is answered (eofErr for a short read), not thrown.
    ExceptionCode PutBytes(const void* inBuffer, SInt32& ioByteCount) override;
    ExceptionCode GetBytes(void* outBuffer, SInt32& ioByteCount) override;
};
