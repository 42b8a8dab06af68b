// The output sizes put back to the language's defaults: every image view whose size is not one
// of its purpose's built-in ones (none, or one of the user's) starts again on the purpose's
// default size, the interface language's units, the default crop and fresh automatic tone.
#include "framework/ui/main/CLumivastUI.h"

#include "framework/engine/CMessageSender.h"
#include "framework/image/CImage.h"
#include "framework/twain/CCapMgr.h"
#include "framework/ui/main/CImageView.h"
#include "framework/ui/main/MainWindowState.h"
#include "framework/ui/pages/CAdvMain.h"
#include "framework/ui/pages/CAdvTone.h"
#include "framework/ui/pages/CPageAdvanced.h"
#include "framework/ui/pages/CSimItem.h"
#include "framework/ui/pages/InterfaceLanguage.h"
#include "framework/ui/pages/ValueLists.h"
#include "framework/ui/toolkit/UUIGuards.h"
#include "framework/ui/windows/CThumbnailListView.h"
#include "platform/powerplant/LPopupButton.h"
#include "platform/twain/TWAIN.h"

namespace {

// Walks the image views and puts each one that lacks a built-in size through the same steps:
// choose the default size item, reset units and dimensions, place the default crop, then renew the
// picture. The order matters, because scale and crop are worked out from the item and units set
// just before. The shared size menu and units control follow the main preview view alone. The
// picture is renewed either by a live preview message or by processing the image in place.
constexpr int32_t kMessageLivePreview = 2000;

// Whether the view's image keeps the size it has: a built-in size of its purpose.
bool HasBuiltInSize(CLumivastUI& inWindow, CImage* inImage, CPurposeItem* inPurpose)
{
    const COutputSizeItem* item = inWindow.GetOutputSizeItem(inImage, inPurpose);
    return item && !item->IsCustomItem();
}

}  // namespace

void CLumivastUI::LocalizeAdjustSetting()
{
    LPopupButton* outputMenu = GetOutputSizePopupMenuControl();
    CAdvMain* main = mPageAdvanced ? mPageAdvanced->GetAdvMain() : nullptr;
    CAdvTone* tone = mPageAdvanced ? mPageAdvanced->GetAdvTone() : nullptr;
    // The menu belongs to the current mode, but the work is done by the advanced main section, so
    // both are required.
    if (!outputMenu || outputMenu->GetValue() < 1 || !main)
        return;
    const UInt32 units = IsEnglishInterface() ? 0 : 1;
    const SInt32 viewCount = GetImageViewCount();
    for (SInt32 i = 1; i <= viewCount; ++i) {
        CImageView* view = GetIndImageView(i);
        CImage* image = view ? view->GetImage() : nullptr;
        // The purpose is fetched with its custom sizes, so a user's size can be found and
        // recognised as custom.
        CPurposeItem* purpose = image ? GetPurposeItem(image, 1) : nullptr;
        if (!purpose || HasBuiltInSize(*this, image, purpose))
            continue;
        const bool preview = view == mImageView;
        auto* item = dynamic_cast<COutputSizeItem*>(purpose->FindSubItem(kDefaultOutputSizeItemID));
        if (!item)
            continue;
        main->SetCurrentItemID(purpose->GetItemID(), item->GetItemID(), image);
        if (preview) {
            // The guard covers both calls, so the menu is changed here without its listeners
            // taking it for a choice by the user.
            StStopBroadcaster quiet(outputMenu);
            outputMenu->SetValue(FindItemFromSimID(outputMenu, item->GetItemID()));
            main->OnUnits(sUnitsItems.GetIndex(units));
        }
        image->SetUnits(units);
        // Dimensions and swap state are cleared before ScaleAdjust, so that it does not start from
        // those of the size being replaced.
        image->ResetOutputItemWH();
        item->ResetSwapWH();
        ResetSavedSwapMode();
        main->ScaleAdjust(image, 0);

        TRect<double> crop;
        GetNormalDefaultCrop(crop);
        {
            StStopBroadcaster quiet(view);
            main->SetCrop(item, crop, 1, view, 0);
            image->SetSelectInfo(crop);
            SThumbnail first;
            // While zoomed in, the first entry of the zoom list takes the same crop and selection;
            // otherwise it would keep the old area beside a view that shows the new one.
            if (mZoomIn && mZoomThumbnailList && mZoomThumbnailList->GetThumbnailInfo(1, first)) {
                if (first.view)
                    main->SetCrop(item, crop, 1, first.view, 0);
                if (first.image)
                    first.image->SetSelectInfo(crop);
            }
            if (image == mPreviewImage)
                main->ResetSavedCrop();
        }

        const bool heldOff = tone && tone->AutoToneDisabled();
        // A light path of 1 is transmissive in TWAIN. With no stored film value and no zoom, a
        // live preview message is sent; every other case processes the image the view already has.
        if (Cap(ICAP_LIGHTPATH) == 1 && Cap(kCapFilmAGStored) == 0 && !mZoomIn) {
            // The high half is 1 and the low half tells whether automatic tone is disabled:
            // 0x10001 if it is, 0x10000 if not. The view travels as the second parameter.
            const uintptr_t flags = (uintptr_t(1) << 16) | (heldOff ? 1 : 0);
            if (CMessageSender* sender = CMessageSender::GetCurrentSender())
                sender->SendMessage(nullptr, kMessageLivePreview, flags, reinterpret_cast<uintptr_t>(view));
            else
                main->HandleMessage(kMessageLivePreview, flags, reinterpret_cast<uintptr_t>(view));
        } else {
            const bool reprocess = Cap(kCapDeroD) != 0 || image->GetMirel() != kBackLightOff;
            main->ApplyStadProcessing(heldOff ? 1 : 0, view, reprocess ? 1 : 0, 0);
            if (tone)
                tone->UpdateHistogram(0);
            view->Refresh();
        }
    }
}
