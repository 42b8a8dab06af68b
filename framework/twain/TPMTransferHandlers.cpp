// The transfer side: memory set-up, image information, the three transfers and the pending
// transfers. Each checks the state, passes the work to the source controller and moves the
// state by its answer: a cancel to 8, a failure to 9.
#include "framework/twain/CCapMgr.h"
#include "framework/twain/CIop.h"
#include "framework/twain/TPMHandlerSupport.h"

using namespace tpmhandlers;

namespace {

constexpr TW_UINT32 kMinBufSize = 4096;
constexpr TW_UINT32 kMaxBufSize = 65536;
constexpr TW_UINT32 kPreferredBufSize = 65536;

// A source enabled without its user interface counts as ready to transfer: the client may ask
// for the transfer before it has seen the transfer-ready. Only the first transfer-side operation
// of an enable moves on: once the client has ended the transfers, no operation starts a scan.
void ForwardUiLess()
{
    if (tpm::sAwaitingFirstTransfer && tpm::sIsUiLess && tpm::sState == kTwainStateEnabled)
        tpm::sState = kTwainStateXferReady;
    tpm::sAwaitingFirstTransfer = false;
}

bool IsTransferState()
{
    return tpm::sState == kTwainStateXferReady || tpm::sState == kTwainStateXferring;
}

TW_UINT16 OutOfState()
{
    return SequenceError(tpm::sState == kTwainStateCancelled ? TWRC_CANCEL : TWRC_FAILURE);
}

// The controller's answer moves the state.
TW_UINT16 Controller(TW_UINT16 (*work)(CIop&, char*), char* data)
{
    CIop* iop = CIop::GetIop();
    const TW_UINT16 result =
        iop ? Answer([&] { return work(*iop, data); }) : Fail(TWCC_OPERATIONERROR);
    if (result == TWRC_CANCEL)
        tpm::sState = kTwainStateCancelled;
    else if (result == TWRC_FAILURE)
        tpm::sState = kTwainStateFailed;
    return result;
}

// The controller's work in state 6 only.
TW_UINT16 WhenReady(TW_UINT16 (*work)(CIop&, char*), char* data)
{
    return tpm::sState == kTwainStateXferReady ? Controller(work, data) : OutOfState();
}

bool IsTwainBridgeColorScanWithoutUI()
{
    return CCapMgr::GetCapValue(kCapUIOffMode, TWTY_BOOL) != 0 &&
           CCapMgr::GetCapValue(ICAP_LIGHTPATH, TWTY_UINT16) == TWLP_REFLECTIVE &&
           CCapMgr::GetCapValue(kCapColorMode, TWTY_UINT32) == 2 &&
           !tpm::IsPermitted(kAskNotTwainBridge, nullptr);
}

// A question to the capability store; one it cannot answer counts as no.
bool Holds(bool (*question)())
{
    try {
        return question();
    } catch (const CTwException&) {
        return false;
    }
}

} // namespace

TW_UINT16 tpm::SetupMemGet(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char* data)
{
    auto* setup = reinterpret_cast<TW_SETUPMEMXFER*>(data);
    if (!setup)
        return Fail(TWCC_BADVALUE);
    setup->MinBufSize = kMinBufSize;
    setup->MaxBufSize = kMaxBufSize;
    setup->Preferred = kPreferredBufSize;
    ForwardUiLess();
    if (sState == kTwainStateSourceOpen)
        return TWRC_SUCCESS;
    if (sState == kTwainStateEnabled || sState == kTwainStateXferReady)
        return Controller([](CIop& iop, char* d) {
            return iop.SetupMemXfer(reinterpret_cast<TW_SETUPMEMXFER*>(d));
        }, data);
    return SequenceError(sState == kTwainStateCancelled ? TWRC_SUCCESS : TWRC_FAILURE);
}

TW_UINT16 tpm::ImageInfoGet(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char* data)
{
    if (!data)
        return Fail(TWCC_BADVALUE);
    ForwardUiLess();
    TW_UINT16 result = WhenReady([](CIop& iop, char* d) {
        return iop.GetImageInfo(reinterpret_cast<TW_IMAGEINFO*>(d));
    }, data);
    // TWAIN Bridge cannot take this scan without the interface: it is cancelled.
    if (Holds(IsTwainBridgeColorScanWithoutUI)) {
        sState = kTwainStateCancelled;
        result = TWRC_CANCEL;
    }
    return result;
}

TW_UINT16 tpm::ImageMemXferGet(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char* data)
{
    if (!data)
        return Fail(TWCC_BADVALUE);
    ForwardUiLess();
    if (IsTransferState()) {
        const TW_UINT16 result = Controller([](CIop& iop, char* d) {
            auto* xfer = reinterpret_cast<TW_IMAGEMEMXFER*>(d);
            TW_UINT16 r = iop.ImageMemXfer(xfer);
            // These clients take an empty strip for the end of the image.
            if (tpm::IsPermitted(kAskMemXferQuirk, nullptr))
                while (r == TWRC_SUCCESS && xfer->Rows == 0)
                    r = iop.ImageMemXfer(xfer);
            return r;
        }, data);
        if (result != TWRC_SUCCESS)
            return result;
        // A strip was delivered, unless the transfer was ended meanwhile.
        if (IsTransferState())
            return TWRC_SUCCESS;
    }
    return OutOfState();
}

TW_UINT16 tpm::ImageNativeXferGet(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char* data)
{
    if (!data)
        return Fail(TWCC_BADVALUE);
    CIop* iop = CIop::GetIop();
    if (iop)
        iop->DelImagePctTmpFile();
    ForwardUiLess();
    const TW_UINT16 result = WhenReady([](CIop& iop, char* d) {
        return iop.ImageNativeXfer(reinterpret_cast<PicHandle*>(d));
    }, data);
    if (CIop* after = CIop::GetIop())
        after->DelImagePctTmpFile();
    return result;
}

TW_UINT16 tpm::ImageFileXferGet(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char* data)
{
    ForwardUiLess();
    // The controller writes where the client's set-up record says: without one there is nowhere.
    if (sState == kTwainStateXferReady && !data)
        return Fail(TWCC_BADVALUE);
    return WhenReady([](CIop& iop, char* d) {
        return iop.ImageFileXfer(reinterpret_cast<TW_SETUPFILEXFER2*>(d));
    }, data);
}

TW_UINT16 tpm::PendingEndXfer(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char* data)
{
    auto* pending = reinterpret_cast<TW_PENDINGXFERS*>(data);
    if (!pending)
        return Fail(TWCC_BADVALUE);
    pending->Count = 0;
    ForwardUiLess();
    TW_UINT16 result = TWRC_SUCCESS;
    if (sState > kTwainStateEnabled) {
        CIop* iop = CIop::GetIop();
        const SInt16 err = iop ? ErrorOf([&] { return iop->GetPendingXfer(&pending->Count); }) : -1;
        if (err != noErr)
            sState = kTwainStateFailed;
    }
    if (!IsTransferState()) {
        result = OutOfState();
        pending->Count = 0;
    }
    // The state follows the count the client is told: none left (or this one went wrong) is
    // back to enabled, any left is ready for the next. A source never enabled stays put.
    if (sState >= kTwainStateEnabled)
        sState = result == TWRC_SUCCESS && pending->Count != 0 ? kTwainStateXferReady
                                                               : kTwainStateEnabled;
    return result;
}

TW_UINT16 tpm::PendingGet(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char* data)
{
    auto* pending = reinterpret_cast<TW_PENDINGXFERS*>(data);
    if (!pending)
        return Fail(TWCC_BADVALUE);
    // Before a transfer is ready and after the last one has ended nothing is pending.
    if (sState == kTwainStateSourceOpen || sState == kTwainStateEnabled) {
        pending->Count = 0;
        return TWRC_SUCCESS;
    }
    CIop* iop = CIop::GetIop();
    const SInt16 err = iop ? ErrorOf([&] { return iop->GetPendingGet(&pending->Count); }) : -1;
    return err == noErr ? TW_UINT16(TWRC_SUCCESS) : SequenceError();
}

TW_UINT16 tpm::PendingReset(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char* data)
{
    auto* pending = reinterpret_cast<TW_PENDINGXFERS*>(data);
    if (pending)
        pending->Count = 0;
    // A source not enabled has no transfers to drop, and a reset must not enable it.
    if (sState < kTwainStateEnabled)
        return SequenceError();
    sAwaitingFirstTransfer = false;
    CIop* iop = CIop::GetIop();
    const SInt16 err = iop ? ErrorOf([&] { return iop->GetPendingReset(); }) : -1;
    if (err != noErr)
        sTwStatus = TWCC_SEQERROR;
    sState = kTwainStateEnabled;
    return err == noErr ? TWRC_SUCCESS : TWRC_FAILURE;
}
