// The PICT file writer of the file and native transfers. The image is recorded as an extended
// version 2 QuickDraw picture: each band of rows (and each column piece of a wide row) is copied
// into an offscreen and from there with CopyBits into a picture port, whose put-picture
// procedure hands every byte to the exporter. The file:
//   0    512 zero bytes
//   512  big-endian low 16 bits of the file's length (counted from 0)
//   514  the picture's frame: top, left, bottom, right, big-endian
//   522  the recorded picture data, a zero byte put in before the first bytes of each CopyBits
//        and before the picture's end when the count so far is odd
// The two fields at 512 and 514 stay zero until the picture ends normally, so a transfer cut
// short still leaves a whole, shorter picture.
#pragma once

#include "framework/twain/CImageExporter.h"
#include "platform/quickdraw/QuickDraw.h"

class LGWorld;

class CPictExporter : public CImageExporter {
public:
    CPictExporter();
    ~CPictExporter() override;

    SInt16 Create(const FSSpec& file, const TW_IMAGEINFO& info, unsigned short pixelFlavor) override;
    void PutData(unsigned char* rows, UInt32 count) override;
    void Terminate(unsigned char abort) override;
    void PutPicSelf(const char* data, short count) override;
    void PutStrip(const unsigned char* data, const TW_IMAGEMEMXFER& strip) override;
    // Rows continuing where the last ones ended, at most a band of them.
    virtual void RenderingPicture(unsigned char* rows, UInt32 count);

    // The port's put-picture procedure.
    static void PutPicProc(const void* data, short count);

    // Rows the offscreen holds, and its width in pixels (the widest column piece).
    UInt32 GetBandHeight() const { return m_bandHeight; }
    UInt32 GetPieceWidth() const { return m_pieceWidth; }

    static constexpr UInt32 kHeaderBytes = 512;
    static constexpr UInt32 kWriteBufferBytes = 8192;

protected:
    // Buffered write: the buffer goes to the file each time it is full.
    void InternalPutBytes(const void* data, SInt32& count);
    void FlushBuffer();

private:
    // A block of rowBytes-apart rows of columns pixels, drawn with its top left at (left, top),
    // in column pieces of at most the offscreen's width and bands of at most its height.
    void RenderBlock(const unsigned char* data, UInt32 rowBytes, UInt32 left, UInt32 top, UInt32 columns,
                     UInt32 rows);
    void CopyPieceRows(const unsigned char* data, UInt32 rowBytes, UInt32 firstColumn, UInt32 columns,
                       UInt32 rows);
    void Release();

    char* m_writeBuffer = nullptr;
    UInt32 m_bandHeight = 0;
    UInt32 m_rowsDrawn = 0;
    CGrafPtr m_port = nullptr;
    PicHandle m_picture = nullptr;
    CQDProcs m_procs{};
    UInt32 m_byteCount = 0;
    LGWorld* m_offscreen = nullptr;
    CTabHandle m_colorTable = nullptr;
    UInt32 m_bufferCount = 0;
    UInt8 m_padDue = 0;
    UInt8 m_pictureOpen = 0;

    UInt32 m_pieceWidth = 0;
    UInt32 m_imageRowBytes = 0;
    bool m_created = false;
    bool m_terminated = false;
};
