// The aspect ratios the settings file kept for the image views, given back to them.
#include "framework/ui/main/AspectStatus.h"
#include "framework/ui/main/CImageView.h"
#include "framework/ui/main/CLumivastUI.h"

#include "framework/twain/CCapMgr.h"
#include "framework/ui/pages/CAdvMain.h"
#include "framework/ui/pages/CPageAdvanced.h"
#include "framework/ui/windows/CThumbnailListView.h"
#include "platform/twain/TWAIN.h"

namespace {

constexpr UInt32 kCapThumbnailMode = 0x806D;
constexpr int kImageViewEntries = 12;

bool ThumbnailMode()
{
    // The thumbnail capability counts for nothing unless the light path is 1.
    return CCapMgr::GetCapValue(ICAP_LIGHTPATH, kCapNoType) == 1 && CCapMgr::GetCapValue(kCapThumbnailMode, kCapNoType) != 0;
}

}  // namespace

void CLumivastUI::ApllyKeepAspectRatio(SAspectStatus* inStatus)
{
    if (!inStatus)
        return;
    CAdvMain* main = mPageAdvanced ? mPageAdvanced->GetAdvMain() : nullptr;
    CImageView* target = mImageView;
    auto apply = [&](CImageView* view, const SAspectStatus& entry) {
        // An entry not marked as set leaves its view's ratio as it is.
        if (!view || !entry.set)
            return;
        // Of the views given a ratio, only the window's own preview view also sets the advanced
        // page's icon.
        if (view == target && main)
            main->SettingKeepProIcon(entry.set);
        view->SetDimensionsRatio(entry.rotatedRatio, entry.ratio);
    };
    // The film frames' views in thumbnail mode, else the one preview view.
    if (ThumbnailMode()) {
        const SInt32 count = CThumbnailListView::GetImageCount();
        // Frames count from 1 and entries from 0: frame 3 takes inStatus[2], and frames past the
        // twelfth keep the ratio they have.
        for (SInt32 i = 1; i <= count && i <= kImageViewEntries; ++i) {
            SThumbnail thumbnail;
            if (CThumbnailListView::GetIndThumbnail(i, thumbnail, nullptr))
                apply(thumbnail.view, inStatus[i - 1]);
        }
    } else {
        apply(mImageView, inStatus[0]);
    }
    // The zoom list's first thumbnail takes the last entry in either mode, so with such a list the
    // caller's array must hold all kAspectEntryCount entries.
    if (mZoomThumbnailList) {
        SThumbnail first;
        if (mZoomThumbnailList->GetThumbnailInfo(1, first))
            apply(first.view, inStatus[kAspectEntryCount - 1]);
    }
}
