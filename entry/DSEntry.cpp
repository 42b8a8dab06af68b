// DS_Entry: the identity query and the status of a closed source are answered here; every other
// operation opens the framework on first use and goes to its protocol manager.
#include "entry/SingleUserGuard.h"
#include "entry/SollaryIdentity.h"

#include "platform/core/PascalStrings.h"
#include "platform/resources/MacResources.h"

#include <cstring>
#include <utility>

namespace sollary {

bool sOpend = false;
bool sIdentityMade = false;
TW_IDENTITY sIdentity = {};

namespace {

// Why operations fail while the source is open without a framework (the status query reports
// it); TWCC_SUCCESS once reported.
TW_UINT16 sUnboundCondition = TWCC_SUCCESS;
TW_UINT16 sLoadCondition = TWCC_SUCCESS;
// The last failure while the source is closed (why the last open failed: the framework that
// knew is unloaded by then; an identity query without its record), for the closed source's
// next status query; TWCC_SUCCESS once reported.
TW_UINT16 sClosedCondition = TWCC_SUCCESS;
// A failure answered here while the source is open (an identity query without its record), for
// the next status query; a later failure of the framework's is newer and replaces it.
TW_UINT16 sOpenCondition = TWCC_SUCCESS;
// A MSG_OPENDS succeeded and no MSG_CLOSEDS since: the framework holds an open source, which a
// refused close leaves open in its state.
bool sSourceOpened = false;

constexpr OSErr kScannerInUse = -1;

bool Is(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg)
{
    return DG == dg && DAT == dat && MSG == msg;
}

void StopAlert(SInt16 errorIndex, SInt16 explanationIndex)
{
    Str255 error = {0};
    Str255 explanation = {0};
    GetIndString(error, kAlertStrings, errorIndex);
    if (explanationIndex)
        GetIndString(explanation, kAlertStrings, explanationIndex);
    ShowAlertDialogMessage(error, explanationIndex ? explanation : nullptr, 0);
}

// Tells the user why the framework could not be opened; the answer is always a failure.
TW_UINT16 ReportLoadError(OSErr loadError, const TW_IDENTITY* origin)
{
    StSollaryResFile resources;
    switch (loadError) {
    case memFullErr:
        StopAlert(1, 2);
        sLoadCondition = TWCC_LOWMEMORY;
        break;
    case fnfErr:
        StopAlert(3, 0);
        sLoadCondition = TWCC_OPERATIONERROR;
        break;
    case kScannerInUse:
        if (!origin || CheckIndentity(*origin))
            StopAlert(4, 0);
        sLoadCondition = TWCC_MAXCONNECTIONS;
        break;
    default:
        sLoadCondition = TWCC_BUMMER;
        break;
    }
    return TWRC_FAILURE;
}

// Open, but no framework bound: nothing can be done except reporting and closing.
TW_UINT16 AnswerUnbound(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data)
{
    if (Is(DG, DAT, MSG, DG_CONTROL, DAT_STATUS, MSG_GET)) {
        if (!data)
            return TWRC_FAILURE;
        static_cast<TW_STATUS*>(data)->ConditionCode = sUnboundCondition;
        sUnboundCondition = TWCC_SUCCESS;
        return TWRC_SUCCESS;
    }
    if (Is(DG, DAT, MSG, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS))
        return TWRC_SUCCESS;
    sUnboundCondition = sLoadCondition;
    return TWRC_FAILURE;
}

// The condition the framework stored for the open it refused, asked before it is unloaded.
TW_UINT16 FrameworkOpenCondition(pTW_IDENTITY origin)
{
    TW_STATUS status{TWCC_BUMMER, 0};
    if (sTPMIntf->dispatch(origin, DG_CONTROL, DAT_STATUS, MSG_GET,
                           reinterpret_cast<char*>(&status)) != TWRC_SUCCESS ||
        status.ConditionCode == TWCC_SUCCESS)
        return TWCC_BUMMER;
    return status.ConditionCode;
}

} // namespace
} // namespace sollary

using namespace sollary;

extern "C" __attribute__((visibility("default"))) TW_UINT16
DS_Entry(pTW_IDENTITY origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data)
{
    TW_UINT16 result = TWRC_SUCCESS;
    bool cleanUp = false;

    if (!sOpend && Is(DG, DAT, MSG, DG_CONTROL, DAT_STATUS, MSG_GET)) {
        // The Reserved word stays the caller's.
        if (!data)
            return TWRC_FAILURE;
        TW_UINT16& condition = static_cast<TW_STATUS*>(data)->ConditionCode;
        if (sClosedCondition != TWCC_SUCCESS)
            condition = std::exchange(sClosedCondition, TW_UINT16(TWCC_SUCCESS));
        else
            condition = GuardHeldByThisProcess() ? TWCC_OPERATIONERROR : TWCC_MAXCONNECTIONS;
        return TWRC_SUCCESS;
    }

    if (Is(DG, DAT, MSG, DG_CONTROL, DAT_IDENTITY, MSG_GET)) {
        if (!data) {
            (sOpend ? sOpenCondition : sClosedCondition) = TWCC_BADVALUE;
            return TWRC_FAILURE;
        }
        TW_IDENTITY* identity = static_cast<TW_IDENTITY*>(data);
        MakeIdentity(*identity);
        sIdentity = *identity; // with the Id the manager put there
        sIdentityMade = true;
        return TWRC_SUCCESS;
    }

    const bool opening = Is(DG, DAT, MSG, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS);
    const bool wasClosed = !sOpend;
    OSErr loadError = noErr;
    if (!sOpend) {
        sClosedCondition = TWCC_SUCCESS;
        if (!sIdentityMade) {
            sIdentity = TW_IDENTITY{};
            MakeIdentity(sIdentity);
            if (data)
                std::memcpy(&sIdentity.Id, data, sizeof sIdentity.Id);
        }
        if (opening) {
            // A guard that cannot be made is skipped; a claim held elsewhere refuses the open.
            if (CreateSharedMemory() && !IsUnusedLumivast())
                loadError = kScannerInUse;
        }
        if (loadError == noErr)
            loadError = LoadTPM();
        if (loadError != noErr)
            result = ReportLoadError(loadError, origin);
        else
            sTPMIntf->open(sIdentity);
        sOpend = true;
        sUnboundCondition = loadError == noErr ? TW_UINT16(TWCC_SUCCESS) : sLoadCondition;
    }

    if (loadError == noErr && sOpenCondition != TWCC_SUCCESS &&
        Is(DG, DAT, MSG, DG_CONTROL, DAT_STATUS, MSG_GET) && data) {
        // The last failure was answered here; the framework's older condition goes with it.
        TW_STATUS older{};
        if (sTPMIntf)
            sTPMIntf->dispatch(origin, DG, DAT, MSG, reinterpret_cast<char*>(&older));
        sUnboundCondition = TWCC_SUCCESS;
        static_cast<TW_STATUS*>(data)->ConditionCode =
            std::exchange(sOpenCondition, TW_UINT16(TWCC_SUCCESS));
        return TWRC_SUCCESS;
    }
    if (sTPMIntf && loadError == noErr)
        result = sTPMIntf->dispatch(origin, DG, DAT, MSG, static_cast<char*>(data));
    else if (loadError == noErr)
        result = AnswerUnbound(DG, DAT, MSG, data);
    if (result != TWRC_SUCCESS)
        sOpenCondition = TWCC_SUCCESS;

    if (opening && result != TWRC_SUCCESS) {
        // A second open of an open source is no failed open: the closed source answers as ever.
        if (wasClosed)
            sClosedCondition =
                sTPMIntf && loadError == noErr ? FrameworkOpenCondition(origin) : sLoadCondition;
        cleanUp = true;
    }
    if (opening && result == TWRC_SUCCESS)
        sSourceOpened = true;
    // A source the framework refuses to close (still enabled) stays open and usable: the client
    // disables it and closes again. Anything else the close ends.
    if (Is(DG, DAT, MSG, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS) &&
        (result == TWRC_SUCCESS || !sSourceOpened))
        cleanUp = true;
    if (cleanUp) {
        if (sOpend) {
            sOpend = false;
            sSourceOpened = false;
            sOpenCondition = TWCC_SUCCESS;
            if (sTPMIntf)
                sTPMIntf->close();
            UnloadTPM();
        }
        DeleteSharedMemory();
    }
    return result;
}
