// What surrounds a preview: its progress dialog, the preview thrown away, what the window does
// with the preview when it opens, the area a preview covers and whether a crop can stay after
// one.
#include "framework/ui/main/CLumivastUI.h"

#include "framework/ui/main/MainWindowCaps.h"

#include "framework/engine/CMessageSender.h"
#include "framework/engine/CScanner.h"
#include "framework/engine/ResolutionUnits.h"
#include "framework/image/CImage.h"
#include "framework/twain/CCapMgr.h"
#include "framework/twain/CIop.h"
#include "framework/ui/main/CImageView.h"
#include "framework/ui/main/MainWindowGuards.h"
#include "framework/ui/main/PreviewGeometry.h"
#include "framework/ui/pages/CAdvMain.h"
#include "framework/ui/pages/CAdvTone.h"
#include "framework/ui/pages/CPageAdvanced.h"
#include "framework/ui/toolkit/CDefaultCommandKeyAttachment.h"
#include "framework/ui/toolkit/CLVWindow.h"
#include "framework/ui/windows/CPreProgDialog.h"
#include "framework/ui/windows/CThumbnailListView.h"
#include "framework/ui/windows/CHalftoneWindow.h"
#include "platform/powerplant/LControl.h"
#include "platform/twain/TWAIN.h"
#include "platform/ui/Windows.h"

#include <algorithm>
#include <limits>

using namespace mainwindow;

namespace {

// Clamps before the cast because converting a double that SInt16 cannot hold is undefined
// behaviour: 40000 comes out as 32767, and 12.7 is cut to 12.
SInt16 Coordinate(double inValue)
{
    return SInt16(std::clamp<double>(inValue, std::numeric_limits<SInt16>::min(), std::numeric_limits<SInt16>::max()));
}

}  // namespace

// Answers null when the dialog cannot be made, so a caller has to test the result. The pointer is
// not kept in a member: CloseProgressWindow finds the dialog again by its window ID.
CPreProgDialog* CLumivastUI::CreateProgressWindow(unsigned char inShowNow, unsigned char inNoCancel)
{
    // One dialog at a time: one left from before goes first.
    CloseProgressWindow();
    CPreProgDialog* dialog = nullptr;
    try {
        // A throw while the window is being built becomes the null answer instead of leaving this
        // method.
        dialog = dynamic_cast<CPreProgDialog*>(LWindow::CreateWindow(CPreProgDialog::kWindowID, nullptr));
    } catch (...) {
        dialog = nullptr;
    }
    if (!dialog)
        return nullptr;
    SetWindowKind(dialog->GetMacWindow(), kLVWindowKind);
    if (!inNoCancel) {
        dialog->AddAttachment(new CDefaultCommandKeyAttachment(msg_KeyPress, true), nullptr, true);
        // This window listens to the button itself, so a click on Cancel reaches it as a broadcast
        // message.
        if (auto* cancel = dynamic_cast<LControl*>(dialog->FindPaneByID(CPreProgDialog::kCancelButtonID)))
            cancel->AddListener(this);
    } else if (LPane* cancel = dialog->FindPaneByID(CPreProgDialog::kCancelButtonID)) {
        cancel->Hide();
    }
    if (inShowNow) {
        dialog->Show();
        dialog->Select();
        // Both windows are redrawn at once, the dialog first, instead of waiting for the next
        // update event.
        dialog->UpdatePort();
        UpdatePort();
    } else if (mScanner) {
        // A dialog that is not shown yet is left to the scanner's progress callback. The pointer
        // argument carries the window ID as a number, so the callback must never read through it
        // as an address.
        mScanner->SetScanCallbackProc(&CIop::ShowProgressFunc, reinterpret_cast<void*>(intptr_t(CPreProgDialog::kWindowID)));
    }
    return dialog;
}

// Does nothing when no dialog is open. After it, a pointer that CreateProgressWindow answered
// earlier is no longer valid.
void CLumivastUI::CloseProgressWindow()
{
    if (LWindow* dialog = LWindow::FindWindowByID(CPreProgDialog::kWindowID))
        delete dialog;
}

// The scanner, the image view and the tone page are told to drop the image before it is deleted,
// so the delete has to stay after them. The resets run even when there is no preview.
void CLumivastUI::DeletePreview()
{
    DeleteThumbnailPanes();
    mZoomIn = 0;
    SetViewState(kViewCrop);
    mLinesShown = 0;
    if (mScanner) {
        CImage* current = nullptr;
        mScanner->GetPreviewImage(&current);
        // Another image set in the scanner stays there; only this window's own preview is taken
        // out.
        if (current == mPreviewImage)
            mScanner->SetPreviewImage(nullptr);
    }
    if (mImageView)
        mImageView->SetImage(nullptr);
    if (CAdvTone* tone = mPageAdvanced ? mPageAdvanced->GetAdvTone() : nullptr)
        tone->SetTargetImage(nullptr, nullptr);
    delete mPreviewImage;
    mPreviewImage = nullptr;
    mBlankZoomPreview = 0;
    StDisableUpdate noUpdate(this);
    mCapsCropArea = TRect<UInt32>();
    mCapsResults.RemoveAllItems();
    // A stored setting (nonzero) is left alone; without one the main page goes back to its reset
    // state.
    if (Cap(kCapFilmAGStored) == 0)
        if (CAdvMain* main = mPageAdvanced ? mPageAdvanced->GetAdvMain() : nullptr)
            main->ResetAGSetting(0, 1);
}

// The preview type decides: 1 loads the preview image, 2 puts scale, threshold and tone back to
// their starting values, 0 asks for a new preview. Other values change nothing.
void CLumivastUI::PreviewSetting()
{
    CAdvMain* main = mPageAdvanced ? mPageAdvanced->GetAdvMain() : nullptr;
    switch (Cap(kCapPreviewType)) {
    case 1: LoadPreviewImage(0); break;
    case 2: {
        CCapMgr::SetCapValue(kCapNegaPosi, 0, kCapNoType);
        if (main)
            main->OnScaleArrow(100, 1, 0);
        // The default is read once and given to both the capability store and the halftone window,
        // so that the two show the same threshold.
        const UInt32 threshold = UInt32(CCapMgr::GetCapDefaultValue(ICAP_THRESHOLD, TWTY_UINT32));
        CCapMgr::SetCapValue(ICAP_THRESHOLD, CapValue(threshold), TWTY_UINT32);
        if (mHalftoneWindow)
            mHalftoneWindow->SetThreshold(threshold, false);
        if (CAdvTone* tone = mPageAdvanced ? mPageAdvanced->GetAdvTone() : nullptr)
            tone->ToneAllReset();
        break;
    }
    case 0:
        CCapMgr::SetCapValue(kCapNegaPosi, 0, kCapNoType);
        // The request is posted to this window, not carried out here; with no current sender none
        // is made.
        if (CMessageSender* sender = CMessageSender::GetCurrentSender())
            sender->PostMessage(this, kMsgPreviewAgain, 0, 0, 0);
        break;
    default: break;
    }
}

// Only the width and height go through the scanner's base resolution. The top left corner stays as
// it is, so right and bottom are rebuilt from the corner plus the adjusted size and can differ
// from those of mPreviewArea.
Rect CLumivastUI::GetPreviewScanArea()
{
    // Without a scanner both stay 0, and the max below turns that into 1, so the conversion never
    // gets a base of 0 or less.
    SInt16 baseX = 0, baseY = 0;
    if (mScanner)
        mScanner->GetBasicResolution(baseX, baseY);
    const UInt32 dpi = UInt32(Reso_(SInt32(mPreviewDPI)));
    const UInt32 width = previewgeometry::ThroughBaseResolution(mPreviewArea.right - mPreviewArea.left, dpi,
                                                                UInt32(std::max<SInt16>(baseX, 1)));
    const UInt32 height = previewgeometry::ThroughBaseResolution(mPreviewArea.bottom - mPreviewArea.top, dpi,
                                                                 UInt32(std::max<SInt16>(baseY, 1)));
    // The sums are made in double so that an unsigned size added to a negative corner does not
    // wrap: top -10 with height 50 gives 40.
    const double top = SInt32(mPreviewArea.top), left = SInt32(mPreviewArea.left);
    return Rect{Coordinate(top), Coordinate(left), Coordinate(top + height), Coordinate(left + width)};
}

// For film with thumbnails the area is that of the focused frame's image. With no frame focused,
// or one without an image, the answer is a default rectangle and not the preview area.
TRect<double> CLumivastUI::GetPreviewScanRect()
{
    if (Cap(ICAP_LIGHTPATH) == 1 && Cap(kCapThumbnails) != 0) {
        SThumbnail focused;
        if (CThumbnailListView::GetFocusedThumbnail(focused, nullptr) && focused.image)
            return TRect<double>(focused.image->GetBounds());
        return TRect<double>();
    }
    return mPreviewArea;
}

// Answers true when the crop can stay, which any kind of preview is enough for. Without one, a
// reflective original with crop type 0 gets the default crop, and film without thumbnails loses
// its crop and has the view disabled; both answer false.
bool CLumivastUI::InVaildCancelImageCrop()
{
    // Enabled first on each call, because the film branch below may have disabled the view on an
    // earlier one.
    if (mImageView && !mImageView->IsEnabled())
        mImageView->Enable();
    if (mPreviewImage || mBlankZoomPreview || mZoomIn)
        return true;
    const bool film = Cap(ICAP_LIGHTPATH) == 1;
    if (!film && Cap(kCapPreviewCropType) == 0) {
        SetDefaultCrop(0);
        return false;
    }
    if (film && Cap(kCapThumbnails) == 0) {
        if (mImageView) {
            mImageView->SetCropRect(TRect<double>(), false);
            mImageView->Disable();
        }
        return false;
    }
    return true;
}
