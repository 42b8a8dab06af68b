// Handlers of the notification test framework, beside the real notification and event
// handlers: the open makes a test double of the source controller wired to tpm::NotifyHandler,
// an enable without the user interface raises 'SCAN' and 'CLOS' as the real enable does, and
// every other row answers that it is not available here.
#include "framework/twain/CIop.h"
#include "framework/twain/TPM.h"
#include "framework/twain/tests/NotifyTestScript.h"

namespace {

// Gives the notification path a small source controller to run against, without capabilities or
// transfers. IdentityOpenDs creates the controller, whose base is given tpm::NotifyHandler, and
// DisposeSourceObjects deletes it. Notifications start either from a script carried by an event or
// from EnableSource when no user interface is asked for. Calls follow the protocol order: open
// from the manager-open state, then enable from the source-open state.
class TestSourceController : public CIop {
public:
    TestSourceController() : CIop(&tpm::NotifyHandler) {}

    bool IsDsEvent(EventRecord* event) override
    {
        return event && event->what == NotifyTestScript::kEventKind;
    }
    void ProcessNextEvent(EventRecord* event) override
    {
        if (!IsDsEvent(event) || !event->message)
            return;
        auto* script = reinterpret_cast<NotifyTestScript*>(event->message);
        Notify(script->code, script->data);
        // Read after Notify, so the test sees the state that the notification produced.
        script->stateAfter = tpm::GetState();
    }
    // Reports that there is no such folder and leaves both outputs unwritten.
    OSErr GetFolderMdata(SInt16*, SInt32*) override { return fnfErr; }
};

// Keeps the condition where the protocol manager holds it and returns the general failure code, so
// a handler can refuse in one statement.
TW_UINT16 Fail(TW_UINT16 condition)
{
    tpm::sTwStatus = condition;
    return TWRC_FAILURE;
}

} // namespace

#define KORVEX_NOT_HERE(name)                                                                     \
    TW_UINT16 tpm::name(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char*)                    \
    {                                                                                             \
        return Fail(TWCC_BUMMER);                                                                 \
    }

// These rows, DisableSource among them, do not touch the state.
KORVEX_NOT_HERE(CapabilityGet)
KORVEX_NOT_HERE(CapabilityGetCurrent)
KORVEX_NOT_HERE(CapabilityGetDefault)
KORVEX_NOT_HERE(CapabilityReset)
KORVEX_NOT_HERE(CapabilitySet)
KORVEX_NOT_HERE(PendingEndXfer)
KORVEX_NOT_HERE(PendingGet)
KORVEX_NOT_HERE(PendingReset)
KORVEX_NOT_HERE(SetupMemGet)
KORVEX_NOT_HERE(DisableSource)
KORVEX_NOT_HERE(EnableUIOnly)
KORVEX_NOT_HERE(ImageInfoGet)
KORVEX_NOT_HERE(ImageLayoutGet)
KORVEX_NOT_HERE(ImageLayoutGetDefault)
KORVEX_NOT_HERE(ImageLayoutReset)
KORVEX_NOT_HERE(ImageLayoutSet)
KORVEX_NOT_HERE(ImageMemXferGet)
KORVEX_NOT_HERE(ImageNativeXferGet)
KORVEX_NOT_HERE(ImageFileXferGet)
KORVEX_NOT_HERE(IdentityGet)

#undef KORVEX_NOT_HERE

TW_UINT16 tpm::IdentityOpenDs(pTW_IDENTITY origin, TW_UINT32, TW_UINT16, TW_UINT16, char*)
{
    if (GetState() != kTwainStateManagerOpen)
        return Fail(TWCC_SEQERROR);
    if (origin)
        sAppIdentity = *origin;
    // An earlier controller goes before the new one is made, so the two never exist together.
    // Deleting a null pointer does nothing.
    delete CIop::GetIop();
    // The pointer is not kept here; the controller is reached later through CIop::GetIop().
    new TestSourceController;
    SetState(kTwainStateSourceOpen);
    return TWRC_SUCCESS;
}

TW_UINT16 tpm::EnableSource(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char* data)
{
    auto* ui = reinterpret_cast<TW_USERINTERFACE*>(data);
    if (!ui)
        return Fail(TWCC_BADVALUE);
    if (GetState() != kTwainStateSourceOpen)
        return Fail(TWCC_SEQERROR);
    // State and interface flag are set before the notifications, so the handler already finds the
    // source enabled.
    SetState(kTwainStateEnabled);
    sIsUiLess = !ui->ShowUI;
    if (sIsUiLess) {
        // The order matters: the client is told of the transfer first and asked to close after it.
        // The null data means the close carries no exit record.
        NotifyHandler('SCAN', nullptr);
        NotifyHandler('CLOS', nullptr);
    }
    return TWRC_SUCCESS;
}

TW_UINT16 tpm::IdentityCloseDs(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char*)
{
    // Closing is accepted from any state and clears the client taken at the open.
    SetState(kTwainStateManagerOpen);
    sAppIdentity = TW_IDENTITY{};
    Close();
    return TWRC_SUCCESS;
}

void tpm::DisposeSourceObjects()
{
    delete CIop::GetIop();
}
