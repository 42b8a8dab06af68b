// A Carbon event handler for one event class and kind on one target, removed when the object
// goes. TEventHandler<T> calls a member function of an object for each event.
#pragma once

#include "platform/events/CarbonEvents.h"
#include "platform/powerplant/PPTypes.h"

class LEventHandler {
public:
    LEventHandler() = default;
    LEventHandler(const LEventHandler&) = delete;
    LEventHandler& operator=(const LEventHandler&) = delete;
    virtual ~LEventHandler();  // removes the handler

    // Installing again moves the handler to the new target and event.
    OSStatus Install(EventTargetRef inTarget, UInt32 inEventClass, UInt32 inEventKind);
    void Remove();
    Boolean IsInstalled() const { return m_handler != nullptr; }
    EventHandlerRef GetHandlerRef() const { return m_handler; }

protected:
    // eventNotHandledErr passes the event to the next handler. An LException thrown here
    // answers its code.
    virtual OSStatus DoEvent(EventHandlerCallRef inCallRef, EventRef inEvent) = 0;

private:
    static OSStatus HandlerCallback(EventHandlerCallRef inCallRef, EventRef inEvent,
                                    void* inUserData);
    EventHandlerRef m_handler = nullptr;
};

template <class T> class TEventHandler : public LEventHandler {
public:
    using HandlerFunc = OSStatus (T::*)(EventHandlerCallRef inCallRef, EventRef inEvent);
    TEventHandler() = default;
    TEventHandler(T* inObject, HandlerFunc inFunc) : m_object(inObject), m_func(inFunc) {}

    using LEventHandler::Install;
    OSStatus Install(EventTargetRef inTarget, UInt32 inEventClass, UInt32 inEventKind,
                     T* inObject, HandlerFunc inFunc)
    {
        m_object = inObject;
        m_func = inFunc;
        return LEventHandler::Install(inTarget, inEventClass, inEventKind);
    }

protected:
    OSStatus DoEvent(EventHandlerCallRef inCallRef, EventRef inEvent) override
    {
        if (!m_object || !m_func)
            return eventNotHandledErr;
        return (m_object->*m_func)(inCallRef, inEvent);
    }

private:
    T* m_object = nullptr;
    HandlerFunc m_func = nullptr;
};
