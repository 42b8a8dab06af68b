/*
 * Ties one Carbon handler registration to an object's lifetime. Install passes the object's
 * address as user data, and the static callback turns it back into the object and calls DoEvent,
 * so an installed object must stay where it is.
 */
#include "platform/powerplant/LEventHandler.h"

#include "platform/powerplant/UException.h"

LEventHandler::~LEventHandler()
{
    Remove();
}

OSStatus LEventHandler::Install(EventTargetRef inTarget, UInt32 inEventClass, UInt32 inEventKind)
{
    // The old registration goes first, so a failed install leaves the object with no handler.
    Remove();
    const EventTypeSpec type = {inEventClass, inEventKind};
    EventHandlerRef handler = nullptr;
    const OSStatus status =
        InstallEventHandler(inTarget, &LEventHandler::HandlerCallback, 1, &type, this, &handler);
    if (status == noErr)
        m_handler = handler;
    return status;
}

void LEventHandler::Remove()
{
    if (m_handler) {
        RemoveEventHandler(m_handler);
        m_handler = nullptr;
    }
}

OSStatus LEventHandler::HandlerCallback(EventHandlerCallRef inCallRef, EventRef inEvent,
                                        void* inUserData)
{
    // Exceptions do not cross into the Event Manager: their code becomes the result.
    try {
        return static_cast<LEventHandler*>(inUserData)->DoEvent(inCallRef, inEvent);
    } catch (const LException& e) {
        return OSStatus(e.GetErrorCode());
    } catch (...) {
        SignalStringLiteral_("exception in an event handler");
        return eventInternalErr;
    }
}
