// What reaches the scanning window from its controls, its preview view and its thumbnail thread
// (broadcasts), from the keyboard, and the disabling that a preview or a scan holds it in.
//
// The Preview, Scan and Zoom buttons refuse while window work is pending: a deferred message
// queued, or one being delivered (its handler may pump events while it processes images).
#include "framework/ui/main/CLumivastUI.h"

#include "framework/ui/main/MainWindowCaps.h"

#include "framework/engine/CMessageSender.h"
#include "framework/engine/CScanner.h"
#include "framework/twain/CIop.h"
#include "framework/ui/main/CImageView.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/windows/CPreProgDialog.h"
#include "framework/ui/windows/CAfterHistWindow.h"
#include "framework/ui/windows/CHistWindow.h"
#include "platform/events/MacEvents.h"
#include "platform/powerplant/LControl.h"
#include "platform/powerplant/UKeyFilters.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Windows.h"

using namespace mainwindow;

namespace {

// The value a toolbar radio or toggle button broadcasts with its message.
SInt32 ButtonValue(void* ioParam) { return ioParam ? *static_cast<const SInt32*>(ioParam) : 0; }

// A click on the control, as the user would make it (the button shows it and tells its
// listeners); false when there is no such control.
bool ClickControl(LView& inWindow, PaneIDT inID)
{
    auto* control = dynamic_cast<LControl*>(inWindow.FindPaneByID(inID));
    if (!control)
        return false;
    control->SimulateHotSpotClick(kControlButtonPart);
    return true;
}

}  // namespace

bool CLumivastUI::IsWorkPending()
{
    const CMessageSender* sender = CMessageSender::GetCurrentSender();
    return sender && sender->IsBusy();
}

void CLumivastUI::ListenToMessage(MessageT inMessage, void* ioParam)
{
    switch (inMessage) {
    case MessageT(kModeTabsID): OnPanelMode(); break;
    case 'AuCr': OnAutoCropTool(); break;
    case 'Cler': OnClear(); break;
    case 'CpFs': SetCapsResult(static_cast<SCapsResult*>(ioParam)); break;
    case 'Mirr': OnMirrorTool(); break;
    case 'MlWi': OnApplyMultiWizard(ioParam); break;
    case 'NePo': OnNegaPosiTool(); break;
    case CPreProgDialog::kCancelButtonID: DoCancel(); break;
    case 'PrvB':
        if (IsWorkPending())
            break;
        InforWindow(0);
        OnPreview(0);
        break;
    case 'Scan':
        if (!IsWorkPending())
            OnScan();
        break;
    case 'TFCd': OnThumbnailFocusChanged(ioParam); break;
    case 'TFCi': OnThumbnailFocusChanging(ioParam); break;
    case 'TFDc':
    case kMsgDoubleClick: OnDoubleClick(static_cast<Point*>(ioParam)); break;
    case 'ThSz': ThumbnailSize(ioParam); break;
    case 'ThuB':
        InforWindowTool(0);
        OnThumbnailTool();
        break;
    case 'TmAb': AbortThumbnailThread(); break;
    case 'TmCt':
        if (ioParam)
            SetThumbnailMaximum(*static_cast<const long*>(ioParam));
        break;
    case 'TmFs':
        if (ioParam)
            SetThumbnailFilmSize(*static_cast<const long*>(ioParam));
        break;
    case 'TmIm': SetThumbnailImage(ioParam); break;
    case 'TmPg': ShowThumbProgDialog(ioParam); break;
    case 'ZomB':
        if (!IsWorkPending())
            OnZoomPreview();
        break;
    case kMsgCropChanged:
        OnCropChanged(ioParam ? *static_cast<const TRect<double>*>(ioParam) : TRect<double>());
        break;
    case kMsgCropChanging:
        OnCropChanging(ioParam ? *static_cast<const TRect<double>*>(ioParam) : TRect<double>());
        break;
    case kMsgCropViewClicked: OnImageViewClick(); break;
    case kMsgNoRemovalCrop:
        if (!ioParam || *static_cast<const UInt8*>(ioParam) == 0)
            OnNonRemovalClick();
        break;
    case kMsgPointChanging:
        if (mHistWindow)
            mHistWindow->OnPointChanging(static_cast<const Point*>(ioParam));
        break;
    case kMsgPointSelected:
        if (mHistWindow && ioParam)
            mHistWindow->OnPointSelected(*static_cast<const TRect<double>*>(ioParam));
        break;
    case kMsgScrolledImage:
        if (ioParam) {
            const auto* pair = static_cast<const SInt16*>(ioParam);
            OnScrollImageView(pair[0], pair[1]);
        }
        break;
    case kMsgShowPixel:
        if (mAfterHistWindow)
            mAfterHistWindow->OnShowPixel(static_cast<const Point*>(ioParam));
        break;
    case kMsgTrackInView:
        if (ioParam)
            OnTrackImageView(*static_cast<const Point*>(ioParam));
        break;
    case kMsgZoomed:
        AdjustRulers(true);
        if (LPane* move = FindPaneByID('tMvI')) {
            if (mImageView && mImageView->GetZoomRatio() == 1.0)
                move->Disable();
            else
                move->Enable();
        }
        break;
    case 't 90': OnRotateTool(true); break;
    case 't270': OnRotateTool(false); break;
    case 'tCrp':
        if (ButtonValue(ioParam) != 0)
            SetViewState(kViewCrop);
        break;
    case 'tIfo': OnSetInfoTool(); break;
    case 'tMvI':
        if (ButtonValue(ioParam) != 0)
            SetViewState(kViewMove);
        break;
    case 'tRlr': OnRulerTool(ButtonValue(ioParam) != 0); break;
    case 'tZom':
        if (ButtonValue(ioParam) != 0)
            SetViewState(kViewZoom);
        break;
    default: break;
    }
}

Boolean CLumivastUI::HandleKeyPress(const EventRecord& inKeyEvent)
{
    const UInt8 key = UInt8(inKeyEvent.message & charCodeMask);
    const bool command = (inKeyEvent.modifiers & cmdKey) != 0;
    const bool scanning = mScanner && mScanner->IsScanMode();

    // A running preview is cancelled in its progress dialog: the window's own Preview button is
    // disabled with the window meanwhile. The dialog is then in front, and the window may still
    // be the target the keys come to.
    if (UKeyFilters::IsEscapeKey(inKeyEvent) || UKeyFilters::IsCmdPeriod(inKeyEvent)) {
        if (scanning && mScanner->IsPreScan()) {
            LWindow* dialog = LWindow::FindWindowByID(CPreProgDialog::kWindowID);
            auto* cancel = dialog ? dynamic_cast<LControl*>(dialog->FindPaneByID(CPreProgDialog::kCancelButtonID)) : nullptr;
            if (cancel && cancel->IsVisible() && cancel->IsEnabled()) {
                cancel->SimulateHotSpotClick(kControlButtonPart);
                return true;
            }
        }
        return LCommander::HandleKeyPress(inKeyEvent);
    }
    if (GetMacWindow() != FrontNonFloatingWindow() || !command)
        return LCommander::HandleKeyPress(inKeyEvent);
    switch (key) {
    case '+':
    case '-':
        if (!scanning && UUI::IsEnabled(this, 'tZom') && mImageView) {
            mImageView->ExecZoom(key != '-');
            if (mImageView->GetZoomRatio() == 1.0)
                if (auto* move = dynamic_cast<LControl*>(FindPaneByID('tMvI')); move && move->GetValue() != 0)
                    SetViewState(kViewCrop);
        }
        break;
    case '1':
        if (!scanning) {
            CheckEditText();
            ClickControl(*this, IsSimpleMode() ? 'Prev' : 'PrvB');
        }
        return true;
    case '2':
        if (!scanning) {
            CheckEditText();
            ClickControl(*this, IsSimpleMode() ? 'SScn' : 'Scan');
        }
        return true;
    case 'w':
    case 'W':
        if (!scanning && !IsWorkPending()) {
            CheckEditText();
            SaveSettingUIFile(1);
            // The close may delete the window (a client disabling inside the notification).
            ProcessCommand(cmd_Close);
            CIop::SetUICloseFlag(1);
        }
        return true;
    default: break;
    }
    return LCommander::HandleKeyPress(inKeyEvent);
}

void CLumivastUI::SetDisableUI(UInt8 inDisable)
{
    CLumivastUI* window = sMainUI;
    if (!window)
        return;
    if (inDisable) {
        window->mSavedTarget = window->IsOnDuty() ? LCommander::GetTarget() : window->GetLatentSub();
        window->Disable();
        return;
    }
    window->Enable();
    if (window->mSavedTarget) {
        LCommander* target = window->mSavedTarget;
        window->mSavedTarget = nullptr;
        LCommander::SwitchTarget(target);
    }
}
