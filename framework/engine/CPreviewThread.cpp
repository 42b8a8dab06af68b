#include "framework/engine/CPreviewThread.h"

#include "framework/engine/CMessageSender.h"
#include "framework/engine/CScanner.h"
#include "framework/engine/CocoaWindows.h"
#include "framework/engine/ShowMessage.h"
#include "framework/engine/StCurResAndSetLVResFile.h"
#include "framework/image/CImage.h"
#include "platform/core/MacErrors.h"
#include "platform/core/MacTime.h"

#include <algorithm>

namespace {

// The longest the thread keeps the other threads waiting between bands.
constexpr UInt32 kBandYieldTicks = 30;

// Ticks compared across the counter's wrap.
bool TickPassed(UInt32 now, UInt32 time) { return SInt32(now - time) > 0; }

} // namespace

CPreviewThread::CPreviewThread(CScanner* scanner, SInt32 stackSize)
    : CThread(kDriverThreadOptions, UInt32(stackSize)), m_scanner(scanner)
{
}

void* CPreviewThread::Run()
{
    for (;;) {
        void* pool = AutoreleasePool();
        SInt16 status = noErr;
        try {
            StCurResAndSetLVResFile driverResources;
            RunPass(status);
        } catch (...) {
            // The pass ends with the status it had reached, unless the owner is deleting the
            // thread: then the stack unwinds and nothing more of the pass runs.
            PassOnDisposal(pool);
        }
        try {
            StCurResAndSetLVResFile driverResources;
            m_scanner->SetScanError(status);
            m_scanner->FinishScan();
        } catch (...) {
            PassOnDisposal(pool);
        }
        try {
            TellBand(0, 0);
        } catch (...) {
            PassOnDisposal(pool);
        }
        ReleasePool(pool);
        Suspend();
    }
}

void CPreviewThread::PassOnDisposal(void* pool)
{
    // The owner forgets the thread's ID before disposing of it (CThread::DeleteThread).
    if (GetThreadID() != kNoThreadID)
        return;
    ReleasePool(pool);
    throw;
}

void CPreviewThread::RunPass(SInt16& status)
{
    // The error was cleared when the pass was asked for (CScanner::Preview). One set since came
    // before the thread first ran, a cancel as the preview starts most often: the pass ends
    // with it and the device is not touched. It is read here because preparing the device
    // clears it again.
    status = m_scanner->GetScanError();
    if (status != noErr)
        return;
    CImage* image = m_scanner->m_previewImage;
    {
        StDisableErr quiet;
        StStopMainThread stopMain(CThread::GetMainThreadID());
        // An image of the second film class is scanned as a final scan.
        const bool preScan = !image || image->GetImageClass() != kImageFilm2;
        status = m_scanner->StartPreview(preScan);
        if (status != noErr)
            if (CMessageSender* sender = CMessageSender::GetCurrentSender())
                sender->PostMessage(nullptr, kMessageShowError, UInt32(SInt32(status)), 0, 0);
    }
    if (status != noErr)
        return;
    ReadBands(status);
}

void CPreviewThread::ReadBands(SInt16& status)
{
    CImage* const image = m_scanner->m_previewImage;
    // A band of at least one line, so a line longer than the band budget still moves on.
    const UInt32 band = std::max<UInt32>(1, m_scanner->GetBandPixel(true));
    const UInt32 rowBytes = m_scanner->m_scanInfo.bytesPerLine;
    UInt32 remaining = geometry::Edge<UInt32>(m_scanner->m_scanInfo.height);
    unsigned char* const buffer = m_scanner->m_previewBuffer;
    unsigned char* position = buffer;

    const UInt32 start = TickCount();
    while (!TickPassed(TickCount(), start))
        CThread::Yield(nullptr);
    UInt32 nextYield = TickCount() + kBandYieldTicks;

    while (remaining > 0) {
        if (TickPassed(TickCount(), nextYield)) {
            CThread::Yield(nullptr);
            nextYield = TickCount() + kBandYieldTicks;
        }
        // The main thread cancels (-128) or a failure was recorded.
        status = m_scanner->GetScanError();
        if (status == noErr) {
            StStopMainThread stopMain(CThread::GetMainThreadID());
            const UInt32 lines = std::min(band, remaining);
            status = m_scanner->ContinueScan(SInt32(lines), position);
            if (status == noErr) {
                remaining -= lines;
                const UInt32 first = m_scanner->m_deliveredLines, last = first + lines;
                bool stored = true;
                if (image) {
                    status = image->SetRawData(first, last, buffer);
                    stored = status == noErr;
                    if (stored)
                        status = image->ImageProcessing(first, last, false, true);
                }
                if (stored) {
                    position += size_t(rowBytes) * lines;
                    m_scanner->m_deliveredLines = last;
                    if (remaining == 0) {
                        m_scanner->FinishScan();
                        // The device's end of the scan found it spoilt (and said so).
                        if (status == noErr && (status = m_scanner->GetScanError()) != noErr)
                            return;
                    }
                }
                if (image) {
                    if (status == noErr)
                        TellBand(first, last);
                    else
                        ShowMessage(status, nullptr, false, true);
                }
            }
        }
        if (status != noErr) {
            m_scanner->SetScanError(status);
            return;
        }
    }
}

void CPreviewThread::TellBand(UInt32 first, UInt32 last)
{
    if (CMessageSender* sender = CMessageSender::GetCurrentSender())
        sender->SendMessage(nullptr, kMessagePreviewBand, first, last);
}
