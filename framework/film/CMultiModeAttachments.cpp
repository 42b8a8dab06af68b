// The two attachments of the multi-scan object and the answers they give for it: the source
// controller's transfer steps (the next area, the pending transfers, the progress window, the
// scan parameters) and the scan thread's reads of an area from its spool file. Both let every
// message through while capability 0x8414 is 0.
#include "framework/film/CMultiMode.h"

#include "framework/engine/CScanThread.h"
#include "framework/engine/CScanner.h"
#include "framework/engine/ShowMessage.h"
#include "framework/film/MultiModeSupport.h"
#include "platform/powerplant/LException.h"

#include <algorithm>

using namespace multicaps;

namespace {

// A failure inside a handler: shown once, its code answered (the handler's execute-host value
// stays what it was when the failure came).
template <class Work> SInt16 Guarded(Work work)
{
    try {
        work();
        return noErr;
    } catch (const LException& e) {
        // Only these two exception types are turned into codes; any other leaves the handler.
        const auto code = SInt16(e.GetErrorCode());
        ShowMessage(code, nullptr, false, true);
        return code;
    } catch (const std::bad_alloc&) {
        ShowMessage(memFullErr, nullptr, false, true);
        return memFullErr;
    }
}

} // namespace

// Each case decides whether the host still does its own step: true lets it go on, false means the
// run has answered the message. The code Guarded returns is not used here, as the failure has
// already been shown.
void CMultipleAttachment::ExecuteSelf(MessageT message, void* ioParam)
{
    // Set before the first return, because the flag would otherwise keep the value the previous
    // message left.
    SetExecuteHost(true);
    if (!MultiOn())
        return;
    CMultiMode& mode = *mMultiMode;
    Guarded([&] {
        switch (message) {
        case kHookImageInfo:
            mode.MultiScanStart();
            SetExecuteHost(false);
            break;
        case kHookXferStart:
            mode.DoScanInitialize(static_cast<UInt8*>(ioParam));
            mode.SetDisableMainUI();
            break;
        case kHookXferEnd: {
            // Taken once, before the progress window is closed, so that the caller's flag and the
            // main window get the same answer.
            const UInt8 last = mode.IsMultiScanEnd() ? 1 : 0;
            if (auto* flag = static_cast<UInt8*>(ioParam))
                *flag = last;
            if (mode.IsCloseProgress())
                mode.MultiCloseProgress();
            mode.SetEnableMainUI(last);
            SetExecuteHost(mode.IsCloseProgress());
            break;
        }
        case kHookPendingXfer:
            // True comes back when the run is over, and the host then handles the pending
            // transfers itself; while areas remain the count is answered here.
            SetExecuteHost(mode.MultiGetPendingXfer(static_cast<unsigned short*>(ioParam)));
            break;
        case kHookPendingReset:
            mode.MultiGetPendingReset();
            break;
        case kHookPrevParam:
            if (ioParam)
                mode.MultiGetPrevParam(*static_cast<SMultiScanParam*>(ioParam));
            SetExecuteHost(false);
            break;
        case kHookScanParam:
            if (ioParam)
                mode.MultiGetScanParam(*static_cast<SMultiScanParam*>(ioParam));
            SetExecuteHost(false);
            break;
        case kHookProgressWindowID:
            // In index mode the host keeps its own progress window and ioParam is left untouched.
            if (mode.DoneMultiMode(kMultiIndexMode))
                break;
            if (ioParam)
                *static_cast<UInt16*>(ioParam) = UInt16(mode.GetMultiScanDlog());
            SetExecuteHost(false);
            break;
        case kHookProgressSetUp:
            mode.InitializeProgressWindow(ioParam ? *static_cast<UInt8*>(ioParam) : 0);
            SetExecuteHost(false);
            break;
        case kHookIdle:
            mode.DoEventAction(static_cast<EventRecord*>(ioParam));
            SetExecuteHost(false);
            break;
        case kHookAutoDetect:
            SetExecuteHost(false);
            break;
        case kHookPendingGet:
            mode.MultiGetPendingGet(static_cast<unsigned short*>(ioParam));
            SetExecuteHost(false);
            break;
        case kHookStripDone:
        // The host does these two steps only while an area is transferred, not during the
        // whole-area scan.
        case kHookMaxScanSize:
            SetExecuteHost(mode.IsTransferImage());
            break;
        default:
            break;
        }
    });
}

// Replaces the device by the spool file: when the pass reads from the file, the start, read and
// band messages are answered here and the host is held off. Otherwise they pass to the host
// unchanged.
void CMultipleScanAttachment::ExecuteSelf(MessageT message, void* ioParam)
{
    SetExecuteHost(true);
    if (!MultiOn())
        return;
    CMultiMode& mode = *mMultiMode;
    auto* record = static_cast<SScanHookParam*>(ioParam);
    CScanner* scanner = CIop::GetIop() ? CIop::GetIop()->GetScanner() : nullptr;
    // A failure the thread is to end the pass with: in the record when it has a failure field,
    // else as the scan error.
    auto fail = [&](SInt16 code) {
        if (record) {
            record->cancel = 1;
            record->error = code;
        } else if (scanner && scanner->GetScanError() == noErr) {
            // An error already held by the scanner is kept, so the first cause is the one
            // reported.
            scanner->SetScanError(code);
        }
    };
    // A failure of the run's own files or device start: the user is told, as the run's other
    // failures are (a cancel shows nothing).
    auto failShown = [&](SInt16 code) {
        if (code != userCanceledErr && code != kXferCancelled)
            ShowMessage(code, nullptr, false, true);
        fail(code);
    };
    const SInt16 thrown = Guarded([&] {
        switch (message) {
        case kScanHookStart:
            // The device is not started for a pass that reads the file; StartMultiScan takes that
            // place, and a missing scanner counts as paramErr.
            if (mode.IsReadFileImage()) {
                SetExecuteHost(false);
                if (const SInt16 e = scanner ? scanner->StartMultiScan() : SInt16(paramErr))
                    failShown(e);
            }
            break;
        case kScanHookReadImage:
            if (mode.IsReadFileImage()) {
                SetExecuteHost(false);
                if (const SInt16 e = mode.OpenFileImage())
                    failShown(e);
            }
            break;
        case kScanHookGetBand:
            if (mode.IsReadFileImage()) {
                SetExecuteHost(false);
                const SInt16 held = scanner ? scanner->GetScanError() : SInt16(noErr);
                // A held error ends the pass before another band is read. It goes through fail,
                // not failShown, so no message is added here.
                if (held != noErr)
                    fail(held);
                else if (record)
                    if (const SInt16 e = mode.ReadFileImage(record->lines, record->rowBytes, record->buffer))
                        failShown(e);
            }
            break;
        case kScanHookProcessBand:
            if (record) {
                // The low byte of the line field serves as flags in both directions while the
                // upper 24 bits are kept: 0x1203 with flags turned to 0 goes back as 0x1200.
                UInt8 flags = UInt8(record->lines & 0xFF);
                mode.IsImageProcessing(&flags);
                record->lines = (record->lines & ~UInt32(0xFF)) | flags;
            }
            break;
        case kScanHookEnd:
            if (mode.IsReadFileImage())
                mode.DeleteFileImage(true);
            break;
        default:
            break;
        }
    });
    // Guarded has already shown this failure, so it is only passed on to the thread.
    if (thrown != noErr)
        fail(thrown);
}

// ---- The transfer counts ----

bool CMultiMode::MultiGetPendingXfer(unsigned short* count)
{
    // Steps to the next area and answers whether the run is over. The client's capabilities go
    // back after every area; MultiScanStart sees the mode set here and takes them again before the
    // next one.
    SetMultiMode(kMultiPendingAsked, true);
    PutSavedCapabilities();
    mUseCorrectedFile = 0;
    UInt32& current = GetCurrentNum();
    // Compared before the step. With 3 areas and current at 1, current becomes 2 and the count is
    // 3 - 2 + 1 = 2; with current at 3 nothing is left and the run ends.
    const bool below = current < GetMaxBlockNum();
    ++current;
    CIop* iop = CIop::GetIop();
    // A cancel matters only while areas remain; after the last one the run ends the same way in
    // any case.
    const bool cancelled = below && iop && iop->IsScanCancel();
    if (below && !cancelled) {
        if (count)
            *count = UInt16(GetMaxBlockNum() - current + 1);
        return false;
    }
    if (cancelled && IsRequireCloseDriver())
        MultiExitDriver();
    SetMultiOn(false);
    mMultiCrop = 0;
    FreeBuffer();
    return true;
}

void CMultiMode::MultiGetPendingGet(unsigned short* count)
{
    // Counts the current area too: 3 areas with current at 2 give 2. The min keeps the unsigned
    // subtraction from wrapping once current is past the end, so a current of 5 gives 0.
    if (count)
        *count = UInt16(GetMaxBlockNum() + 1 - std::min(GetCurrentNum(), GetMaxBlockNum() + 1));
}

// Drops the remaining areas: the same ending as in MultiGetPendingXfer, without stepping the
// current number or asking about a cancel.
void CMultiMode::MultiGetPendingReset()
{
    PutSavedCapabilities();
    SetMultiOn(false);
    mMultiCrop = 0;
    FreeBuffer();
    mUseCorrectedFile = 0;
}

bool CMultiMode::MultiScanStart()
{
    // A pending-transfer question means an earlier area is done, so the steps are reset and the
    // client's values saved again before the next area starts. This test comes first because the
    // reset would make a continued run look like a fresh one.
    if (DoneMultiMode(kMultiPendingAsked)) {
        AllResetMultiMode();
        GetSavedCapabilities();
        GotoScan(true);
        return false;
    }
    if (UIOff() && IsAllResetMultiMode()) {
        DoMultipleMode(kStepStart, nullptr);
        return false;
    }
    if (DoneMultiMode(kMultiReserved)) {
        GotoScan(true);
        return false;
    }
    return true;
}

void CMultiMode::DoEventAction(EventRecord* event)
{
    if (!event || !IsApplyProcessCommand())
        return;
    // A current number of 0 means no area has been chosen yet and counts as the first.
    const UInt32 n = GetCurrentNum() != 0 ? GetCurrentNum() : 1;
    if (DoneMultiMode(kMultiPendingAsked) || (UIOff() && !DoneMultiMode(kMultiUiLess)) || DoneMultiMode(kMultiReserved)) {
        SetXferCount(SInt32(n));
        ProcessCommand(kCmdScan, nullptr);
    }
}

// The whole-area scan opens the progress window and answers 0; an area's transfer gives the
// scanner the corrected size and answers 1.
void CMultiMode::DoScanInitialize(unsigned char* flag)
{
    if (IsScanning())
        MultiCreateProgress();
    else
        ResetScanSize();
    if (flag)
        *flag = IsScanning() ? 0 : 1;
}
