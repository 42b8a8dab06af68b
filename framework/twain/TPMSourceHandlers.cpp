// The operations that open, enable, disable and close the source, and the freeing of what an
// open source holds.
#include "framework/engine/ShowMessage.h"
#include "framework/film/CFIop.h"
#include "framework/twain/CapabilityTable.h"
#include "framework/twain/TPMHandlerSupport.h"
#include "platform/powerplant/LException.h"
#include "platform/ui/Windows.h"

#include <new>

using namespace tpmhandlers;

namespace {

constexpr SInt16 kMemFull = -108;

CIop* NewSourceController()
{
    try {
        return new CFIop(&tpm::NotifyHandler);
    } catch (...) {
        return nullptr;
    }
}

// Builds the capability store and lets the controller set it up; exceptions become an error
// with their condition stored.
SInt16 SetUpCapabilities(CIop& iop)
{
    try {
        auto* store = new CCapMgr;
        store->MakeCapability(sCapDesc, sNumOfCapDesc);
        return iop.SetupCapabilities();
    } catch (const CTwException& e) {
        tpm::sTwStatus = e.GetCondition();
        return -1;
    } catch (const LException& e) {
        tpm::sTwStatus = TWCC_BUMMER;
        return SInt16(e.GetErrorCode());
    } catch (const std::bad_alloc&) {
        tpm::sTwStatus = TWCC_LOWMEMORY;
        return kMemFull;
    } catch (...) {
        tpm::sTwStatus = TWCC_BUMMER;
        return -1;
    }
}

// Why the controller could not start, for the client's status query (the user has seen the
// alert already). A condition an exception of this open stored stands.
void StoreOpenFailure(SInt16 err)
{
    constexpr SInt16 kNoScanner = 1;                      // no scanner answered the search
    constexpr SInt16 kNoController = SInt16('nilP' & 0xFFFF);  // the scanner object not made
    if (tpm::sTwStatus != TWCC_SUCCESS)
        return;
    switch (err) {
    case kMemFull:
    case kNoController:
        tpm::sTwStatus = TWCC_LOWMEMORY;
        break;
    case kNoScanner:
        tpm::sTwStatus = TWCC_CHECKDEVICEONLINE;
        break;
    case fnfErr:  // an installed file is missing, or the monitor kept the scanner
    case kDamagedInstalledFile:  // or damaged
        tpm::sTwStatus = TWCC_OPERATIONERROR;
        break;
    default:
        tpm::sTwStatus = TWCC_BUMMER;
        break;
    }
}

// The messages and flags of one enable, from its start to the disable.
void ForgetEnable()
{
    tpm::sTwMessages.Clear();
    tpm::sCloseRequestPending = false;
    tpm::sAwaitingFirstTransfer = false;
}

bool IsTransmissiveFilmPanel()
{
    return CCapMgr::GetCapValue(ICAP_LIGHTPATH, TWTY_UINT16) == TWLP_TRANSMISSIVE &&
           CCapMgr::GetCapValue(kCapFilmMode, TWTY_UINT16) == 4;
}

} // namespace

bool tpmhandlers::IsState(ETwainState low, ETwainState high)
{
    return tpm::sState >= low && tpm::sState <= high;
}

TW_UINT16 tpm::IdentityOpenDs(pTW_IDENTITY origin, TW_UINT32, TW_UINT16, TW_UINT16, char* data)
{
    if (sState != kTwainStateManagerOpen)
        return TWRC_FAILURE;
    sAppIdentity = origin ? *origin : TW_IDENTITY{};

    delete CIop::GetIop();
    CIop* iop = NewSourceController();
    if (!iop) {
        ShowMessage(kMemFull, nullptr, false, true);
        sTwStatus = TWCC_LOWMEMORY;
        return TWRC_FAILURE;
    }
    sTwStatus = TWCC_SUCCESS;  // what this open stores is what its failure reports
    SInt16 err = ErrorOf([&] { return iop->Initialize(); });
    if (err == noErr) {
        if (data)
            *reinterpret_cast<TW_IDENTITY*>(data) = sIdentity;
        err = SetUpCapabilities(*iop);
    }
    if (err != noErr) {
        StoreOpenFailure(err);
        Close();
        return TWRC_FAILURE;
    }
    sState = kTwainStateSourceOpen;
    return TWRC_SUCCESS;
}

TW_UINT16 tpm::IdentityCloseDs(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char*)
{
    if (sState != kTwainStateSourceOpen)
        return Fail(TWCC_OPERATIONERROR);
    sState = kTwainStateManagerOpen;
    sAppIdentity = TW_IDENTITY{};
    Close();
    return TWRC_SUCCESS;
}

// The data source answers the identity query itself; this row never does anything.
TW_UINT16 tpm::IdentityGet(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char*)
{
    return TWRC_FAILURE;
}

TW_UINT16 tpm::EnableSource(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char* data)
{
    if (sState != kTwainStateSourceOpen)
        return SequenceError();
    auto* ui = reinterpret_cast<TW_USERINTERFACE*>(data);
    if (!ui)
        return Fail(TWCC_BADVALUE);
    ForgetEnable();
    const TW_UINT16 result = Answer([&]() -> TW_UINT16 {
        ui->ModalUI = 0;
        sIsUiLess = ui->ShowUI == 0;
        // The film panel is the main window even for a client that hides the interface.
        const bool filmPanel = IsTransmissiveFilmPanel();
        const bool showUI = ui->ShowUI || filmPanel;
        const bool uiOff = !ui->ShowUI || filmPanel;
        CCapMgr::SetCapValue(kCapUIOffMode, uiOff ? 1 : 0, TWTY_BOOL);

        CIop* iop = CIop::GetIop();
        SInt16 err = -1;
        if (iop) {
            err = ErrorOf([&] { return iop->Enable(); });
            sState = kTwainStateEnabled;
        }
        if (err != noErr)
            return Fail(TWCC_OPERATIONERROR);
        // The window could not be made (the user has been told): not always for want of memory.
        if (showUI && !iop->OpenUserInterface())
            return Fail(TWCC_OPERATIONERROR);
        CCapMgr::SetCapValue(CAP_XFERCOUNT, CapValue(UInt32(-1)), TWTY_INT16);
        if (!uiOff)
            return TWRC_SUCCESS;

        err = ErrorOf([&] { return iop->SetUIOffCapabilities(); });
        if (err != noErr) {
            // A request the source cannot serve (paramErr, -50) is the client's value.
            sTwStatus = err == -50 ? TWCC_BADVALUE : TWCC_OPERATIONERROR;
            return err == kUserCanceled ? TW_UINT16(TWRC_CANCEL) : TW_UINT16(TWRC_FAILURE);
        }
        sAwaitingFirstTransfer = sIsUiLess;
        if (showUI)
            return TWRC_SUCCESS;
        // Without the interface the scan starts at once.
        CCapMgr::SetCapValue(CAP_XFERCOUNT, 1, TWTY_INT16);
        NotifyHandler('SCAN', nullptr);
        if (!IsPermitted(kAskMakersToolbox, nullptr))
            NotifyHandler('CLOS', nullptr);
        return TWRC_SUCCESS;
    });
    // A refused enable leaves the source open and not enabled, as the client was told: what the
    // controller's enable took is given back.
    if (result != TWRC_SUCCESS && sState == kTwainStateEnabled) {
        if (CIop* iop = CIop::GetIop()) {
            try {
                iop->Disable();
            } catch (...) {
                // The source is given back as far as it would go; the client hears the refusal.
            }
        }
        ForgetEnable();
        sIsUiLess = false;
        sState = kTwainStateSourceOpen;
    }
    return result;
}

TW_UINT16 tpm::EnableUIOnly(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char* data)
{
    if (!IsState(kTwainStateSourceOpen, kTwainStateXferReady))
        return SequenceError();
    auto* ui = reinterpret_cast<TW_USERINTERFACE*>(data);
    if (!ui)
        return Fail(TWCC_BADVALUE);
    ui->ModalUI = 0;
    const ETwainState before = sState;
    const bool wasUiLess = sIsUiLess;
    sIsUiLess = ui->ShowUI == 0;
    sState = kTwainStateEnabled;
    CIop* iop = CIop::GetIop();
    const SInt16 err = iop ? ErrorOf([&] { return iop->ShowUserInterface(); }) : SInt16(-1);
    if (err == noErr)
        return TWRC_SUCCESS;
    // No window to show: the source stays as it was, and says why.
    sState = before;
    sIsUiLess = wasUiLess;
    return Fail(TWCC_OPERATIONERROR);
}

TW_UINT16 tpm::DisableSource(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char*)
{
    if (sState > kTwainStateEnabled)
        sState = kTwainStateEnabled;
    TW_UINT16 result;
    if (sState != kTwainStateEnabled) {
        result = SequenceError();
    } else {
        result = Answer([]() -> TW_UINT16 {
            if (CIop* iop = CIop::GetIop()) {
                // A source that asked to be closed keeps the settings it had.
                if (!sCloseRequestPending)
                    iop->SaveUIFile();
                iop->CloseUserInterface();
                iop->Disable();
            }
            return TWRC_SUCCESS;
        });
        sState = kTwainStateSourceOpen;
        ForgetEnable();
    }
    if (IsPermitted(kAskMakersToolbox, nullptr)) {
        // The maker's application gets its own modal window back in front.
        if (WindowRef modal = GetFrontWindowOfClass(kMovableModalWindowClass, true))
            SelectWindow(modal);
    }
    return result;
}

void tpm::DisposeSourceObjects()
{
    delete CCapMgr::GetCapMgr();
    if (CIop* iop = CIop::GetIop()) {
        iop->CloseDriver();
        delete iop;
    }
}
