// Stands in for the main window's list of image views until film thumbnail mode is built: the
// one preview view, as outside that mode. Weak, so the real definitions replace these as soon
// as they are linked (and this file goes).
#include "framework/ui/main/CLumivastUI.h"

#define NEIGHBOUR_SEAM __attribute__((weak))

NEIGHBOUR_SEAM long CLumivastUI::GetImageViewCount() { return mImageView ? 1 : 0; }

NEIGHBOUR_SEAM CImageView* CLumivastUI::GetIndImageView(long inIndex) { return inIndex == 1 ? mImageView : nullptr; }
