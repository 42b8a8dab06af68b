// How a run of the photos on the glass finds its areas on the whole-area scan (step 0x1002):
// in single-scan mode without the main window, block selection on a 75 dpi copy (after the
// card/photo judgement and, for a photo layout, the text-page check); otherwise, or when block
// selection finds several blocks, the photo search of the multi-crop detector. Also the worker
// that cuts each area, and its parameters for the current area.
#include "framework/film/CMultiMode.h"

#include "framework/detection/CBlockSelection.h"
#include "framework/engine/CCommonRoutine.h"
#include "framework/engine/CScanFlow.h"
#include "framework/engine/CScanner.h"
#include "framework/engine/MemoryBlocks.h"
#include "framework/engine/ResolutionUnits.h"
#include "framework/engine/ShowMessage.h"
#include "framework/film/CMultiCropThread.h"
#include "framework/film/MultiModeSupport.h"
#include "framework/image/CImage.h"
#include "platform/core/MacErrors.h"
#include "platform/powerplant/LException.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace multicaps;

namespace {

constexpr UInt32 kWorkerOptions = 5;
constexpr UInt32 kWorkerStack = 0x10000;
// The block selection cleans the strips along the glass's left and top frame.
constexpr unsigned long kRemoveFrameBits = 3;
constexpr UInt32 k75dpi = 75;
// Bytes of the threshold record: the content levels of a photo and of a card layout, and the
// card/photo level of the probe strip.
constexpr int kPhotoLevel = 3;
constexpr int kCardLevel = 7;
constexpr int kCardPhotoLevel = 10;
// The card/photo probe: a strip one pixel wide, 0.2 inch from the glass's left edge, from 1 to
// 10 inches down, in 1200 dpi units.
constexpr double kProbeLeft = 240, kProbeTop = 1200, kProbeBottom = 12000, kProbeResolution = 1200;

UInt8 FlowDownloadGamma()
{
    const CScanFlow* flows = CScanFlow::GetScanFlow();
    const SScanFlow* flow = flows ? flows->GetCurrent() : nullptr;
    return flow ? UInt8(flow->downloadGamma) : 0;
}

// A 16-bit whole-area scan whose flow downloads a linear gamma holds its samples in linear
// light; the finders read samples as a scan through the device's gamma 1.8 delivers them (their
// thresholds and the detector's settings are made for those), so the samples are put through
// that gamma first, as the device would. True when the samples were changed.
bool EncodeLinearSamples(UInt8* data, EColorMode mode, UInt64 bytes)
{
    if (!data || !Is16bitMode(mode) || FlowDownloadGamma() != 1)
        return false;
    std::vector<uint16_t> curve(65536);
    Create_GammaTable(curve.data(), 65536, 65536, 1.8);
    auto* samples = reinterpret_cast<UInt16*>(data);
    for (UInt64 i = 0; i < bytes / 2; ++i)
        samples[i] = curve[samples[i]];
    return true;
}

} // namespace

UInt8 CMultiMode::CardPhotoDistinction(EColorMode mode, unsigned long xResolution, unsigned long yResolution,
                                       unsigned long width, unsigned long height, unsigned char* data,
                                       unsigned char threshold, const Rect* window)
{
    if (mode == kColorModeBlackWhite || !data || width == 0 || height == 0)
        return 0;
    const UInt32 channels = IsColorMode(mode) ? 3 : 1;
    const UInt32 bytes = Is16bitMode(mode) ? 2 : 1;
    const UInt64 rowBytes = UInt64(width) * channels * bytes;
    // The probe at the image's resolutions, cut to the window (the image when none is given);
    // a given window's coordinates are the image's, so the probe moves into the window.
    double left = kProbeLeft * double(xResolution) / kProbeResolution;
    double top = kProbeTop * double(yResolution) / kProbeResolution;
    double bottom = kProbeBottom * double(yResolution) / kProbeResolution;
    double right = left + 1;
    double wLeft = 0, wTop = 0, wRight = double(width), wBottom = double(height);
    if (window) {
        wLeft = window->left, wTop = window->top, wRight = window->right, wBottom = window->bottom;
        left += wLeft, right += wLeft, top += wTop, bottom += wTop;
    }
    left = std::max(left, wLeft), top = std::max(top, wTop);
    right = std::min(right, wRight), bottom = std::min(bottom, wBottom);
    // What lies outside the image is not read either.
    const double imageLeft = window ? wLeft : 0, imageTop = window ? wTop : 0;
    const auto x0 = UInt64(std::max(0.0, std::trunc(left - imageLeft)));
    const auto x1 = UInt64(std::clamp(std::trunc(right - imageLeft), 0.0, double(width)));
    const auto y0 = UInt64(std::max(0.0, std::trunc(top - imageTop)));
    const auto y1 = UInt64(std::clamp(std::trunc(bottom - imageTop), 0.0, double(height)));
    if (x1 <= x0 || y1 <= y0)
        return 0;
    UInt64 sums[3] = {0, 0, 0};
    for (UInt64 y = y0; y < y1; ++y)
        for (UInt64 x = x0; x < x1; ++x)
            for (UInt32 c = 0; c < channels; ++c) {
                const UInt8* at = data + y * rowBytes + (x * channels + c) * bytes;
                sums[c] += bytes == 2 ? UInt32(at[0] | (at[1] << 8)) : *at;
            }
    const UInt64 count = (x1 - x0) * (y1 - y0);
    for (UInt32 c = 0; c < channels; ++c) {
        UInt64 average = sums[c] / count;
        if (bytes == 2)
            average >>= 8;
        if (average >= threshold)
            return 0;
    }
    return 1;
}

void CMultiMode::OnBlockSelection()
{
    SetMultiMode(kMultiBlockSelected, true);
    bool search = !(caps::U32(kSingleScan) != 0 && UIOff());
    SInt16 e = search ? SInt16(noErr) : FindBlocks(search);
    kDisposePtr(reinterpret_cast<char*>(mImageBuffer));
    mImageBuffer = nullptr;
    if (e != noErr && mScanner && mScanner->GetScanError() == noErr)
        mScanner->SetScanError(e);
    CIop* iop = CIop::GetIop();
    if (iop && !(search && e == noErr))
        iop->CloseProgressWindow();
    if (e == userCanceledErr) {
        DoMultipleMode(kStepCancel, nullptr);
    } else if (e != noErr) {
        FailRun(e);
    } else if (search) {
        mPlainCrop = 0;
        OnSearchOnImage();
    } else {
        mPlainCrop = 1;
        DoMultipleMode(UIOff() ? kStepCorrectSlant : kStepReserved, nullptr);
    }
}

SInt16 CMultiMode::FindBlocks(bool& search)
{
    SInt16 c = noErr;
    try {
        if ((c = GetFileImage(kMultiFileSpool)) != noErr)
            throw LException(c);
        STHRESHOLD_DATA thresholds{};
        if ((c = GetFileThreshold(thresholds)) != noErr)
            throw LException(c);
        SetMultiScanFlow(false);
        const EColorMode spoolMode = GetScanColorMode();
        UInt8 fromGamma = 0;
        if (FlowDownloadGamma() == 2 ||
            EncodeLinearSamples(mImageBuffer, spoolMode, RowBytesOf(spoolMode, mSpoolWidth) * mSpoolHeight)) {
            Create_GammaThreshold(thresholds, 1.8);
            fromGamma = 1;
        }
        const bool card = CardPhotoDistinction(spoolMode, mXResolution, mYResolution, mSpoolWidth, mSpoolHeight,
                                               mImageBuffer, thresholds.values[kCardPhotoLevel], nullptr) == 1;
        UInt32 r = 0, w = 0, h = 0;
        if ((c = DoScale75DPI(&r, &w, &h)) != noErr)
            throw LException(c);
        // The copy holds black and white as 8-bit grey.
        const EColorMode mode = spoolMode == kColorModeBlackWhite ? kColorModeGray8 : spoolMode;
        bool textOnly = false;
        if (!card && UIOff()) {
            const Rect page{0, 0, SInt16(std::min<UInt32>(h, 0x7FFF)), SInt16(std::min<UInt32>(w, 0x7FFF))};
            std::unique_ptr<CImage> image(CreateNewImage(page, SInt32(r), 0));
            if (!image)
                throw LException(MemoryError());
            if (mScanner) {
                unsigned char name[256] = {0};
                mScanner->GetDeviceName(name);
                CImage::SetDeviceName(reinterpret_cast<const char*>(name));
            }
            // The image takes a copy of the rows: the copy stays this object's to free.
            if ((c = image->SetRawData(0, page.bottom, mImageBuffer)) != noErr)
                throw LException(kImageMemory);
            CScanFlow* flows = CScanFlow::GetScanFlow();
            const UInt16 type =
                GetDocumentType(image.get(), 1, SInt16(r), page, flows ? flows->GetCurrent() : nullptr) & 0xF000;
            textOnly = type == 0x1000 || type == 0xF000;
        }
        TArray<Rect> blocks;
        if (!textOnly) {
            CBlockSelection selection(kRemoveFrameBits, false);
            SBlockSelectionParam request{};
            request.colorMode = mode;
            request.resolution = r;
            request.width = w;
            request.height = h;
            request.data = mImageBuffer;
            request.bytesPerSample = Is16bitMode(mode) ? 2 : 1;
            request.cardFlag = card ? 1 : 0;
            request.threshold = card ? thresholds.values[kCardLevel] : thresholds.values[kPhotoLevel];
            request.secondEdge = fromGamma;
            const OSErr result = selection.ExecuteBlockSelection(request);
            if (result == noErr)
                selection.GetBlockArea(&blocks);
            // No block found, as an error or as an empty list: without the main window the
            // whole page is the one area.
            if ((result == kNothingFound || (result == noErr && blocks.GetCount() == 0)) && UIOff())
                textOnly = true;
            else if (result == noErr && blocks.GetCount() == 0)
                throw LException(kNothingFound);
            else if (result != noErr)
                throw LException(result);
        }
        if (!textOnly && blocks.GetCount() > 1) {
            search = true;
            return noErr;
        }
        if (textOnly) {
            blocks.RemoveAllItems();
            blocks.AddItem(Rect{0, 0, SInt16(std::min<UInt32>(h, 0x7FFF)), SInt16(std::min<UInt32>(w, 0x7FFF))});
        }
        // The areas on the glass at the run's resolutions.
        TRect<UInt32> scanned;
        GetMultiScanArea(scanned, nullptr, nullptr);
        mCurrentNum = 1;
        mAreas.RemoveAllItems();
        for (ArrayIndexT i = 1; i <= ArrayIndexT(blocks.GetCount()); ++i) {
            const Rect& b = blocks[i];
            auto across = [&](SInt16 v) { return double(UInt64(std::max<SInt16>(v, 0)) * mXResolution / r); };
            auto down = [&](SInt16 v) { return double(UInt64(std::max<SInt16>(v, 0)) * mYResolution / r); };
            TRect<double> bounds;
            bounds.SetRect(scanned.left + across(b.left), scanned.top + down(b.top), scanned.left + across(b.right),
                           scanned.top + down(b.bottom));
            mAreas.AddItem(SPoly(bounds));
        }
        return noErr;
    } catch (const LException& failure) {
        c = SInt16(failure.GetErrorCode());
    } catch (const std::bad_alloc&) {
        c = memFullErr;
    }
    if (c == kNothingFound) {
        UInt8 uiOff = UIOff() ? 1 : 0;
        ShowMessage(c, &uiOff, false, true);
        return userCanceledErr;
    }
    ShowMessage(c, nullptr, false, true);
    return c;
}

void CMultiMode::OnSearchOnImage()
{
    SetMultiMode(kMultiSearched, true);
    SMCImageInfo info{};
    SInt16 e = MakeMCImageInfo(info);
    if (e == noErr) {
        SetMultiScanFlow(false);
        EncodeLinearSamples(info.data, info.colorMode, UInt64(info.rowBytes) * info.height);
        unsigned long found = 0;
        const bool single = caps::U32(kSingleScan) != 0;
        e = CMultiCropThread::DoSearchOnImage(info, single ? kCropWholeArea : kCropPhotos, &mAreas, &found);
        if (UIOff() && e == kNothingFound) {
            // Without the main window, nothing found is the whole image, cut plainly.
            TRect<double> whole;
            whole.SetRect(info.originX, info.originY, double(info.originX) + info.width,
                          double(info.originY) + info.height);
            mAreas.RemoveAllItems();
            mAreas.AddItem(SPoly(whole));
            e = noErr;
            mPlainCrop = 1;
        } else if (e == noErr && single && found > 1) {
            // The one area of several photos is their bounding rectangle, cut plainly (the
            // polygons are at the run's resolutions already).
            mPlainCrop = 1;
        }
    }
    if (e != noErr) {
        if (e == kNothingFound)
            if (CIop* iop = CIop::GetIop())
                iop->CloseProgressWindow();
        ShowMessage(e, nullptr, false, true);
        if (e == kNothingFound)
            e = userCanceledErr;
    }
    kDisposePtr(reinterpret_cast<char*>(mImageBuffer));
    mImageBuffer = nullptr;
    if (e != noErr && mScanner && mScanner->GetScanError() == noErr)
        mScanner->SetScanError(e);
    if (CIop* iop = CIop::GetIop())
        iop->CloseProgressWindow();
    if (e == noErr) {
        mCurrentNum = 1;
        DoMultipleMode(UIOff() ? kStepCorrectSlant : kStepReserved, nullptr);
    } else if (e == userCanceledErr) {
        DoMultipleMode(kStepCancel, nullptr);
    } else {
        FailRun(e);
    }
}

// ---- The worker ----

CThread* CMultiMode::CreateMultiThread()
{
    if (!mScanner)
        return nullptr;
    try {
        return new CMultiCropThread(mScanner, kWorkerOptions, kWorkerStack);
    } catch (...) {
        return nullptr;
    }
}

SInt16 CMultiMode::MakeMCImageInfo(SMCImageInfo& info)
{
    info = SMCImageInfo{};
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
    return noErr;
}

SInt16 CMultiMode::SetMultiImageInfo()
{
    auto* worker = dynamic_cast<CMultiCropThread*>(mCropThread);
    if (!worker || worker->GetState() != kStoppedThreadState)
        return noErr;
    TArray<SPoly> areas = mAreas;
    SMCImageInfo info{};
    if (const SInt16 e = MakeMCImageInfo(info))
        return e;
    // A multi-crop's frames are at the record's resolution; the worker cuts at the run's. The
    // found areas are at the run's already.
    if (mMultiCrop && mCurrentNum >= 1 && mCurrentNum <= areas.GetCount()) {
        SPoly& area = areas[ArrayIndexT(mCurrentNum)];
        SPoly across, both;
        CMultiCropThread::CalculateChangeRes(mBaseResolution, area, mXResolution, across);
        CMultiCropThread::CalculateChangeRes(mBaseResolution, area, mYResolution, both);
        for (int k = 0; k < 4; ++k)
            across.corners[k].v = both.corners[k].v;
        across.bounds.top = both.bounds.top;
        across.bounds.bottom = both.bounds.bottom;
        area = across;
    }
    worker->SetAdjustImageParam(info, areas, UInt8(caps::U32(kWhiteFrame)), SInt32(mCurrentNum), SInt32(mCurrentNum),
                                mPlainCrop);
    return noErr;
}
