/*
 * Answers for each event whether the host may handle it. The answer starts as yes and turns to no
 * only while the current message sender is busy. The ignore list is compared with one message, so
 * later queued ones never lift the hold.
 */
#include "framework/ui/main/CShield.h"

#include "framework/engine/CMessageSender.h"
#include "platform/events/MacEvents.h"
#include "platform/powerplant/LCommander.h"
#include "platform/powerplant/LWindow.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Windows.h"

CShield::CShield(LWindow* inWindow) : LAttachment(msg_Event, true), mWindow(inWindow) {}

void CShield::SetIgnoreMessage(unsigned long inMessage)
{
    mIgnore.AddItem(UInt32(inMessage));
}

void CShield::ExecuteSelf(MessageT, void* ioParam)
{
    SetExecuteHost(true);
    const CMessageSender* sender = CMessageSender::GetCurrentSender();
    if (!sender || !sender->IsBusy() || !ioParam)
        return;
    // A message in delivery comes before every queued one.
    const int32_t delivering = sender->GetMessageInDelivery();
    const UInt32 first = UInt32(delivering != 0 ? delivering : sender->GetNextMessage());
    for (ArrayIndexT i = 1; i <= ArrayIndexT(mIgnore.GetCount()); ++i)
        if (mIgnore[i] == first)
            return;
    const auto& event = *static_cast<const EventRecord*>(ioParam);
    switch (event.what) {
    case keyDown:
        // Keys of menu commands still reach the menus.
        if (LCommander::GetTarget() && MenuEvent(&event) == 0)
            SetExecuteHost(false);
        break;
    // A repeated key is held without asking the menus.
    case autoKey:
        if (LCommander::GetTarget())
            SetExecuteHost(false);
        break;
    case mouseDown: {
        WindowRef window = nullptr;
        // Clicks in the menu bar, a title bar or another window still pass, and so do all clicks
        // while this window is inactive.
        if (mWindow && FindWindow(event.where, &window) == inContent && window == mWindow->GetMacWindow() &&
            mWindow->IsActive())
            SetExecuteHost(false);
        break;
    }
    default:
        break;
    }
}
