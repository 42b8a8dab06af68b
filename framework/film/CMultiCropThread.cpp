// The multi-crop worker thread: one run cuts the polygons it was given, one after another,
// broadcasting each cut image to the multi-scan object, and then suspends itself.
#include "framework/film/CMultiCropThread.h"

#include "framework/engine/CScanner.h"
#include "framework/engine/CocoaWindows.h"
#include "framework/engine/MemoryBlocks.h"
#include "framework/engine/StCurResAndSetLVResFile.h"
#include "framework/film/CMultiMode.h"
#include "framework/film/MultiModeSupport.h"
#include "platform/core/MacErrors.h"
#include "platform/core/MacTime.h"
#include "platform/powerplant/LException.h"

namespace {

constexpr UInt32 kYieldTicks = 30;

} // namespace

CMultiCropThread::CMultiCropThread(CScanner* scanner, unsigned long options, unsigned long stackSize)
    : CThread(uint32_t(options), uint32_t(stackSize)), mScanner(scanner)
{
}

CMultiCropThread::~CMultiCropThread() { FreeResult(); }

void CMultiCropThread::SetAdjustImageParam(const SMCImageInfo& source, const TArray<SPoly>& polys,
                                           unsigned char trimFlag, long first, long last, unsigned char plainCrop)
{
    mSourceInfo = source;
    mPolys = polys;
    mTrimFlag = trimFlag;
    mFirst = first > 0 ? UInt32(first) : 1;
    mLast = last > 0 ? UInt32(last) : mPolys.GetCount();
    mPlainCrop = plainCrop;
}

void CMultiCropThread::FreeResult()
{
    kDisposePtr(reinterpret_cast<char*>(mResultInfo.data));
    mResultInfo = SMCImageInfo{};
}

void* CMultiCropThread::Run()
{
    for (;;) {
        void* pool = AutoreleasePool();
        SInt16 status = noErr;
        try {
            UInt32 lastYield = TickCount();
            for (UInt32 i = mFirst; i <= mLast; ++i) {
                // A cancel or a failure elsewhere stops the run.
                if (const SInt16 e = mScanner ? mScanner->GetScanError() : SInt16(noErr))
                    throw LException(e);
                if (TickCount() - lastYield > kYieldTicks) {
                    CThread::Yield(nullptr);
                    lastYield = TickCount();
                }
                StCurResAndSetLVResFile driverResources;
                FreeResult();
                // A run never reads a polygon it does not have.
                if (i == 0 || i > mPolys.GetCount())
                    throw LException(multicaps::kNothingFound);
                SPoly poly = mPolys[ArrayIndexT(i)];
                const SInt16 e = mPlainCrop ? DoAdjustImageSelf(poly, mSourceInfo, mResultInfo)
                                            : DoAdjustImage(poly, mSourceInfo, mResultInfo, mTrimFlag);
                if (e != noErr)
                    throw LException(e);
                mResultInfo.colorMode = mSourceInfo.colorMode;
                BroadcastMessage(kMsgCutImage, &mResultInfo);
                // The listener's failure to keep the image ends the run with its error.
                if (const SInt16 kept = mScanner ? mScanner->GetScanError() : SInt16(noErr))
                    throw LException(kept);
            }
        } catch (const LException& e) {
            status = SInt16(e.GetErrorCode());
        } catch (const std::bad_alloc&) {
            status = memFullErr;
        }
        FreeResult();
        // A full run leaves the scan error as it is: a cancel that came meanwhile stays.
        if (status != noErr && mScanner)
            mScanner->SetScanError(status);
        ReleasePool(pool);
        Suspend();
    }
}
