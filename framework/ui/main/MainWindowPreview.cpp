// Starting a preview of the glass or of the film holder, normal or zoomed to the crop: the preview
// area and resolution, the new preview image, and the scanner's preview thread started into it.
// The bands it delivers are shown by MainWindowPreviewBands.cpp.
//
// Once the scan gamma is set up, nothing that fails starts a preview, and nothing that fails
// after the window was disabled or the thread started leaves the window disabled, its progress
// dialog up or the thread running.
#include "framework/ui/main/CLumivastUI.h"

#include "framework/ui/main/MainWindowCaps.h"

#include "framework/engine/CMessageSender.h"
#include "framework/engine/CScanFlow.h"
#include "framework/engine/CScanner.h"
#include "framework/engine/DialogAlert.h"
#include "framework/engine/ResolutionUnits.h"
#include "framework/engine/ShowMessage.h"
#include "framework/image/CImage.h"
#include "framework/twain/CCapMgr.h"
#include "framework/twain/CIop.h"
#include "framework/ui/main/CImageView.h"
#include "framework/ui/main/CPreviewFrame.h"
#include "framework/ui/main/MainWindowGuards.h"
#include "framework/ui/main/PreviewGeometry.h"
#include "framework/ui/pages/CAdvMain.h"
#include "framework/ui/pages/CAdvTone.h"
#include "framework/ui/pages/CPageAdvanced.h"
#include "framework/ui/toolkit/CImageValue.h"
#include "framework/ui/toolkit/UUIGuards.h"
#include "platform/events/MacEvents.h"
#include "platform/twain/TWAIN.h"

#include <algorithm>

using namespace mainwindow;

namespace {

constexpr SInt16 kErrNoScanFlow = -20004;
constexpr SInt16 kConfirmThumbnailsAlert = 16002;
constexpr SInt16 kConfirmThumbnailsDialog = 303;
// The longest side of a zoomed preview, in pixels.
constexpr SInt16 kZoomSideLimit = 4000;

// Orientation counts quarter turns: 1 and 3 exchange width and height, 0 and 2 leave them.
bool QuarterTurned(UInt32 inOrientation) { return inOrientation == 1 || inOrientation == 3; }

}  // namespace

// Does what film needs before a preview, shows the crop view and starts the preview through
// DoPreview. An inZoom of 0 previews the whole area, any other value the crop.
void CLumivastUI::OnPreview(unsigned char inZoom)
{
    if (Cap(ICAP_LIGHTPATH) == 1) {
        if (inZoom == 0)
            mPreviewIncomplete = 0;
        if (GetImage(0) && Cap(kCapThumbnails) != 0) {
            // With thumbnails on and an image present, the user has to agree first. Any answer but
            // 1 leaves before the view changes or a preview starts.
            if (DialogAlert(kConfirmThumbnailsAlert, kConfirmThumbnailsDialog, nullptr) != 1)
                return;
        } else if (IsFinalZoomMode(SInt8(inZoom))) {
            CIop* iop = CIop::GetIop();
            UInt16* buffer = iop ? iop->GetDownloadFirstGammaBuffer() : nullptr;
            // When the window cannot supply its own gamma, a straight table takes its place: three
            // channels of 65536 entries, one after another, with entry i holding i. An input of
            // 32768 thus stays 32768.
            if (!SetDownload1stGamma() && buffer && mScanner) {
                for (int channel = 0; channel < 3; ++channel)
                    for (UInt32 i = 0; i < 65536; ++i)
                        buffer[channel * 65536 + i] = UInt16(i);
                mScanner->SetDownload1stGamma(buffer, buffer + 65536, buffer + 2 * 65536);
            }
            // Saved only when nothing is stored yet, so that values already stored are not
            // overwritten.
            if (Cap(kCapFilmAGStored) == 0)
                SaveAGData(nullptr);
        }
        // Bit 1 alone, without the thumbnail bit, sends ShowPreviewImage to the ordinary prescan.
        // FinishPreview clears the flags again.
        mPreviewFlags = 1;
    }
    SetViewState(kViewCrop);
    UpdatePort();
    DoPreview(inZoom);
    // Clicks and keys that queued up while the preview was being started are dropped, so they do
    // not act on the window afterwards.
    FlushEvents(mDownMask | keyDownMask, 0);
}

// Two stages: first the area, resolution and frame are set up, for the whole area or for the
// zoomed crop; then the image is made and the scanner's thread started into it. It returns while
// the thread still runs; ShowPreview and SpendTime take over from there.
void CLumivastUI::DoPreview(unsigned char inZoom)
{
    CAdvMain* main = mPageAdvanced ? mPageAdvanced->GetAdvMain() : nullptr;
    CAdvTone* tone = mPageAdvanced ? mPageAdvanced->GetAdvTone() : nullptr;
    UInt32 orientation = 0;
    {
        // Covers the set-up stage alone. The tone page listens again by the time the image is
        // made.
        StStopListener quietTone(tone);
        const bool film = Cap(ICAP_LIGHTPATH) == 1;
        orientation = Cap(ICAP_ORIENTATION);
        // From here on both pointers are used without another test, in the handler at the end too.
        if (!mImageView || !mScanner)
            return;
        mImageView->ResetZoom(true);
        TRect<double> crop;
        // While the view is zoomed its crop belongs to the zoomed area, so it is brought back to
        // the full one. This has to happen before mZoomIn changes below.
        if (mZoomIn)
            GetCropAfterUndoZoom(crop);
        else
            mImageView->GetCropRect(crop);
        if (!film)
            mImageView->SetRemovalCropMode(1);

        if (inZoom == 0) {
            {
                // Both guards end with this block, so the updates that follow it draw the finished
                // state once.
                StDisableUpdate noUpdate(this);
                StDisableUpdateControls noControls(this);
                mZoomIn = 0;
                const UInt32 cropType = Cap(kCapPreviewCropType);
                if (!film) {
                    if (cropType == 2 && IsRatioFixedMode())
                        ResetOutputSizeItem(1, 1, 0, 1);
                    else if (cropType == 0)
                        ResetOutputSizeItem(0, 1, 0, 0);
                }
                // False only for the glass with crop type 1. The crop is saved in just that case,
                // and only without multiple crops, because ResetPreviewArea is then told not to
                // keep the area.
                const bool keepArea = !(!film && cropType == 1);
                if (!mImageView->GetMultiCropMode() && !keepArea && main)
                    main->SetSavedCrop(crop);
                DeletePreviewImage(1);
                ResetPreviewArea(IsResetTonetab(), 0, keepArea);
                // Read again after the reset, so that the new image is made with the orientation
                // in force by then.
                orientation = Cap(ICAP_ORIENTATION);
            }
            if (main) {
                CImageValue width, height;
                main->GetImageValue(width, height);
                main->DrawCropSize(width, height);
            }
            UpdateControls();
            UpdatePort();
        } else {
            // A crop that misses the preview area leaves nothing to zoom into.
            const TRect<double> enlarged = previewgeometry::EnlargedZoomCrop(crop, mPreviewArea);
            if (enlarged.IsEmpty())
                return;
            mZoomIn = 1;
            const TRect<double> original = crop;
            const TRect<double> oldArea = mPreviewArea;
            // Lent to CalcFrameRect so that the frame takes the shape of the zoomed crop and can
            // be measured below. The old area goes back at once, because mPreviewDPI still belongs
            // to it.
            mPreviewArea = enlarged;
            CalcFrameRect(0);
            mPreviewArea = oldArea;

            Rect frame{}, images{};
            if (mPreviewFrame)
                mPreviewFrame->CalcPortFrameRect(frame);
            if (LPane* container = FindPaneByID('Imge'))
                container->CalcPortFrameRect(images);
            // A wide pane fits the zoom to the width of the frame, a tall one to its height.
            const bool landscape = images.right - images.left >= images.bottom - images.top;
            double w = enlarged.right - enlarged.left, h = enlarged.bottom - enlarged.top;
            // The frame is measured as seen on screen, the crop as it lies on the scanner. After a
            // quarter turn a crop of 200 by 300 is seen as 300 by 200.
            if (QuarterTurned(orientation))
                std::swap(w, h);
            UInt32 dpi = landscape ? previewgeometry::ZoomResolution(w, frame.right - frame.left, mPreviewDPI)
                                   : previewgeometry::ZoomResolution(h, frame.bottom - frame.top, mPreviewDPI);
            // Looks for the highest resolution, from the fitting one downwards, whose scan area
            // stays within the limit on both sides. Each turn converts from the same starting area
            // and resolution, so rounding does not pile up over the steps.
            for (;;) {
                // The scanner may replace the wanted value with one it can scan at, so everything
                // below uses dpi as it comes back.
                mScanner->GetPreScanDPI(dpi, -1, 0);
                const UInt32 fromDPI = mPreviewDPI;
                const double ew = enlarged.right - enlarged.left, eh = enlarged.bottom - enlarged.top;
                const double top = ConvertRes_<double>(enlarged.top, fromDPI, dpi);
                const double left = ConvertRes_<double>(enlarged.left, fromDPI, dpi);
                // Corner and size are converted alike: a left edge of 200 and a width of 300 at
                // 100 dpi become 800 and 1200 at 400.
                mPreviewArea = TRect<double>(left, top, left + ConvertRes_<double>(ew, fromDPI, dpi),
                                             top + ConvertRes_<double>(eh, fromDPI, dpi));
                const double zt = ConvertRes_<double>(original.top, fromDPI, dpi);
                const double zl = ConvertRes_<double>(original.left, fromDPI, dpi);
                // The crop the user drew, without the enlargement, at the new resolution.
                // FinishPreview puts it back on the view once the zoomed image is there.
                mZoomCrop = TRect<double>(zl, zt, zl + ConvertRes_<double>(original.right - original.left, fromDPI, dpi),
                                          zt + ConvertRes_<double>(original.bottom - original.top, fromDPI, dpi));
                mPreviewDPI = dpi;
                const Rect scan = GetPreviewScanArea();
                // A trial of 4800 by 3000 pixels is refused for its width; at half the resolution
                // it measures 2400 by 1500 and passes.
                if (scan.right - scan.left <= kZoomSideLimit && scan.bottom - scan.top <= kZoomSideLimit)
                    break;
                // One step lower; the scanner has none below its lowest resolution, which then
                // stays (the loop would not end).
                UInt32 lower = dpi;
                mScanner->GetPreScanDPI(lower, 0, 1);
                // The next trial must convert from the old resolution again, which is also why the
                // old area is restored before the loop repeats.
                mPreviewDPI = fromDPI;
                if (lower == 0 || lower >= dpi) {
                    // mPreviewArea and mZoomCrop were already worked out for dpi in this turn, so
                    // only the resolution has to be put back.
                    mPreviewDPI = dpi;
                    break;
                }
                mPreviewArea = oldArea;
                dpi = lower;
            }
            {
                // The view is emptied on purpose here. Page and listeners stay quiet so that the
                // empty crop is not taken for the user's.
                StStopListener quietMain(main);
                StStopBroadcaster quietView(mImageView);
                mImageView->SetImage(nullptr);
                mImageView->SetCropRect(TRect<double>(), false);
                mImageView->SetImageFrame(mPreviewArea);
            }
            if (tone)
                tone->UpdateHistogram(1);
            CalcFrameRect(0);
            AdjustRulers(false);
            if (mPreviewFrame)
                mPreviewFrame->Refresh();
            UpdatePort();
        }
    }

    CIop* iop = CIop::GetIop();
    CImage* image = nullptr;
    // They record how far the start got, so that the handler undoes exactly that much.
    bool handedOver = false, disabled = false, started = false;
    try {
        // Without the preview's scan-flow row there is no format to make the image in.
        SFlowHeader header{};
        GetScanFlowHeader(1, header);
        const CScanFlow* flows = CScanFlow::GetScanFlow();
        if (!flows || !flows->Get(header)) {
            ShowMessage(kErrNoScanFlow, nullptr, false, true);
            return;
        }
        if (SetScanGamma(1) != 0 || !iop)
            return;
        // Up to the making of the image nothing is disabled or handed over, so a plain return is
        // enough.
        if (iop->SetScanParameter(1, mPreviewDPI, &mPreviewArea) != noErr)
            return;
        image = CreateNewImage(GetPreviewScanArea(), long(mPreviewDPI), long(orientation));
        if (!image) {
            ShowMessage(-108, nullptr, false, true);
            return;
        }
        if (inZoom)
            image->SetSTADGamma(nullptr);
        // From here the scanner holds the pointer too; it must be taken back before the image is
        // deleted, as both failure paths below do.
        mScanner->SetPreviewImage(image);
        handedOver = true;
        SetDisableUI(true);
        disabled = true;
        CreateProgressWindow(0, 0);
        // A refused start does not throw, so it cleans up on its own. mPreviewImage still holds
        // the earlier preview, which stays.
        if (mScanner->Preview() != noErr) {
            SetDisableUI(false);
            mScanner->SetPreviewImage(nullptr);
            delete image;
            CloseProgressWindow();
            return;
        }
        // The thread now runs and fills the image. An exception from here on has to stop it before
        // the image can go.
        started = true;
        const bool zoomed = inZoom != 0;
        // With 0 lines shown, UnderPrescanProcessing takes the first rows as the sign to swap the
        // new image in for the old one.
        mLinesShown = 0;
        image->ConvertColor(EColorMode(Cap(kCapColorModeId)), false);
        // A zoomed preview keeps the user's mirror, negative, backlight and scale; a normal one
        // starts without them and at 100 percent.
        image->MirrorImage(zoomed && Cap(kCapMirror) != 0, false, nullptr);
        image->NegaPosiImage(zoomed && Cap(kCapNegaPosi) != 0, false);
        image->SetThreshold(UInt32(CCapMgr::GetCapValue(ICAP_THRESHOLD, TWTY_UINT32)), false);
        image->SetColorSetting(EColorSetting(Cap(kCapColorSetting)), false, mScanner->GetCMProf(kInputProfile, 1),
                               mScanner->GetCMProf(kOutputProfile, 1));
        image->SetUnsharp(Cap(kCapUnsharp) != 0, false);
        image->SetUnits(Cap(kCapUnits));
        image->SetMirelImage(EBackLight(zoomed ? Cap(kCapBackLight) : 0), false, true);
        image->SetScale(zoomed ? Cap(kCapScale) : 100);
        SetDefalutItemID(image);
        if (tone) {
            // The tone curve is worked out for the new image, which is the tone page's target only
            // while this guard lasts.
            StTargetImage target(tone, image, nullptr);
            tone->OnCalcToneCurve(0);
        }
        mBlankZoomPreview = 0;
        // Messages still queued from before were posted while the earlier preview was in place, so
        // they are removed.
        if (CMessageSender* sender = CMessageSender::GetCurrentSender())
            sender->RemoveMessage(kMsgImageChanged, 1);
        mReceivingPreview = 1;
        mThumbnailCheckState = 1;
        // A normal preview starts over for every frame, so the stored backlight and that of the
        // single frames are switched off together.
        if (!zoomed) {
            CCapMgr::SetCapValue(kCapBackLight, 0, kCapNoType);
            std::fill(std::begin(mFrameBackLight), std::end(mFrameBackLight), kBackLightOff);
        }
    } catch (...) {
        // The preview does not start; nothing of it is left behind.
        mReceivingPreview = 0;
        // The thread writes into the image, so it is told to stop and waited for before anything
        // is deleted. The error is cleared afterwards, or it would look like a cancel to whoever
        // asks next.
        if (started) {
            mScanner->SetScanError(-128);
            mScanner->WaitThreadClosed(true);
            mScanner->ClearScanError();
        }
        if (handedOver) {
            CImage* current = nullptr;
            mScanner->GetPreviewImage(&current);
            // Cleared only if the scanner still holds this image, so that another one is not taken
            // from it.
            if (current == image)
                mScanner->SetPreviewImage(nullptr);
            // Once adopted as mPreviewImage the image belongs to the window, and deleting it here
            // would leave that member dangling.
            if (image != mPreviewImage)
                delete image;
        }
        CloseProgressWindow();
        if (disabled)
            SetDisableUI(false);
    }
}
