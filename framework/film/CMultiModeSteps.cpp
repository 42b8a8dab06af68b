// The steps of a run. Each ends by dispatching the next one; a step that needs the client (an
// area's transfer) ends with the 'Scan' command, and the client's next image-information query
// continues the chain through the attachment (MultiScanStart).
#include "framework/film/CMultiMode.h"

#include "framework/engine/CScanner.h"
#include "framework/engine/CThread.h"
#include "framework/engine/MemoryBlocks.h"
#include "framework/engine/ResolutionUnits.h"
#include "framework/engine/ShowMessage.h"
#include "framework/film/MultiModeSupport.h"
#include "framework/twain/TPM.h"
#include "platform/core/MacErrors.h"
#include "platform/powerplant/LWindow.h"

using namespace multicaps;

namespace {

bool IsCancel(SInt16 e) { return e == kXferCancelled || e == userCanceledErr; }

} // namespace

void CMultiMode::OnStartMultiScan()
{
    if (!UIOff()) {
        SetXferCount(-1);
        DoResetMultiMode();
    }
    AllResetMultiMode();
    SetMultiMode(kMultiStarted, true);
    if (UIOff())
        SetMultiMode(kMultiUiLess, true);
    GetSavedCapabilities();
    DeleteLeftSpoolFiles();
    if (const SInt16 e = DoCheckNecessaryFile()) {
        if (mScanner)
            mScanner->SetScanError(e);
        ShowMessage(e, nullptr, false, true);
        FailRun(e);
        return;
    }
    DoMultipleMode(kStepPreScan, nullptr);
}

void CMultiMode::OnMultiPreScan()
{
    SetMultiMode(kMultiPreScanned, true);
    SetMultiOn(true);
    const SInt16 e = DoMultiScan();
    if (e == noErr) {
        DoMultipleMode(kStepBlockSelection, nullptr);
        return;
    }
    if (mScanner && mScanner->GetScanError() == noErr)
        mScanner->SetScanError(IsCancel(e) ? SInt16(userCanceledErr) : e);
    if (IsCancel(e)) {
        SetMultiOn(false);
        DoMultipleMode(kStepCancel, nullptr);
    } else {
        FailRun(e);
    }
}

void CMultiMode::OnMultiScan()
{
    SetMultiMode(kMultiScanned, true);
    SetMultiOn(true);
    const SInt16 e = DoMultiScan();
    if (CIop* iop = CIop::GetIop())
        iop->CloseProgressWindow();
    if (e != noErr) {
        if (IsCancel(e) && mScanner && mScanner->GetScanError() == noErr)
            mScanner->SetScanError(userCanceledErr);
        if (mScanner && mScanner->GetScanError() == userCanceledErr)
            DoMultipleMode(kStepExit, nullptr);
        else
            FailRun(e);
        return;
    }
    DoMultipleMode(UIOff() ? kStepCorrectSlant : kStepReserved, nullptr);
}

void CMultiMode::OnCorrectSlant()
{
    SetMultiMode(kMultiSlantCorrected, true);
    mUseCorrectedFile = 0;
    CIop* iop = CIop::GetIop();
    SInt16 e = noErr;
    if (mCurrentNum == 0 || mCurrentNum > GetMaxBlockNum()) {
        // No area to cut: a run never hands the worker an area that is not there.
        e = kNothingFound;
        ShowMessage(e, nullptr, false, true);
    } else {
        // The indicators are the run's again: the end of the last area's transfer gave the
        // client's back, and the window left up would show nothing and take no click.
        MultiCreateProgress();
        if (LWindow::FindWindowByID(GetMultiScanDlog())) {
            InitializeProgressWindow(true);
        } else if (iop) {
            iop->CreateProgressWindow(true);
        }
        e = CreateAndStartThread();
        if (e == noErr) {
            // The client's thread serves events while the worker runs. The controller's idle
            // turn can skip its periodicals (a modal window in front), so the worker's end is
            // also checked here, and a cancel asked for in the progress window stops it.
            while (IsRepeating()) {
                if (iop) {
                    iop->Idle(nullptr);
                    iop->IsScanCancel();
                }
                if (IsRepeating()) {
                    CThread::Yield(nullptr);
                    EventRecord none{};
                    SpendTime(none);
                }
            }
            e = mScanner ? mScanner->GetScanError() : SInt16(noErr);
        }
    }
    kDisposePtr(reinterpret_cast<char*>(mImageBuffer));
    mImageBuffer = nullptr;
    if (e == noErr) {
        DoMultipleMode(kStepTransferImage, nullptr);
    } else if (e == userCanceledErr || (mScanner && mScanner->GetScanError() == userCanceledErr)) {
        if (mScanner && mScanner->GetScanError() == noErr)
            mScanner->SetScanError(userCanceledErr);
        if (iop)
            iop->CloseProgressWindow();
        DoMultipleMode(kStepCancel, nullptr);
    } else {
        FailRun(e);
    }
}

void CMultiMode::OnTransferImage()
{
    SetMultiMode(kMultiTransferring, true);
    SetMultiOn(true);
    const SInt16 e = SetScanCapability();
    if (e != noErr) {
        if (mScanner)
            mScanner->SetScanError(e);
        if (mScanner && mScanner->GetScanError() == userCanceledErr) {
            if (CIop* iop = CIop::GetIop())
                iop->CloseProgressWindow();
            tpm::SetState(kTwainStateCancelled);
            DoMultipleMode(kStepCancel, nullptr);
        } else {
            FailRun(e);
        }
        return;
    }
    if (IsApplyProcessCommand()) {
        SetXferCount(SInt32(GetCurrentNum()));
        ProcessCommand(kCmdScan, nullptr);
    }
}

void CMultiMode::OnCancelMultiScan()
{
    if (!UIOff() && DoneMultiMode(kMultiStarted)) {
        FreeBuffer();
        PutSavedCapabilities();
        if (mScanner && mScanner->GetScanError() == noErr)
            mScanner->SetScanError(userCanceledErr);
        return;
    }
    DoMultipleMode(kStepExit, nullptr);
}

void CMultiMode::OnExitMultiScan()
{
    FreeBuffer();
    PutSavedCapabilities();
    mUseCorrectedFile = 0;
    mMultiCrop = 0;
    if (!IsRequireCloseDriver()) {
        ShowUIWindow();
        SetMultiOn(false);
    } else {
        MultiExitDriver();
    }
}

void CMultiMode::OnMultiCropScan(void* record)
{
    SetXferCount(-1);
    DoResetMultiMode();
    mMultiCrop = 1;
    GetSavedCapabilities();
    AllResetMultiMode();
    DeleteLeftSpoolFiles();
    if (record)
        SetMultiCropParam(record);
    if (GetMaxBlockNum() == 0) {
        // A multi-crop without a single frame: without the window the whole glass is the one
        // area, as when nothing is found; with it, the user is told and the run ends.
        if (!UIOff()) {
            UInt8 uiOff = 0;
            ShowMessage(kNothingFound, &uiOff, false, true);
            if (mScanner && mScanner->GetScanError() == noErr)
                mScanner->SetScanError(userCanceledErr);
            DoMultipleMode(kStepExit, nullptr);
            return;
        }
        TRect<UInt32> glass;
        UInt32 resolution = 0;
        if (mScanner)
            mScanner->GetBookScanArea(&resolution, &glass);
        TRect<UInt32> whole;
        GetContrastBounds(SInt16(resolution), glass, SInt16(mBaseResolution), whole);
        TRect<double> bounds;
        bounds.SetRect(whole.left, whole.top, whole.right, whole.bottom);
        mAreas.AddItem(SPoly(bounds));
        mCurrentNum = 1;
        mPlainCrop = 1;
    }
    GotoScan(false);
}

void CMultiMode::OnMultiScanReserved()
{
    SetMultiOn(true);
    SetMultiMode(kMultiReserved, true);
}
