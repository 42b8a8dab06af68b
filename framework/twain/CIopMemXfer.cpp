// The memory transfer: the final image in strips, one per call of the client's memory-transfer
// operation. The first call of an image starts the final scan; each call takes the lines the
// scan thread has put in the scanner's image buffer, turned to the requested orientation
// strip by strip into the client's buffer, or first collected turned in a band file.
#include "framework/engine/CImageBuffer.h"
#include "framework/engine/CScanThread.h"
#include "framework/engine/CScanner.h"
#include "framework/engine/CThread.h"
#include "framework/engine/PrivateTempFiles.h"
#include "framework/engine/ShowMessage.h"
#include "framework/image/UImage.h"
#include "framework/twain/CIop.h"
#include "framework/twain/CRotateBand.h"
#include "framework/twain/CapHandlers.h"
#include "framework/twain/CapReading.h"
#include "framework/twain/MemXferLayout.h"
#include "framework/twain/TPM.h"
#include "platform/core/MacErrors.h"
#include "platform/core/MacMemory.h"
#include "platform/events/MacEvents.h"
#include "platform/powerplant/LException.h"

#include <algorithm>

namespace {

// Hands an image to the client one strip per ImageMemXfer call, along one of three paths: rows
// copied straight, strips turned directly into the client's buffer, or strips collected in
// m_rotateBand and read back once the scan is complete. The first call starts the scan and sets
// m_xferRunning; later calls continue from the counters. m_bandLines counts the scanned lines
// collected, while m_rowsDone counts rows delivered, or scanned lines on the directly turned path.
// Failures on the way are stored as the scanner's scan error, which IsScanCancel picks up, so that
// completion, cancel and error share one ending.
constexpr UInt32 kCapSoundAtEnd = 0x8027;
constexpr UInt32 kCapSoundFile = 0x8026;
constexpr UInt32 kBufferedRowsAtMost = 50;
// A scan whose thread ended without an error but with rows still owed.
constexpr SInt16 kScanEndedShort = ioErr;

using memxfer::RowBytes;

// Orientations 1 and 3 swap the axes, so the number of scanned lines is then the width of the
// delivered image.
bool QuarterTurn(UInt32 orientation) { return orientation == 1 || orientation == 3; }

// Describes an empty strip. Returned with TWRC_SUCCESS, it tells the client that nothing is ready
// yet and that it should call again.
void ClearStrip(TW_IMAGEMEMXFER& xfer)
{
    xfer.Compression = TWCP_NONE;
    xfer.BytesPerRow = 0;
    xfer.Columns = 0;
    xfer.Rows = 0;
    xfer.XOffset = 0;
    xfer.YOffset = 0;
    xfer.BytesWritten = 0;
}

// A missing scanner or thread counts as stopped, since no further lines can arrive from it.
bool ScanThreadStopped(CScanner* scanner)
{
    CScanThread* thread = scanner ? scanner->GetScanThread() : nullptr;
    return !thread || thread->GetState() == kStoppedThreadState;
}

} // namespace

// The sizes are filled in even when GetImageInfo fails, so the return code decides whether they
// mean anything.
TW_UINT16 CIop::SetupMemXfer(TW_SETUPMEMXFER* setup)
{
    TW_IMAGEINFO info{};
    const TW_UINT16 result = GetImageInfo(&info);
    if (!setup)
        return result;
    const memxfer::SBufferSizes sizes =
        memxfer::BufferSizes(info, caps::U32(ICAP_ORIENTATION), tpm::IsPermitted(kAskImageReady, nullptr));
    setup->MinBufSize = sizes.minimum;
    setup->MaxBufSize = sizes.maximum;
    setup->Preferred = sizes.preferred;
    return result;
}

// TWRC_SUCCESS means that more calls are due, even if this strip is empty. TWRC_XFERDONE comes
// with the last strip, and its rows still count.
TW_UINT16 CIop::ImageMemXfer(TW_IMAGEMEMXFER* xfer)
{
    if (!xfer || !m_scanner) {
        tpm::sTwStatus = TWCC_BADVALUE;
        return TWRC_FAILURE;
    }
    TW_IMAGEINFO info{};
    const TW_UINT16 infoResult = GetImageInfo(&info);
    const UInt32 orientation = caps::U32(ICAP_ORIENTATION);
    if (!m_xferRunning) {
        if (infoResult != TWRC_SUCCESS) {
            CloseProgressWindow();
            return TWRC_CANCEL;
        }
        if (tpm::GetState() == kTwainStateXferReady && !tpm::IsPermitted(kAskAdobeUI, nullptr))
            AppliedIdleHalt();
        TW_SETUPMEMXFER setup{};
        SetupMemXfer(&setup);
        // Checked before anything has started: m_xferRunning is still 0, so the client can try
        // again with a larger buffer.
        if (xfer->Memory.Length < setup.MinBufSize) {
            tpm::sTwStatus = TWCC_BADVALUE;
            return TWRC_FAILURE;
        }
        // A request the scan flows cannot serve is refused before the device moves.
        if (const SInt16 err = SetScanParameter(0, 0, nullptr)) {
            tpm::sTwStatus = err == paramErr ? TWCC_BADVALUE : TWCC_OPERATIONERROR;
            return TWRC_FAILURE;
        }
        CThread::SetMainThreadID(0);
        UInt8 showNow = 0;
        ExecuteAttachments(kHookXferStart, &showNow);
        // The order matters: if the progress window fails, the scan is not started at all.
        if (CreateProgressWindow(showNow) != noErr || m_scanner->Scan() != noErr) {
            CloseProgressWindow();
            return TWRC_CANCEL;
        }
        // Set only after Scan() has succeeded, so that after a refused start the next call begins
        // from the top.
        m_xferRunning = 1;
        m_cancel = 0;
        m_rowsDone = 0;
        // A negative value marks the start percentage as not yet read; the collecting path reads
        // it with its first strip.
        m_startPercent = -1;
        m_bufferedRotation = 0;
        m_bandLines = 0;
        delete m_rotateBand;
        m_rotateBand = nullptr;
        if (orientation != 0) {
            SInt16 volume = 0;
            SInt32 folder = 0;
            OSErr err = kFindPrivateTempFolder(&volume, &folder);
            try {
                if (err == noErr)
                    m_rotateBand = new CRotateBand({UInt32(info.ImageLength), RowBytes(info.BitsPerPixel, info.ImageWidth)},
                                                   orientation, volume, folder);
            } catch (const LException& e) {
                // Caught here because the scan is already running; an exception leaving this
                // method would skip the ending that closes it.
                err = OSErr(e.GetErrorCode());
            }
            if (!m_rotateBand) {
                // There is no early return: the stored error makes IsScanCancel true further down,
                // and the common ending then closes the scan that was just started.
                m_scanner->SetScanError(err != noErr ? err : OSErr(memFullErr));
                ShowMessage(err, nullptr, false, true);
            }
        }
    } else if (infoResult != TWRC_SUCCESS) {
        CloseProgressWindow();
        return TWRC_CANCEL;
    }

    unsigned char* buffer = static_cast<unsigned char*>(xfer->Memory.TheMem);
    // With TWMF_HANDLE the client passes a handle, which takes one more dereference to reach the
    // bytes.
    if ((xfer->Memory.Flags & TWMF_HANDLE) && buffer)
        buffer = reinterpret_cast<unsigned char*>(*reinterpret_cast<Handle>(xfer->Memory.TheMem));
    ClearStrip(*xfer);
    CThread::Yield(nullptr);

    const bool oneRow = tpm::IsPermitted(kAskPhotoStudio, nullptr) && info.SamplesPerPixel == 1 && info.BitsPerPixel == 16;
    UInt32 total = UInt32(info.ImageLength);
    bool bufferTooSmall = false;
    // Whether scanned lines are still to come out of the scanner's image buffer; a buffered
    // rotated transfer that has collected them all delivers from its band file.
    bool linesOwed = false;
    bool fromBandFile = false;
    if (orientation == 0) {
        const UInt32 r = RowBytes(info.BitsPerPixel, info.ImageWidth);
        // Only whole rows are delivered: 65,536 bytes with 7,650 bytes per row give 8. A row size
        // of 0 gives no rows instead of a division by zero.
        UInt32 rows = oneRow ? 1 : (r ? xfer->Memory.Length / r : 0);
        bufferTooSmall = rows == 0;
        // The inner min keeps the unsigned subtraction from wrapping. With 1,000 rows in total,
        // 996 done and room for 8, the last strip gets 4.
        rows = std::min(rows, total - std::min(total, m_rowsDone));
        xfer->Compression = TWCP_NONE;
        xfer->BytesPerRow = r;
        xfer->Columns = info.ImageWidth;
        xfer->XOffset = 0;
        xfer->YOffset = m_rowsDone;
        if (buffer)
            m_scanner->GetImageData(rows, buffer);
        else
            rows = 0;
        xfer->Rows = rows;
        xfer->BytesWritten = r * rows;
        m_rowsDone += rows;
        linesOwed = m_rowsDone < total;
    } else {
        // On this rotated path GetImageXfer() is false only where kAskAdobe is permitted and
        // kAskImageReady is not. Only then, and without the one-row rule, are strips turned
        // straight into the client's buffer.
        m_bufferedRotation = GetImageXfer() || oneRow ? 1 : 0;
        // A delivered image 2,000 wide and 3,000 long comes from 2,000 scanned lines after a
        // quarter turn, and from 3,000 after a half turn.
        const UInt32 scannedLines = QuarterTurn(orientation) ? UInt32(info.ImageWidth) : total;
        const bool collecting = m_bufferedRotation && m_bandLines < scannedLines;
        // A buffer too small for one turned strip takes no line however many are waiting.
        const UInt32 linesDone = m_bufferedRotation ? m_bandLines : m_rowsDone;
        if ((collecting || !m_bufferedRotation) && linesDone < scannedLines)
            bufferTooSmall = memxfer::RotatedStrip(info, orientation, EColorMode(caps::U32(kCapColorModeId)),
                                                   xfer->Memory.Length, linesDone, 0xFFFFFFFF).lines == 0;
        if (m_bufferedRotation) {
            BufferdRotateImageXfer(info, *xfer, m_rowsDone, buffer);
            if (!collecting) {
                fromBandFile = true;
                // No rows can also mean a failed read from the band file, so the buffer is blamed
                // only if it is shorter than one row.
                bufferTooSmall = xfer->Rows == 0 && m_rowsDone < total &&
                                 xfer->Memory.Length < RowBytes(info.BitsPerPixel, info.ImageWidth);
            }
            linesOwed = m_bandLines < scannedLines;
        } else {
            RotateImageXfer(info, *xfer, m_rowsDone, buffer);
            // m_rowsDone counts scanned lines on this path, so the end test must too: the
            // quarter-turned 2,000 by 3,000 image is finished at 2,000.
            total = scannedLines;
            linesOwed = m_rowsDone < total;
        }
    }

    // The hook comes first in the condition so that it runs for empty strips too. While strips are
    // being collected BytesWritten is 0, so the pixels go into the band file unreversed and are
    // reversed once, on delivery.
    if (ExecuteAttachments(kHookStripDone, nullptr) && xfer->BytesWritten != 0 && IsReversePixelMode(info.PixelType))
        HandlePixelFlaver(info, xfer, buffer);
    SetProgress(SInt32(m_rowsDone));

    // A buffer that cannot take one row would be asked again for ever; so would a scan whose
    // thread has ended with lines still owed.
    if (xfer->BytesWritten == 0 && m_scanner->GetScanError() == 0 && !IsScanCancel()) {
        const bool held = m_scanner->GetImageBuffer() && m_scanner->GetImageBuffer()->GetCurrentPos() != 0;
        // A small buffer is an error only when there is something to put in it. With no lines
        // waiting, an empty strip may just mean that the scan is slower than the client.
        if (bufferTooSmall && (held || fromBandFile)) {
            m_scanner->SetScanError(paramErr);
        } else if (!held && linesOwed && ScanThreadStopped(m_scanner)) {
            m_scanner->SetScanError(kScanEndedShort);
        }
    }

    TW_UINT16 result = TWRC_SUCCESS;
    if (IsScanCancel() || m_rowsDone >= total) {
        m_scanner->WaitThreadClosed(false);
        const SInt16 error = m_scanner->GetScanError();
        // Asked again after the wait, because the thread may have stored an error while it was
        // ending. An image with all its rows delivered is then still not reported as done.
        if (IsScanCancel()) {
            if (error == userCanceledErr) {
                result = TWRC_CANCEL;
            } else {
                result = TWRC_FAILURE;
                tpm::sTwStatus = ScanErrorCondition(error);
                SetExitDriverFlag(0);
            }
        } else {
            result = TWRC_XFERDONE;
        }
        const bool cancelled = result != TWRC_XFERDONE;
        m_scanner->FinishScan();
        FlushEvents(mDownMask, 0);
        m_rowsDone = 0;
        m_xferRunning = 0;
        m_newImage = 1;
        // The value stays 1 unless the hook changes it. Another value keeps the progress window
        // open after a completed image and skips the sound; a cancelled or failed image closes the
        // window regardless.
        UInt8 lastImage = 1;
        ExecuteAttachments(kHookXferEnd, &lastImage);
        if (cancelled || lastImage == 1)
            CloseProgressWindow();
        if (lastImage == 1 && m_scanner->GetScanError() == 0 && caps::U32(kCapSoundAtEnd) != 0)
            if (const auto* sound = reinterpret_cast<const FSSpec*>(CCapMgr::GetCapValue(kCapSoundFile, kCapNoType)))
                if (sound->name[0] != 0)
                    PlaySound(*sound);
    }
    // The band file has to survive from call to call, so it is dropped only when the transfer has
    // ended.
    if (result != TWRC_SUCCESS) {
        delete m_rotateBand;
        m_rotateBand = nullptr;
    }
    return result;
}

// linesDone is the caller's counter of scanned lines: m_rowsDone when the strip goes to the
// client, m_bandLines when it goes into the band file.
TW_UINT16 CIop::RotateImageXfer(const TW_IMAGEINFO& info, TW_IMAGEMEMXFER& xfer, UInt32& linesDone,
                                unsigned char* buffer)
{
    CImageBuffer* lines = m_scanner ? m_scanner->GetImageBuffer() : nullptr;
    // Without an image buffer the strip stays as the caller cleared it, so this counts as nothing
    // ready.
    if (!lines)
        return TWRC_SUCCESS;
    const UInt32 orientation = caps::U32(ICAP_ORIENTATION);
    // The strip is limited by the room in the client's buffer, by the lines already taken and by
    // the lines now waiting.
    const memxfer::SRotatedStrip strip = memxfer::RotatedStrip(info, orientation, EColorMode(caps::U32(kCapColorModeId)),
                                                              xfer.Memory.Length, linesDone, lines->GetCurrentPos());
    xfer.Compression = TWCP_NONE;
    xfer.BytesPerRow = strip.bytesPerRow;
    xfer.Columns = strip.columns;
    xfer.XOffset = strip.xOffset;
    xfer.YOffset = strip.yOffset;
    xfer.Rows = strip.rows;
    xfer.BytesWritten = strip.bytesWritten;
    if (strip.lines != 0 && buffer) {
        lines->LockImage();
        SImageParam source{};
        source.pixelType = strip.bitsPerPixel;
        source.width = strip.sourceWidth;
        source.height = strip.lines;
        source.rowBytes = RowBytes(strip.bitsPerPixel, strip.sourceWidth);
        source.data = lines->GetImagePtr();
        UImage::DoRotate(&source, UInt8(orientation), buffer);
        lines->UnlockImage();
    }
    // Must follow the rotation, which reads from the start of the waiting lines. The buffer
    // position and linesDone move by the same amount and so stay in step.
    lines->Seek(strip.lines);
    linesDone += strip.lines;
    return TWRC_SUCCESS;
}

// Works in two phases. Until all scanned lines are in, each call turns one strip, using the
// client's buffer as scratch space, and appends it to the band file; after that, calls read
// finished rows back from the top.
TW_UINT16 CIop::BufferdRotateImageXfer(const TW_IMAGEINFO& info, TW_IMAGEMEMXFER& xfer, UInt32& rowsDone,
                                       unsigned char* buffer)
{
    const UInt32 orientation = caps::U32(ICAP_ORIENTATION);
    const UInt32 total = QuarterTurn(orientation) ? UInt32(info.ImageWidth) : UInt32(info.ImageLength);
    if (m_bandLines < total) {
        RotateImageXfer(info, xfer, m_bandLines, buffer);
        if (UInt64(xfer.Rows) * xfer.BytesPerRow != 0) {
            // Read only once per image, because the next statement overwrites the scanner's value
            // and the progress would otherwise build on itself.
            if (m_startPercent < 0)
                m_startPercent = SInt32(m_scanner->GetStartPercentVal());
            const UInt32 start = UInt32(m_startPercent);
            // Collecting moves the start percentage up by at most a quarter of what was left. From
            // 20 with 1,000 of 2,000 lines collected: (100 - 20) / 4 is 20, times 1,000 / 2,000 is
            // 10, so it becomes 30. Multiplying before dividing keeps the integer result from
            // dropping to 0.
            m_scanner->SetStartPercentVal(start + (100 - std::min(start, 100u)) / 4 * m_bandLines / std::max(total, 1u));
            if (m_rotateBand) {
                if (const SInt16 err = m_rotateBand->Append({xfer.Rows, xfer.BytesPerRow}, buffer)) {
                    // A band left out would leave a hole in the image: the scan fails instead.
                    m_scanner->SetScanError(err);
                    ShowMessage(err, nullptr, false, true);
                }
            } else {
                m_scanner->SetScanError(memFullErr);
            }
        }
        // The client must not take the scratch bytes for a strip of the image. Keeping rowsDone at
        // 0 makes delivery start at the first row.
        ClearStrip(xfer);
        rowsDone = 0;
        return TWRC_SUCCESS;
    }
    const UInt32 r = RowBytes(info.BitsPerPixel, info.ImageWidth);
    const bool oneRow = tpm::IsPermitted(kAskPhotoStudio, nullptr) && info.SamplesPerPixel == 1 && info.BitsPerPixel == 16;
    UInt32 rows = oneRow ? 1 : (r ? xfer.Memory.Length / r : 0);
    // At most 50 rows go out per call, however large the buffer. With room for 120 and 2,980 of
    // 3,000 rows done, the last call gets 20.
    rows = std::min({rows, kBufferedRowsAtMost, UInt32(info.ImageLength) - std::min(UInt32(info.ImageLength), rowsDone)});
    xfer.Compression = TWCP_NONE;
    xfer.BytesPerRow = r;
    xfer.Columns = info.ImageWidth;
    xfer.XOffset = 0;
    xfer.YOffset = rowsDone;
    if (rows != 0 && m_rotateBand && buffer) {
        if (const SInt16 err = m_rotateBand->Read(SInt32(rowsDone), SInt32(rows), SInt32(r), buffer)) {
            m_scanner->SetScanError(err);
            rows = 0;
        }
    } else {
        rows = 0;
    }
    xfer.Rows = rows;
    xfer.BytesWritten = r * rows;
    rowsDone += rows;
    return TWRC_SUCCESS;
}

bool CIop::IsReversePixelMode(short pixelType)
{
    UInt16 record[2] = {UInt16(pixelType), UInt16(caps::U32(ICAP_PIXELFLAVOR))};
    return tpm::IsPermitted(kAskReversePixels, record);
}

// Reverses the strip in place. DoNegaPosi is given the bits per pixel as its pixel type, so 16-bit
// grey goes in as 16 and 48-bit colour as 48; other TWAIN pixel types are left unchanged.
void CIop::HandlePixelFlaver(const TW_IMAGEINFO& info, TW_IMAGEMEMXFER* xfer, unsigned char* buffer)
{
    if (!xfer || !buffer)
        return;
    SImageParam param{};
    switch (info.PixelType) {
    case TWPT_BW: param.pixelType = 1; break;
    case TWPT_GRAY: param.pixelType = info.BitsPerPixel == 16 ? 16 : 8; break;
    case TWPT_RGB: param.pixelType = info.BitsPerPixel == 48 ? 48 : 24; break;
    default: return;
    }
    param.width = xfer->Columns;
    param.height = xfer->Rows;
    param.rowBytes = xfer->BytesPerRow;
    param.data = buffer;
    UImage::DoNegaPosi(&param);
}
