#include "framework/twain/CPictExporter.h"

#include "framework/image/UImage.h"
#include "framework/twain/MemXferLayout.h"
#include "platform/core/MacErrors.h"
#include "platform/core/MacMemory.h"
#include "platform/powerplant/LException.h"
#include "platform/powerplant/LGWorld.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// PixMap rows hold at most 16383 bytes; a band at most 2 MB.
constexpr UInt32 kMaxRowBytes = 16383;
constexpr UInt32 kBandBytes = 2097152;
// File header, size field and frame.
constexpr UInt32 kDataStart = CPictExporter::kHeaderBytes + 2 + 8;

OSErr MemoryError()
{
    const OSErr err = MemError();
    return err != noErr ? err : OSErr(memFullErr);
}

void Put16(UInt8* to, SInt16 value)
{
    to[0] = UInt8(UInt16(value) >> 8);
    to[1] = UInt8(value);
}

// The current port and device, put back when the scope ends.
class StGWorldKept {
public:
    StGWorldKept() { GetGWorld(&m_port, &m_device); }
    ~StGWorldKept() { SetGWorld(m_port, m_device); }
    StGWorldKept(const StGWorldKept&) = delete;
    StGWorldKept& operator=(const StGWorldKept&) = delete;

private:
    CGrafPtr m_port = nullptr;
    GDHandle m_device = nullptr;
};

// The layouts a picture is written in: one-bit black and white, 8-bit grey, 24-bit colour.
bool IsPictureLayout(const TW_IMAGEINFO& info)
{
    return (info.PixelType == TWPT_BW && info.BitsPerPixel == 1) ||
           (info.PixelType == TWPT_GRAY && info.BitsPerPixel == 8) ||
           (info.PixelType == TWPT_RGB && info.BitsPerPixel == 24);
}

} // namespace

CPictExporter::CPictExporter() = default;

CPictExporter::~CPictExporter()
{
    if (!m_terminated && (m_created || m_file))
        Terminate(m_created ? 0 : 1);
    Release();
}

SInt16 CPictExporter::Create(const FSSpec& file, const TW_IMAGEINFO& info, unsigned short pixelFlavor)
{
    StGWorldKept kept;
    m_info = info;
    m_writeBuffer = NewPtr(kWriteBufferBytes);
    if (!m_writeBuffer)
        return MemoryError();

    if (!IsPictureLayout(info) || info.ImageWidth <= 0 || info.ImageLength <= 0)
        return paramErr;
    const UInt32 width = UInt32(info.ImageWidth), length = UInt32(info.ImageLength);
    const SInt16 depth = info.BitsPerPixel == 24 ? 32 : info.BitsPerPixel;
    m_pieceWidth = std::min(width, kMaxRowBytes / UInt32(depth));
    const UInt32 rowBytes = depth == 1 ? (m_pieceWidth + 7) / 8 : UInt32(depth) * m_pieceWidth / 8;
    m_bandHeight = std::min(kBandBytes / rowBytes, length);
    m_imageRowBytes = memxfer::RowBytes(info.BitsPerPixel, info.ImageWidth);

    if (depth != 32 && !(m_colorTable = UImage::CreateCTabHandle(depth, SInt16(pixelFlavor))))
        return MemoryError();
    try {
        m_offscreen = UImage::CreateOffscreen(Rect{0, 0, SInt16(m_bandHeight), SInt16(m_pieceWidth)}, depth,
                                              m_colorTable, nullptr);
    } catch (const LException& e) {
        return MacErrorOf(e.GetErrorCode());
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    if (!m_offscreen)
        return MemoryError();

    if (const OSErr err = CreateFile(file, 0x3F3F3F3F, 'PICT'); err != noErr) // '????'
        return err;
    static const char kZeros[kDataStart] = {};
    SInt32 zeros = kDataStart;
    InternalPutBytes(kZeros, zeros);
    m_byteCount = kDataStart;

    m_port = CreateNewPort();
    if (!m_port)
        return MemoryError();
    // The port only records: it shares the screen's pixels, and nothing needs to land there.
    RgnHandle nowhere = NewRgn();
    if (!nowhere)
        return MemoryError();
    SetPortVisibleRegion(m_port, nowhere);
    DisposeRgn(nowhere);
    SetStdCProcs(&m_procs);
    m_procs.putPicProc = NewQDPutPicUPP(PutPicProc);
    SetPortGrafProcs(m_port, &m_procs);
    SetGWorld(m_port, nullptr);
    const Rect frame{0, 0, SInt16(length), SInt16(width)};
    const OpenCPicParams params{frame, Fixed(info.XResolution.Whole) << 16, Fixed(info.YResolution.Whole) << 16,
                                -2, 0, 0};
    m_picture = OpenCPicture(&params);
    if (!m_picture) {
        const OSErr err = QDError();
        return err != noErr ? err : OSErr(memFullErr);
    }
    ClipRect(&frame);
    m_pictureOpen = 1;
    m_created = true;
    return noErr;
}

void CPictExporter::PutData(unsigned char* rows, UInt32 count)
{
    while (count > 0 && m_pictureOpen) {
        const UInt32 n = std::min(count, m_bandHeight);
        RenderingPicture(rows, n);
        rows += size_t(n) * m_imageRowBytes;
        count -= n;
    }
}

void CPictExporter::PutStrip(const unsigned char* data, const TW_IMAGEMEMXFER& strip)
{
    if (!m_pictureOpen || !data || strip.Rows == 0 || strip.Columns == 0)
        return;
    const UInt32 width = UInt32(m_info.ImageWidth), length = UInt32(m_info.ImageLength);
    if (strip.XOffset >= width || strip.Columns > width - strip.XOffset || strip.YOffset >= length ||
        strip.Rows > length - strip.YOffset ||
        memxfer::RowBytes(m_info.BitsPerPixel, SInt32(strip.Columns)) > strip.BytesPerRow) {
        KeepError(paramErr);
        return;
    }
    if (strip.XOffset == 0 && strip.Columns == width && strip.YOffset == m_rowsDrawn &&
        strip.BytesPerRow == m_imageRowBytes) {
        PutData(const_cast<unsigned char*>(data), strip.Rows);
        return;
    }
    RenderBlock(data, strip.BytesPerRow, strip.XOffset, strip.YOffset, strip.Columns, strip.Rows);
}

void CPictExporter::RenderingPicture(unsigned char* rows, UInt32 count)
{
    RenderBlock(rows, m_imageRowBytes, 0, m_rowsDrawn, UInt32(m_info.ImageWidth), count);
    m_rowsDrawn += count;
}

void CPictExporter::RenderBlock(const unsigned char* data, UInt32 rowBytes, UInt32 left, UInt32 top,
                                UInt32 columns, UInt32 rows)
{
    if (!m_pictureOpen || !m_offscreen)
        return;
    StGWorldKept kept;
    SetGWorld(m_port, nullptr);
    SetPortGrafProcs(m_port, &m_procs);
    PixMapHandle pixels = m_offscreen->GetPixMap();
    const Boolean locked = LockPixels(pixels);
    const BitMap* from = GetPortBitMapForCopyBits(m_offscreen->GetMacGWorld());
    const BitMap* to = GetPortBitMapForCopyBits(m_port);
    for (UInt32 band = 0; band < rows; band += m_bandHeight) {
        const UInt32 height = std::min(m_bandHeight, rows - band);
        const unsigned char* bandRows = data + size_t(band) * rowBytes;
        for (UInt32 first = 0; first < columns; first += m_pieceWidth) {
            const UInt32 pieceWidth = std::min(m_pieceWidth, columns - first);
            CopyPieceRows(bandRows, rowBytes, first, pieceWidth, height);
            const Rect source{0, 0, SInt16(height), SInt16(pieceWidth)};
            const Rect target{SInt16(top + band), SInt16(left + first), SInt16(top + band + height),
                              SInt16(left + first + pieceWidth)};
            m_padDue = 1;
            CopyBits(from, to, &source, &target, srcCopy, nullptr);
        }
    }
    if (locked)
        UnlockPixels(pixels);
}

void CPictExporter::CopyPieceRows(const unsigned char* data, UInt32 rowBytes, UInt32 firstColumn, UInt32 columns,
                                  UInt32 rows)
{
    PixMapHandle pixels = m_offscreen->GetPixMap();
    UInt8* base = reinterpret_cast<UInt8*>(GetPixBaseAddr(pixels));
    const UInt32 offscreenRowBytes = UInt32(GetPixRowBytes(pixels)) & kRowBytesMask;
    for (UInt32 y = 0; y < rows; ++y) {
        const UInt8* source = data + size_t(y) * rowBytes;
        UInt8* target = base + size_t(y) * offscreenRowBytes;
        switch (m_info.PixelType) {
        case TWPT_RGB:
            UImage::RawDataToXRGB(columns, 1, offscreenRowBytes, source + size_t(firstColumn) * 3, target);
            break;
        case TWPT_GRAY:
            std::memcpy(target, source + firstColumn, columns);
            break;
        default: {
            // A piece of a wide one-bit row can start inside a byte: its bits move up to the
            // offscreen's first.
            const UInt32 bytes = (columns + 7) / 8, skip = firstColumn / 8, shift = firstColumn % 8;
            if (shift == 0) {
                std::memcpy(target, source + skip, bytes);
                break;
            }
            for (UInt32 i = 0; i < bytes; ++i) {
                const UInt32 at = skip + i;
                const UInt8 next = at + 1 < rowBytes ? source[at + 1] : 0;
                target[i] = UInt8(source[at] << shift | next >> (8 - shift));
            }
            break;
        }
        }
    }
}

void CPictExporter::PutPicProc(const void* data, short count)
{
    if (CImageExporter* exporter = GetExporter())
        exporter->PutPicSelf(static_cast<const char*>(data), count);
}

void CPictExporter::PutPicSelf(const char* data, short count)
{
    if (!data || count <= 0)
        return;
    if (m_padDue && (m_byteCount & 1)) {
        static const char kPad = 0;
        SInt32 one = 1;
        InternalPutBytes(&kPad, one);
        m_byteCount += 1;
    }
    SInt32 n = count;
    InternalPutBytes(data, n);
    m_byteCount += UInt32(count);
    m_padDue = 0;
}

void CPictExporter::InternalPutBytes(const void* data, SInt32& count)
{
    const char* from = static_cast<const char*>(data);
    SInt32 left = count;
    while (left > 0 && m_writeBuffer) {
        const UInt32 n = std::min(UInt32(left), kWriteBufferBytes - m_bufferCount);
        std::memcpy(m_writeBuffer + m_bufferCount, from, n);
        m_bufferCount += n;
        from += n;
        left -= SInt32(n);
        if (m_bufferCount == kWriteBufferBytes)
            FlushBuffer();
    }
}

void CPictExporter::FlushBuffer()
{
    if (m_bufferCount == 0)
        return;
    Append(m_writeBuffer, SInt32(m_bufferCount));
    m_bufferCount = 0;
}

void CPictExporter::Terminate(unsigned char abort)
{
    if (m_terminated)
        return;
    m_terminated = true;
    if (m_pictureOpen) {
        StGWorldKept kept;
        SetGWorld(m_port, nullptr);
        SetPortGrafProcs(m_port, &m_procs);
        m_padDue = 1;
        ClosePicture();
        m_pictureOpen = 0;
    }
    if (m_port) {
        DisposePort(m_port);
        m_port = nullptr;
    }
    FlushBuffer();
    if (abort) {
        DeleteFile();
    } else if (m_file) {
        UInt8 size[2];
        Put16(size, SInt16(m_byteCount & 0xFFFF));
        WriteAt(kHeaderBytes, size, 2);
        if (m_picture) {
            Rect bounds;
            QDGetPictureBounds(m_picture, &bounds);
            UInt8 frame[8];
            Put16(frame, bounds.top);
            Put16(frame + 2, bounds.left);
            Put16(frame + 4, bounds.bottom);
            Put16(frame + 6, bounds.right);
            WriteAt(kHeaderBytes + 2, frame, 8);
        }
        CloseFile();
    }
    Release();
}

void CPictExporter::Release()
{
    if (m_port) {
        DisposePort(m_port);
        m_port = nullptr;
    }
    if (m_picture) {
        KillPicture(m_picture);
        m_picture = nullptr;
    }
    delete m_offscreen;
    m_offscreen = nullptr;
    if (m_colorTable) {
        DisposeCTable(m_colorTable);
        m_colorTable = nullptr;
    }
    if (m_writeBuffer) {
        DisposePtr(m_writeBuffer);
        m_writeBuffer = nullptr;
    }
}
