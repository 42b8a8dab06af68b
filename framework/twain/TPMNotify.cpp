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

void tpm::SendCallback(TW_UINT16 message)
{
    TW_CALLBACK callback{};
    callback.Message = message;
    // A client without a callback learns the message from its next event call.
    DSM_Entry(&sIdentity, nullptr, DG_CONTROL, DAT_CALLBACK, MSG_INVOKE_CALLBACK, &callback);
}

void tpm::NotifyHandler(uint32_t code, void* data)
{
    switch (code) {
    case kNotifyScan:
        sTwMessages.Post(MSG_XFERREADY);
        sState = kTwainStateXferReady;
        SendCallback(MSG_XFERREADY);
        break;
    case kNotifyClose: {
        sTwMessages.Post(MSG_CLOSEDSREQ);
        const auto* exit = static_cast<const SExitDriverInfo*>(data);
        if (exit && (exit->isMultiSendMode || exit->isXferRunning)) {
            // The transfer operations answer by the state; the request still waits for the
            // next event call.
            sState = exit->error == 0 || exit->error == kUserCanceled ? kTwainStateCancelled
                                                                      : kTwainStateFailed;
            break;
        }
        SendCallback(MSG_CLOSEDSREQ);
        break;
    }
    case kNotifyProgress:
        if (sProgressProc && data) {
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
    if (!event) {
        idle.what = nullEvent;
        idle.when = UInt32(TickCount());
        GetGlobalMouse(&idle.where);
        idle.modifiers = EventModifiers(GetCurrentKeyModifiers());
        event = &idle;
    }

    TW_UINT16 result = TWRC_NOTDSEVENT;
    if (CIop* iop = CIop::GetIop()) {
        if (iop->IsDsEvent(event))
            result = TWRC_DSEVENT;
        iop->ProcessNextEvent(event);
    }

    // One waiting message per event call, oldest first.
    if (!sTwMessages.IsEmpty()) {
        twEvent->TWMessage = sTwMessages.Take();
        result = TWRC_DSEVENT;
    } else {
        twEvent->TWMessage = MSG_NULL;
    }
    return result;
}

TW_UINT16 tpm::SetProgress(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char* data)
{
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
