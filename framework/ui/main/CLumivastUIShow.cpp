// The scanning window as a window: showing it (and the tone windows shown with it), activating
// it, its close box and close command, its drawing around the preview and the pages, its size
// box and its zoom bounds.
//
// The source controller owns the window. A close only asks it to close the interface (through
// the client); the window then goes when the controller closes the interface, on the client's
// disable, which a client may even send from inside the close notification.
#include "framework/ui/main/CLumivastUI.h"

#include "framework/engine/CMessageSender.h"
#include "framework/engine/CScanner.h"
#include "framework/engine/StCurResAndSetLVResFile.h"
#include "framework/twain/CIop.h"
#include "framework/twain/TPM.h"
#include "framework/ui/toolkit/CLVEditText.h"
#include "framework/ui/windows/CToneWindow.h"
#include "platform/events/CarbonEvents.h"
#include "platform/powerplant/UDrawingState.h"
#include "platform/quickdraw/QDColorIcons.h"
#include "platform/quickdraw/QDDrawing.h"
#include "platform/quickdraw/QDPorts.h"
#include "platform/ui/IconServices.h"
#include "platform/ui/Windows.h"

namespace {

constexpr int32_t kMessagePreviewAgain = 1001;
constexpr int32_t kMessageWindowShown = 4001;
constexpr SInt16 kSizeBoxIcon = 19000;
// The panes the window's own background never paints over.
constexpr PaneIDT kPanesDrawnAlone[] = {'PFrm', kModePanelsID, 'stPl'};

bool QueueEmpty()
{
    const CMessageSender* sender = CMessageSender::GetCurrentSender();
    return !sender || !sender->IsBusy();
}

// The bottom-right square of the port bounds, inSize a side.
Rect CornerOf(LWindow& inWindow, SInt16 inSize)
{
    Rect bounds{};
    GetPortBounds(inWindow.GetMacPort(), &bounds);
    return Rect{SInt16(bounds.bottom - inSize), SInt16(bounds.right - inSize), bounds.bottom, bounds.right};
}

// A pane of the status bar in the window's corner: drawn after the bar's background, it draws
// the window's size box there again.
class SizeBoxOverStatusBar final : public LPane {
public:
    SizeBoxOverStatusBar(const SPaneInfo& inInfo, CLumivastUI& inWindow) : LPane(inInfo), mWindow(inWindow) {}

protected:
    void DrawSelf() override
    {
        mWindow.FocusDraw();
        mWindow.DrawSizeBox();
        FocusDraw();
    }

private:
    CLumivastUI& mWindow;
};

}  // namespace

void CLumivastUI::KeepSizeBoxOverStatusBar()
{
    auto* bar = dynamic_cast<LView*>(FindPaneByID('stPl'));
    if (!bar)
        return;
    SDimension16 size{};
    bar->GetFrameSize(size);
    constexpr SInt16 kSide = 16;
    SPaneInfo info{};
    info.width = kSide;
    info.height = kSide;
    info.visible = true;
    info.enabled = true;
    info.bindings = SBooleanRect{false, false, true, true};
    info.left = size.width - kSide;
    info.top = size.height - kSide;
    info.superView = bar;
    new SizeBoxOverStatusBar(info, *this);
}

void CLumivastUI::ShowSelf()
{
    CLVWindow::ShowSelf();
    bool latent = false;
    for (CToneWindow* tone : mToneWindows)
        latent = latent || (tone && tone->GetLatentVisible());
    if (!latent)
        return;
    CMessageSender* sender = CMessageSender::GetCurrentSender();
    if (!sender)
        return;
    const bool again = sender->ContainsMessage(kMessagePreviewAgain, nullptr, nullptr);
    if (again)
        sender->RemoveMessage(kMessagePreviewAgain, 0);
    sender->PostMessage(this, kMessageWindowShown, again ? 1 : 0, 0, 20);
}

void CLumivastUI::Activate()
{
    mActivating = !IsActive() && IsVisible() ? 1 : 0;
    CLVWindow::Activate();
    mActivating = 0;
    if (!mFloatingShown && !AreFloatingWindowsVisible() && tpm::IsPermitted(kAskOmniPageActivation, nullptr)) {
        ShowFloatingWindows();
        mFloatingShown = 1;
    }
}

void CLumivastUI::Suspend() { CLVWindow::Suspend(); }
void CLumivastUI::Resume() { CLVWindow::Resume(); }

Boolean CLumivastUI::ObeyCommand(CommandT inCommand, void* ioParam)
{
    if (inCommand == cmd_Close) {
        // The source controller hears the close first. A client that answers the notification
        // at once (disabling the source inside its callback) has the window deleted by then.
        const std::weak_ptr<int> alive = mLife;
        CLVWindow::ObeyCommand(kCmdExitDriver, nullptr);
        if (alive.expired())
            return true;
    }
    return CLVWindow::ObeyCommand(inCommand, ioParam);
}

void CLumivastUI::AttemptClose()
{
    // Hidden until the controller closes the interface and deletes the window.
    Hide();
}

void CLumivastUI::ClickInGoAway(const EventRecord& inMacEvent)
{
    if ((mScanner && mScanner->IsScanMode()) || !QueueEmpty())
        return;
    if (!TrackGoAway(GetMacWindow(), inMacEvent.where))
        return;
    CheckEditText();
    SaveSettingUIFile(1);
    // The close may delete the window (a client disabling inside the notification): nothing of
    // it is touched afterwards.
    ProcessCommand(cmd_Close);
    CIop::SetUICloseFlag(1);
}

void CLumivastUI::CheckEditText()
{
    if (auto* field = dynamic_cast<CLVEditText*>(LCommander::GetTarget()))
        if (field->IsDirty())
            field->Confirm(0);
}

void CLumivastUI::ClickInContent(const EventRecord& inMacEvent)
{
    // The window draws its own size box: its corner grows the window.
    Point port = inMacEvent.where;
    GlobalToPortPoint(port);
    const Rect grow = CornerOf(*this, 10);
    if (PtInRect(port, &grow)) {
        ClickInGrow(inMacEvent);
        return;
    }
    CLVWindow::ClickInContent(inMacEvent);
}

void CLumivastUI::ClickInTitleBar(const EventRecord& inMacEvent, SInt16 inPart)
{
    LWindow::ClickInTitleBar(inMacEvent, inPart);
}

void CLumivastUI::UpdatePort()
{
    if (IsDisableUpdate())
        return;
    CLVWindow::UpdatePort();
}

void CLumivastUI::DrawSelf()
{
    StClipRgnState clip;
    for (PaneIDT id : kPanesDrawnAlone)
        if (LPane* pane = FindPaneByID(id)) {
            Rect r{};
            if (pane->IsVisible() && pane->CalcPortFrameRect(r)) {
                Point a{r.top, r.left}, b{r.bottom, r.right};
                PortToLocalPoint(a);
                PortToLocalPoint(b);
                clip.ClipToDifference(Rect{a.v, a.h, b.v, b.h});
            }
        }
    CLVWindow::DrawSelf();
}

void CLumivastUI::DrawSizeBox()
{
    CIconHandle icon = GetCIcon(kSizeBoxIcon);
    if (!icon)
        return;
    const Rect box = CornerOf(*this, 16);
    PlotCIconHandle(&box, kAlignBottomRight, IsActive() ? kTransformNone : kTransformDisabled, icon);
    DisposeCIcon(icon);
}

OSStatus CLumivastUI::DrawFrame(EventHandlerCallRef inCallRef, EventRef inEvent)
{
    const OSStatus result = CallNextEventHandler(inCallRef, inEvent);
    StCurResAndSetLVResFile driverResources;
    DrawSizeBox();
    return result;
}

void CLumivastUI::CalcStandardBoundsForScreen(const Rect& inScreenBounds, Rect& outStdBounds) const
{
    CLVWindow::CalcStandardBoundsForScreen(inScreenBounds, outStdBounds);
    Rect limits{};
    GetMinMaxSize(limits);
    if (outStdBounds.right - outStdBounds.left < limits.left)
        outStdBounds.right = SInt16(outStdBounds.left + limits.left);
    if (outStdBounds.bottom - outStdBounds.top < limits.top)
        outStdBounds.bottom = SInt16(outStdBounds.top + limits.top);
}
