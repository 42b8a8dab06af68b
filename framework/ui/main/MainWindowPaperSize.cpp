// A change of paper size on the glass: the preview the window holds no longer fits, so it goes
// with its cache files, and the view starts again on the new size at the preview resolution.
#include "framework/ui/main/CLumivastUI.h"

#include "framework/engine/CScanner.h"
#include "framework/engine/ResolutionUnits.h"
#include "framework/twain/CCapMgr.h"
#include "framework/twain/PaperSizes.h"
#include "framework/ui/main/CImageScroller.h"
#include "framework/ui/main/CImageView.h"
#include "framework/ui/main/MainWindowState.h"
#include "framework/ui/pages/CAdvMain.h"
#include "framework/ui/pages/CAdvTone.h"
#include "framework/ui/pages/CPageAdvanced.h"
#include "framework/ui/toolkit/UUIGuards.h"
#include "framework/ui/windows/CHalftoneWindow.h"
#include "platform/twain/TWAIN.h"

namespace {

// The size of a code in the page's lists (dots at 1600 dpi). A code the lists lack has no
// paper: the preview takes the whole glass, as a scan without a size would.
SDim32 PaperSizeOf(const CAdvMain* inMain, UInt16 inCode)
{
    // The two lists run in parallel: the position of a code in one is the position of its size in
    // the other. The position is tested against the sizes, since that is the list read from. Tried
    // in turn are the code itself, TWSS_NONE, and the fixed table behind LVPaperSize, which also
    // serves when there is no page.
    if (inMain) {
        const TItem<UInt16>& codes = *inMain->GetSupportedSizeItems();
        const TItem<SDim32>& sizes = *inMain->GetPaperSizeItems();
        SInt32 position = codes.GetIndex(inCode);
        if (!sizes.HasPosition(position))
            position = codes.GetIndex(TWSS_NONE);
        if (sizes.HasPosition(position))
            return sizes.GetValue(position);
    }
    const SPaperSize paper = LVPaperSize(inCode);
    return SDim32{SInt32(paper.width), SInt32(paper.height)};
}

}  // namespace

// The order matters: whatever refers to the old preview lets go or is reset first, then the
// capabilities return to a fresh view, and then the new area is worked out and handed to the view,
// the rulers and the page.
void CLumivastUI::SetPaperSize(unsigned char inResetTone, unsigned char inResetThreshold, unsigned char inResetCrop,
                               unsigned char inResetOutput)
{
    CAdvMain* main = mPageAdvanced ? mPageAdvanced->GetAdvMain() : nullptr;
    CAdvTone* tone = mPageAdvanced ? mPageAdvanced->GetAdvTone() : nullptr;
    // The tone page must drop its target before the preview images are deleted below, or it would
    // go on pointing at one of them.
    if (tone)
        tone->SetTargetImage(nullptr, nullptr);
    if (GetImage(0) || mPreviewImage || mBlankZoomPreview) {
        DeletePreview();
        DeletePreviewImage(0);
        DeletePreviewImage(1);
    }
    if (mImageView) {
        mImageView->SetImage(nullptr);
        mImageView->ResetZoom(false);
        {
            // The rotation returns to 0 without the view's listeners being told, so none of them
            // acts on it as a turn.
            StStopBroadcaster quiet(mImageView);
            mImageView->SetRotate(0);
        }
        mImageView->SetMirror(0);
    }
    if (main) {
        if (inResetCrop && IsFreeItem(nullptr))
            main->OnKeepProportions(0, 1, nullptr);
        main->OnResetMultipleCrop();
    }

    // Stays empty when the crop is reset or when there is no page to have saved one. The same
    // value is reported to the page near the end.
    TRect<double> crop;
    if (inResetCrop) {
        if (mImageView)
            mImageView->SetCropRect(crop, false);
        if (main)
            main->ResetSavedCrop();
    } else {
        if (main)
            crop = main->GetSavedCrop();
        if (mImageView) {
            // Putting back a saved crop is not a new choice by the user, so it is not broadcast.
            StStopBroadcaster quiet(mImageView);
            mImageView->SetCropRect(crop, false);
        }
    }
    if (tone) {
        tone->UpdateHistogram(0);
        if (inResetTone)
            tone->OnAllReset();
    }
    // The threshold goes back to its default only when the tone is reset as well; inResetThreshold
    // alone changes nothing.
    if (inResetThreshold && inResetTone) {
        const auto threshold = UInt32(CCapMgr::GetCapDefaultValue(ICAP_THRESHOLD, TWTY_UINT32));
        CCapMgr::SetCapValue(ICAP_THRESHOLD, threshold, TWTY_UINT32);
        if (mHalftoneWindow)
            mHalftoneWindow->SetThreshold(threshold, false);
    }
    CCapMgr::SetCapValue(ICAP_ORIENTATION, 0, kCapNoType);
    CCapMgr::SetCapValue(kCapMirror, 0, kCapNoType);
    CCapMgr::SetCapValue(kCapNegaPosi, 0, kCapNoType);

    const SDim32 paper = PaperSizeOf(main, UInt16(Cap(ICAP_SUPPORTEDSIZES)));
    mZoomIn = 0;
    // The resolution asked for is passed by reference and the scanner may change it, so previewDPI
    // below must be read after this.
    mPreviewDPI = UInt32(CScanner::GetDPI(0, 0));
    if (mScanner)
        mScanner->GetPreScanDPI(mPreviewDPI, -1, 0);
    const double paperDPI = double(CScanner::GetDPI(11, 0)), previewDPI = double(mPreviewDPI);
    // If the paper is listed at 1600 dots per inch and the preview runs at 100, a width of 13600
    // becomes 850.
    mPreviewArea = TRect<double>(0, 0, ConvertRes_<double>(double(paper.width), paperDPI, previewDPI),
                                 ConvertRes_<double>(double(paper.height), paperDPI, previewDPI));
    if (mImageView)
        mImageView->SetImageFrame(mPreviewArea);
    // The frame and the rulers follow mPreviewArea, so they come after it is set.
    CalcFrameRect(0);
    AdjustRulers(false);
    if (main) {
        main->OnScaleArrow(100, 1, 0);
        // An empty crop is passed as null, not as a rectangle of no size.
        main->OnCropChanged(crop.IsEmpty() ? nullptr : &crop);
    }
    if (inResetOutput && main) {
        // The ratio is kept only if the preview crop type is 2 and the window is in fixed ratio
        // mode. DoPreview makes the same test on the glass before a normal preview.
        const UInt8 keepRatio = Cap(kCapPreviewCropType) == 2 && IsRatioFixedMode() ? 1 : 0;
        main->SetUnitsFlag(0xFF000008);
        ResetOutputSizeItem(keepRatio, 1, 0, keepRatio);
    }
    if (CImageScroller* scroller = mImageView ? mImageView->GetScroller() : nullptr)
        scroller->Refresh();
}
