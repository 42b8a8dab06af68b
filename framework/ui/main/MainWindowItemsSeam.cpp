// What the window's item operations reach until it is built: the image views are the preview
// view alone and the multiple-photo wizard does not open (W12, issue 75; E04, issue 82).
#include "framework/ui/main/CLumivastUI.h"

#include "framework/ui/pages/CSimItem.h"

SInt32 CLumivastUI::GetImageViewCount() { return mImageView ? 1 : 0; }

CImageView* CLumivastUI::GetIndImageView(SInt32 inIndex) { return inIndex == 1 ? mImageView : nullptr; }

void CLumivastUI::DoMultiplePhoto() {}
