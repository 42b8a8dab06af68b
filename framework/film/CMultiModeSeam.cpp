// Seams of the multi-scan object until block selection, the multi-crop worker and the run's
// automatic tone are built:
// - the areas of a run of the photos on the glass (step 0x1002) are the whole scanned area, one
//   area cut plainly, as block selection gives a page without the main window;
// - the worker is a plain-crop thread: it cuts its areas out of the whole-area image as
//   rectangles, clipped to the image, and broadcasts each; an area to be straightened goes to
//   the detector's cut (CMultiCropThread::DoAdjustImage);
// - no automatic tone: an area goes without it, and its document type is undetermined (0).
#include "framework/engine/CScanner.h"
#include "framework/engine/CThread.h"
#include "framework/engine/MemoryBlocks.h"
#include "framework/engine/ResolutionUnits.h"
#include "framework/film/CMultiCropThread.h"
#include "framework/film/CMultiMode.h"
#include "framework/film/MultiModeSupport.h"
#include "platform/core/MacErrors.h"
#include "platform/core/MacTime.h"
#include "platform/powerplant/LBroadcaster.h"

#include <algorithm>
#include <cstring>

using namespace multicaps;

namespace {

constexpr UInt32 kYieldTicks = 30;
constexpr UInt32 kWorkerStack = 0x10000;

// The rectangle of the area, in the source's pixels, clipped to the source; empty when the area
// lies outside it.
TRect<UInt32> SourceRect(const SPoly& area, const SMCImageInfo& source)
{
    auto edge = [](double v, UInt32 origin, UInt32 limit) {
        const double at = std::max(0.0, v) - double(origin);
        return at <= 0 ? 0u : UInt32(std::min<double>(at, limit));
    };
    TRect<UInt32> r;
    r.left = edge(area.bounds.left, source.originX, source.width);
    r.right = edge(area.bounds.right, source.originX, source.width);
    r.top = edge(area.bounds.top, source.originY, source.height);
    r.bottom = edge(area.bounds.bottom, source.originY, source.height);
    return r;
}

// The plain cut of one area into a new block of the source's format; 0 or the error.
SInt16 CutPlain(const SPoly& area, const SMCImageInfo& source, SMCImageInfo& result)
{
    const TRect<UInt32> r = SourceRect(area, source);
    if (r.right <= r.left || r.bottom <= r.top || !source.data)
        return kNothingUsable;
    result = source;
    result.width = r.right - r.left;
    result.height = r.bottom - r.top;
    result.originX = source.originX + r.left;
    result.originY = source.originY + r.top;
    const UInt64 rowBytes = CMultiMode::RowBytesOf(source.colorMode, result.width);
    const UInt64 bytes = rowBytes * result.height;
    if (bytes > 0x7FFFFFFF)
        return memFullErr;
    result.rowBytes = UInt32(rowBytes);
    result.data = reinterpret_cast<uint8_t*>(kNewPtr(SInt32(bytes)));
    if (!result.data)
        return MemoryError();
    for (UInt32 y = 0; y < result.height; ++y) {
        const uint8_t* from = source.data + UInt64(r.top + y) * source.rowBytes;
        uint8_t* to = result.data + UInt64(y) * rowBytes;
        if (source.colorMode == kColorModeBlackWhite) {
            for (UInt32 x = 0; x < result.width; ++x) {
                const UInt32 at = r.left + x;
                if (from[at / 8] & (0x80 >> (at % 8)))
                    to[x / 8] |= uint8_t(0x80 >> (x % 8));
            }
        } else {
            const UInt64 pixel = CMultiMode::RowBytesOf(source.colorMode, 1);
            std::memcpy(to, from + r.left * pixel, rowBytes);
        }
    }
    return noErr;
}

class CPlainCropWorker : public CThread, public LBroadcaster {
public:
    explicit CPlainCropWorker(CScanner* scanner) : CThread(kDriverThreadOptions, kWorkerStack), mScanner(scanner) {}
    ~CPlainCropWorker() override { FreeResult(); }

    void SetAdjustImageParam(const SMCImageInfo& source, const TArray<SPoly>& areas, UInt8 trim, UInt32 first,
                             UInt32 last, UInt8 plainCrop)
    {
        mSource = source;
        mAreas = areas;
        mTrim = trim;
        mFirst = first ? first : 1;
        mLast = last ? last : areas.GetCount();
        mPlainCrop = plainCrop;
    }

protected:
    void* Run() override
    {
        for (;;) {
            SInt16 status = noErr;
            UInt32 lastYield = TickCount();
            for (UInt32 i = mFirst; i <= mLast && status == noErr; ++i) {
                if ((status = mScanner->GetScanError()) != noErr)
                    break;
                if (TickCount() - lastYield > kYieldTicks) {
                    CThread::Yield(nullptr);
                    lastYield = TickCount();
                }
                FreeResult();
                if (i == 0 || i > mAreas.GetCount()) {
                    status = kNothingFound;
                    break;
                }
                SPoly area = mAreas[ArrayIndexT(i)];
                status = mPlainCrop ? CutPlain(area, mSource, mResult)
                                    : CMultiCropThread::DoAdjustImage(area, mSource, mResult, mTrim);
                if (status == noErr) {
                    mResult.colorMode = mSource.colorMode;
                    BroadcastMessage(kMsgCutImage, &mResult);
                    // The listener's failure to store the area ends the run with its error.
                    status = mScanner->GetScanError();
                }
            }
            FreeResult();
            if (status != noErr)
                mScanner->SetScanError(status);
            Suspend();
        }
    }

private:
    void FreeResult()
    {
        kDisposePtr(reinterpret_cast<char*>(mResult.data));
        mResult = SMCImageInfo{};
    }

    CScanner* mScanner;
    SMCImageInfo mSource{};
    SMCImageInfo mResult{};
    TArray<SPoly> mAreas;
    UInt8 mTrim = 1;
    UInt32 mFirst = 0;
    UInt32 mLast = 0;
    UInt8 mPlainCrop = 0;
};

} // namespace

void CMultiMode::OnBlockSelection()
{
    SetMultiMode(kMultiBlockSelected, true);
    TRect<UInt32> scanned;
    GetMultiScanArea(scanned, nullptr, nullptr);
    TRect<double> whole;
    whole.SetRect(scanned.left, scanned.top, double(scanned.left) + mSpoolWidth, double(scanned.top) + mSpoolHeight);
    mAreas.RemoveAllItems();
    mAreas.AddItem(SPoly(whole));
    mCurrentNum = 1;
    mPlainCrop = 1;
    if (CIop* iop = CIop::GetIop())
        iop->CloseProgressWindow();
    DoMultipleMode(UIOff() ? kStepCorrectSlant : kStepReserved, nullptr);
}

CThread* CMultiMode::CreateMultiThread()
{
    if (!mScanner)
        return nullptr;
    try {
        return new CPlainCropWorker(mScanner);
    } catch (...) {
        return nullptr;
    }
}

SInt16 CMultiMode::SetMultiImageInfo()
{
    auto* worker = dynamic_cast<CPlainCropWorker*>(mCropThread);
    if (!worker || worker->GetState() != kStoppedThreadState)
        return noErr;
    TArray<SPoly> areas = mAreas;
    SMCImageInfo info{};
    if (const SInt16 e = GetFileImage(kMultiFileSpool))
        return e;
    TRect<UInt32> scanned;
    UInt32 width = 0, height = 0;
    GetMultiScanArea(scanned, &width, &height);
    info.colorMode = GetScanColorMode();
    info.width = width;
    info.height = height;
    info.rowBytes = UInt32(RowBytesOf(info.colorMode, width));
    info.xResolution = mXResolution;
    info.yResolution = mYResolution;
    info.originX = scanned.left;
    info.originY = scanned.top;
    info.data = mImageBuffer;
    if (mMultiCrop && mPlainCrop && mCurrentNum >= 1 && mCurrentNum <= areas.GetCount()) {
        SPoly& area = areas[ArrayIndexT(mCurrentNum)];
        TRect<double> converted;
        GetContrastBounds(SInt16(mBaseResolution), SInt16(mBaseResolution), area.bounds, SInt16(mXResolution),
                          SInt16(mYResolution), converted);
        area = SPoly(converted);
    }
    worker->SetAdjustImageParam(info, areas, UInt8(caps::U32(kWhiteFrame)), mCurrentNum, mCurrentNum, mPlainCrop);
    return noErr;
}

SInt16 CMultiMode::GetStadGamma(UInt16*)
{
    caps::SetRaw(kStadProcessing, 0);
    return noErr;
}

SInt16 CMultiMode::GetDocType(UInt16* docType)
{
    if (docType)
        *docType = 0;
    return noErr;
}
