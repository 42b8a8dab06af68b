// What the paper-size change reaches of the preview flow until it is built (W04, issue 67): the
// preview image leaves the view, the scanner and the tone section and is deleted; and of the
// preview cache (W14, issue 77): no cache file is written yet, so there is none to delete.
// Weak, so the real definitions replace these as soon as they are linked (and this file goes).
#include "framework/ui/main/CLumivastUI.h"

#include "framework/engine/CScanner.h"
#include "framework/image/CImage.h"
#include "framework/ui/main/CImageView.h"
#include "framework/ui/pages/CAdvTone.h"
#include "framework/ui/pages/CPageAdvanced.h"

#define NEIGHBOUR_SEAM __attribute__((weak))

NEIGHBOUR_SEAM void CLumivastUI::DeletePreview()
{
    mZoomIn = 0;
    mLinesShown = 0;
    if (mScanner) {
        CImage* current = nullptr;
        mScanner->GetPreviewImage(&current);
        if (current == mPreviewImage)
            mScanner->SetPreviewImage(nullptr);
    }
    if (mImageView)
        mImageView->SetImage(nullptr);
    if (CAdvTone* tone = mPageAdvanced ? mPageAdvanced->GetAdvTone() : nullptr)
        tone->SetTargetImage(nullptr, nullptr);
    delete mPreviewImage;
    mPreviewImage = nullptr;
    mBlankZoomPreview = 0;
}

NEIGHBOUR_SEAM void CLumivastUI::DeletePreviewImage(UInt32) {}
