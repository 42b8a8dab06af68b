// The thumbnail thread's passes: the broadcasts of one pass, the thumbnails, and the failures.
#include "framework/detection/CThumbnailThread.h"

#include "framework/detection/ThumbnailFrames.h"
#include "framework/engine/CMessageSender.h"
#include "framework/engine/CScanner.h"
#include "framework/engine/CocoaWindows.h"
#include "framework/engine/StCurResAndSetLVResFile.h"
#include "framework/film/CFImage.h"
#include "framework/twain/CIop.h"
#include "platform/core/MacErrors.h"
#include "platform/powerplant/LException.h"

#include <memory>

CThumbnailThread::CThumbnailThread(UInt32 inOptions, UInt32 inStackSize) : CThread(inOptions, inStackSize) {}

CThumbnailThread::~CThumbnailThread() = default;

void CThumbnailThread::SetThumbnailParam(const SThumbnailParam& inParam)
{
    mParam = inParam;
    CIop* iop = CIop::GetIop();
    mScanner = iop ? iop->GetScanner() : nullptr;
}

void* CThumbnailThread::Run()
{
    for (;;) {
        void* pool = AutoreleasePool();
        try {
            StCurResAndSetLVResFile driverResources;
            RunPass();
        } catch (const LException& e) {
            try {
                ReportFailure(SInt16(e.GetErrorCode()));
            } catch (...) {
                PassOnDisposal(pool);
            }
        } catch (...) {
            // Not the pass's own failure: nothing to report, unless the owner is deleting the
            // thread, whose unwind must go on.
            PassOnDisposal(pool);
        }
        EndPass();
        ReleasePool(pool);
        Suspend();
    }
}

void CThumbnailThread::PassOnDisposal(void* inPool)
{
    // The owner forgets the thread's ID before disposing of it (CThread::DeleteThread).
    if (GetThreadID() != kNoThreadID)
        return;
    EndPass();
    ReleasePool(inPool);
    throw;
}

void CThumbnailThread::EndPass()
{
    mParam = SThumbnailParam();
    mFrames.RemoveAllItems();
}

void CThumbnailThread::RunPass()
{
    if (!mParam.image)
        throw LException(paramErr);
    UInt32 filmType = 0;
    if (const SInt16 status = GetCAPSCrop(&mFrames, &filmType))
        throw LException(status);

    if (mParam.progress)
        BroadcastMessage(kMsgThumbnailProgress, mParam.progress);
    if (mParam.detectFilmType) {
        BroadcastMessage(kMsgThumbnailFilmNeg, &mNegative);
    } else {
        SInt32 reported = SInt32(thumbnail::ReportedFilmType(filmType));
        BroadcastMessage(kMsgThumbnailFilmType, &reported);
        if (mParam.firstFrameOnly)
            BroadcastMessage(kMsgThumbnailFirst, &mFrames[1]);
    }
    if (!mParam.firstFrameOnly && mParam.windowPass) {
        UInt32 count = mFrames.GetCount();
        BroadcastMessage(kMsgThumbnailCount, &count);
    }
    if (mParam.firstFrameOnly)
        return;
    MakeThumbnails();
}

void CThumbnailThread::MakeThumbnails()
{
    CImage* const preview = mParam.image;
    const Rect bounds = preview->GetBounds();
    const UInt32 count = mFrames.GetCount();
    for (UInt32 i = 1; i <= count; ++i) {
        // The main thread's cancel arrives as the scanner's scan error while this one yields.
        CThread::Yield(nullptr);
        StCurResAndSetLVResFile driverResources;
        if (mScanner)
            if (const SInt16 error = mScanner->GetScanError())
                throw LException(error);
        const SCapsResult frame = mFrames[i];
        const Rect found = frame.rect;
        Rect asked = found;
        BroadcastMessage(kMsgThumbnailSize, &asked);
        // A listener widens the frame by a margin; what it asks is held to the preview, and a
        // rectangle that leaves it altogether gives the frame as found.
        asked = thumbnail::ClipToPreview(asked, bounds);
        if (asked.right <= asked.left || asked.bottom <= asked.top)
            asked = found;

        std::unique_ptr<CFImage> image(CreateNewThumbnailImage(asked, preview->GetResolution(), frame.rotation,
                                                               frame.negative, frame.baseRed, frame.baseGreen,
                                                               frame.baseBlue));
        image->ConvertColor(preview->GetColorMode(), false);
        image->SetColorSetting(preview->GetColorSetting(), false,
                               mScanner ? mScanner->GetCMProf(kInputProfile, 1) : nullptr,
                               mScanner ? mScanner->GetCMProf(kOutputProfile, 1) : nullptr);
        image->SetUnsharp(preview->GetUnsharp(), false);
        image->SetDEROD(preview->GetDEROD(), false, 1);
        // The thumbnail views the preview's raw data instead of a copy of it.
        image->AttachBaseImage(preview);

        SThumbnailInfo info;
        info.index = i;
        info.count = count;
        info.image = image.release();
        info.made = 1;
        BroadcastMessage(kMsgThumbnailImage, &info);
    }
}

CFImage* CThumbnailThread::CreateNewThumbnailImage(const Rect& inRect, long inResolution, long inRotation,
                                                   unsigned char inNegative, UInt32 inBaseRed, UInt32 inBaseGreen,
                                                   UInt32 inBaseBlue)
{
    CImage* preview = mParam.image;
    return new CFImage(inNegative, inRect, inResolution, long(preview->GetRawBPP()), long(preview->GetRawSPP()),
                       inRotation, kImageFilm, inBaseRed, inBaseGreen, inBaseBlue, 0);
}

void CThumbnailThread::ReportFailure(SInt16 inCode)
{
    if (mParam.firstFrameOnly)
        return;
    const bool windowFlag = mParam.windowPass && !mParam.selectArea;
    if (CMessageSender* sender = CMessageSender::GetCurrentSender())
        sender->PostMessage(nullptr, kMessageShowError, UInt32(SInt32(inCode)), windowFlag ? 1 : 0, 0);
    if (windowFlag && inCode != kNoFrameFound)
        BroadcastMessage(kMsgThumbnailAbort, nullptr);
    // No usable frame reaches the preview flow as the user's cancel.
    if (mScanner)
        mScanner->SetScanError(inCode == kNoFrameFound ? SInt16(userCanceledErr) : inCode);
}
