// The multi-scan object itself: its life on the source controller, the status predicates, the
// step dispatcher, the worker's supervision and the decisions at the end of a run.
#include "framework/film/CMultiMode.h"

#include "framework/engine/CScanThread.h"
#include "framework/engine/CScanner.h"
#include "framework/engine/CThread.h"
#include "framework/engine/MemoryBlocks.h"
#include "framework/engine/ShowMessage.h"
#include "framework/film/MultiModeSupport.h"
#include "framework/twain/TPM.h"
#include "platform/core/MacErrors.h"
#include "platform/powerplant/LBroadcaster.h"
#include "platform/powerplant/LException.h"
#include "platform/powerplant/LWindow.h"

using namespace multicaps;

CMultiMode::CMultiMode() : LCommander(LCommander::GetTopCommander())
{
    // A negative answer from GetDPI becomes 0 before the conversion, since -1 taken as unsigned
    // would be a resolution of 4294967295.
    mBaseResolution = UInt32(std::max<SInt32>(CScanner::GetDPI(0, 0), 0));
}

CMultiMode::~CMultiMode()
{
    // The polling ends first, so SpendTime is not called on an object whose worker and buffers are
    // being taken down.
    StopRepeating();
    FreeBuffer();
    FreeCapDataBuff();
    // The attachments leave their hosts with this object: a host kept across a new enable (the
    // scan thread is) must not call into a deleted run.
    delete mAttachment;
    mAttachment = nullptr;
    delete mScanAttachment;
    mScanAttachment = nullptr;
}

SInt16 CMultiMode::Initialize()
{
    SInt16 err = noErr;
    CIop* iop = CIop::GetIop();
    try {
        mScanner = iop ? iop->GetScanner() : nullptr;
        if (mScanner) {
            if (CScanThread* thread = mScanner->GetScanThread()) {
                const TArray<LAttachment*>* list = thread->GetAttachmentsList();
                // PowerPlant arrays count from 1, so [1] is the first attachment. Given as the
                // position to insert before, it puts the new attachment ahead of the others; with
                // an empty list it is null.
                LAttachment* first = list && list->GetCount() > 0 ? (*list)[1] : nullptr;
                mScanAttachment = new CMultipleScanAttachment(this);
                thread->AddAttachment(mScanAttachment, first, true);
            }
        }
        if (iop) {
            const TArray<LAttachment*>* list = iop->GetAttachmentsList();
            LAttachment* first = list && list->GetCount() > 0 ? (*list)[1] : nullptr;
            mAttachment = new CMultipleAttachment(this);
            iop->AddAttachment(mAttachment, first, true);
        }
        err = AllocateCapDataBuff();
        // Runs even when the allocation above returned an error; that error is still the one shown
        // and returned.
        DeleteLeftSpoolFiles();
    } catch (const LException& e) {
        err = SInt16(e.GetErrorCode());
    } catch (const std::bad_alloc&) {
        err = memFullErr;
    }
    if (err != noErr)
        ShowMessage(err, nullptr, false, true);
    return err;
}

Boolean CMultiMode::ObeyCommand(CommandT command, void* ioParam)
{
    if (command == kCmdMultiScan) {
        DoMultipleMode(kStepStart, nullptr);
        return true;
    }
    return LCommander::ObeyCommand(command, ioParam);
}

void CMultiMode::ListenToMessage(MessageT message, void* ioParam)
{
    // The record and its pixels belong to the worker, which frees them before its next cut, so the
    // image has to be stored before this call returns.
    if (message == kMsgCutImage)
        SetCorrectSlantImage(static_cast<const SMCImageInfo*>(ioParam), true);
}

// Only the multi-crop and index-image steps take param; the others ignore it, and an unknown step
// does nothing. Step numbers are not contiguous: 0x1009 is followed by 0x1010.
void CMultiMode::DoMultipleMode(UInt16 step, void* param)
{
    switch (step) {
    case kStepStart: OnStartMultiScan(); break;
    case kStepPreScan: OnMultiPreScan(); break;
    case kStepBlockSelection: OnBlockSelection(); break;
    case kStepMultiScan: OnMultiScan(); break;
    case kStepCorrectSlant: OnCorrectSlant(); break;
    case kStepTransferImage: OnTransferImage(); break;
    case kStepCancel: OnCancelMultiScan(); break;
    case kStepExit: OnExitMultiScan(); break;
    case kStepMultiCrop: OnMultiCropScan(param); break;
    case kStepIndexImage: OnSetIndexImage(param); break;
    case kStepReserved: OnMultiScanReserved(); break;
    default: break;
    }
}

void CMultiMode::GotoScan(unsigned char nextArea) { DoMultipleMode(nextArea ? kStepCorrectSlant : kStepMultiScan, nullptr); }

// ---- Status ----

bool CMultiMode::IsScanning() { return (mMultiStatus & (kMultiSlantCorrected | kMultiTransferring)) == 0; }
// True between the two steps: status 0x1F qualifies, while 0x3F, with the transfer bit 0x20 also
// set, does not.
bool CMultiMode::IsRmSlanting() { return DoneMultiMode(kMultiSlantCorrected) && !DoneMultiMode(kMultiTransferring); }
bool CMultiMode::IsTransferImage() { return DoneMultiMode(kMultiSlantCorrected | kMultiTransferring); }
bool CMultiMode::IsReadFileImage() { return IsTransferImage(); }

bool CMultiMode::IsMultiPreScanning()
{
    // A multi-crop run is judged by its scanned bit, another run by its pre-scanned bit; once
    // slant correction is marked, neither counts any more.
    if (DoneMultiMode(kMultiSlantCorrected))
        return false;
    return mMultiCrop ? DoneMultiMode(kMultiScanned) : DoneMultiMode(kMultiPreScanned);
}

bool CMultiMode::IsCloseProgress()
{
    if (caps::U32(ICAP_LIGHTPATH) == TWLP_TRANSMISSIVE)
        return IsTransferImage() || IsMultiPreScanning();
    return IsTransferImage();
}

bool CMultiMode::IsImageProcessing(unsigned char* flag)
{
    // While scanning only bit 0 is added and the caller's other bits stay; otherwise the whole
    // flag is cleared. The return value is true either way, so the answer lies in the flag.
    if (flag) {
        if (IsScanning())
            *flag |= 1;
        else
            *flag = 0;
    }
    return true;
}

bool CMultiMode::IsMultiScanEnd() { return IsTransferImage() && GetCurrentNum() == GetMaxBlockNum(); }

// The worker's Run never returns but suspends itself after its polygons, so its end is read from
// the thread state. Having no worker counts as finished.
bool CMultiMode::IsFinishMultiThread() { return !mCropThread || mCropThread->GetState() == kStoppedThreadState; }

UInt32 CMultiMode::GetMaxBlockNum() { return mAreas.GetCount(); }
UInt32& CMultiMode::GetCurrentNum() { return mCurrentNum; }

void CMultiMode::SetDisableMainUI() {}
void CMultiMode::SetEnableMainUI(unsigned char) {}
void CMultiMode::FinishMultiPreparation() {}
void CMultiMode::OnSetIndexImage(void*) {}

// ---- The worker ----

void CMultiMode::SpendTime(const EventRecord&)
{
    // A scan error ends the wait even if the worker has not stopped. Repeating stops before
    // FinishMultiPreparation, so one run is finished once.
    if ((mScanner && mScanner->GetScanError() != noErr) || IsFinishMultiThread()) {
        StopRepeating();
        FinishMultiPreparation();
    }
}

void CMultiMode::DeleteCropThread()
{
    if (mCropThread) {
        mCropThread->DeleteThread();
        mCropThread = nullptr;
    }
}

SInt16 CMultiMode::CreateAndStartThread()
{
    SInt16 err = noErr;
    try {
        DeleteCropThread();
        mCropThread = CreateMultiThread();
        if (!mCropThread)
            throw LException(MemoryError());
        // CreateMultiThread promises only a CThread, so the broadcaster side is looked up at run
        // time; a worker without one is started with no listener.
        if (auto* broadcaster = dynamic_cast<LBroadcaster*>(mCropThread))
            broadcaster->AddListener(this);
        // The worker gets its source and polygons before Resume, because Run reads them as soon as
        // it starts.
        if ((err = SetMultiImageInfo()) != noErr)
            throw LException(err);
        mCropThread->Resume();
        // Polling begins after Resume; a worker still suspended from its creation could otherwise
        // be taken for a finished one.
        StartRepeating();
        return noErr;
    } catch (const LException& e) {
        err = SInt16(e.GetErrorCode());
    } catch (const std::bad_alloc&) {
        err = memFullErr;
    }
    ShowMessage(err, nullptr, false, true);
    return err;
}

// ---- Buffers and the end of a run ----

void CMultiMode::FreeBuffer()
{
    // Each pointer is cleared once freed, so this can run repeatedly: a reset, a failed run and
    // the destructor all come through here.
    kDisposePtr(reinterpret_cast<char*>(mImageBuffer));
    mImageBuffer = nullptr;
    kDisposePtr(reinterpret_cast<char*>(mDefaultGamma));
    mDefaultGamma = nullptr;
    kDisposePtr(reinterpret_cast<char*>(mStadGamma));
    mStadGamma = nullptr;
    MultiDeleteFile(kMultiFileSpool, true);
    MultiDeleteFile(kMultiFileCorrected, true);
    if (CIop* iop = CIop::GetIop())
        iop->CloseProgressWindow();
    DeleteCropThread();
    mSpoolWidth = mSpoolHeight = 0;
    mCorrectedWidth = mCorrectedHeight = 0;
    // The client's own indicator setting comes back with the window gone.
    MultiCloseProgress();
    mIndicators = 0;
    mAreas.RemoveAllItems();
    mCurrentNum = 0;
    mPlainCrop = 0;
}

void CMultiMode::DoResetMultiMode()
{
    FreeBuffer();
    // The client's capabilities held for the run go back before the hold is dropped.
    PutSavedCapabilities();
    mCapsSaved = 0;
    mUseCorrectedFile = 0;
    mMultiCrop = 0;
    SetMultiOn(false);
    tpm::SetState(kTwainStateEnabled);
}

void CMultiMode::FailRun(SInt16 error)
{
    // The first error wins: a stored cancel (-128) is not replaced by a later memory error (-108).
    if (mScanner && mScanner->GetScanError() == noErr)
        mScanner->SetScanError(error);
    FreeBuffer();
    PutSavedCapabilities();
    MultiExitDriver();
}

bool CMultiMode::IsApplyProcessCommand()
{
    // A TWAIN transfer count of -1 means no limit, so zero and negative counts answer true at
    // once.
    const SInt16 count = XferCount();
    if (count <= 0)
        return true;
    const UInt32 current = GetCurrentNum();
    // With a count of 3, only areas 1 and 2 reach the permission question; 0 and 3 give false.
    return current != 0 && current != UInt32(count) && !tpm::IsPermitted(kAskNeitherAdobeNorImageCapture, nullptr);
}

bool CMultiMode::IsRequireCloseDriver()
{
    if (tpm::IsPermitted(kAskYondeKoko, nullptr))
        return false;
    const SInt16 error = mScanner ? mScanner->GetScanError() : SInt16(noErr);
    const UInt32 current = GetCurrentNum();
    // Also holds when no areas are left, as after FreeBuffer, where both numbers are 0.
    if (error == noErr && current == GetMaxBlockNum())
        return true;
    // With kUIOff at 0, a cancel during area 1 keeps the driver open and one during area 2 closes
    // it; with kUIOff set, a cancel closes it at any area.
    if (error == userCanceledErr)
        return !(caps::U32(kUIOff) == 0 && current < 2);
    if (error != noErr)
        return true;
    // Reached only without an error and with areas still to deliver.
    return tpm::IsPermitted(kAskMakersToolbox, nullptr);
}

// Only a positive count sets the flag; 0 and -1 clear it.
void CMultiMode::MultiExitDriver() { CIop::SetExitDriverFlag(XferCount() > 0 ? 1 : 0); }

void CMultiMode::ShowUIWindow()
{
    if (UIOff())
        return;
    CIop* iop = CIop::GetIop();
    if (!iop)
        return;
    if (LWindow* window = LWindow::FindWindowByID(iop->GetMainUIWindowID())) {
        window->Enable();
        window->Show();
        window->Activate();
    }
}
