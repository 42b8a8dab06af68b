// The scan's temporary files as 64-bit streams. CFork is a file whose data fork is opened for
// large sizes; CForkStream is that file and a stream at once, its marker and length being the
// fork's own position and size.
//
// These files live in the driver's private temporary folder (PrivateTempFiles.h): the data
// fork is opened without following a link and only when it is a plain file, and a file is made
// owner-only and exclusively (CreatePrivate), never by reusing what another left under the name.
#pragma once

#include "platform/powerplant/LFile.h"
#include "platform/powerplant/LStream.h"

class CFork : public LFile {
public:
    explicit CFork(const FSSpec& spec);
    ~CFork() override;

    // Read-only for fsRdPerm, else read and write; an error is thrown and leaves the fork
    // closed (-1). Answers the reference number.
    SInt16 OpenDataFork(SInt16 permission) override;
    // Nothing when closed; a close error is thrown.
    void CloseDataFork() override;
    // The whole fork in a new handle (the caller's); -1 is thrown for 2 GB or more.
    Handle ReadDataFork() override;
    // Replaces the fork's contents; answers the bytes written, a write error thrown.
    SInt32 WriteDataFork(const void* data, SInt32 size) override;

    // Makes the file owner-only and exclusively and opens it for reading and writing; a file
    // of the name that is there is removed first (never through a link). Errors thrown.
    void CreatePrivate();
    bool IsOpen() const { return m_fd >= 0; }

protected:
    int m_fd = -1;
};

class CForkStream : public CFork, public LStream {
public:
    explicit CForkStream(const FSSpec& spec);
    ~CForkStream() override;

    // From the end, a positive offset counts back. Errors thrown.
    void SetMarker(SInt64 offset, EStreamFrom from) override;
    void SetMarker(SInt32 offset, EStreamFrom from) override { SetMarker(SInt64(offset), from); }
    void GetMarker(SInt64* marker) const override;
    SInt32 GetMarker() const override;
    void SetLength(SInt64 length) override;
    void SetLength(SInt32 length) override { SetLength(SInt64(length)); }
    void GetLength(SInt64* length) const override;
    SInt32 GetLength() const override;
    // The error is answered, not thrown; count becomes the bytes moved (eofErr for a short read).
    ExceptionCode PutBytes(const void* data, SInt32& count) override;
    ExceptionCode GetBytes(void* data, SInt32& count) override;

private:
    SInt64 m_marker = 0;
};
