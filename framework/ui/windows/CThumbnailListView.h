// The pages of film-frame thumbnails: each page a view of cells holding a frame's image, its own
// image view and its check box. The class functions answer over every page.
#pragma once

#include "framework/ui/toolkit/CImageValue.h"
#include "platform/powerplant/LView.h"

class CImage;
class CImageView;

// One film-frame thumbnail.
struct SThumbnail {
    CImage* image = nullptr;
    CImageView* view = nullptr;
    SInt32 frame = 0;  // the frame number, from 1
};

class CThumbnailListView : public LView {
public:
    // The thumbnails over every page, numbered from 1 across the pages.
    static SInt32 GetImageCount();
    // The record and page of thumbnail n; false when there is none.
    static bool GetIndThumbnail(long inIndex, SThumbnail& outThumbnail, CThumbnailListView** outPage);
    // The record and page of the focused thumbnail; false when none is focused.
    static bool GetFocusedThumbnail(SThumbnail& outThumbnail, CThumbnailListView** outPage);
    // Whether thumbnail n is selected for the scan (its check box), and whether none is.
    static bool IsSelect(long inIndex);
    static bool IsNonSelected();
    // The input size of frame n (0: the focused one); false when there is no such frame.
    static bool GetImageValue(CImageValue& outWidth, CImageValue& outHeight, long inFrame);
    // With the mode on, a click on a thumbnail does not move the focus.
    static void SetFocusOffMode(unsigned char inMode);

    // The record of a cell of this page (from 1); false out of range.
    bool GetThumbnailInfo(long inCell, SThumbnail& outThumbnail) const;
};
