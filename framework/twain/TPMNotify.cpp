// The source controller's notifications, the event operation and the three private operations
// that register client procedures.
#include "framework/twain/CIop.h"
#include "framework/twain/TPM.h"
#include "platform/core/MacTime.h"
#include "platform/twain/DSM.h"

namespace {

constexpr uint32_t kNotifyScan = 'SCAN';
constexpr uint32_t kNotifyClose = 'CLOS';
constexpr uint32_t kNotifyProgress = 'PROG';
constexpr uint32_t kNotifyCancel = 'CNCL';
constexpr uint32_t kNotifyDefaultEvent = 'DEVT';
constexpr SInt16 kUserCanceled = -128;

} // namespace

bool tpm::SendCallback(TW_UINT16 message)
{
    TW_CALLBACK callback{};
    callback.Message = message;
    // The message goes out in the source's name. Any result but TWRC_SUCCESS counts as not
    // delivered, and NotifyHandler then queues the message.
    return DSM_Entry(&sIdentity, nullptr, DG_CONTROL, DAT_CALLBACK, MSG_INVOKE_CALLBACK,
                     &callback) == TWRC_SUCCESS;
}

TW_UINT16 tpm::TakeDeliverableMessage()
{
    // The index moves only past a message that stays. Suppose a transfer-ready and then a close
    // request wait: in state 6 the first is returned, and the close request is held until the
    // state changes. In state 5 the first is dropped, the close request slides to position 0 and
    // is returned.
    for (int i = 0; i < sTwMessages.Count();) {
        const TW_UINT16 message = sTwMessages.At(i);
        if (message == MSG_XFERREADY && sState != kTwainStateXferReady) {
            sTwMessages.TakeAt(i);
            continue;
        }
        if (message == MSG_CLOSEDSREQ && sState == kTwainStateXferReady) {
            ++i;
            continue;
        }
        return sTwMessages.TakeAt(i);
    }
    return kNoTwMessage;
}

void tpm::NotifyHandler(uint32_t code, void* data)
{
    switch (code) {
    // Each message reaches the client once: by its callback, or else by its event calls.
    case kNotifyScan:
        // The state changes before the callback, because the client may start its transfer from
        // inside it and must already find state 6.
        sState = kTwainStateXferReady;
        if (!SendCallback(MSG_XFERREADY))
            sTwMessages.Post(MSG_XFERREADY);
        break;
    case kNotifyClose: {
        sCloseRequestPending = true;
        const auto* exit = static_cast<const SExitDriverInfo*>(data);
        // Without exit data no transfer is assumed, and the request goes by the callback first.
        // With a transfer running the callback is not tried. Error 0 or -128 then gives the
        // cancelled state, any other number, such as -50, the failed one.
        if (exit && (exit->isMultiSendMode || exit->isXferRunning)) {
            // The transfer operations answer by the state; the request waits for the next
            // event call.
            sState = exit->error == 0 || exit->error == kUserCanceled ? kTwainStateCancelled
                                                                      : kTwainStateFailed;
            // The state has just left 6, so TakeDeliverableMessage drops an unread transfer-ready
            // and no longer holds this request back.
            sTwMessages.Post(MSG_CLOSEDSREQ);
            break;
        }
        if (!SendCallback(MSG_CLOSEDSREQ))
            sTwMessages.Post(MSG_CLOSEDSREQ);
        break;
    }
    case kNotifyProgress:
        if (sProgressProc && data) {
            // The sender passes two UInt32 in a row, the amount done and then the total.
            const auto* words = static_cast<const UInt32*>(data);
            reinterpret_cast<TPMProgressProc>(sProgressProc)(words[0], words[1]);
        }
        break;
    case kNotifyCancel:
        if (sCheckCancelProc)
            reinterpret_cast<TPMCheckCancelProc>(sCheckCancelProc)(data);
        break;
    case kNotifyDefaultEvent:
        if (sDefaultEventProc)
            reinterpret_cast<TPMDefaultEventProc>(sDefaultEventProc)(static_cast<EventRecord*>(data));
        break;
    default:
        break;
    }
}

TW_UINT16 tpm::ProcessEvent(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char* data)
{
    TW_EVENT* twEvent = reinterpret_cast<TW_EVENT*>(data);
    if (!twEvent) {
        sTwStatus = TWCC_BADVALUE;
        return TWRC_FAILURE;
    }
    EventRecord idle{};
    EventRecord* event = static_cast<EventRecord*>(twEvent->pEvent);
    // A client may call without an event just to poll; a null event with the current time, mouse
    // and modifiers stands in, so the controller gets a filled record.
    if (!event) {
        idle.what = nullEvent;
        idle.when = UInt32(TickCount());
        GetGlobalMouse(&idle.where);
        idle.modifiers = EventModifiers(GetCurrentKeyModifiers());
        event = &idle;
    }

    TW_UINT16 result = TWRC_NOTDSEVENT;
    // With no controller the event is the client's own, yet waiting messages are still handed out
    // below.
    if (CIop* iop = CIop::GetIop()) {
        if (iop->IsDsEvent(event))
            result = TWRC_DSEVENT;
        // Runs for every event, whether or not it is the source's. The queue is read afterwards,
        // so a message posted during this call can go out with it.
        iop->ProcessNextEvent(event);
    }

    // One waiting message per event call, oldest first.
    const TW_UINT16 message = TakeDeliverableMessage();
    if (message != kNoTwMessage) {
        if (message == MSG_CLOSEDSREQ)
            sCloseRequestPending = false;
        twEvent->TWMessage = message;
        // A message overrides the earlier verdict: even if the event was not the source's, the
        // client is told TWRC_DSEVENT so that it looks at TWMessage.
        result = TWRC_DSEVENT;
    } else {
        twEvent->TWMessage = MSG_NULL;
    }
    return result;
}

TW_UINT16 tpm::SetProgress(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char* data)
{
    // Null is accepted and ends the reports, since NotifyHandler tests the pointer before each
    // call.
    sProgressProc = data;
    return TWRC_SUCCESS;
}

TW_UINT16 tpm::CheckCancel(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char* data)
{
    sCheckCancelProc = data;
    return TWRC_SUCCESS;
}

TW_UINT16 tpm::SetDefaultEventProc(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char* data)
{
    sDefaultEventProc = data;
    return TWRC_SUCCESS;
}
