// What the scanning window's preview and scan ask of the advanced page's crop work until it is
// built (W08, issue 71; PagesSeam.cpp holds the rest of the section's stand-in). A crop change
// and a resolution change keep the input size of the last crop (the whole preview when there is
// none) at the output resolution; nothing prints it; the saved crop is kept and an output is
// sized as the free size does; the live preview, the automatic tone and the multiple crop do
// nothing. The calibration never runs.
#include "framework/engine/ResolutionUnits.h"
#include "framework/twain/CCapMgr.h"
#include "framework/twain/CapHandlers.h"
#include "framework/twain/ScanParams.h"
#include "framework/ui/main/CLumivastUI.h"
#include "framework/ui/pages/CAdvImage.h"
#include "framework/ui/pages/CAdvMain.h"
#include "framework/ui/pages/CPageAdvanced.h"
#include "framework/ui/toolkit/CImageValue.h"
#include "platform/twain/TWAIN.h"

namespace {

TRect<double> sCrop;        // of the last crop change, in pixels of the preview

UInt32 SectionCap(UInt32 inID) { return UInt32(CCapMgr::GetCapValue(inID, kCapNoType)); }

}  // namespace

namespace {

// The input size of the last crop (the whole preview when there is none) at the output resolution.
void KeepCropSize(CAdvMain* inMain)
{
    CLumivastUI* window = CPageAdvanced::sMainUI;
    TRect<double> crop = sCrop;
    if (window && crop.IsEmpty())
        crop = window->GetPreviewScanRect();
    const double previewDPI = window ? double(window->GetPreviewDPI()) : 67.0;
    const UInt32 output = UInt32(CCapMgr::GetCapValue(ICAP_XRESOLUTION, TWTY_UINT32));
    // Inches: pixels at the preview resolution (0 the basic system) to one dot per inch.
    const auto inches = [&](double inPixels) { return crop.IsEmpty() ? 0.0 : ConvertRes_<double>(inPixels, previewDPI, 1.0); };
    inMain->SetImageValue(CImageValue(inches(crop.right - crop.left), output, CImageValue::kInches),
                          CImageValue(inches(crop.bottom - crop.top), output, CImageValue::kInches), 0);
}

}  // namespace

void CAdvMain::OnCropChanged(const TRect<double>* inCrop)
{
    sCrop = inCrop ? *inCrop : TRect<double>();
    KeepCropSize(this);
}

void CAdvMain::SetAdjustResolutionCrop(CImageValue& ioWidth, CImageValue& ioHeight, CImage*)
{
    KeepCropSize(this);
    GetImageValue(ioWidth, ioHeight, 0);
}

void CAdvMain::DrawCropSize(const CImageValue&, const CImageValue&) {}

UInt64 CAdvMain::GetCurrentImageSize(const CImageValue& inWidth, const CImageValue& inHeight, unsigned long inScale,
                                     CImage*)
{
    const double scale = double(inScale ? UInt32(inScale) : SectionCap(0x801C)) / 100.0;
    const double w = inWidth.GetPx(0, true) * scale, h = inHeight.GetPx(0, true) * scale;
    return scanparams::EstimatedBytes(EColorMode(SectionCap(kCapColorModeId)), UInt64(w > 0 ? w : 0), UInt64(h > 0 ? h : 0));
}

void CAdvMain::SetSavedCrop(const TRect<double>& inCrop) { mSavedCrop = inCrop; }

bool CAdvMain::IsRemovableCropMode(COutputSizeItem* inItem)
{
    const bool film = SectionCap(ICAP_LIGHTPATH) == 1, thumbnails = film && SectionCap(0x806D) != 0;
    CLumivastUI* window = CPageAdvanced::sMainUI;
    if ((window && window->IsZoomInMode() && !thumbnails) || (film && !thumbnails))
        return false;
    return inItem == nullptr;
}

void CAdvMain::ExecuteLivePreview() {}
void CAdvMain::ApplyLivePreviewAllImage() {}

bool CAdvImage::IsCalibrating() { return false; }
void CAdvImage::EndCalibration() {}
