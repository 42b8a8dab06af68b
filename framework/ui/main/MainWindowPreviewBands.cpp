// A running preview: the bands the preview thread reports (message 10000) shown as they arrive,
// its progress, the user's cancel, and how it ends: complete, cut short by the device, cancelled
// (kept when enough rows came, else discarded), or failed (the source then closes).
#include "framework/ui/main/CLumivastUI.h"

#include "framework/ui/main/MainWindowCaps.h"

#include "framework/engine/CMessageSender.h"
#include "framework/engine/CScanner.h"
#include "framework/engine/CThread.h"
#include "framework/engine/StCurResAndSetLVResFile.h"
#include "framework/image/CImage.h"
#include "framework/twain/CCapMgr.h"
#include "framework/twain/CIop.h"
#include "framework/ui/main/CImageView.h"
#include "framework/ui/main/MainWindowGuards.h"
#include "framework/ui/main/PreviewGeometry.h"
#include "framework/ui/pages/CAdvImage.h"
#include "framework/ui/pages/CAdvMain.h"
#include "framework/ui/pages/CAdvTone.h"
#include "framework/ui/pages/CPageAdvanced.h"
#include "framework/ui/toolkit/UUIGuards.h"
#include "framework/ui/windows/CInfoWindow.h"
#include "framework/ui/windows/CPreProgDialog.h"
#include "framework/ui/windows/CSoundThread.h"
#include "platform/events/MacEvents.h"
#include "platform/files/MacFiles.h"
#include "platform/powerplant/LControl.h"
#include "platform/twain/TWAIN.h"

#include <cstring>
#include <memory>
#include <new>

using namespace mainwindow;

namespace {

// The Mac OS code for a cancel by the user. FinishPreview does not count it as a failure, and
// after it CleanupPreview leaves the source open.
constexpr SInt16 kCancelled = -128;
// A bit of mPreviewFlags, like the next one. It sends showing, progress and cancelling down the
// thumbnail path.
constexpr UInt32 kThumbnailPass = 0x2;
constexpr UInt32 kFramesDetectedAnew = 0x8;
constexpr UInt32 kUnitsAfterPreview = 0xFF000004;
// At the Mac's sixty ticks a second this is five seconds.
constexpr long kEndSoundTicks = 300;

}  // namespace

// Answers one message of the preview thread. An error is looked at first, then the band, then the
// end message without a band; if none of them ends the preview, the progress moves on.
void CLumivastUI::ShowPreview(unsigned long inFirstRow, unsigned long inEndRow)
{
    StDisableDrawInfo holdInfo(CInfoWindow::GetInfoWindow());
    if (!mScanner)
        return;
    if (mScanner->GetScanError() != 0) {
        CleanupPreview();
        return;
    }
    if (UnderPrescanProcessing(inFirstRow, inEndRow)) {
        // Cleared before finishing, since no more rows are expected from here on.
        mReceivingPreview = 0;
        FinishPreview(0);
        return;
    }
    // The thread's last message (no band) without an error: the device delivered fewer rows than
    // the image holds, and no more will come. The preview ends with what arrived.
    if (inFirstRow == 0 && inEndRow == 0) {
        mReceivingPreview = 0;
        FinishPreview(0);
        return;
    }
    ReadtoSetProgress();
}

bool CLumivastUI::ShowPreviewImage()
{
    // Returns true when the pass is complete. An ordinary prescan is asked with 0 and 0, which
    // shows the whole image and not one band.
    if (mPreviewFlags & kThumbnailPass)
        return UnderThumbnailProcessing();
    return UnderPrescanProcessing(0, 0);
}

// Shows what has arrived since the last call and returns true once the rows reach the height of
// the image. It can be called from a message or from idling, since it goes by the scanner's row
// count and not by the band given.
bool CLumivastUI::UnderPrescanProcessing(unsigned long inFirstRow, unsigned long inEndRow)
{
    if (!mScanner)
        return false;
    CImage* image = nullptr;
    const SInt32 rows = mScanner->GetPreviewImage(&image);
    CAdvTone* tone = mPageAdvanced ? mPageAdvanced->GetAdvTone() : nullptr;
    // The first rows of the new image replace the preview before (which stays until then).
    if (mLinesShown == 0 && image && image != mPreviewImage && rows > 0) {
        // View and tone page let go of the old image before it is deleted, and from the assignment
        // on the window owns the new one.
        if (mImageView)
            mImageView->SetImage(nullptr);
        if (tone)
            tone->SetTargetImage(nullptr, nullptr);
        delete mPreviewImage;
        mPreviewImage = image;
        // A normal preview begins unmirrored and positive; a zoomed one keeps both settings and
        // passes the mirror on to the view.
        if (!mZoomIn) {
            CCapMgr::SetCapValue(kCapMirror, 0, kCapNoType);
            CCapMgr::SetCapValue(kCapNegaPosi, 0, kCapNoType);
        }
        if (mImageView)
            mImageView->SetMirror(mZoomIn ? UInt8(Cap(kCapMirror) & 0xFF) : 0);
    }
    // Nothing to show: no new rows since the last call, no preview yet, or the scanner is filling
    // an image the window has not adopted. All of these count as not finished.
    if (rows == mLinesShown || !mPreviewImage || image != mPreviewImage)
        return false;
    if (mImageView) {
        if (inFirstRow != 0 || inEndRow != 0)
            mImageView->SetImage(mPreviewImage, inFirstRow, inEndRow);
        else
            mImageView->SetImage(mPreviewImage);
    }
    if (tone)
        tone->SetTargetImage(mPreviewImage, mImageView);
    mLinesShown = SInt16(rows);
    // With a height of 1200, 1199 rows still give false and 1200 give true.
    return rows >= mPreviewImage->GetHeight();
}

// The idle counterpart of ShowPreview. A running calibration goes first, and the preview is not
// looked at until it has ended.
void CLumivastUI::SpendTime(const EventRecord&)
{
    if (mCalibrating) {
        if (!CAdvImage::IsCalibrating()) {
            StopIdling();
            mCalibrating = 0;
            CAdvImage::EndCalibration();
        }
        return;
    }
    // Tested before any rows are shown, as in ShowPreview, so that a cancel or failure goes to
    // CleanupPreview.
    if (mScanner && mScanner->GetScanError() != 0) {
        CleanupPreview();
    } else if (ShowPreviewImage()) {
        StopIdling();
        FinishPreview(0);
    } else {
        ReadtoSetProgress();
    }
}

void CLumivastUI::ReadtoSetProgress()
{
    // The dialog may already be closed, and a blank zoomed preview has no rows to count, so both
    // leave the progress alone.
    if ((mPreviewFlags & kThumbnailPass) || !LWindow::FindWindowByID(CPreProgDialog::kWindowID) || !mPreviewImage ||
        mBlankZoomPreview)
        return;
    CPreProgDialog::SetProgress(mLinesShown, UInt32(mPreviewImage->GetHeight()), true);
}

// Asks for the end of a preview. In an ordinary one it only marks the cancel and tells the scanner
// to finish; ShowPreview or SpendTime then sees the error and calls CleanupPreview.
void CLumivastUI::DoCancel()
{
    if (!mScanner)
        return;
    if (mPreviewFlags & kThumbnailPass) {
        mScanner->SetScanError(kCancelled);
        FlushEvents(mDownMask, 0);
        // The thumbnail thread has to reach its end by itself. Yielding lets it run and notice the
        // error; with no such thread the loop ends at once.
        while (mThumbnailThread && mThumbnailThread->GetState() != kStoppedThreadState)
            CThread::Yield(mThumbnailThread);
        return;
    }
    // One cancel is enough, so the button is disabled before the scanner is told.
    if (LWindow* dialog = LWindow::FindWindowByID(CPreProgDialog::kWindowID))
        if (LPane* cancel = dialog->FindPaneByID(CPreProgDialog::kCancelButtonID))
            cancel->Disable();
    mScanner->SetScanError(kCancelled);
    mScanner->FinishScan();
    FlushEvents(mDownMask, 0);
}

// Ends a preview that has an error set. A failure falls back to the earlier preview if the new one
// was never adopted; a cancel keeps the rows when there are enough of them and discards them
// otherwise. FinishPreview follows in every case.
void CLumivastUI::CleanupPreview()
{
    if (!mScanner)
        return;
    CImage* image = nullptr;
    const SInt32 rows = mScanner->GetPreviewImage(&image);
    const UInt32 minimum = previewgeometry::MinimumPreviewRows(mPreviewDPI);
    // Brings in rows that came since the last look. It may adopt the new image as mPreviewImage,
    // which is why the two pointers are compared only after it.
    ShowPreviewImage();
    const SInt16 error = mScanner->GetScanError();
    CAdvTone* tone = mPageAdvanced ? mPageAdvanced->GetAdvTone() : nullptr;
    if (error != kCancelled) {
        // They differ when no row of the new image was ever shown. The new image goes, and tone
        // page, view and scanner return to the one the window still has.
        if (image != mPreviewImage) {
            delete image;
            if (tone)
                tone->SetTargetImage(mPreviewImage, mImageView);
            if (mImageView)
                mImageView->SetImage(mPreviewImage);
            mScanner->SetPreviewImage(mPreviewImage);
        }
    } else if (rows < SInt32(minimum)) {
        if (mZoomIn) {
            mBlankZoomPreview = 1;
            if (mPreviewImage) {
                // The whole image white, as it shows.
                const size_t bytes = size_t(mPreviewImage->GetRowBytes()) * size_t(mPreviewImage->GetHeight());
                std::unique_ptr<unsigned char[]> white(new (std::nothrow) unsigned char[bytes ? bytes : 1]);
                // If the memory is not to be had, the picture stays as it is and the preview still
                // counts as blank.
                if (white) {
                    std::memset(white.get(), 0xFF, bytes);
                    mPreviewImage->SetRawData(0, mPreviewImage->GetHeight(), white.get());
                    mPreviewImage->ImageProcessing(0, mPreviewImage->GetHeight(), 1, 0);
                }
                // No image has this height, so FinishPreview does not take the blank preview for a
                // complete one.
                mLinesShown = -1;
            }
        } else {
            if (mImageView)
                mImageView->SetImage(nullptr);
            if (tone)
                tone->SetTargetImage(nullptr, nullptr);
            // After the first rows both pointers name the same image; the test keeps it from being
            // deleted twice.
            if (image != mPreviewImage)
                delete image;
            delete mPreviewImage;
            mPreviewImage = nullptr;
        }
        // View and scanner get whatever is left: the whitened image after a zoom, null after a
        // normal preview.
        if (mImageView)
            mImageView->SetImage(mPreviewImage);
        mScanner->SetPreviewImage(mPreviewImage);
    }
    StopIdling();
    mReceivingPreview = 0;
    FinishPreview(mScanner->GetScanError());
    if (error == kCancelled)
        return;
    // A failure the preview thread posted as an alert is shown, and then the source closes;
    // without one it closes at once.
    CMessageSender* sender = CMessageSender::GetCurrentSender();
    uintptr_t code = 0;
    // The queued alert is taken out and posted again with the same code and 0xFFFFFFFF as its
    // second value.
    if (sender && sender->ContainsMessage(kMessageShowError, &code, nullptr)) {
        sender->RemoveMessage(kMessageShowError, 0);
        sender->PostMessage(nullptr, kMessageShowError, code, uintptr_t(UInt32(0xFFFFFFFF)), 0);
    } else {
        CIop::SetExitDriverFlag(0);
    }
}

// Closes a preview that was completed, cut short, cancelled or failed. The guarded block settles
// image, crop and output size while live preview is held back; live preview runs after it, and the
// window is enabled after that.
void CLumivastUI::FinishPreview(short inError)
{
    StCurResAndSetLVResFile driverResources;
    // When idling has to go on, nothing below runs, so mPreviewFlags keeps its bits.
    if (CheckContinueIdling(inError))
        return;
    CAdvMain* main = mPageAdvanced ? mPageAdvanced->GetAdvMain() : nullptr;
    CAdvTone* tone = mPageAdvanced ? mPageAdvanced->GetAdvTone() : nullptr;
    if (main)
        main->SetUnitsFlag(kUnitsAfterPreview);
    const bool film = Cap(ICAP_LIGHTPATH) == 1;
    const bool thumbnails = Cap(kCapThumbnails) != 0;
    const bool savedAG = Cap(kCapFilmAGStored) != 0;
    CMessageSender* sender = CMessageSender::GetCurrentSender();
    bool livePreview = false;
    {
        StDisableLivePreview holdLive(main);
        const bool failed = inError != 0 && inError != kCancelled;
        // Brings the bar to its end, but only if all rows really came.
        if (mPreviewImage && mLinesShown == mPreviewImage->GetHeight())
            ReadtoSetProgress();
        // The dialog goes however the preview ended: cut short, cancelled or failed too.
        if (sender)
            sender->PostMessage(this, kMsgCloseProgress, 0, 0, 0);
        // A failure goes no further here; CleanupPreview then sees to the alert and the closing of
        // the source.
        if (failed)
            return;
        // Film without stored AG data gets a live preview, except with thumbnails on and no image
        // at index 0.
        livePreview = film && !savedAG && !(thumbnails && !GetImage(0));
        const UInt32 cropType = Cap(kCapPreviewCropType);
        if ((mPreviewImage || mBlankZoomPreview) && GetImageView(0) && InVaildCancelImageCrop()) {
            StDisableAutoTone holdTone(tone);
            // Cuts the image to what arrived: 1200 rows cancelled after 700 become 700. A blank
            // zoom has height 0, and a negative count is taken as 0.
            if (mPreviewImage)
                mPreviewImage->SetImageHeight(mBlankZoomPreview ? 0 : UInt32(std::max<SInt16>(mLinesShown, 0)));
            // A zoomed image shows just a part, so it is not saved as the preview of the whole
            // area.
            if (!mZoomIn)
                SavePreviewImage(1);
            mImageView->InvalidateCrop();
            if (mZoomIn) {
                mImageView->SetCropRect(mZoomCrop, true);
                mImageView->SetRemovalCropMode(0);
                if (mPreviewImage) {
                    SetMirelImageState(nullptr);
                    mPreviewImage->ApplySTADGamma(UInt8(Cap(kCapStadInForce) != 0), UInt8(!film));
                    mPreviewImage->ResetLastStadRect();
                    if (!film)
                        mImageView->Refresh();
                }
            } else {
                mImageView->SetRemovalCropMode(main ? main->IsRemovableCropMode(GetOutputSizeItem(nullptr, nullptr)) : 1);
                if (!film && cropType == 0) {
                    {
                        // The default crop is set and then emptied without the listeners hearing
                        // of either step; if there is an image, OnAutoCropTool then takes over the
                        // crop.
                        StStopBroadcaster quietView(mImageView);
                        SetDefaultCrop(0);
                        mImageView->SetCropRect(TRect<double>(), false);
                    }
                    if (GetImage(0))
                        OnAutoCropTool();
                } else if (film) {
                    StDisableUpdate noUpdate(this);
                    // This bit is read here and cleared at the end, so the flags must not be reset
                    // any earlier.
                    if (mPreviewFlags & kFramesDetectedAnew) {
                        if (thumbnails)
                            ResetPurposeItem();
                        ResetOutputSizeItem(1, 1, 1, 0);
                    } else {
                        ResetOutputSizeItem(0, 1, 0, 0);
                    }
                }
                // Left out when a live preview follows.
                if (!livePreview)
                    StadProcessing();
            }
            if (tone && !tone->AutoToneDisabled())
                if (CImage* focused = GetImage(0); focused && focused->IsDirty() && sender) {
                    // Older messages are removed first, so that a dirty image is reported once and
                    // not several times.
                    sender->RemoveMessage(kMsgImageChanged, 1);
                    sender->PostMessage(this, kMsgImageChanged, 0, 1, 0);
                }
            if (!film && tone)
                tone->UpdateHistogram(0);
        } else if (!film && cropType == 0) {
            ResetOutputSizeItem(0, 1, 0, 0);
        }

        // The sound is for a completed or cut short preview: a cancel arrives here with its code
        // in inError and stays silent.
        if ((GetImage(0) || mBlankZoomPreview) && inError == 0 && Cap(kCapEndSound) != 0) {
            const auto* spec = reinterpret_cast<const FSSpec*>(CCapMgr::GetCapValue(kCapSoundFile, kCapNoType));
            // The capability holds the address of a file specification. Its name is a Pascal
            // string, so a first byte of 0 means an empty name and no file to play.
            if (spec && mSoundThread && spec->name[0] != 0 && mSuppressSound != 1) {
                mSoundThread->SetPlayInfo(*spec, kEndSoundTicks);
                mSoundThread->Resume();
            }
        }
        // The suppression holds for one preview and is used up here, whether or not a sound was
        // due.
        mSuppressSound = 0;
    }
    if (livePreview && main) {
        if (sender) {
            // The live preview below works on the images anyway, so change messages still waiting
            // are dropped first.
            sender->RemoveMessage(kMsgImageChangedQuiet, 1);
            sender->RemoveMessage(kMsgImageChanged, 1);
        }
        if (mZoomIn) {
            StDisableAutoTone holdTone(tone);
            main->ExecuteLivePreview();
        } else {
            main->ApplyLivePreviewAllImage();
        }
    }
    SetDisableUI(false);
    {
        // With an advanced update still queued the auto tone menu is not enabled here.
        const bool autoToneMenu = !(sender && sender->ContainsMessage(kMsgAdvancedUpdate, nullptr, nullptr));
        StEnableAutoToneMenu enableMenu(autoToneMenu ? this : nullptr);
        UpdateControls();
    }
    if (CInfoWindow* info = CInfoWindow::GetInfoWindow())
        info->UpdateInfo('_All');
    if (IsActive())
        FlushEvents(mDownMask, 0);
    // Back to none, so that the next preview is not taken for a thumbnail pass.
    mPreviewFlags = 0;
    if (main)
        main->SetUnitsFlag(1);
    if (CInfoWindow* info = CInfoWindow::GetInfoWindow())
        info->FinishDisplay();
}
