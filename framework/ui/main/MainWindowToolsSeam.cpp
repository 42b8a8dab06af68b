// The preview tools and the film thumbnails until they are built: no image for the tools (W11,
// issue 74), cropping by the rule the control state needs, no fixed proportions, the zoomed
// area as the only default crop (the film size's crop comes with W12, issue 75) and no
// thumbnail pass.
#include "framework/ui/main/CLumivastUI.h"

#include "framework/twain/CCapMgr.h"
#include "framework/ui/main/CImageView.h"
#include "platform/twain/TWAIN.h"

CImage* CLumivastUI::GetImage(unsigned char) { return nullptr; }

__attribute__((weak)) void CLumivastUI::GetNormalDefaultCrop(TRect<double>& outCrop)
{
    outCrop = mZoomIn ? mZoomCrop : TRect<double>();
}

bool CLumivastUI::IsAvailableCropMode()
{
    if (!mImageView)
        return false;
    const bool film = CCapMgr::GetCapValue(ICAP_LIGHTPATH, kCapNoType) == 1;
    return !film || mImageView->GetImage() || mPreviewIncomplete;
}

bool CLumivastUI::IsRatioFixedMode() { return false; }

void CLumivastUI::OnThumbnailTool() {}
