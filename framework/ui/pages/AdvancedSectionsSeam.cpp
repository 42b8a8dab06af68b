// What the scanning window's preview and scan ask of the advanced page's sections until they
// are built. The main section keeps the input size of the last crop (the whole preview when
// there is none) as pixels at the output resolution, prints nothing, keeps the saved crop, and
// sizes an output as the free size does; the live preview, the automatic tone and the multiple
// crop do nothing. The tone section's curves are the default tone (the parameter database's
// record), its monitor gamma that of the default tone record; it keeps its target. The
// calibration never runs. The tone section's definitions are weak: a test's own double of it
// replaces them.
#include "framework/engine/CParamDB.h"
#include "framework/engine/ResolutionUnits.h"
#include "framework/engine/ValueUtils.h"
#include "framework/image/UImage.h"
#include "framework/image/CImage.h"
#include "framework/twain/CCapMgr.h"
#include "framework/twain/CapHandlers.h"
#include "framework/twain/ScanParams.h"
#include "framework/ui/main/CImageView.h"
#include "framework/ui/main/CLumivastUI.h"
#include "framework/ui/pages/CAdvImage.h"
#include "framework/ui/pages/CAdvMain.h"
#include "framework/ui/pages/CAdvTone.h"
#include "framework/ui/pages/CPageAdvanced.h"
#include "framework/ui/toolkit/CImageValue.h"
#include "platform/twain/TWAIN.h"

#include <vector>

#define NEIGHBOUR_SEAM __attribute__((weak))

namespace {

TRect<double> sCrop;        // of the last crop change, in pixels of the preview
TRect<double> sSavedCrop;
CImage* sToneImage = nullptr;
CImageView* sToneView = nullptr;
int sAutoToneHeld = 0;

UInt32 Cap(UInt32 inID) { return UInt32(CCapMgr::GetCapValue(inID, kCapNoType)); }

}  // namespace

void CAdvMain::OnCropChanged(const TRect<double>* inCrop) { sCrop = inCrop ? *inCrop : TRect<double>(); }

void CAdvMain::GetImageValue(CImageValue& outWidth, CImageValue& outHeight, long)
{
    CLumivastUI* window = CPageAdvanced::sMainUI;
    TRect<double> crop = sCrop;
    if (window && crop.IsEmpty())
        crop = window->GetPreviewScanRect();
    const double previewDPI = window ? double(window->GetPreviewDPI()) : 67.0;
    const UInt32 output = UInt32(CCapMgr::GetCapValue(ICAP_XRESOLUTION, TWTY_UINT32));
    // Inches: pixels at the preview resolution (0 the basic system) to one dot per inch.
    const auto inches = [&](double inPixels) { return crop.IsEmpty() ? 0.0 : ConvertRes_<double>(inPixels, previewDPI, 1.0); };
    outWidth = CImageValue(inches(crop.right - crop.left), output, CImageValue::kInches);
    outHeight = CImageValue(inches(crop.bottom - crop.top), output, CImageValue::kInches);
}

void CAdvMain::DrawCropSize(const CImageValue&, const CImageValue&) {}

UInt64 CAdvMain::GetCurrentImageSize(const CImageValue& inWidth, const CImageValue& inHeight, unsigned long inScale,
                                     CImage*)
{
    const double scale = double(inScale ? UInt32(inScale) : Cap(0x801C)) / 100.0;
    const double w = inWidth.GetPx(0, true) * scale, h = inHeight.GetPx(0, true) * scale;
    return scanparams::EstimatedBytes(EColorMode(Cap(kCapColorModeId)), UInt64(w > 0 ? w : 0), UInt64(h > 0 ? h : 0));
}

void CAdvMain::SetSavedCrop(const TRect<double>& inCrop) { sSavedCrop = inCrop; }

bool CAdvMain::IsRemovableCropMode(COutputSizeItem* inItem)
{
    const bool film = Cap(ICAP_LIGHTPATH) == 1, thumbnails = film && Cap(0x806D) != 0;
    CLumivastUI* window = CPageAdvanced::sMainUI;
    if ((window && window->IsZoomInMode() && !thumbnails) || (film && !thumbnails))
        return false;
    return inItem == nullptr;
}

void CAdvMain::OnScaleArrow(long inValue, unsigned char, unsigned char)
{
    CCapMgr::SetCapValue(0x801C, CapValue(UInt32(inValue)), kCapNoType);
}

void CAdvMain::ApplyStadProcessing(unsigned char, CImageView*, unsigned char, unsigned char) {}
void CAdvMain::ExecuteLivePreview() {}
void CAdvMain::ApplyLivePreviewAllImage() {}
void CAdvMain::OnResetMultipleCrop() {}

NEIGHBOUR_SEAM CAdvTone::CAdvTone(CPageAdvanced*) {}
NEIGHBOUR_SEAM CAdvTone::~CAdvTone()
{
    sToneImage = nullptr;
    sToneView = nullptr;
}
NEIGHBOUR_SEAM void CAdvTone::ListenToMessage(MessageT, void*) {}

NEIGHBOUR_SEAM void CAdvTone::SetTargetImage(CImage* inImage, CImageView* inView)
{
    sToneImage = inImage;
    sToneView = inView;
}

NEIGHBOUR_SEAM CImage* CAdvTone::GetTargetImage(CImage** outImage, CImageView** outView)
{
    CImage* image = sToneImage ? sToneImage : sToneView ? sToneView->GetImage() : nullptr;
    if (outImage)
        *outImage = image;
    if (outView)
        *outView = sToneView;
    return image;
}

NEIGHBOUR_SEAM void CAdvTone::GetToneCurve16(UInt16** r, UInt16** g, UInt16** b, UInt16** r2, UInt16** g2, UInt16** b2)
{
    // The default tone: the parameter database's tone record for the light path (as a scan
    // without the interface makes it), the same curve for the three channels.
    static std::vector<UInt16> curve(kGammaEntries);
    MakeLinearCurve(curve.data(), int32_t(kGammaEntries));
    if (CParamDB* db = CParamDB::GetDB()) {
        SPDBHeader request{};
        request.id = SInt16(Cap(ICAP_LIGHTPATH));
        request.byteKey = UInt8(Cap(ICAP_AUTOBRIGHT));
        request.flags = kPDBToneRecord;
        if (void* record = db->GetData(request))
            UImage::GetDefaultToneCurve(curve.data(), curve.data(), curve.data(), record);
    }
    for (UInt16** main : {r, g, b})
        if (main)
            *main = curve.data();
    for (UInt16** secondary : {r2, g2, b2})
        if (secondary)
            *secondary = nullptr;
}

NEIGHBOUR_SEAM void CAdvTone::OnCalcToneCurve(bool) {}

NEIGHBOUR_SEAM void CAdvTone::GetMonitorGamma(double outGamma[4]) { CLumivastUI::GetInfoToMonitorGamma(outGamma, nullptr); }

NEIGHBOUR_SEAM void CAdvTone::UpdateHistogram(unsigned char) {}
NEIGHBOUR_SEAM void CAdvTone::ToneAllReset() {}

NEIGHBOUR_SEAM void CAdvTone::OnAutoToneReset() { CCapMgr::SetCapValue(0x801A, 0, kCapNoType); }

NEIGHBOUR_SEAM bool CAdvTone::AutoToneDisabled() const { return sAutoToneHeld > 0; }

NEIGHBOUR_SEAM TRect<double> CAdvTone::GetStadRect(CImageView* inView)
{
    TRect<double> crop;
    if (inView)
        inView->GetCropRect(crop);
    return crop;
}

StTargetImage::StTargetImage(CAdvTone* inTone, CImage* inImage, CImageView* inView) : mTone(inTone)
{
    if (!mTone)
        return;
    mTone->GetTargetImage(&mImage, &mView);
    mTone->SetTargetImage(inImage, inView);
}

StTargetImage::~StTargetImage()
{
    if (mTone)
        mTone->SetTargetImage(mImage, mView);
}

StDisableAutoTone::StDisableAutoTone(CAdvTone* inTone) : mTone(inTone)
{
    if (mTone)
        ++sAutoToneHeld;
}

StDisableAutoTone::~StDisableAutoTone()
{
    if (mTone)
        --sAutoToneHeld;
}

CAdvImage::CAdvImage(CPageAdvanced*) {}
CAdvImage::~CAdvImage() = default;
bool CAdvImage::IsCalibrating() { return false; }
void CAdvImage::EndCalibration() {}
