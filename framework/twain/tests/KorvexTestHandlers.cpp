// Handlers of the test framework: every row answers as its probe says and reports what it saw.
// The open and close of the source take the client and move the state as the real ones do.
#include "framework/twain/CTwException.h"
#include "framework/twain/TPM.h"
#include "framework/twain/tests/KorvexTestProbe.h"
#include "platform/resources/MacResources.h"

#include <cstring>
#include <stdexcept>

namespace {

// Replaces the operation handlers with ones that report to the test through a KorvexTestProbe
// passed as the operation's data. Each handler calls Probe, which counts the call, copies the
// protocol manager's state into the record and then answers or throws as the record says. Opening
// and closing the source also change the state and the client identity, so that a test can move
// between states 3 and 4. The two counters run for as long as the framework stays loaded.
uint32_t sHandlerCalls = 0;
// DisposeSourceObjects receives no record, so its calls are counted here and reported by the next
// probe.
uint32_t sDisposeCalls = 0;

TW_UINT16 Probe(const char* name, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, char* data)
{
    ++sHandlerCalls;
    KorvexTestProbe* probe = reinterpret_cast<KorvexTestProbe*>(data);
    // Null or other data, such as a real identity on open, has no magic number. The call is still
    // counted and answers success.
    if (!probe || probe->magic != KorvexTestProbe::kMagic)
        return TWRC_SUCCESS;
    // The last byte is never written and stays zero from the record's initializer, which keeps the
    // name terminated.
    std::strncpy(probe->handler, name, sizeof probe->handler - 1);
    probe->DG = DG;
    probe->DAT = DAT;
    probe->MSG = MSG;
    probe->state = tpm::GetState();
    probe->twStatusAtEntry = tpm::sTwStatus;
    probe->twMessage = tpm::PendingMessage();
    probe->isUiLess = tpm::sIsUiLess;
    probe->curResFile = CurResFile();
    probe->resRefNum = tpm::sResRefNum;
    probe->handlerCalls = sHandlerCalls;
    probe->disposeCalls = sDisposeCalls;
    std::memcpy(probe->appProductName, tpm::sAppIdentity.ProductName, sizeof probe->appProductName);
    // The record is complete by now, so the test can read it even when the handler throws.
    // throwOther wins if throwResult is set as well.
    if (probe->throwOther)
        throw std::runtime_error("not a TWAIN failure");
    if (probe->throwResult)
        CTwException::Throw(probe->throwResult, probe->throwCondition);
    return probe->answer;
}

} // namespace

// The name is both the function defined and the text reported in the record.
#define KORVEX_TEST_HANDLER(name)                                                                 \
    TW_UINT16 tpm::name(pTW_IDENTITY, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, char* data)    \
    {                                                                                             \
        return Probe(#name, DG, DAT, MSG, data);                                                  \
    }

KORVEX_TEST_HANDLER(CapabilityGet)
KORVEX_TEST_HANDLER(CapabilityGetCurrent)
KORVEX_TEST_HANDLER(CapabilityGetDefault)
KORVEX_TEST_HANDLER(CapabilityReset)
KORVEX_TEST_HANDLER(CapabilitySet)
KORVEX_TEST_HANDLER(ProcessEvent)
KORVEX_TEST_HANDLER(PendingEndXfer)
KORVEX_TEST_HANDLER(PendingGet)
KORVEX_TEST_HANDLER(PendingReset)
KORVEX_TEST_HANDLER(SetupMemGet)
KORVEX_TEST_HANDLER(DisableSource)
KORVEX_TEST_HANDLER(EnableSource)
KORVEX_TEST_HANDLER(EnableUIOnly)
KORVEX_TEST_HANDLER(ImageInfoGet)
KORVEX_TEST_HANDLER(ImageLayoutGet)
KORVEX_TEST_HANDLER(ImageLayoutGetDefault)
KORVEX_TEST_HANDLER(ImageLayoutReset)
KORVEX_TEST_HANDLER(ImageLayoutSet)
KORVEX_TEST_HANDLER(ImageMemXferGet)
KORVEX_TEST_HANDLER(ImageNativeXferGet)
KORVEX_TEST_HANDLER(ImageFileXferGet)
KORVEX_TEST_HANDLER(IdentityGet)
KORVEX_TEST_HANDLER(SetProgress)
KORVEX_TEST_HANDLER(CheckCancel)
KORVEX_TEST_HANDLER(SetDefaultEventProc)

#undef KORVEX_TEST_HANDLER

TW_UINT16 tpm::IdentityOpenDs(pTW_IDENTITY origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                              char* data)
{
    // The probe runs first, so it shows the state before the open, and a throw leaves client and
    // state untouched.
    const TW_UINT16 result = Probe("IdentityOpenDs", DG, DAT, MSG, data);
    if (GetState() != kTwainStateManagerOpen) {
        sTwStatus = TWCC_SEQERROR;
        return TWRC_FAILURE;
    }
    if (origin)
        sAppIdentity = *origin;
    // The state moves whatever the probe's answer is.
    SetState(kTwainStateSourceOpen);
    return result;
}

TW_UINT16 tpm::IdentityCloseDs(pTW_IDENTITY, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                               char* data)
{
    // Called before the identity is cleared, so the record still holds the client's name.
    const TW_UINT16 result = Probe("IdentityCloseDs", DG, DAT, MSG, data);
    SetState(kTwainStateManagerOpen);
    sAppIdentity = TW_IDENTITY{};
    Close();
    return result;
}

void tpm::DisposeSourceObjects()
{
    ++sDisposeCalls;
}
