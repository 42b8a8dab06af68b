// The run's images on disk: the whole-area scan pulled through the source controller's own
// memory transfer into spool file 1, the whole file read back, the cut area stored in spool
// file 2, and the scan thread's reads of an area's rows.
#include "framework/film/CMultiMode.h"

#include "framework/engine/CScanner.h"
#include "framework/engine/MemoryBlocks.h"
#include "framework/engine/ShowMessage.h"
#include "framework/film/CMultiCropThread.h"
#include "framework/film/MultiModeSupport.h"
#include "platform/core/MacErrors.h"
#include "platform/core/MacTime.h"

#include <algorithm>
#include <limits>

using namespace multicaps;

namespace {

// A band of the whole-area scan: as many rows as fit in 64 KB, at least one.
constexpr UInt64 kBandBytes = 0x10000;
// How long the whole-area scan may deliver no row before it is given up (the lamp's warm-up
// and a calibration come first).
constexpr UInt32 kNoRowTicks = 15 * 60 * 60;
// How many more calls the controller gets to end a transfer that this side gave up.
constexpr int kEndingCalls = 8;

struct FreeBlock {
    void operator()(UInt8* p) const { kDisposePtr(reinterpret_cast<char*>(p)); }
};

} // namespace

SInt16 CMultiMode::DoMultiScan()
{
    CIop* iop = CIop::GetIop();
    if (!iop || !mScanner)
        return paramErr;
    SInt16 e = SetScanCapability();
    if (e != noErr) {
        ShowMessage(e, nullptr, false, true);
        return e;
    }
    const UInt64 rowBytes = RowBytesOf(GetScanColorMode(), mSpoolWidth);
    const UInt64 lines = std::max<UInt64>(1, rowBytes ? kBandBytes / rowBytes : 1);
    if (rowBytes == 0 || rowBytes > 0x7FFFFFFF || mSpoolHeight == 0) {
        e = paramErr;
    } else if (lines * rowBytes > UInt64(std::numeric_limits<SInt32>::max())) {
        e = memFullErr;
    } else {
        kDisposePtr(reinterpret_cast<char*>(mImageBuffer));
        mImageBuffer = reinterpret_cast<UInt8*>(kNewPtr(SInt32(lines * rowBytes)));
        if (!mImageBuffer)
            e = MemoryError();
    }
    if (e == noErr)
        e = MultiCreateFile(kMultiFileSpool, true);
    if (e == noErr) {
        TW_IMAGEMEMXFER xfer{};
        xfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
        xfer.Memory.Length = TW_UINT32(lines * rowBytes);
        xfer.Memory.TheMem = mImageBuffer;
        UInt32 left = mSpoolHeight;
        UInt32 lastRows = TickCount();
        while (left > 0) {
            const TW_UINT16 rc = iop->ImageMemXfer(&xfer);
            if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) {
                // The controller has ended the transfer: its cancel, or its failure with the
                // scanner's error (never mistaken for a cancel).
                const SInt16 held = mScanner->GetScanError();
                e = rc == TWRC_CANCEL ? kXferCancelled : held != noErr && held != userCanceledErr ? held : SInt16(ioErr);
                break;
            }
            if (xfer.Rows != 0) {
                if (xfer.BytesPerRow != rowBytes) {
                    e = paramErr;  // the scan came back in another width or depth than the run's
                    break;
                }
                const UInt32 rows = std::min<UInt32>(xfer.Rows, left);
                if ((e = MultiWriteFile(kMultiFileSpool, UInt64(rows) * rowBytes, mImageBuffer)) != noErr)
                    break;
                left -= rows;
                lastRows = TickCount();
            } else if (TickCount() - lastRows > kNoRowTicks) {
                e = ioErr;
                break;
            }
            if (rc == TWRC_XFERDONE) {
                if (left > 0)
                    e = eofErr;  // the controller's image was shorter than the area
                break;
            }
        }
        // A transfer this side gave up is ended by the controller itself, its error the scan
        // error: its thread stops and its progress and state are put back.
        if (e != noErr && iop->IsXferRunning()) {
            if (mScanner->GetScanError() == noErr)
                mScanner->SetScanError(e == kXferCancelled ? SInt16(userCanceledErr) : e);
            for (int i = 0; i < kEndingCalls && iop->IsXferRunning(); ++i)
                iop->ImageMemXfer(&xfer);
        }
    }
    mScanner->FinishScan();
    kDisposePtr(reinterpret_cast<char*>(mImageBuffer));
    mImageBuffer = nullptr;
    MultiDeleteFile(kMultiFileSpool, false);
    if (e != noErr && e != kXferCancelled && e != userCanceledErr) {
        iop->CloseProgressWindow();
        // The spool of a failed scan is of no use to anyone.
        MultiDeleteFile(kMultiFileSpool, true);
        ShowMessage(e, nullptr, false, true);
    } else if (e != noErr) {
        MultiDeleteFile(kMultiFileSpool, true);
    }
    return e;
}

SInt16 CMultiMode::GetFileImage(EMultiFileType type)
{
    const EColorMode mode = GetScanColorMode();
    const UInt32 width = type == kMultiFileSpool ? mSpoolWidth : mCorrectedWidth;
    const UInt32 height = type == kMultiFileSpool ? mSpoolHeight : mCorrectedHeight;
    const UInt64 rowBytes = RowBytesOf(mode, width);
    kDisposePtr(reinterpret_cast<char*>(mImageBuffer));
    mImageBuffer = nullptr;
    // Whatever cannot be held in one block is refused before anything is read.
    const UInt64 bytes = rowBytes * height;
    if (rowBytes > 0xFFFFFFFFu || bytes > UInt64(std::numeric_limits<SInt32>::max()))
        return kImageMemory;
    mImageBuffer = reinterpret_cast<UInt8*>(kNewPtr(SInt32(bytes)));
    if (!mImageBuffer)
        return kImageMemory;
    SInt16 e = MultiCreateFile(type, false);
    if (e == noErr)
        e = MultiReadFile(type, height, UInt32(rowBytes), mImageBuffer);
    MultiDeleteFile(type, false);
    return e;
}

SInt16 CMultiMode::OpenFileImage() { return MultiCreateFile(mUseCorrectedFile ? kMultiFileCorrected : kMultiFileSpool, false); }

SInt16 CMultiMode::ReadFileImage(UInt32 rows, UInt32 rowBytes, unsigned char* buffer)
{
    return MultiReadFile(mUseCorrectedFile ? kMultiFileCorrected : kMultiFileSpool, rows, rowBytes, buffer);
}

SInt16 CMultiMode::DeleteFileImage(unsigned char remove)
{
    return MultiDeleteFile(mUseCorrectedFile ? kMultiFileCorrected : kMultiFileSpool, remove);
}

SInt16 CMultiMode::SetCorrectSlantImage(const SMCImageInfo* image, unsigned char fromWorker)
{
    SInt16 e = noErr;
    const UInt64 rowBytes = image ? RowBytesOf(GetScanColorMode(), image->width) : 0;
    if (!image || !image->data || image->width == 0 || image->height == 0 || image->rowBytes < rowBytes) {
        e = paramErr;
    } else {
        e = MultiCreateFile(kMultiFileCorrected, true);
        // Row by row at the run's own row size: the transfer reads the file so.
        for (UInt32 y = 0; e == noErr && y < image->height; ++y)
            e = MultiWriteFile(kMultiFileCorrected, rowBytes, image->data + UInt64(y) * image->rowBytes);
        const SInt16 closed = MultiDeleteFile(kMultiFileCorrected, false);
        if (e == noErr)
            e = closed;
    }
    if (e != noErr) {
        MultiDeleteFile(kMultiFileCorrected, true);
        if (mScanner && mScanner->GetScanError() == noErr)
            mScanner->SetScanError(e);
        return e;
    }
    mCorrectedWidth = image->width;
    mCorrectedHeight = image->height;
    if (fromWorker)
        mUseCorrectedFile = 1;
    return noErr;
}
