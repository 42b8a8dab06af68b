// The thumbnail pages until they are built: there are none.
#include "framework/ui/windows/CThumbnailListView.h"

// Behaves as a thumbnail list with nothing in it: the count is zero, look-ups fail and leave the
// caller's output arguments untouched, nothing is selected, and setting the focus mode has no
// effect.
SInt32 CThumbnailListView::GetImageCount() { return 0; }

bool CThumbnailListView::GetIndThumbnail(long, SThumbnail&, CThumbnailListView**) { return false; }

void CThumbnailListView::SetFocusOffMode(unsigned char) {}

bool CThumbnailListView::GetThumbnailInfo(long, SThumbnail&) const { return false; }

bool CThumbnailListView::GetFocusedThumbnail(SThumbnail&, CThumbnailListView**) { return false; }

bool CThumbnailListView::IsSelect(long) { return false; }

bool CThumbnailListView::IsNonSelected() { return true; }

bool CThumbnailListView::GetImageValue(CImageValue&, CImageValue&, long) { return false; }
