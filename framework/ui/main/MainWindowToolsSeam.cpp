// The preview tools, the zoomed preview, the rulers and the output-size items until they are
// built (issue 74, W11; issue 69, W06): the tools act on the preview image in the preview view;
// cropping is offered with a view (on film with an image or an interrupted preview); the view's
// tool state follows the tool asked for; a changed crop goes to the advanced page's main
// section; the rulers follow the pointer; the zoomed preview, the rotation, the mirror, the
// negative, the automatic crop and the clear do nothing. A reset of the preview area sets the
// flatbed preview to the whole glass at the preview resolution (on film the same, until the
// film types are built). No item fixes the proportions; every crop is the free size (output
// pixels = input pixels x scale / 100 at the output resolution).
#include "framework/ui/main/CLumivastUI.h"

#include "framework/ui/main/MainWindowCaps.h"

#include "framework/engine/CScanner.h"
#include "framework/engine/ResolutionUnits.h"
#include "framework/image/CImage.h"
#include "framework/twain/CCapMgr.h"
#include "framework/twain/CapHandlers.h"
#include "framework/twain/PaperSizes.h"
#include "framework/ui/main/CImageView.h"
#include "framework/ui/main/CPreviewFrame.h"
#include "framework/ui/main/CRuler.h"
#include "framework/ui/pages/CAdvMain.h"
#include "framework/ui/pages/CAdvTone.h"
#include "framework/ui/pages/CPageAdvanced.h"
#include "framework/ui/toolkit/CImageValue.h"
#include "framework/ui/toolkit/UUIGuards.h"
#include "framework/ui/windows/CThumbnailListView.h"
#include "platform/twain/TWAIN.h"

using namespace mainwindow;

// ---- Preview tools.

CImage* CLumivastUI::GetImage(unsigned char inMainOnly)
{
    if (ThumbnailMode() && !inMainOnly) {
        CImageView* view = GetImageView(0);
        return view ? view->GetImage() : nullptr;
    }
    return mPreviewImage;
}

CImageView* CLumivastUI::GetImageView(unsigned char inMainOnly)
{
    if (ThumbnailMode() && !inMainOnly) {
        SThumbnail focused;
        if (CThumbnailListView::GetFocusedThumbnail(focused, nullptr) && focused.view)
            return focused.view;
    }
    return mImageView;
}

bool CLumivastUI::IsFinalZoomMode(signed char inFlag)
{
    const bool zoomed = inFlag == -1 ? mZoomIn != 0 : inFlag != 0;
    return zoomed && Cap(ICAP_LIGHTPATH) == 1 && Cap(kCapThumbnails) == 0;
}

bool CLumivastUI::IsAvailableCropMode()
{
    if (!mImageView)
        return false;
    if (Cap(ICAP_LIGHTPATH) == 1)
        return GetImage(0) != nullptr || mPreviewIncomplete != 0;
    return true;
}

void CLumivastUI::SetViewState(EViewState inState)
{
    if (CImageView* view = GetImageView(0))
        view->SetViewState(inState);
}

void CLumivastUI::OnAutoCropTool() {}
void CLumivastUI::OnClear() {}
void CLumivastUI::OnMirrorTool() {}
void CLumivastUI::OnNegaPosiTool() {}
void CLumivastUI::OnRotateTool(bool) {}
void CLumivastUI::OnRulerTool(bool) {}
void CLumivastUI::AdjustRulers(bool) {}
void CLumivastUI::OnDoubleClick(Point*) {}

void CLumivastUI::OnCropChanged(const TRect<double>& inCrop)
{
    if (CAdvMain* main = mPageAdvanced ? mPageAdvanced->GetAdvMain() : nullptr)
        main->OnCropChanged(inCrop.IsEmpty() ? nullptr : &inCrop);
}

void CLumivastUI::OnCropChanging(const TRect<double>&) {}
void CLumivastUI::OnImageViewClick() {}
void CLumivastUI::OnNonRemovalClick() {}
void CLumivastUI::OnScrollImageView(SInt16, SInt16) {}

void CLumivastUI::OnTrackImageView(const Point& inPoint)
{
    for (CRuler* ruler : {mHRuler, mVRuler})
        if (ruler)
            ruler->SetMousePosition(inPoint);
}

void CLumivastUI::SetDefaultCrop(unsigned char) {}

// ---- Zoom preview, reset, undo and clear.

void CLumivastUI::OnZoomPreview() {}

void CLumivastUI::GetCropAfterUndoZoom(TRect<double>& outCrop)
{
    if (mImageView)
        mImageView->GetCropRect(outCrop);
}

void CLumivastUI::ResetPreviewArea(unsigned char inResetTone, unsigned char inResetThreshold, unsigned char inKeepArea)
{
    SetPaperSize(inResetTone, inResetThreshold, inKeepArea, 0);
}

// ---- Output-size items and the paper size.

void CLumivastUI::SetPaperSize(unsigned char, unsigned char, unsigned char inResetCrop, unsigned char)
{
    CAdvMain* main = mPageAdvanced ? mPageAdvanced->GetAdvMain() : nullptr;
    CAdvTone* tone = mPageAdvanced ? mPageAdvanced->GetAdvTone() : nullptr;
    if (tone)
        tone->SetTargetImage(nullptr, nullptr);
    if (GetImage(0) || mBlankZoomPreview)
        DeletePreview();
    TRect<double> crop;
    if (mImageView) {
        StStopBroadcaster quiet(mImageView);
        mImageView->SetImage(nullptr);
        mImageView->ResetZoom(false);
        mImageView->SetRotate(0);
        mImageView->SetMirror(0);
        if (inResetCrop) {
            mImageView->SetCropRect(TRect<double>(), false);
        } else {
            mImageView->GetCropRect(crop);
        }
    }
    CCapMgr::SetCapValue(ICAP_ORIENTATION, 0, kCapNoType);
    CCapMgr::SetCapValue(kCapMirror, 0, kCapNoType);
    CCapMgr::SetCapValue(kCapNegaPosi, 0, kCapNoType);
    const SPaperSize paper = LVPaperSize(UInt16(CCapMgr::GetCapValue(ICAP_SUPPORTEDSIZES, kCapNoType)));
    mZoomIn = 0;
    mPreviewDPI = UInt32(CScanner::GetDPI(0, 0));
    if (mScanner)
        mScanner->GetPreScanDPI(mPreviewDPI, -1, 0);
    const double paperDPI = double(CScanner::GetDPI(11, 0));
    mPreviewArea = TRect<double>(0, 0, ConvertRes_<double>(double(paper.width), paperDPI, double(mPreviewDPI)),
                                 ConvertRes_<double>(double(paper.height), paperDPI, double(mPreviewDPI)));
    if (mImageView)
        mImageView->SetImageFrame(mPreviewArea);
    CalcFrameRect(0);
    AdjustRulers(false);
    if (main) {
        main->OnScaleArrow(100, 1, 0);
        main->OnCropChanged(crop.IsEmpty() ? nullptr : &crop);
    }
    if (mPreviewFrame)
        mPreviewFrame->Refresh();
}

void CLumivastUI::CalcPrintSize(const CImageValue& inWidth, const CImageValue& inHeight, UInt32 inUnits,
                                double& outWidth, double& outHeight, UInt32 inScale, CImage* inImage)
{
    const double scale = double(inScale ? inScale : inImage ? inImage->GetScale() : Cap(kCapScale)) / 100.0;
    const UInt32 output = GetOutputResolution(inImage);
    CImageValue width, height;
    CImageValue::MakeValue(inWidth.in * scale, double(output), CImageValue::kInches, width);
    CImageValue::MakeValue(inHeight.in * scale, double(output), CImageValue::kInches, height);
    outWidth = width.GetValue(inUnits, -1, false);
    outHeight = height.GetValue(inUnits, -1, false);
}

UInt32 CLumivastUI::GetOutputResolution(CImage*)
{
    return UInt32(CCapMgr::GetCapValue(ICAP_XRESOLUTION, TWTY_UINT32));
}

void CLumivastUI::CalcItemCropSize(CImage* inImage, double& outWidth, double& outHeight)
{
    outWidth = outHeight = 0;
    if (!inImage)
        return;
    const double output = double(GetOutputResolution(inImage)), scale = double(inImage->GetScale()) / 100.0;
    outWidth = ConvertRes_<double>(inImage->GetWidth(), double(inImage->GetResolution()), output) * scale;
    outHeight = ConvertRes_<double>(inImage->GetHeight(), double(inImage->GetResolution()), output) * scale;
}

bool CLumivastUI::IsFreeItem(CImage*) { return true; }
bool CLumivastUI::IsRatioFixedMode() { return false; }
void CLumivastUI::SetDefalutItemID(CImage*) {}
void CLumivastUI::ResetPurposeItem() {}
