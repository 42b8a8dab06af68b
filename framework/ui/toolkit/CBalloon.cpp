/*
 * Shows, times and hides help tags from the events that reach attachments on the top commander.
 * For an event, the attachment finds the pane under the mouse, walks up to a described one, waits
 * out the delay and displays the tag, remembering pane and string so that the same tag is not
 * displayed again. The list of windows with tags is shared by the attachments, because each also
 * sees events that concern another's window. A window must outlive its attachment, since later
 * messages call through the pointers in that list.
 */
#include "framework/ui/toolkit/CBalloon.h"

#include "platform/core/MacTime.h"
#include "platform/events/MacEvents.h"
#include "platform/powerplant/LCommander.h"
#include "platform/powerplant/LView.h"
#include "platform/powerplant/LWindow.h"
#include "platform/process/Processes.h"
#include "platform/ui/HelpTags.h"
#include "platform/ui/Windows.h"

#include <algorithm>

namespace {

// Every window that has tags, so a tag over one driver window is not hidden by another's.
std::vector<LWindow*>& TargetWindows()
{
    static std::vector<LWindow*> windows;
    return windows;
}

bool IsTargetWindow(const LWindow* inWindow)
{
    const auto& all = TargetWindows();
    // Null counts as no target, so ExecuteSelf can pass the result of FetchWindowObject straight
    // in.
    return inWindow && std::find(all.begin(), all.end(), inWindow) != all.end();
}

bool AnyTargetWindowActive()
{
    const auto& all = TargetWindows();
    return std::any_of(all.begin(), all.end(), [](LWindow* w) { return w->IsActive(); });
}

// Takes the tag off the screen and leaves the user's setting as it was.
void HideTag()
{
    const Boolean displayed = HMAreHelpTagsDisplayed();
    HMSetHelpTagsDisplayed(false);
    HMSetHelpTagsDisplayed(displayed);
}

bool IsFrontProcess()
{
    ProcessSerialNumber current{}, front{};
    Boolean same = false;
    // A failed call counts as not being in front, and then no tag is shown.
    return GetCurrentProcess(&current) == noErr && GetFrontProcess(&front) == noErr &&
           SameProcess(&current, &front, &same) == noErr && same;
}

}  // namespace

bool CBalloonHandler::GetBalloonStrByPaneID(SBalloonTip*, LPane*) { return true; }
bool CBalloonHandler::GetBalloonConfirmStrByPaneID(SBalloonTip*) { return true; }
bool CBalloonHandler::GetIgnoreBalloonByPaneID(long) { return true; }

CBalloon::CBalloon(LWindow* inWindow, const SBalloonTip* inTips, short inCount, CBalloonHandler* inHandler)
    : LAttachment(msg_AnyMessage, true), mWindow(inWindow), mHandler(inHandler)
{
    // The table is copied, so the caller's array need not outlive this call; a null table or a
    // count of 0 leaves no tips.
    if (inTips && inCount > 0)
        mTips.assign(inTips, inTips + inCount);
    TargetWindows().push_back(inWindow);
}

CBalloon::~CBalloon()
{
    if (mShownPaneID != -1)
        HideTag();
    // Takes out one entry only: a window with two attachments is listed twice and stays listed for
    // the other.
    auto& all = TargetWindows();
    if (auto it = std::find(all.begin(), all.end(), mWindow); it != all.end())
        all.erase(it);
}

void CBalloon::Forget()
{
    // With -1 as the shown pane, the next described pane counts as changed and can be shown again.
    mShownStrID = 0;
    mShownPaneID = -1;
}

const SBalloonTip* CBalloon::FindTip(LPane* inHit, LPane*& outTipPane) const
{
    // The innermost described pane wins over the views around it. The result points into mTips,
    // which stays unchanged after construction; outTipPane is set only when a row is found.
    for (LPane* pane = inHit; pane; pane = pane->GetSuperView()) {
        const PaneIDT id = pane->GetPaneID();
        auto row = std::find_if(mTips.begin(), mTips.end(), [&](const SBalloonTip& t) { return t.paneID == id; });
        if (row != mTips.end()) {
            outTipPane = pane;
            return &*row;
        }
    }
    return nullptr;
}

// True once the tip has waited its second (or did not change).
bool CBalloon::ShouldShow(const SBalloonTip& inTip)
{
    // An unchanged tip gives false, so Show is not called again for a tag that is already right.
    bool changed = inTip.paneID != mShownPaneID;
    // The handler is asked about the string on screen; its false makes the same pane count as
    // changed, and the new text then waits like any other.
    if (!changed && (mShownStrID != 0 || mShownStrIndex != 0) && mHandler) {
        SBalloonTip shown{inTip.paneID, mShownStrID, mShownStrIndex};
        changed = !mHandler->GetBalloonConfirmStrByPaneID(&shown);
    }
    if (!changed)
        return false;
    if (!mWaiting) {
        mWaiting = true;
        mPendingPaneID = inTip.paneID;
        mWaitStart = TickCount();
    }
    // A wait begun at tick 1000 ends at 1060. Reaching another described pane at 1030 moves the
    // end to 1090, while movement within one pane does not restart it.
    if (TickCount() < mWaitStart + kDelayTicks) {
        if (mPendingPaneID != inTip.paneID) {
            mPendingPaneID = inTip.paneID;
            mWaitStart = TickCount();
        }
        return false;
    }
    mWaiting = false;
    return true;
}

void CBalloon::Show(const SBalloonTip& inTip, LPane* inTipPane)
{
    // When the handler returns false, whatever it wrote into this record is displayed.
    SBalloonTip text{inTip.paneID, 0, 0};
    if (!mHandler || mHandler->GetBalloonStrByPaneID(&text, inTipPane)) {
        text.strID = inTip.strID;
        text.strIndex = inTip.strIndex;
    }
    Rect hot{};
    inTipPane->CalcPortFrameRect(hot);
    // The help tag's hot rectangle is in global coordinates, so both corners of the port frame are
    // converted.
    Point topLeft{hot.top, hot.left}, botRight{hot.bottom, hot.right};
    inTipPane->PortToGlobalPoint(topLeft);
    inTipPane->PortToGlobalPoint(botRight);

    HMHelpContentRec content{};
    content.version = kMacHelpVersion;
    content.absHotRect = Rect{topLeft.v, topLeft.h, botRight.v, botRight.h};
    content.tagSide = kHMDefaultSide;
    // The short and the expanded form of the tag get the same string.
    for (HMHelpContent& c : content.content) {
        c.contentType = kHMStringResContent;
        c.u.tagStringRes = {text.strID, text.strIndex};
    }
    HideTag();
    // Recorded only on success: after a failure the tip still counts as changed, and a later event
    // starts a new wait.
    if (HMDisplayTag(&content) == noErr) {
        mShownPaneID = inTip.paneID;
        mShownStrID = text.strID;
        mShownStrIndex = text.strIndex;
    }
}

void CBalloon::ExecuteSelf(MessageT inMessage, void* ioParam)
{
    const bool front = IsFrontProcess();
    // The attachment only watches, so the commander must still handle the message itself.
    SetExecuteHost(true);
    const bool tagsOn = HMAreHelpTagsDisplayed();
    if (tagsOn && !AnyTargetWindowActive())
        HideTag();
    if (!tagsOn || inMessage != msg_Event || !ioParam || !front || !mWindow || !mWindow->IsActive())
        return;

    const auto& event = *static_cast<const EventRecord*>(ioParam);
    mTipFound = false;
    const bool suppresses = event.what == mouseDown || event.what == activateEvt;

    Point global{};
    GetGlobalMouse(&global);
    Point port = global;
    mWindow->GlobalToPortPoint(port);
    LPane* hit = mWindow->FindDeepSubPaneContaining(port.h, port.v);
    WindowRef under = nullptr;
    const WindowPartCode part = FindWindow(global, &under);

    if (under != mWindow->GetMacWindow() || suppresses) {
        // Over another tagged window the tag is left alone, as it may belong to that window's
        // attachment; this one just forgets its own.
        if (suppresses || (!IsTargetWindow(LWindow::FetchWindowObject(under)) && part == inContent))
            HideTag();
        Forget();
        return;
    }

    const bool disabled = hit && !hit->IsEnabled();
    if (hit && disabled)
        HideTag();
    if (hit && !disabled) {
        LPane* tipPane = nullptr;
        if (const SBalloonTip* tip = FindTip(hit, tipPane)) {
            mTipFound = true;
            if (ShouldShow(*tip))
                Show(*tip, tipPane);
        }
    }
    if (!mTipFound || disabled) {
        HideTag();
        Forget();
        // Ends a running wait, so the next described pane gets the full delay.
        mWaiting = false;
    }
}

CBalloon* SetBalloonHelp(LWindow* inWindow, const SBalloonTip* inTips, short inCount, CBalloonHandler* inHandler)
{
    auto* balloon = new CBalloon(inWindow, inTips, inCount, inHandler);
    // With no top commander the object is returned unattached and sees no events.
    if (LCommander* top = LCommander::GetTopCommander())
        top->AddAttachment(balloon, nullptr, true);
    return balloon;
}

void CloseBalloonHelp(CBalloon* inBalloon)
{
    if (!inBalloon)
        return;
    // Detached before the delete, or the commander would keep a pointer to a dead object.
    if (LCommander* top = LCommander::GetTopCommander())
        top->RemoveAttachment(inBalloon);
    delete inBalloon;
}
