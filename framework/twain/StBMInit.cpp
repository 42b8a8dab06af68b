/*
 * Finds the running button monitors by the names in the driver's string lists and talks to them by
 * Apple event. Making the guard sends the open event and waits for a boolean answer; ending it
 * sends a closing event without waiting, but only if the release was granted. sUICloseFlag is
 * shared between the two: it chooses the closing event and is cleared once a monitor has been
 * asked.
 */
#include "framework/twain/StBMInit.h"

#include "framework/engine/FindProcess.h"
#include "framework/engine/StCurResAndSetLVResFile.h"
#include "framework/twain/CIop.h"
#include "platform/process/AppleEvents.h"
#include "platform/resources/MacResources.h"
#include "platform/core/TextUtils.h"

namespace {

// The monitor processes of the one or two models, each call with the process found.
template <class Visit> void ForEachMonitor(Visit visit)
{
    StCurResAndSetLVResFile driverResources;
    for (SInt16 list : {kDriverNameStrings, kDriverNameStrings2nd}) {
        if (list == kDriverNameStrings2nd && !GetResource('STR#', list))
            break;
        // A missing list or item leaves the name empty, and that list is then skipped.
        Str255 name = {0};
        GetIndString(name, list, kMonitorNameItem);
        ProcessSerialNumber psn{};
        if (name[0] == 0 || !FindProcess('APPL', kMonitorCreator, name, psn))
            continue;
        visit(psn);
    }
}

// A new event to the process; the address is disposed of here.
OSErr MakeEvent(const ProcessSerialNumber& psn, AEEventID id, AppleEvent& event)
{
    AEAddressDesc address;
    // Both are made null descriptors first, so that disposing of them is valid even when a later
    // call fails.
    AEInitializeDesc(&address);
    AEInitializeDesc(&event);
    OSErr err = AECreateDesc(typeProcessSerialNumber, &psn, sizeof psn, &address);
    if (err == noErr)
        err = AECreateAppleEvent(kMonitorEventClass, id, &address, kAutoGenerateReturnID,
                                 kAnyTransactionID, &event);
    AEDisposeDesc(&address);
    return err;
}

// Whether the monitor let go: its boolean answer, false for any failure on the way.
bool AskToLetGo(const ProcessSerialNumber& psn)
{
    AppleEvent event;
    AppleEvent reply;
    AEInitializeDesc(&reply);
    bool released = false;
    // MakeEvent comes first because it also initialises event, which is disposed of below on every
    // path. The wait lasts at most 3000 ticks, about 50 seconds.
    if (MakeEvent(psn, kMonitorOpenEvent, event) == noErr &&
        AESend(&event, &reply, kAEWaitReply, kAENormalPriority, kMonitorReplyTicks, nullptr,
               nullptr) == noErr) {
        Boolean answer = false;
        DescType type = 0;
        Size size = 0;
        if (AEGetParamPtr(&reply, keyDirectObject, typeBoolean, &type, &answer, sizeof answer,
                          &size) == noErr &&
            size == sizeof answer)
            released = answer != 0;
    }
    AEDisposeDesc(&reply);
    AEDisposeDesc(&event);
    return released;
}

} // namespace

bool CIop::SendConnectAppleEvent()
{
    bool result = true;
    ForEachMonitor([&](const ProcessSerialNumber& psn) {
        result = AskToLetGo(psn);
        sUICloseFlag = 0;
    });
    return result;
}

void CIop::SendDisconnectAppleEvent()
{
    const AEEventID id = sUICloseFlag ? kMonitorUserClosedEvent : kMonitorCloseEvent;
    ForEachMonitor([&](const ProcessSerialNumber& psn) {
        AppleEvent event;
        if (MakeEvent(psn, id, event) == noErr)
            AESend(&event, nullptr, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr,
                   nullptr);
        AEDisposeDesc(&event);
    });
}

StBMInit::StBMInit(unsigned char* ok)
{
    // The scanner object always asks for the release.
    const bool released = CIop::SendConnectAppleEvent();
    m_connected = released ? 1 : 0;
    if (ok)
        *ok = released ? 1 : 0;
}

StBMInit::~StBMInit()
{
    // Also set when no monitor ran at construction, so one started since then gets the closing
    // event.
    if (m_connected)
        CIop::SendDisconnectAppleEvent();
}
