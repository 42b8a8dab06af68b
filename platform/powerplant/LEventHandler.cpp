#include "platform/powerplant/LEventHandler.h"

LEventHandler::~LEventHandler()
{
    Remove();
}

OSStatus LEventHandler::Install(EventTargetRef inTarget, UInt32 inEventClass, UInt32 inEventKind)
{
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
    return static_cast<LEventHandler*>(inUserData)->DoEvent(inCallRef, inEvent);
}
