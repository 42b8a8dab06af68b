// The preview tools, the zoomed preview and the rulers' pointer until they are built (issue 74,
// W11; issue 75, W12): the tools act on the preview image in the preview view; cropping is
// offered with a view (on film with an image or an interrupted preview); the view's tool state
// follows the tool asked for; a changed crop goes to the advanced page's main section; the
// rulers follow the pointer; the rotation, the mirror, the negative, the automatic crop and the
// clear do nothing; the zoomed area is the only default crop. A reset of the preview area is a
// paper-size change. No item fixes the proportions.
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

__attribute__((weak)) void CLumivastUI::GetNormalDefaultCrop(TRect<double>& outCrop)
{
    outCrop = mZoomIn ? mZoomCrop : TRect<double>();
}

// ---- Zoom preview, reset, undo and clear.

void CLumivastUI::GetCropAfterUndoZoom(TRect<double>& outCrop)
{
    if (mImageView)
        mImageView->GetCropRect(outCrop);
}

void CLumivastUI::ResetPreviewArea(unsigned char inResetTone, unsigned char inResetThreshold, unsigned char inKeepArea)
{
    SetPaperSize(inResetTone, inResetThreshold, inKeepArea, 0);
}

bool CLumivastUI::IsRatioFixedMode() { return false; }
