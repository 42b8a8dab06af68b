/*
 * Gives the floating tone windows their shared behaviour: it routes control messages to virtual
 * hooks, folds the lower part, walks the channels on recompute and reset, and hides the window
 * where others would close. A channel choice travels from the popup through OnChannel, where the
 * window sets mCurrent, to RecomputeCurve, which rebuilds from it. Channels count from 0 in
 * mCurrent and from 1 in the menu, so values are shifted by one at the popup.
 */
#include "framework/ui/windows/CToneWindow.h"

#include "framework/engine/CRefCount.h"
#include "framework/image/CImage.h"
#include "framework/twain/CIop.h"
#include "framework/ui/main/CLumivastUI.h"
#include "framework/ui/pages/CAdvTone.h"
#include "framework/ui/toolkit/CGammaView.h"
#include "framework/ui/toolkit/CIconDB.h"
#include "framework/ui/toolkit/CLVEditText.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/toolkit/UUIGuards.h"
#include "framework/ui/windows/ToneMessages.h"
#include "platform/powerplant/LControl.h"
#include "platform/powerplant/LMenuController.h"

CToneWindow::CToneWindow(LStream* inStream) : CLVWindow(inStream) {}

CToneWindow::~CToneWindow() = default;

void CToneWindow::Initialize(CAdvTone* inAdvTone, CLumivastUI* inMainUI)
{
    mAdvTone = inAdvTone;
    mMainUI = inMainUI;
    // Comes last so that an override already finds the tone section and main window set.
    InitializeSelf();
}

void CToneWindow::ListenToMessage(MessageT inMessage, void* ioParam)
{
    switch (inMessage) {
    case kCloseButton:
        mLatentVisible = false;
        OnClose();
        break;
    case kResetButton:
        OnReset();
        break;
    case kExpandControl:
        OnExpandView(kToggle);
        break;
    case kChannelPopup: {
        if (!ioParam)
            break;
        CImage* image = mAdvTone ? mAdvTone->GetTargetImage(nullptr, nullptr) : nullptr;
        // The target image's refresh lock is held until the case ends, covering both the channel
        // change and the recompute.
        StDisableOpr noRefresh(image ? &image->RefreshLock() : nullptr);
        // OnChannel must precede RecomputeCurve, which works from the channel just made current.
        OnChannel(*static_cast<SInt32*>(ioParam));
        RecomputeCurve();
        break;
    }
    default:
        break;
    }
}

void CToneWindow::ChangeToneMode(bool inColor)
{
    if (auto* menu = dynamic_cast<LMenuController*>(FindPaneByID(kChannelPopup)))
        menu->SetMenuID(inColor ? MENU_ColorToneChannel : MENU_GrayToneChannel);
}

void CToneWindow::OnExpandView(SInt32 inMode)
{
    auto* expand = dynamic_cast<LControl*>(FindPaneByID(kExpandControl));
    LPane* part = FindPaneByID(kExpandedPart);
    if (!expand || !part)
        return;
    SDimension16 size{};
    part->GetFrameSize(size);
    // The control's user constant is the record of the present state. Asking for the state already
    // held leaves delta at 0, so the icon is set again but nothing moves.
    const bool expanded = expand->GetUserCon() != 0;
    if (inMode == kToggle)
        inMode = expanded ? Button_Off : Button_On;
    SInt16 delta = 0;
    if (inMode == Button_Off) {
        if (expanded) {
            // The window changes by exactly the part's height: folding a part 80 high moves the
            // pane below by -80 and shortens the window by 80.
            delta = SInt16(-size.height);
            part->Hide();
        }
        expand->SetUserCon(Button_Off);
        UIcons::SetIcon(this, kExpandControl, kCollapsedIcon);
    } else {
        if (!expanded) {
            delta = SInt16(size.height);
            part->Show();
        }
        expand->SetUserCon(Button_On);
        UIcons::SetIcon(this, kExpandControl, kExpandedIcon);
    }
    expand->Refresh();
    if (delta == 0)
        return;
    if (LPane* below = FindPaneByID(kBelowExpanded))
        below->MoveBy(0, delta, true);
    ResizeWindowBy(0, delta);
}

void CToneWindow::OnClose() { Hide(); }

void CToneWindow::ExpandView(bool inExpand)
{
    // Windows without the expand control ignore the request.
    if (FindPaneByID(kExpandControl))
        OnExpandView(inExpand ? Button_On : Button_Off);
}

bool CToneWindow::IsViewExpanded() const
{
    LPane* expand = const_cast<CToneWindow*>(this)->FindPaneByID(kExpandControl);
    return expand && (expand->GetUserCon() & 0xFF) != 0;
}

void CToneWindow::ShowSelf()
{
    // The flag has a meaning just while the window is hidden, so showing it uses the flag up.
    mLatentVisible = false;
    CLVWindow::ShowSelf();
}

void CToneWindow::HideSelf()
{
    // Hiding a visible window drops the flag, so whoever wants it shown again must set the flag
    // after the hide, not before.
    if (IsVisible())
        mLatentVisible = false;
    // A window below the main window goes below the main window's first sub-commander; never
    // below itself.
    if (mMainUI) {
        // The array counts from 1, so subs[1] is the first sub-commander and needs a count above
        // 0.
        const TArray<LCommander*>& subs = mMainUI->GetSubCommanders();
        if (subs.GetCount() > 0 && subs[1] != this)
            SetSuperCommander(subs[1]);
    }
    CLVWindow::HideSelf();
}

void CToneWindow::ClickInGoAway(const EventRecord& inMacEvent)
{
    // Tracking fails when the mouse is released outside the box, and the window then stays.
    if (!TrackGoAway(GetMacWindow(), inMacEvent.where))
        return;
    // A typed value not confirmed yet is confirmed now; one that is refused keeps the window.
    if (auto* field = dynamic_cast<CLVEditText*>(LCommander::GetTarget()); field && field->IsDirty())
        if (field->Confirm(true))
            return;
    mLatentVisible = false;
    ProcessCommand(cmd_Close);
}

void CToneWindow::AttemptClose()
{
    // The real close is allowed once the interface state is kProgramUIClosed; until then, or with
    // no CIop, the window hides and keeps its settings.
    CIop* iop = CIop::GetIop();
    if (iop && iop->GetState() == kProgramUIClosed)
        CLVWindow::AttemptClose();
    else
        Hide();
}

void CToneWindow::RecomputeChannels(SInt16 inCurrent, const std::function<void(SInt16, bool)>& inRebuild)
{
    if (inCurrent == kMaster) {
        inRebuild(kMaster, true);
        return;
    }
    // With channel 2 current the calls are 1 and 3 without notification, then 2 with it, so one
    // notification follows when the others are up to date.
    for (SInt16 channel = 1; channel < kChannels; ++channel)
        if (channel != inCurrent)
            inRebuild(channel, false);
    inRebuild(inCurrent, true);
}

void CToneWindow::ResetChannels(const std::function<void(SInt16, bool)>& inReset)
{
    for (SInt16 channel = kChannels - 1; channel >= kMaster; --channel)
        inReset(channel, channel == kMaster);
    {
        // A broadcast would run the channel change and a recompute on top of the reset; OnChannel
        // is called directly below instead.
        StStopBroadcaster quiet(this, kChannelPopup);
        UUI::SetValue(this, kChannelPopup, kMaster + 1);
    }
    OnChannel(kMaster + 1);
    UUI::UpdatePort(this);
}

void CToneWindow::ShowChannel(SInt16 inChannel) { UUI::SetValue(this, kChannelPopup, inChannel + 1); }

bool CToneWindow::SelectChannel(SInt32 inMenuValue, CGammaView* inCurves)
{
    // Menu values 1 to 4 give channels 0 to 3; for others, such as 0, mCurrent and the view stay
    // as they are.
    if (!IsChannel(SInt16(inMenuValue - 1)))
        return false;
    mCurrent = SInt16(inMenuValue - 1);
    if (inCurves) {
        inCurves->SetActiveChannel(mCurrent);
        inCurves->Refresh();
    }
    return true;
}

bool CToneWindow::TakeRecordChannel(SInt32 inChannel, bool inTake)
{
    // The record's channel counts from 0, unlike a menu value. A true result tells the caller that
    // the menu still has to follow, through ShowChannel.
    if (!inTake || !IsChannel(SInt16(inChannel)))
        return false;
    mCurrent = SInt16(inChannel);
    return true;
}

void CToneWindow::ShowCurve(CGammaView* inCurves, SInt16 inChannel, const UInt8* inCurve, bool inNotify)
{
    // Stored without drawing, so several channels can be set and refreshed once by the call that
    // notifies.
    if (inCurves)
        inCurves->SetCurve(inChannel, inCurve, false);
    if (!inNotify)
        return;
    if (inCurves)
        inCurves->Refresh();
    if (mAdvTone)
        mAdvTone->OnCalcToneCurve(true);
}

bool CToneWindow::HandleCommonToneMessage(int32_t inMessage, uintptr_t inParam1)
{
    switch (inMessage) {
    case tonemsg::kChangeToneMode:
        // The mode is carried in the parameter's low byte; higher bits are ignored.
        ChangeToneMode((inParam1 & 0xFF) != 0);
        return true;
    case tonemsg::kHideToneWindows:
        Hide();
        return true;
    default:
        return false;
    }
}
