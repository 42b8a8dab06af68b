// What the window's item operations reach until it is built: the user's custom output sizes (W15,
// issue 78) are not read, so a purpose offers its built-in sizes only; the swap mode is
// remembered as the settings file will keep it (W10, issue 73); the image views are the preview
// view alone and the multiple-photo wizard does not open (W12, issue 75; E04, issue 82).
#include "framework/ui/main/CLumivastUI.h"

#include "framework/ui/pages/CSimItem.h"

void CLumivastUI::AppendCustomOutputSizeItem(CSimItem*) {}

UInt64 CLumivastUI::GetSavedSwapMode()
{
    if (const COutputSizeItem* item = GetOutputSizeItem(nullptr, nullptr)) {
        mSavedSwapMode[0] = item->GetItemID();
        mSavedSwapMode[1] = item->GetSwapMode();
    } else {
        ResetSavedSwapMode();
    }
    return UInt64(mSavedSwapMode[0]) | (UInt64(mSavedSwapMode[1]) << 32);
}

SInt32 CLumivastUI::GetImageViewCount() { return mImageView ? 1 : 0; }

CImageView* CLumivastUI::GetIndImageView(SInt32 inIndex) { return inIndex == 1 ? mImageView : nullptr; }

void CLumivastUI::DoMultiplePhoto() {}
