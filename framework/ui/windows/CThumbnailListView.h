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
    // With the mode on, a click on a thumbnail does not move the focus.
    static void SetFocusOffMode(unsigned char inMode);

    // The record of a cell of this page (from 1); false out of range.
    bool GetThumbnailInfo(long inCell, SThumbnail& outThumbnail) const;
};
