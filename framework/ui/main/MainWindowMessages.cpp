// The scanning window's numbered deferred messages: image changes and re-previews, the toolbar
// redraw, the thumbnail check, the multiple-crop scan and its wait, the tone windows shown again,
// the preview's bands and the close of its progress dialog.
#include "framework/ui/main/CLumivastUI.h"

#include "framework/ui/main/MainWindowCaps.h"

#include "framework/engine/CMessageSender.h"
#include "framework/film/CMultiMode.h"
#include "framework/twain/CCapMgr.h"
#include "framework/twain/CIop.h"
#include "framework/ui/main/CImageView.h"
#include "framework/ui/pages/CAdvMain.h"
#include "framework/ui/pages/CPageAdvanced.h"
#include "framework/ui/windows/CToneWindow.h"

#include <memory>

using namespace mainwindow;

namespace {

// Maps message numbers to the window's methods and, for the longer jobs, sends or posts the
// message that carries on the work. A multiple-crop scan thus continues as a wait message that
// posts itself until the scan is over, and showing the window can lead to a delayed new preview.
// Without a current sender the direct work is still done, but no follow-up is queued. Unknown
// numbers are ignored.
constexpr uint32_t kPreviewAgainDelay = 10;

bool Queued(const CMessageSender& inSender, int32_t inMessage)
{
    return inSender.ContainsMessage(inMessage, nullptr, nullptr);
}

}  // namespace

void CLumivastUI::HandleMessage(int32_t message, uintptr_t param1, uintptr_t param2)
{
    CMessageSender* sender = CMessageSender::GetCurrentSender();
    switch (message) {
    case kMsgImageChanged:
    // The parameters are inverted: 0 means true, so a message with two zeros calls
    // OnImageChanged(true, true).
    case kMsgImageChangedQuiet: OnImageChanged(param1 == 0, param2 == 0); break;
    case kMsgPreviewAgain: OnPreview(0); break;
    case kMsgCheckBackLight:
        CheckMirelPrintSize();
        // The follow-up is held back while an image change or an advanced update is still queued.
        if (sender && !Queued(*sender, kMsgImageChanged) && !Queued(*sender, kMsgImageChangedQuiet) &&
            !Queued(*sender, kMsgAdvancedUpdate))
            sender->SendMessage(nullptr, kMsgBackLightChanged, 0, 0);
        break;
    case kMsgBackLightChanged: OnMirelImageChanged(); break;
    case kMsgRedrawToolbar:
        if (LPane* toolbar = FindPaneByID('Tool'))
            toolbar->Refresh();
        break;
    case kMsgThumbnailCheck: ForceThumbnailCheck(); break;
    case kMsgMultiCropScan: {
        if (!mImageView)
            break;
        // The record holds a bare pointer to these areas, so the unique_ptr has to outlive
        // ProcessCommand.
        auto areas = std::make_unique<TArray<SPoly>>();
        mImageView->GetPolyCrop(*areas);
        CImage* image = GetImage(false);
        SMultiCropParam record{mPreviewDPI, areas.get(), UInt8(image && image->GetSkipAdjustImageFlag() ? 1 : 0)};
        SetDisableUI(true);
        // A weak reference to mLife shows after the command whether the window still exists; past
        // that point no member may be touched until it has been tested.
        const std::weak_ptr<int> alive = mLife;
        ProcessCommand(kCmdMultiCrop, &record);
        // The run copies the areas; a client that closed the source meanwhile took the window.
        if (!alive.expired() && sender)
            sender->PostMessage(nullptr, kMsgMultiCropWait, 0, 0, 0);
        break;
    }
    case kMsgMultiCropWait:
        // Posting the message again, instead of looping here, returns control between checks. Once
        // the capability reads 0, the crops are reset if the view is still in multiple-crop mode.
        if (CCapMgr::GetCapValue(kCapMultiScan, kCapNoType) != 0) {
            if (sender)
                sender->PostMessage(nullptr, kMsgMultiCropWait, 0, 0, 0);
        } else if (mImageView && mImageView->GetMultiCropMode() && mPreviewImage && mPageAdvanced &&
                   mPageAdvanced->GetAdvMain()) {
            mPageAdvanced->GetAdvMain()->OnResetMultipleCrop();
        }
        break;
    case kMsgWindowShown:
        // The last tone window stands apart: a nonzero colour mode shows the others, zero shows
        // only the last. Either way a window appears only if it is latently visible.
        if (CCapMgr::GetCapValue(kCapColorModeId, kCapNoType) != 0) {
            for (SInt32 i = 0; i < kToneWindowCount - 1; ++i)
                if (mToneWindows[i] && mToneWindows[i]->GetLatentVisible())
                    mToneWindows[i]->Show();
        } else if (CToneWindow* threshold = mToneWindows[kToneWindowCount - 1];
                   threshold && threshold->GetLatentVisible()) {
            threshold->Show();
        }
        if (param1 != 0 && sender)
            sender->PostMessage(this, kMsgPreviewAgain, 0, 0, kPreviewAgainDelay);
        break;
    case kMessagePreviewBand:
        // Bands that arrive when no preview is being received are dropped.
        if (mReceivingPreview)
            ShowPreview(param1, param2);
        break;
    case kMsgCloseProgress:
        CloseProgressWindow();
        UpdatePort();
        break;
    default: break;
    }
}
