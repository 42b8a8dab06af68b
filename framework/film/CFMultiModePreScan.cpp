// The film pre-scan of a run: the holder scanned once as a preview (the first 70 percent of the
// preview dialog), then the thumbnail thread's pass over it, whose frames are recorded as they
// come (the last 30 percent). The client's thread waits in a loop that serves events and gives
// the threads their turns.
#include "framework/film/CFMultiMode.h"

#include "devicemodule/api/tagsAgData.h"
#include "framework/detection/CThumbnailThread.h"
#include "framework/engine/CMessageSender.h"
#include "framework/engine/CPreviewThread.h"
#include "framework/engine/CScanner.h"
#include "framework/engine/MemoryBlocks.h"
#include "framework/engine/ResolutionUnits.h"
#include "framework/engine/ShowMessage.h"
#include "framework/film/CFImage.h"
#include "framework/film/CIndexImage.h"
#include "framework/film/FilmMultiSupport.h"
#include "framework/film/MultiModeSupport.h"
#include "framework/image/CImage.h"
#include "framework/twain/CCapMgr.h"
#include "framework/twain/GammaInfo.h"
#include "framework/twain/TPM.h"
#include "platform/powerplant/LException.h"

using namespace multicaps;
using namespace filmmulti;

namespace {

constexpr SInt32 kDetectorFailure = 1800;
constexpr UInt32 kThumbnailStack = 0x20000;

void ThrowIf(SInt16 e)
{
    if (e != noErr)
        throw LException(e);
}

} // namespace

// Runs the whole pre-scan before it returns, then names the next step through DoMultipleMode. The
// codes of the scan and of the index sheet are gathered in one variable, so both kinds of failure
// leave by the same branch below.
void CFMultiMode::OnMultiPreScan()
{
    if (!FilmPath()) {
        CMultiMode::OnMultiPreScan();
        return;
    }
    SetMultiMode(kMultiPreScanned, true);
    SetMultiOn(true);
    SInt16 e = RunFilmPreScan();
    SIndexData index;
    // An index sheet is made here just for a run without the user interface. With the interface
    // on, the step after a good pre-scan is kStepReserved, whatever the film mode says.
    const bool indexSheet = UIOff() && caps::U32(kFilmMode) == kFilmModeIndex;
    if (e == noErr && indexSheet)
        e = MakeUIOffIndexImages(index);
    if (e != noErr) {
        CloseMultiPreviewProgress();
        if (mScanner)
            mScanner->SetScanError(e);
        // A cancel is an ordinary step of the run and goes to DoMultipleMode. Other codes clear
        // the exit flag first and then end in FailRun.
        if (e == userCanceledErr) {
            DoMultipleMode(kStepCancel, nullptr);
        } else {
            CIop::SetExitDriverFlag(false);
            FailRun(e);
        }
        return;
    }
    if (indexSheet)
        DoMultipleMode(kStepIndexImage, &index);
    else
        DoMultipleMode(UIOff() ? kStepTransferImage : kStepReserved, nullptr);
}

// Preparation errors are thrown inside the try block and come back as a code. An error of
// Preview() is kept in e instead, because the preview image has to be deleted before returning.
SInt16 CFMultiMode::RunFilmPreScan()
{
    CIop* iop = CIop::GetIop();
    if (!iop || !mScanner)
        return paramErr;
    SInt16 e = noErr;
    try {
        mBaseResolution = UInt32(CScanner::GetDPI(EDefaultResMode(0), 0));
        mScanner->GetPreScanDPI(mBaseResolution, 1, false);
        unsigned char name[256] = {0};
        mScanner->GetDeviceName(name);
        CImage::SetDeviceName(reinterpret_cast<char*>(name));
        // The holder is lit from behind before anything of it is read.
        ThrowIf(mScanner->ChangeTheLamp(true, caps::U32(kFilmTypeCap), false));

        UInt32 areaResolution = 0;
        TRect<UInt32> film;
        mScanner->GetFilmScanArea(&areaResolution, &film);
        TRect<UInt32> converted;
        GetContrastBounds<UInt32>(SInt16(areaResolution), SInt16(areaResolution), film, SInt16(mBaseResolution),
                                  SInt16(mBaseResolution), converted);
        // The film's place on the holder is dropped and its size kept: a converted rectangle from
        // left 20 to right 620 gives an area from 0 to 600. The same area sets the scan parameters
        // and the bounds of the preview image, so the two agree.
        const TRect<double> area(0, 0, double(converted.right - converted.left),
                                 double(converted.bottom - converted.top));
        // An area without width or height ends the run with paramErr before the scan parameters
        // are set or an image is made.
        if (!(area.right > 0) || !(area.bottom > 0))
            throw LException(paramErr);
        if (!mMultiCrop && !UIOff()) {
            caps::SetRaw(kDeroD, 0);
            caps::SetRaw(kVuvuR, 0);
            caps::SetRaw(kBackLight, 0);
        }
        GammaInfo info;
        ThrowIf(MakeMultiGammaInfo(info, true));
        iop->SetDownloadGammaAndMasking(info);
        ThrowIf(iop->SetScanParameter(true, mBaseResolution, &area));

        DeletePreviewImage();
        // A Rect lists top, left, bottom, right, so the height stands before the width. Both must
        // fit in 16 bits.
        const Rect bounds{0, 0, SInt16(area.bottom), SInt16(area.right)};
        mPreviewImage = CreateNewImage(bounds, SInt32(mBaseResolution), 0);
        if (!mPreviewImage)
            throw LException(MemoryError());
        // The scanner is given the image before Preview() starts, since ScanThumbnailImage
        // compares the scanner's line count with this image's height to see the end of the pass.
        mScanner->SetPreviewImage(mPreviewImage);
        CreateMultiPreviewProgress(this, this, false);
        e = mScanner->Preview();
        if (e != noErr) {
            DeletePreviewImage();
        } else {
            mPreviewImage->ConvertColor(kColorModeColor24, false);
            mPreviewImage->MirrorImage(false, false, nullptr);
            mPreviewImage->NegaPosiImage(false, false);
            mPreviewImage->SetThreshold(128, false);
            mPreviewImage->SetColorSetting(kColorSettingNormal, false, nullptr, nullptr);
            mPreviewImage->SetUnsharp(false, false);
            StartRepeating();
            // The progress runs from 0 to the image's height, so the values ScanThumbnailImage
            // sets are in lines, not in percent.
            ResetMultiPreviewProgress(0, mPreviewImage->GetHeight());
            // Without the user interface nothing else gives the periodicals their turn, and a
            // modal window in front can make the controller's idle skip them: the end of the
            // preparation is also checked here.
            while (IsRepeating()) {
                iop->Idle(nullptr);
                iop->IsScanCancel();
                // Asked again because the idle call just above may have ended the preparation.
                // Without this second test a finished run would still yield and spend time once
                // more.
                if (IsRepeating()) {
                    CThread::Yield(nullptr);
                    EventRecord none{};
                    SpendTime(none);
                }
            }
            // The passes report failure through the scanner's scan error, as IsFinishMultiThread
            // and FinishMultiPreparation do, so it is fetched once the loop has ended.
            e = mScanner->GetScanError();
            uintptr_t code = 0, flag = 0;
            CMessageSender* sender = CMessageSender::GetCurrentSender();
            // The message is removed before the alert so that it is not found again later. Its
            // code is cut to 16 bits and sign-extended: 0xFFFF becomes -1 and is passed as
            // 0xFFFFFFFF. The alert comes before the scan error is thrown, so it is shown for a
            // failed run as well.
            if (sender && sender->ContainsMessage(kDetectorFailure, &code, &flag)) {
                sender->RemoveMessage(kDetectorFailure, 0);
                iop->ShowAlert(UInt32(SInt32(SInt16(code))),
                               tpm::IsPermitted(kAskFireworksMX, nullptr) ? 0xFFFF0000u : UInt32(flag));
            }
            ThrowIf(e);
            // A pass that recorded no frame has told the user already. Throwing userCanceledErr
            // then makes OnMultiPreScan take its cancel step instead of FailRun.
            if (GetMaxBlockNum() == 0) {
                ShowMessage(kNothingFound, nullptr, false, true);
                throw LException(userCanceledErr);
            }
        }
    } catch (const LException& x) {
        e = SInt16(x.GetErrorCode());
    } catch (const std::bad_alloc&) {
        e = memFullErr;
    }
    return e;
}

// Reports the preview's progress and tells whether it is complete. For an image of 1000 lines, 500
// lines set the progress to 350 and all 1000 set it to 700, which leaves the rest to the thumbnail
// pass. Without a scanner the count stays 0 and the answer is false.
bool CFMultiMode::ScanThumbnailImage()
{
    short lines = 0;
    const unsigned char* data = mScanner ? mScanner->GetPreviewImage(&lines) : nullptr;
    SetMultiPreviewProgress(long(lines) * 70 / 100);
    return data && mPreviewImage && lines == mPreviewImage->GetHeight();
}

bool CFMultiMode::IsFinishMultiThread()
{
    if (!FilmPath())
        return CMultiMode::IsFinishMultiThread();
    // mThumbnailPass tells which of the two passes is being waited for. Once it is set, the line
    // count says nothing more and the base class's test decides.
    if (mThumbnailPass)
        return CMultiMode::IsFinishMultiThread();
    if (ScanThumbnailImage())
        return true;
    // A preview pass that stopped short of the whole holder ends the wait too; its last band may
    // have come since the lines were counted, so they are counted again.
    CPreviewThread* thread = mScanner ? mScanner->GetPreviewThread() : nullptr;
    if (!thread || thread->GetState() == kStoppedThreadState) {
        if (ScanThumbnailImage())
            return true;
        // A short preview without an error of its own gets kNothingFound, which keeps
        // FinishMultiPreparation from starting the thumbnail pass on it. An error already recorded
        // is left as it is.
        if (mScanner && mScanner->GetScanError() == noErr)
            mScanner->SetScanError(kNothingFound);
        return true;
    }
    return false;
}

// Serves the end of both passes. After a good preview it starts the thumbnail thread and returns
// with the preparation still open; after the thumbnail pass, or after a failure, it goes on to the
// clean-up at the bottom.
void CFMultiMode::FinishMultiPreparation()
{
    if (!FilmPath()) {
        CMultiMode::FinishMultiPreparation();
        return;
    }
    const bool failed = mScanner && mScanner->GetScanError() != noErr;
    if (!mThumbnailPass && !failed) {
        // Set before the thread is started, so that the next question to IsFinishMultiThread is
        // already about the new pass.
        mThumbnailPass = 1;
        tagsAgData record{};
        if (mScanner)
            mScanner->GetUploadAGData(&record);
        UInt32 x = 0, y = 0;
        GetRealScanResolution(x, y, 400, 0xFFFFFFFF, nullptr);
        const long bits = Is16bitMode(GetScanColorMode()) ? 16 : 8;
        // The scan size, depth and upload record are handed to CFImage before the thread that
        // works on the frames is started.
        CFImage::SetFilmScanInfo(long(x), long(y), bits, &record);
        const SInt16 e = CreateAndStartThread();
        if (e != noErr && mScanner && mScanner->GetScanError() == noErr)
            mScanner->SetScanError(e);
        return;
    }
    // Cleared so that the next run begins with its preview pass again.
    mThumbnailPass = 0;
    CloseMultiPreviewProgress();
    kDisposePtr(reinterpret_cast<char*>(mDefaultGamma));
    mDefaultGamma = nullptr;
    mCurrentFrame = 1;
}

CThread* CFMultiMode::CreateMultiThread()
{
    if (!FilmPath())
        return CMultiMode::CreateMultiThread();
    try {
        return new CThumbnailThread(kDriverThreadOptions, kThumbnailStack);
    } catch (...) {
        return nullptr;
    }
}

// Fills in the thumbnail thread's parameters while that thread is stopped. A thread of another
// type or in another state is left alone, and that is not an error.
SInt16 CFMultiMode::SetMultiImageInfo()
{
    if (!FilmPath())
        return CMultiMode::SetMultiImageInfo();
    auto* thread = dynamic_cast<CThumbnailThread*>(mCropThread);
    if (!thread || thread->GetState() != kStoppedThreadState)
        return noErr;
    const UInt32 xResolution = CMultiMode::GetMultiCropResolution(nullptr);
    const auto descreen = UInt8(caps::U32(kFilterDescreen));
    const auto dust = UInt8(caps::U32(kRemoveDust) != UInt32(kVoraOff));
    if (mScanner) {
        CImage* preview = nullptr;
        mScanner->GetPreviewImage(&preview);
        // The scanner may hold a different image from the one it was given. The member then takes
        // that one over and deletes its old one; the pointer comparison prevents deleting the very
        // image that is about to be used.
        if (preview && preview != mPreviewImage) {
            delete mPreviewImage;
            mPreviewImage = preview;
        }
    }
    SThumbnailParam param;
    param.image = mPreviewImage;
    CScanner::GetRealScanRes(1, false, xResolution, CIop::IsValidDescreen(descreen, 0),
                             CIop::IsValidRemoveDust(dust, descreen, 0, 0), param.realXRes, param.realYRes);
    param.windowPass = 0;
    param.selectArea = UInt8(UIOff() ? 1 : 0);
    param.firstFrameOnly = 0;
    param.reserved = 0;
    param.progress = nullptr;
    // The film type is detected when there is no user interface and the application has not set
    // the film type itself.
    param.detectFilmType = UIOff() && !CCapMgr::GetAppSettingFlag(kFilmTypeCap) ? 1 : 0;
    thread->SetThumbnailParam(param);
    return noErr;
}
