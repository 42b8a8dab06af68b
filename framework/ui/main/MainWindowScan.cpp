// The road from the Scan button to the command 'Scan' that the source controller turns into a
// transfer: the checks before a scan, the scan frame written to the capability store, the gamma
// download and the window disabled. The multiple crop and the film frames go to the multi-scan
// mode instead (message 3102, command 'MlCp').
//
// A scan whose gamma cannot be set up because a base-gamma table of the parameter database is
// missing does not start (the user is told a driver file is missing); a class-library failure
// while setting the gamma is reported and the scan goes on, the source closing after it.
#include "framework/ui/main/CLumivastUI.h"

#include "framework/ui/main/MainWindowCaps.h"

#include "framework/engine/CMessageSender.h"
#include "framework/engine/CScanThread.h"
#include "framework/engine/CScanner.h"
#include "framework/engine/ColorModes.h"
#include "framework/engine/DialogAlert.h"
#include "framework/engine/ResolutionUnits.h"
#include "framework/engine/ShowMessage.h"
#include "framework/film/CFMultiMode.h"
#include "framework/film/CMultiMode.h"
#include "framework/image/CImage.h"
#include "framework/twain/CCapMgr.h"
#include "framework/twain/CIop.h"
#include "framework/twain/CapHandlers.h"
#include "framework/twain/CapReading.h"
#include "framework/ui/main/CImageView.h"
#include "framework/ui/main/PreviewGeometry.h"
#include "framework/ui/pages/CAdvMain.h"
#include "framework/ui/pages/CAdvTone.h"
#include "framework/ui/pages/CPageAdvanced.h"
#include "framework/ui/toolkit/CImageValue.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/windows/CInfoWindow.h"
#include "framework/ui/windows/CThumbnailListView.h"
#include "platform/twain/TWAIN.h"

#include <algorithm>
#include <memory>

using namespace mainwindow;

namespace {

constexpr SInt16 kSixteenBitAlert = 16001, kSixteenBitDialog = 302;
constexpr SInt16 kLargeScanAlert = 16004, kLargeScanDialog = 301;
constexpr SInt16 kErrTooLarge = -20053, kErrEmptySize = -20011, kErrNoFrameSelected = -20036;
// The division drops the fraction, so 104857599 bytes still count as 99 MB and pass; 104857600
// bytes are the first large size.
constexpr UInt64 kLargeScanMegabytes = 99;

// Output above 99 MB (truncated megabytes).
bool Large(UInt64 inBytes) { return inBytes / 1024 / 1024 > kLargeScanMegabytes; }

// The user goes on with a 16-bit scan (the alert answers 1 at once when switched off).
bool SixteenBitConfirmed()
{
    // The dialog comes up only in a 16-bit mode, as the first test ends the expression otherwise.
    // Any answer but 1 stops the scan.
    return !Is16bitMode(ColorMode()) || DialogAlert(kSixteenBitAlert, kSixteenBitDialog, nullptr) == 1;
}

// A size in pixels of the output, rounded to whole pixels.
void OutputPixels(CLumivastUI& inWindow, const CImageValue& inWidth, const CImageValue& inHeight, UInt32 inScale,
                  CImage* inImage, double& outWidth, double& outHeight)
{
    inWindow.CalcPrintSize(inWidth, inHeight, CImageValue::kPixels, outWidth, outHeight, inScale, inImage);
    CImageValue::OmitValue(outWidth, 0);
    CImageValue::OmitValue(outHeight, 0);
}

}  // namespace

// Every question and size check comes before the frame is written to the capability store, so a
// user who declines leaves the old frame in place. Three ways lead out with a scan under way: the
// film frames sent off by CheckScanSetting, the multiple crop posted below, and the single frame
// at the end.
void CLumivastUI::OnScan()
{
    StDisableDrawInfo holdInfo(CInfoWindow::GetInfoWindow());
    CImageView* view = mImageView;
    if (!view || !mScanner)
        return;
    CImage* image = view->GetImage();
    const UInt32 resolution = UInt32(CCapMgr::GetCapValue(ICAP_XRESOLUTION, TWTY_UINT32));
    // False does not always mean a refusal: CheckScanSetting also answers it after sending the
    // selected film frames off itself.
    if (!CheckScanSetting())
        return;
    mScanner->ClearScanError();
    CAdvMain* main = mPageAdvanced ? mPageAdvanced->GetAdvMain() : nullptr;

    // Several crops need an image to lie on. This branch only asks its questions, saves the
    // settings and posts the message; it writes no scan frame and sets up no gamma.
    if (view->GetMultiCropMode() && image) {
        if (!SixteenBitConfirmed())
            return;
        TArray<SPoly> crops;
        view->GetPolyCrop(crops);
        // TArray counts its items from 1.
        for (ArrayIndexT i = 1; i <= ArrayIndexT(crops.GetCount()); ++i) {
            const TRect<double>& box = crops[i].bounds;
            const auto toScan = [&](double inLength) {
                // A crop side is a length at preview resolution and is taken to scan resolution
                // here. The max comes first because casting a negative double to an unsigned
                // integer is undefined.
                return double(ConvertRes_<uint32_t>(uint32_t(std::max(inLength, 0.0)), mPreviewDPI, resolution));
            };
            CImageValue width, height;
            MakeValue_(toScan(box.right - box.left), resolution, CImageValue::kPixels, width);
            MakeValue_(toScan(box.bottom - box.top), resolution, CImageValue::kPixels, height);
            if (Large(CAdvMain::GetCurrentImageSize(width, height, 0, nullptr))) {
                if (DialogAlert(kLargeScanAlert, kLargeScanDialog, nullptr) != 1)
                    return;
                // One yes covers the whole set, so the remaining crops are not measured and the
                // user is asked once at most.
                break;
            }
        }
        SaveSettingUIFile(0);
        if (CMessageSender* sender = CMessageSender::GetCurrentSender())
            sender->PostMessage(nullptr, kMsgMultiCropScan, 0, 0, 0);
        return;
    }

    // The crop, or the whole preview without one.
    const TRect<double> area = image ? TRect<double>(image->GetBounds()) : TRect<double>(GetPreviewScanArea());
    TRect<double> crop;
    view->GetCropRect(crop);
    if (crop.IsEmpty())
        crop = area;
    CImageValue inputWidth, inputHeight;
    if (main)
        main->GetImageValue(inputWidth, inputHeight);
    double width = 0, height = 0;
    OutputPixels(*this, inputWidth, inputHeight, 0, nullptr, width, height);
    // The null image marks the ordinary scan: IsExecuteScan then measures the preview and asks
    // about large output itself.
    if (!IsExecuteScan(long(width), long(height), nullptr))
        return;
    if (!SixteenBitConfirmed())
        return;

    // A type is looked for on a reflective original whose dust setting is not 3, or on any
    // original with unsharp on, and only with a preview image. Otherwise 0 goes to the scan thread
    // and replaces the type of an earlier scan.
    UInt16 documentType = 0;
    const bool film = Cap(ICAP_LIGHTPATH) == 1;
    if (((!film && Cap(kCapRemoveDust) != 3) || Cap(kCapUnsharp) != 0) && mPreviewImage) {
        // The preview image wants the crop counted from its own corner: with the area starting at
        // left 100, a crop at left 120 becomes 20. A copy is moved because the scan frame below is
        // worked out from the unmoved crop.
        TRect<double> moved = crop;
        moved.OffsetRect(-area.left, -area.top);
        documentType = mPreviewImage->GetDocumentType(SInt16(mPreviewDPI), Rect(moved), mPreviewImage->GetScanFlow());
    }
    if (mScanThread)
        mScanThread->SetDocmenType(documentType);
    SaveSettingUIFile(1);

    const double scale = previewgeometry::FrameScale(Cap(kCapScale), Cap(kCapOutputResolution), resolution);
    const previewgeometry::SScanFrame frame =
        previewgeometry::ScanFrame(crop, scale, resolution, mPreviewDPI, width, height);
    // Each edge is handed over by address, unlike the plain settings, whose number is itself the
    // argument.
    CCapMgr::SetCapValue(kCapFrameTop, CapValue(&frame.top), kCapNoType);
    CCapMgr::SetCapValue(kCapFrameLeft, CapValue(&frame.left), kCapNoType);
    CCapMgr::SetCapValue(kCapFrameBottom, CapValue(&frame.bottom), kCapNoType);
    CCapMgr::SetCapValue(kCapFrameRight, CapValue(&frame.right), kCapNoType);
    // The scale has already gone into the frame through ScanFrame.
    caps::SetFloat(ICAP_XSCALING, 1.0f);
    UInt16 pixelType = 0, bitDepth = 0;
    // A colour mode with no matching pair leaves pixel type and bit depth as they are in the
    // store.
    if (previewgeometry::PixelTypeAndDepth(Cap(kCapColorModeId), pixelType, bitDepth)) {
        caps::SetRaw(ICAP_PIXELTYPE, pixelType);
        caps::SetRaw(ICAP_BITDEPTH, bitDepth);
    }
    // The STAD curves are read from the preview image in SetScanGamma, so without an image there
    // are none to apply.
    if (!mPreviewImage)
        CCapMgr::SetCapValue(kCapStadInForce, 0, kCapNoType);

    mGammaTableMissing = 0;
    // The gamma has to be set before the window is hidden and disabled, so that the return for a
    // missing table leaves it usable. Both failures answer nonzero; only the flag tells them
    // apart.
    if (SetScanGamma(0) != 0) {
        // Without the base-gamma tables there is nothing right to scan with.
        if (mGammaTableMissing)
            return;
        CIop::SetExitDriverFlag(0);
    }
    if (CCapMgr::GetCapValue(CAP_INDICATORS, kCapNoType) == 0)
        Hide();
    if (mScanThread)
        mScanThread->SetUSMRmsFlag(false);
    // Disabled before the command goes out, so the settings cannot be changed from the window once
    // the scan is on its way.
    SetDisableUI(true);
    ProcessCommand(kCmdScan, nullptr);
}

// True means that OnScan goes on with a single frame. Film with thumbnails never answers true: its
// selected frames are gathered and sent from here, or the scan is refused.
bool CLumivastUI::CheckScanSetting()
{
    const bool film = Cap(ICAP_LIGHTPATH) == 1;
    const bool dustNotThree = Cap(kCapRemoveDust) != 3;
    if (mScanner)
        mScanner->ClearScanError();
    if (film && dustNotThree) {
        SThumbnail fresh;
        ReflectImageOfZoom(fresh);
    }
    if (film && Cap(kCapThumbnails) != 0) {
        if (CThumbnailListView::IsNonSelected()) {
            ShowMessage(kErrNoFrameSelected, nullptr, false, true);
            return false;
        }
        // While zoomed in, the crop the user sees belongs to the first entry of the zoom list. It
        // is copied to the focused frame, with its size values, before the frames are gathered;
        // otherwise that frame would be scanned with its older crop.
        if (mZoomIn && mZoomThumbnailList) {
            SThumbnail zoomed, shown;
            if (mZoomThumbnailList->GetThumbnailInfo(1, zoomed) && zoomed.view &&
                CThumbnailListView::GetFocusedThumbnail(shown, nullptr) && shown.view) {
                TRect<double> crop;
                zoomed.view->GetCropRect(crop);
                shown.view->SetCropRect(crop, false);
                SetAllImageValue(crop, shown);
            }
        }
        auto frames = std::make_unique<TArray<SFMultiInfo>>();
        bool large = false;
        const SInt32 count = CThumbnailListView::GetImageCount();
        // Frame numbers start at 1. A frame that is not selected, or has no image, is passed over
        // without a message.
        for (SInt32 n = 1; n <= count; ++n) {
            SThumbnail thumbnail;
            if (!CThumbnailListView::IsSelect(n) || !CThumbnailListView::GetIndThumbnail(n, thumbnail, nullptr) ||
                !thumbnail.image)
                continue;
            SFMultiInfo info;
            info.image = thumbnail.image;
            CThumbnailListView::GetImageValue(info.width, info.height, n);
            double width = 0, height = 0;
            OutputPixels(*this, info.width, info.height, thumbnail.image->GetScale(), thumbnail.image, width, height);
            // One frame with a bad size stops the whole set, and nothing has been sent yet at this
            // point.
            if (!IsExecuteScan(long(width), long(height), thumbnail.image))
                return false;
            GetInfoToMonitorGamma(info.monitorGamma, thumbnail.image->GetToneInfo());
            info.interactive = UInt8(IsSimpleMode() && IsFreeItem(thumbnail.image) ? 1 : 0);
            frames->AddItem(info);
            // Only noted here, as IsExecuteScan does not ask about size when it is given an image.
            // A single question after the loop covers all the frames.
            if (Large(CAdvMain::GetCurrentImageSize(info.width, info.height, thumbnail.image->GetScale(),
                                                    thumbnail.image)))
                large = true;
        }
        if (!SixteenBitConfirmed())
            return false;
        if (large && DialogAlert(kLargeScanAlert, kLargeScanDialog, nullptr) != 1)
            return false;
        SaveSettingUIFile(1);
        // The list is only lent to the command and is destroyed when this method returns, so the
        // handler must not keep the pointer.
        ProcessCommand(kCmdMultiCrop, frames.get());
        return false;
    }
    if (film)
        mCapsResults.RemoveAllItems();
    return true;
}

// Called with a frame's image for each film frame and with null for the ordinary scan; only the
// null call asks about large output. False means that the scan must not start.
bool CLumivastUI::IsExecuteScan(long inWidth, long inHeight, CImage* inImage)
{
    CImage* image = inImage ? inImage : mPreviewImage;
    // The given frame's rotation counts first, then the preview's; with neither, the orientation
    // capability is used.
    const long rotation = image ? image->GetRotate() : long(Cap(ICAP_ORIENTATION));
    const previewgeometry::SScanSizeCheck check =
        previewgeometry::CheckScanSize(inWidth, inHeight, rotation, ColorMode());
    const bool started = ProgramStarted();
    // The limit refuses a scan only once the program has started; before that the check falls
    // through to the test for an empty size.
    if (check.tooLarge && started) {
        int32_t limits[4] = {int32_t(check.widthLimit), 30000, 0, 16};
        ShowMessage(kErrTooLarge, limits, false, true);
        return false;
    }
    if (check.empty) {
        if (started)
            ShowMessage(kErrEmptySize, nullptr, false, true);
        // The cursor goes to the size that is missing: the width unless one is entered.
        LPane* field = FindPaneByID('aWiS');
        if (field && UUI::GetValue(this, 'aWiS') != 0)
            field = FindPaneByID('aHeS');
        // Only a pane that is also a commander can take the keyboard. If the field is missing or
        // of another kind the target stays, and the scan is refused all the same.
        if (auto* commander = dynamic_cast<LCommander*>(field))
            LCommander::SwitchTarget(commander);
        return false;
    }
    if (!inImage) {
        CAdvMain* main = mPageAdvanced ? mPageAdvanced->GetAdvMain() : nullptr;
        CImageValue width, height;
        if (main)
            main->GetImageValue(width, height);
        // Measured from the size values on the main page, not from the pixels passed in.
        if (Large(CAdvMain::GetCurrentImageSize(width, height, 0, nullptr)))
            return DialogAlert(kLargeScanAlert, kLargeScanDialog, nullptr) == 1;
    }
    return true;
}
