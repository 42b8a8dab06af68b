// Each frame of a film run becomes an ordinary device scan: the frame's orientation, mirror,
// scale and filters written into the capabilities, its area at the run's resolution, its scan
// parameters (capped for frames the user picked), its gradation and automatic gain measured
// again at the final scan's resolution, and the pending answer that moves on to the next frame.
#include "framework/film/CFMultiMode.h"

#include "devicemodule/api/tagsAgData.h"
#include "framework/engine/CScanFlow.h"
#include "framework/engine/CScanThread.h"
#include "framework/engine/CScanner.h"
#include "framework/engine/ResolutionUnits.h"
#include "framework/engine/ScanRecords.h"
#include "framework/engine/ShowMessage.h"
#include "framework/engine/ValueUtils.h"
#include "framework/film/CFIop.h"
#include "framework/film/CFImage.h"
#include "framework/film/FilmMultiSupport.h"
#include "framework/film/MultiModeSupport.h"
#include "framework/twain/GammaInfo.h"
#include "framework/ui/main/CLumivastUI.h"
#include "platform/powerplant/LException.h"

#include <cmath>

using namespace multicaps;
using namespace filmmulti;

namespace {

// Feeds the device from the frame record that mCurrentFrame selects, falling back to the
// CMultiMode version of each override off the film path. SetImageCaps writes the frame's values
// into the capabilities and then renews mXResolution and mYResolution, which GetMultiScanArea
// needs for placing the frame. MultiGetScanParam and MakeMultiGammaInfo read some of those
// capabilities back, so they depend on SetImageCaps having run for the same frame.
// MultiGetPendingXfer adds up the scan time from which the film scan dialog estimates the time
// left.
constexpr UInt32 kGammaEntries = 65536;
constexpr UInt32 kFilterUnsharpOn = 1;
constexpr SInt32 kInteractiveCapIndex = 19;


} // namespace

// Books the delivered frame's scan time before handing the answer to the base class. The last
// frame is not booked, because no later frame needs an estimate, and a cancelled scan adds
// nothing.
bool CFMultiMode::MultiGetPendingXfer(unsigned short* count)
{
    if (!FilmPath())
        return CMultiMode::MultiGetPendingXfer(count);
    if (IsIndexMode())
        return IndexPendingXfer(count);
    CIop* iop = CIop::GetIop();
    if (!iop || !iop->IsScanCancel()) {
        if (mCurrentFrame == 1)
            mIntervalTicks = 0;
        if (mCurrentFrame < GetMaxBlockNum() && mScanner) {
            // Tick counts are unsigned, so a start later than now would wrap to a huge interval;
            // it counts as 0 instead.
            const UInt64 now = Ticks(), start = mScanner->GetStartTrest();
            mIntervalTicks += now > start ? now - start : 0;
        }
    }
    return CMultiMode::MultiGetPendingXfer(count);
}

// For a preview the base class does the work and only its download curves are replaced. For a
// frame, info is filled from the frame's own curves, then LivePreview fills the download buffer
// and GetAGData supplies the gain that goes to the scanner with it.
SInt16 CFMultiMode::MakeMultiGammaInfo(GammaInfo& info, unsigned char preview)
{
    CIop* iop = CIop::GetIop();
    if (preview) {
        const SInt16 e = CMultiMode::MakeMultiGammaInfo(info, preview);
        UInt16* buffer = iop ? iop->GetDownloadFirstGammaBuffer() : nullptr;
        if (e == noErr && buffer && FilmPath() && mScanner) {
            // The preview delivers the film's own densities.
            for (UInt32 c = 0; c < 3; ++c)
                MakeLinearCurve(buffer + c * kGammaEntries, SInt32(kGammaEntries));
            // The buffer holds three tables of 65536 entries back to back, so the second starts at
            // entry 65536 and the third at 131072.
            mScanner->SetDownload1stGamma(buffer, buffer + kGammaEntries, buffer + 2 * kGammaEntries);
        }
        return e;
    }
    if (!FilmPath())
        return CMultiMode::MakeMultiGammaInfo(info, preview);
    SInt16 e = noErr;
    try {
        SFMultiInfo* record = CurrentFrame();
        // A frame from the window that is not a film image has nothing to measure.
        CFImage* frame = CurrentFilmFrame();
        if (!record || !frame)
            return noErr;
        SetMultiScanFlow(false);
        info = GammaInfo{};
        UInt16 *r = nullptr, *g = nullptr, *b = nullptr;
        frame->GetToneCurve(&r, &g, &b);
        info.firstGamma[0] = r, info.firstGamma[1] = g, info.firstGamma[2] = b;
        frame->GetSTADGamma(&r, &g, &b);
        info.secondGamma[0] = r, info.secondGamma[1] = g, info.secondGamma[2] = b;
        for (int i = 0; i < 4; ++i)
            info.monitorGamma[i] = record->monitorGamma[i];
        const Rect selection = FrameSelection(*frame);
        UInt16* buffer = iop ? iop->GetDownloadFirstGammaBuffer() : nullptr;
        // The throw lands in the handler below, so a missing buffer or scanner is shown to the
        // user and returned as paramErr. Past this line iop is also known to be non-null, since
        // the buffer came from it.
        if (!buffer || !mScanner)
            throw LException(paramErr);
        tagsAgData gain{};
        bool measured = false;
        // Stored gain is used only with the user interface shown, in a multi-crop with mMultiCrop
        // equal to 1 and the capability set. If LoadAGData fails or yields no image, measured
        // stays false and the frame is measured below.
        if (!UIOff() && mMultiCrop == 1 && caps::U32(kSavedAutoGain) != 0) {
            CFImage* saved = nullptr;
            if (CLumivastUI::LoadAGData(frame, nullptr, &saved) == noErr && saved) {
                std::unique_ptr<CFImage> held(saved);
                if (auto* film = dynamic_cast<CFIop*>(iop))
                    film->SetFilmScanInfo(nullptr);
                e = held->LivePreview(Rect{0, 0, 0, 0}, buffer);
                held->GetAGData(gain);
                measured = true;
            }
        }
        if (!measured) {
            // The scan info must be set before LivePreview runs: it carries the device resolutions
            // worked out for this frame and a depth of 16 or 8 bits taken from the scan colour
            // mode.
            UInt32 x = 0, y = 0;
            GetRealScanResolution(x, y, frame->GetScale(), frame->GetInputResolution(), frame);
            const long bits = Is16bitMode(GetScanColorMode()) ? 16 : 8;
            CFImage::SetFilmScanInfo(long(x), long(y), bits, nullptr);
            e = frame->LivePreview(selection, buffer);
            frame->GetAGData(gain);
        }
        mScanner->SetDownload1stGamma(buffer, buffer + kGammaEntries, buffer + 2 * kGammaEntries);
        mScanner->SetDownloadAGData(&gain);
        // The setter is called on both branches, with null when the option does not apply, so a
        // value passed for an earlier frame is replaced.
        if (caps::U32(kDeroD) != 0 && IsColorMode(ColorMode()) && caps::U32(kColorSetting) == 0)
            mScanner->SetDeroD(frame->GetDERODInfo());
        else
            mScanner->SetDeroD(nullptr);
        mScanner->SetVuvuR(EVuvuR(caps::U32(kVuvuR)));
        // Bit 2 of the image state overrides the frame's own value with 0.
        mScanner->SetMirel((frame->GetImageState() & 2) ? EBackLight(0) : frame->GetMirel());
    } catch (const LException& x) {
        e = SInt16(x.GetErrorCode());
        ShowMessage(e, nullptr, false, true);
    } catch (const std::bad_alloc&) {
        e = memFullErr;
        ShowMessage(e, nullptr, false, true);
    }
    return e;
}

// Returns kNothingFound when there is no current record or its image is null, before any
// capability is touched. The order below matters: scale and input resolution first, then the
// resolutions, then the area computed from both.
SInt16 CFMultiMode::SetImageCaps(TRect<UInt32>* area, unsigned char* setGamma)
{
    if (!FilmPath())
        return CMultiMode::SetImageCaps(area, setGamma);
    if (IsIndexMode())
        return IndexImageCaps(area, setGamma);
    if (setGamma)
        *setGamma = 1;
    CImage* frame = CurrentFrame() ? CurrentFrame()->image : nullptr;
    if (!frame)
        return kNothingFound;
    caps::SetRaw(ICAP_ORIENTATION, UInt32(frame->GetRotate()));
    caps::SetRaw(kNegaPosi, frame->GetNegaPosi() ? 1 : 0);
    caps::SetRaw(kMirror, frame->GetMirror() ? 1 : 0);
    caps::SetRaw(kFilterDescreen, 0);
    // A run with the user interface but without a multi-crop takes fixed settings here instead of
    // whatever the capabilities held: unsharp on, the other options off.
    if (!mMultiCrop && !UIOff()) {
        caps::SetRaw(kFilterUnsharp, kFilterUnsharpOn);
        caps::SetRaw(kRemoveDust, UInt32(kVoraOff));
        caps::SetRaw(kDeroD, 0);
        caps::SetRaw(kVuvuR, 0);
        caps::SetRaw(kBackLight, 0);
    }
    // The frame's enlargement travels in kScale as a percentage, so the standard scaling
    // capability stays at 1.
    caps::SetFloat(ICAP_XSCALING, 1.0f);
    caps::SetRaw(kScale, frame->GetScale());
    // Outside a multi-crop the 0 tells GetMultiScanArea to keep the frame's own scale.
    caps::SetRaw(kInputResolution, mMultiCrop ? frame->GetInputResolution() : 0);
    // The document type is worked out from the frame image at its own resolution and given to the
    // scan thread. Black and white scans and runs without unsharp skip this.
    if (ColorMode() != kColorModeBlackWhite && caps::U32(kFilterUnsharp) != 0) {
        const UInt16 type = frame->GetDocumentType(SInt16(frame->GetResolution()), FrameSelection(*frame), nullptr);
        mUseCorrectedFile = 0;
        if (CScanThread* thread = mScanner ? mScanner->GetScanThread() : nullptr) {
            thread->SetDocmenType(type);
            thread->SetUSMRmsFlag(false);
        }
    }
    GetMultiScanRes(mXResolution, mYResolution, mResolution);
    if (area)
        GetMultiScanArea(*area, &mCorrectedWidth, &mCorrectedHeight);
    return noErr;
}

// The origin comes from the frame's selection, the size from the record's output width and height.
// For example, with an input resolution of 300 and mXResolution 600 the scale is 0.5, so a
// converted left of 240 becomes 120; a record width of 500 pixels at 200 percent gives 1000, hence
// right is 1120 and the reported width 1000.
SInt16 CFMultiMode::GetMultiScanArea(TRect<UInt32>& area, UInt32* width, UInt32* height)
{
    if (!FilmPath())
        return CMultiMode::GetMultiScanArea(area, width, height);
    SFMultiInfo* record = CurrentFrame();
    CImage* frame = record ? record->image : nullptr;
    TRect<double> r;
    if (frame) {
        r = frame->GetSelectInfo();
        // An empty or inverted selection means the whole frame.
        if (!(r.right > r.left) || !(r.bottom > r.top)) {
            const Rect& b = frame->GetBounds();
            r.SetRect(b.left, b.top, b.right, b.bottom);
        }
        const auto from = SInt16(frame->GetResolution());
        TRect<double> converted;
        GetContrastBounds<double>(from, from, r, SInt16(mXResolution), SInt16(mYResolution), converted);
        r = converted;
    }
    double scale = frame ? double(frame->GetScale()) / 100.0 : 1.0;
    double w = 0, h = 0;
    if (record) {
        if (IsUIOnThumbnailScanMode()) {
            CLumivastUI::CalcPrintSize(record->width, record->height, CImageValue::kPixels, w, h, frame->GetScale(),
                                       frame);
        } else {
            w = record->width.GetValue(CImageValue::kPixels, -1, true) * scale;
            h = record->height.GetValue(CImageValue::kPixels, -1, true) * scale;
        }
    }
    w = Rounded(w), h = Rounded(h);
    // From here scale serves only the origin, because w and h are already final. The test keeps
    // the frame's scale when no input resolution is set and avoids dividing by zero.
    if (const UInt32 input = caps::U32(kInputResolution); input != 0 && mXResolution != 0)
        scale = double(input) / double(mXResolution);
    const double top = Rounded(r.top * scale), left = Rounded(r.left * scale);
    area.top = ToU32(top);
    area.left = ToU32(left);
    area.bottom = ToU32(top + h);
    area.right = ToU32(left + w);
    if (width)
        *width = area.right - area.left;
    if (height)
        *height = area.bottom - area.top;
    return noErr;
}

// The two resolutions stay 0 unless the cap applies. For example, 2400 dpi at 150 percent wants
// 3600: a cap of 3200 would be written to both, while a cap of 4800 would leave them at 0.
void CFMultiMode::MultiGetScanParam(SMultiScanParam& param)
{
    if (!FilmPath()) {
        CMultiMode::MultiGetScanParam(param);
        return;
    }
    if (IsIndexMode()) {
        IndexScanParam(param);
        return;
    }
    param.xResolution = 0;
    param.yResolution = 0;
    // The frames the user picked are scanned at most at the interactive cap.
    const SFMultiInfo* record = CurrentFrame();
    if (record && record->interactive) {
        const float x = caps::Float(ICAP_XRESOLUTION);
        // The product is formed in 64 bits so that a high resolution times a large percentage
        // cannot overflow, and a negative resolution counts as 0 before the unsigned conversion.
        const UInt64 wanted = UInt64(x > 0 ? x : 0) * caps::U32(kScale) / 100;
        const auto cap = UInt32(CScanner::GetDPI(EDefaultResMode(kInteractiveCapIndex), 0));
        if (wanted > cap)
            param.xResolution = param.yResolution = cap;
    }
    // 1 while more frames follow, 0 on the last one.
    if (SScanParam* request = param.scanParam)
        request->reserved = mCurrentFrame < GetMaxBlockNum() ? 1 : 0;
}
