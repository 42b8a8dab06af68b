// Event targets and their handler stacks. The handler installed last runs first; a handler that
// answers eventNotHandledErr passes the event on, to the next handler of the target and then to
// the handlers of the parent targets. The dispatcher target forwards what its own handlers
// leave to the target the event belongs to.

#include "platform/events/EventInternals.h"
#include "platform/events/EventTargetInternal.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>

using platform::events::TargetKind;

// Delivers an event by first taking a snapshot of the matching handlers and then calling them.
// SendEventToEventTarget has BuildChain collect them from the target and its parents under g_lock,
// and RunChain calls them with the lock released; CallNextEventHandler re-enters RunChain at the
// position after the caller. Two registries map raw handles to shared objects, so a stale handle
// is found out by lookup and a running delivery keeps its handlers and targets alive. Removal
// therefore both unregisters an object and marks it, because a snapshot may still hold it.
struct OpaqueEventHandlerRef {
    EventTargetRef target = nullptr;
    EventHandlerUPP proc = nullptr;
    void* userData = nullptr;
    std::vector<EventTypeSpec> types;
    bool removed = false;

    // Class and kind must both match. A handler with an empty type list matches nothing.
    bool Handles(EventRef event) const
    {
        return std::any_of(types.begin(), types.end(), [&](const EventTypeSpec& t) {
            return t.eventClass == event->eventClass && t.eventKind == event->kind;
        });
    }
};

struct OpaqueEventTargetRef {
    TargetKind kind = TargetKind::other;
    void* object = nullptr;
    // A plain handle, looked up again on each walk, so a parent that has been disposed of ends the
    // chain instead of being dereferenced.
    EventTargetRef parent = nullptr;
    std::vector<std::shared_ptr<OpaqueEventHandlerRef>> handlers;  // front runs first
    bool disposed = false;
};

namespace {

using HandlerPtr = std::shared_ptr<OpaqueEventHandlerRef>;

// Guards targets, their handler lists and the registries. Never held while a handler runs.
std::recursive_mutex g_lock;
// The registry's shared pointer keeps a target alive between dispatches; the handles given out own
// nothing.
std::unordered_map<EventTargetRef, std::shared_ptr<OpaqueEventTargetRef>>& Targets()
{
    static auto* targets = new std::unordered_map<EventTargetRef, std::shared_ptr<OpaqueEventTargetRef>>;
    return *targets;
}
std::unordered_map<EventHandlerRef, HandlerPtr>& Handlers()
{
    static auto* handlers = new std::unordered_map<EventHandlerRef, HandlerPtr>;
    return *handlers;
}
// Cleared when its target is disposed of; null stands for the application target.
EventTargetRef g_focus = nullptr;
platform::events::EventTargetResolver g_resolver = nullptr;

EventTargetRef MakeTarget(TargetKind kind, void* object, EventTargetRef parent)
{
    auto target = std::make_shared<OpaqueEventTargetRef>();
    target->kind = kind;
    target->object = object;
    target->parent = parent;
    std::lock_guard lock(g_lock);
    Targets()[target.get()] = target;
    return target.get();
}

// Compares the handle as a key without dereferencing it. The lock is recursive, so callers that
// already hold it can call this, and the returned pointer keeps the target alive after they let
// go.
std::shared_ptr<OpaqueEventTargetRef> FindTarget(EventTargetRef ref)
{
    std::lock_guard lock(g_lock);
    auto it = Targets().find(ref);
    return it == Targets().end() ? nullptr : it->second;
}

}  // namespace

namespace platform::events {

// One delivery of one event: the matching handlers along the target chain, then, for the
// dispatcher, the target to forward to. Not file-local: the call reference below holds one.
struct Chain {
    // Fixed when the chain is built: a handler installed during the delivery does not join it, and
    // one removed during it is skipped by its flag.
    std::vector<std::shared_ptr<OpaqueEventHandlerRef>> handlers;
    std::vector<std::shared_ptr<OpaqueEventTargetRef>> keepAlive;
    // Set for sends to the dispatcher target; null otherwise.
    EventTargetRef forwardTo = nullptr;
};

}  // namespace platform::events

using platform::events::Chain;

// What CallNextEventHandler receives: where in the chain the calling handler stands.
struct OpaqueEventHandlerCallRef {
    // Borrowed. Both the chain and this frame live on the stack of the running dispatch, so a call
    // reference must not be kept after the handler returns.
    Chain* chain;
    size_t next;
    bool nextCalled;
};

namespace {

// Tries the event's own post target, then the resolver, then the focus for keyboard and text
// input, and falls back to the application. Candidates are checked for being registered, so a
// target disposed of after posting just moves the choice on.
EventTargetRef ResolveDispatchTarget(EventRef event)
{
    EventTargetRef posted = nullptr;
    if (GetEventParameter(event, kEventParamPostTarget, typeEventTargetRef, nullptr, sizeof posted,
                          nullptr, &posted) == noErr &&
        platform::events::IsLiveEventTarget(posted))
        return posted;
    platform::events::EventTargetResolver resolver;
    EventTargetRef focus;
    {
        // Both values are copied so the resolver can run without g_lock held.
        std::lock_guard lock(g_lock);
        resolver = g_resolver;
        focus = g_focus;
    }
    if (resolver) {
        EventTargetRef resolved = resolver(event);
        if (platform::events::IsLiveEventTarget(resolved))
            return resolved;
    }
    const UInt32 cls = GetEventClass(event);
    if ((cls == kEventClassKeyboard || cls == kEventClassTextInput) && platform::events::IsLiveEventTarget(focus))
        return focus;
    return GetApplicationEventTarget();
}

bool BuildChain(EventRef event, EventTargetRef start, Chain& chain)
{
    std::lock_guard lock(g_lock);
    auto target = FindTarget(start);
    if (!target || target->disposed)
        return false;
    // For a control in a window under the application, the handlers are gathered in the order
    // control, window, application.
    for (int depth = 0; target && depth < 64; ++depth) {  // a cycle of parents ends here
        chain.keepAlive.push_back(target);
        for (auto& h : target->handlers)
            if (!h->removed && h->Handles(event))
                chain.handlers.push_back(h);
        // The dispatcher does not climb to a parent; RunChain passes the event on through
        // forwardTo instead.
        if (target->kind == TargetKind::dispatcher)
            break;
        target = target->parent ? FindTarget(target->parent) : nullptr;
        if (target && target->disposed)
            break;
    }
    return true;
}

OSStatus RunChain(Chain& chain, size_t from, EventRef event)
{
    for (size_t i = from; i < chain.handlers.size(); ++i) {
        const HandlerPtr& h = chain.handlers[i];
        if (h->removed)
            continue;
        // The frame points behind the current handler: while handler 0 runs, next is 1, and
        // CallNextEventHandler continues from there.
        OpaqueEventHandlerCallRef frame{&chain, i + 1, false};
        OSStatus status = h->proc(&frame, event, h->userData);
        // If the handler called the next one itself, the rest of the chain has already run, so its
        // answer is final even when it is eventNotHandledErr. Going on would run the later
        // handlers twice.
        if (frame.nextCalled || status != eventNotHandledErr)
            return status;
    }
    // Also reached through CallNextEventHandler, so a dispatcher handler can do work before and
    // after the whole delivery to the real target.
    if (chain.forwardTo)
        return SendEventToEventTarget(event, chain.forwardTo);
    return eventNotHandledErr;
}

}  // namespace

namespace platform::events {

EventTargetRef NewEventTargetForObject(TargetKind kind, void* object, EventTargetRef parent)
{
    return MakeTarget(kind, object, parent ? parent : GetApplicationEventTarget());
}

void DisposeEventTargetForObject(EventTargetRef target)
{
    std::lock_guard lock(g_lock);
    auto it = Targets().find(target);
    // The application and dispatcher targets are held in function statics that are never
    // refreshed, so they must not be disposed of.
    if (it == Targets().end() || it->second->kind == TargetKind::application ||
        it->second->kind == TargetKind::dispatcher)
        return;
    for (auto& h : it->second->handlers) {
        // The flag stops chains already built from calling the handler; erasing the entry makes
        // its handle invalid for later calls.
        h->removed = true;
        Handlers().erase(h.get());
    }
    it->second->handlers.clear();
    it->second->disposed = true;
    if (g_focus == target)
        g_focus = nullptr;
    Targets().erase(it);  // a running dispatch keeps its own reference
}

OSStatus SetEventTargetParent(EventTargetRef target, EventTargetRef parent)
{
    std::lock_guard lock(g_lock);
    auto t = FindTarget(target);
    // A null parent is accepted and makes the target the end of its chain. Longer loops than a
    // target naming itself are not refused here; the depth limit in BuildChain ends them.
    if (!t || (parent && !FindTarget(parent)) || parent == target)
        return paramErr;
    t->parent = parent;
    return noErr;
}

EventTargetRef GetEventTargetParent(EventTargetRef target)
{
    auto t = FindTarget(target);
    return t ? t->parent : nullptr;
}

// An unregistered handle answers other, the same as a live target of that kind; IsLiveEventTarget
// tells them apart.
TargetKind GetEventTargetKind(EventTargetRef target)
{
    auto t = FindTarget(target);
    return t ? t->kind : TargetKind::other;
}

void* GetEventTargetObject(EventTargetRef target)
{
    auto t = FindTarget(target);
    return t ? t->object : nullptr;
}

bool IsLiveEventTarget(EventTargetRef target) { return target && FindTarget(target) != nullptr; }

// The handle is stored unchecked; ResolveDispatchTarget tests it before sending to it.
void SetUserFocusEventTarget(EventTargetRef target)
{
    std::lock_guard lock(g_lock);
    g_focus = target;
}

void SetEventTargetResolver(EventTargetResolver resolver)
{
    std::lock_guard lock(g_lock);
    g_resolver = resolver;
}

}  // namespace platform::events

EventTargetRef GetApplicationEventTarget()
{
    // Created on the first call and shared from then on. It has no parent, so chains that climb
    // end here.
    static EventTargetRef application = MakeTarget(TargetKind::application, nullptr, nullptr);
    return application;
}

EventTargetRef GetEventDispatcherTarget()
{
    static EventTargetRef dispatcher = MakeTarget(TargetKind::dispatcher, nullptr, nullptr);
    return dispatcher;
}

EventTargetRef GetUserFocusEventTarget()
{
    std::lock_guard lock(g_lock);
    return g_focus ? g_focus : GetApplicationEventTarget();
}

OSStatus InstallEventHandler(EventTargetRef inTarget, EventHandlerUPP inHandler, ItemCount inNumTypes,
                             const EventTypeSpec* inList, void* inUserData, EventHandlerRef* outRef)
{
    if (!inHandler || (inNumTypes > 0 && !inList))
        return paramErr;
    std::lock_guard lock(g_lock);
    auto target = FindTarget(inTarget);
    // A disposed target is no longer registered, so nothing can be installed on it.
    if (!target)
        return paramErr;
    auto handler = std::make_shared<OpaqueEventHandlerRef>();
    handler->target = inTarget;
    handler->proc = inHandler;
    handler->userData = inUserData;
    // An empty list is allowed; the handler then stays silent until AddEventTypesToHandler gives
    // it types.
    handler->types.assign(inList, inList + inNumTypes);
    // Inserting at the front is what makes the newest handler run first.
    target->handlers.insert(target->handlers.begin(), handler);
    Handlers()[handler.get()] = handler;
    if (outRef)
        *outRef = handler.get();
    return noErr;
}

OSStatus RemoveEventHandler(EventHandlerRef inHandlerRef)
{
    std::lock_guard lock(g_lock);
    auto it = Handlers().find(inHandlerRef);
    if (it == Handlers().end())
        return paramErr;
    // Holds the object across the erase, which may drop the registry's reference.
    HandlerPtr handler = it->second;
    Handlers().erase(it);
    handler->removed = true;  // a chain already built skips it
    if (auto target = FindTarget(handler->target)) {
        auto& list = target->handlers;
        list.erase(std::remove(list.begin(), list.end(), handler), list.end());
    }
    return noErr;
}

OSStatus AddEventTypesToHandler(EventHandlerRef inHandlerRef, ItemCount inNumTypes, const EventTypeSpec* inList)
{
    if (inNumTypes > 0 && !inList)
        return paramErr;
    std::lock_guard lock(g_lock);
    auto it = Handlers().find(inHandlerRef);
    if (it == Handlers().end())
        return paramErr;
    // Duplicates are not filtered out. They do no harm, as Handles stops at the first match and
    // the handler enters a chain once per target visit.
    it->second->types.insert(it->second->types.end(), inList, inList + inNumTypes);
    return noErr;
}

OSStatus RemoveEventTypesFromHandler(EventHandlerRef inHandlerRef, ItemCount inNumTypes,
                                     const EventTypeSpec* inList)
{
    if (inNumTypes > 0 && !inList)
        return paramErr;
    std::lock_guard lock(g_lock);
    auto it = Handlers().find(inHandlerRef);
    if (it == Handlers().end())
        return paramErr;
    auto& types = it->second->types;
    // Removes every copy of each listed pair, including duplicates added earlier. Pairs the
    // handler does not have are ignored.
    for (ItemCount i = 0; i < inNumTypes; ++i)
        types.erase(std::remove_if(types.begin(), types.end(),
                                   [&](const EventTypeSpec& t) {
                                       return t.eventClass == inList[i].eventClass &&
                                              t.eventKind == inList[i].eventKind;
                                   }),
                    types.end());
    return noErr;
}

OSStatus CallNextEventHandler(EventHandlerCallRef inCallRef, EventRef inEvent)
{
    if (!inCallRef || !inEvent)
        return paramErr;
    // Tells the RunChain call below this handler on the stack not to continue by itself.
    inCallRef->nextCalled = true;
    // The handlers were matched when the chain was built; inEvent is passed to them without
    // matching again.
    return RunChain(*inCallRef->chain, inCallRef->next, inEvent);
}

OSStatus SendEventToEventTarget(EventRef inEvent, EventTargetRef inTarget)
{
    if (!inEvent || !inTarget)
        return paramErr;
    Chain chain;
    if (!BuildChain(inEvent, inTarget, chain))
        return paramErr;
    // Settled before the dispatcher's own handlers run, so a focus change made by one of them does
    // not redirect this event.
    if (inTarget == GetEventDispatcherTarget())
        chain.forwardTo = ResolveDispatchTarget(inEvent);
    RetainEvent(inEvent);  // a handler that releases the event must not pull it from under us
    OSStatus status = RunChain(chain, 0, inEvent);
    // Just for sends to the dispatcher; an event sent straight to a window or control target is
    // not offered to the classic handler.
    if (status == eventNotHandledErr && inTarget == GetEventDispatcherTarget())
        status = platform::events::OfferToClassicHandler(inEvent);
    ReleaseEvent(inEvent);
    return status;
}
