// The scanner object's side of a scan: preparing it, the preview buffer, and the scan data
// buffer through which the final scan's lines reach the memory transfer.
#include "framework/engine/CScanner.h"

#include "framework/engine/CImageBuffer.h"
#include "framework/engine/CThread.h"
#include "framework/engine/MemoryBlocks.h"
#include "framework/engine/ShowMessage.h"
#include "framework/image/CImage.h"
#include "platform/core/MacErrors.h"
#include "platform/powerplant/LException.h"

#include <algorithm>
#include <limits>

namespace {

// What the image buffer may hold at most.
constexpr UInt32 kImageBufferBudget = 2097152;

UInt32 Trunc(double v) { return geometry::Edge<UInt32>(v); }

} // namespace

SInt16 CScanner::PrepareScan(bool preScan)
{
    m_scanMode = 1;
    m_preScan = preScan ? 1 : 0;
    m_deviceLines = 0;
    m_deliveredLines = 0;
    m_scanError = 0;
    return noErr;
}

SInt16 CScanner::StartPreview(bool preScan)
{
    if (const SInt16 err = PrepareScan(preScan))
        return err;
    kDisposePtr(reinterpret_cast<char*>(m_previewBuffer));
    m_previewBuffer = nullptr;
    // The preview thread writes the device's lines as the scan info describes them, and the
    // preview image takes its rows from the buffer at its own row length: the buffer holds what
    // the device will write, and a preview image whose rows are not the device's lines is
    // refused (it would read past the buffer, or garble the picture).
    const UInt32 rowBytes = m_scanInfo.bytesPerLine;
    if (m_previewImage && m_previewImage->GetRowBytes() != rowBytes) {
        m_scanError = paramErr;
        return paramErr;
    }
    const UInt64 bytes = UInt64(rowBytes) * Trunc(m_scanInfo.height);
    if (bytes <= UInt64(std::numeric_limits<SInt32>::max()))
        m_previewBuffer = reinterpret_cast<unsigned char*>(kNewPtr(SInt32(bytes)));
    if (!m_previewBuffer) {
        ShowMessage(memFullErr, nullptr, false, true);
        m_scanError = memFullErr;
        return memFullErr;
    }
    return noErr;
}

SInt16 CScanner::StartScan()
{
    if (const SInt16 err = PrepareScan(false))
        return err;
    return CreateImageBuffer();
}

SInt16 CScanner::StartMultiScan()
{
    if (const SInt16 err = CScanner::PrepareScan(false))
        return err;
    m_multiScan = 1;
    return CreateImageBuffer();
}

SInt16 CScanner::CreateImageBuffer()
{
    delete m_imageBuffer;
    m_imageBuffer = nullptr;

    UInt32 bytesPerPixel = 1;
    if (m_outputPixelType == kScanPixelGray)
        bytesPerPixel = m_outputBitDepth < 9 ? 1 : 2;
    else if (m_outputPixelType == kScanPixelRGB)
        bytesPerPixel = m_outputBitDepth < 25 ? 3 : 6;
    const UInt32 width = Trunc(m_area.Width());
    const UInt64 rowBytes = m_outputPixelType == kScanPixelBlackWhite ? (UInt64(width) + 7) / 8
                                                                      : UInt64(width) * bytesPerPixel;
    const UInt32 height = Trunc(m_area.Height());
    // An area without a line or a pixel has nothing to buffer, and a buffer without room for a
    // line would keep the scan waiting for ever.
    if (rowBytes == 0 || height == 0 || rowBytes > std::numeric_limits<UInt32>::max())
        return paramErr;
    const UInt32 lines = std::max<UInt32>(1, std::min<UInt64>(height, kImageBufferBudget / rowBytes));
    try {
        m_imageBuffer = new CImageBuffer(UInt32(rowBytes), lines);
    } catch (const LException& e) {
        return SInt16(e.GetErrorCode());
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    return noErr;
}

bool CScanner::WaitForRoomInImageBuffer()
{
    // The transfer makes room when it reads lines out; until then the other threads run.
    CThread::Yield(nullptr);
    return m_scanError != 0;
}

bool CScanner::AppendImageData(unsigned char* line)
{
    if (!m_imageBuffer)
        return true;
    while (!m_imageBuffer->Append(line))
        if (WaitForRoomInImageBuffer())
            return true;
    return false;
}

bool CScanner::AppendImageData(unsigned char* lines, UInt32* count)
{
    if (!m_imageBuffer || !count)
        return true;
    const UInt32 wanted = *count;
    for (;;) {
        *count = wanted;
        if (m_imageBuffer->Append(lines, *count))
            return false;
        if (WaitForRoomInImageBuffer())
            return true;
    }
}

void CScanner::GetImageData(UInt32& lines, unsigned char* dst)
{
    if (!m_imageBuffer) {
        lines = 0;
        return;
    }
    m_imageBuffer->Read(dst, lines);
}
