// Writers of a scanned image into a picture file, fed strip by strip by the file transfer. One
// exists at a time: the newest is the current exporter (GetExporter), which QuickDraw's
// put-picture procedure reaches while the picture is recorded.
#pragma once

#include "platform/core/MacErrors.h"
#include "platform/files/MacFiles.h"
#include "platform/twain/TWAIN.h"

#include <memory>

class LFile;
class LStream;

// A class-library exception code or stream result as a Mac error (ioErr for one that is not).
inline OSErr MacErrorOf(SInt32 code)
{
    return code >= -32768 && code < 0 ? OSErr(code) : OSErr(ioErr);
}

class CImageExporter {
public:
    CImageExporter();
    virtual ~CImageExporter();
    CImageExporter(const CImageExporter&) = delete;
    CImageExporter& operator=(const CImageExporter&) = delete;

    // Opens the file and gets ready for the image: 0, or the error of the failing step.
    virtual SInt16 Create(const FSSpec& file, const TW_IMAGEINFO& info, unsigned short pixelFlavor) = 0;
    // Whole rows of the image, top down, continuing where the last ones ended.
    virtual void PutData(unsigned char* rows, UInt32 count) = 0;
    // Finishes the file, or closes and deletes it when abort is set.
    virtual void Terminate(unsigned char abort) = 0;
    virtual void PutPicSelf(const char* data, short count) = 0;
    // A strip of the memory transfer where its offsets put it: whole rows in order, rows from
    // the bottom up, or vertical bands of a quarter turn.
    virtual void PutStrip(const unsigned char* data, const TW_IMAGEMEMXFER& strip) = 0;

    // The first error writing the file; 0 while every byte went out.
    SInt16 GetError() const { return m_error; }
    // Whether the exporter writes that file, and closing it (the file stays).
    bool WritesTo(const FSSpec& file) const;
    void CloseFile();

    static CImageExporter* GetExporter() { return sExporter; }

protected:
    // Removes any file of that name and makes it anew, open for writing. In the driver's
    // private temporary folder it is made owner-only and exclusively, never through a link.
    OSErr CreateFile(const FSSpec& file, OSType creator, OSType type);
    // Writes at the offset from the start; the first failure is kept.
    void WriteAt(SInt64 offset, const void* data, SInt32 count);
    // Appends at the stream's marker; the first failure is kept.
    void Append(const void* data, SInt32 count);
    // Closes the file and deletes it.
    void DeleteFile();
    void KeepError(SInt16 error)
    {
        if (m_error == 0)
            m_error = error;
    }

    TW_IMAGEINFO m_info{};
    std::unique_ptr<LFile> m_file;  // the file, and below the same object as a stream
    LStream* m_stream = nullptr;
    FSSpec m_spec{};
    bool m_private = false;

private:
    SInt16 m_error = 0;
    static CImageExporter* sExporter;
};
