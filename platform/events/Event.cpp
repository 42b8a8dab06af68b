// Event objects: reference-counted, with typed parameters.

#include "platform/events/EventInternals.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_set>

namespace platform::events {
namespace {

// Guards the set of live events only; the parameters of each event have their own lock.
std::mutex g_liveLock;
std::unordered_set<EventRef>& LiveEvents()
{
    // Allocated once and never destroyed, so events can still be released while static objects are
    // being torn down at exit.
    static auto* live = new std::unordered_set<EventRef>;
    return *live;
}

}  // namespace

// Looks up the pointer's value without dereferencing it, so a pointer to an already deleted event
// may be passed. No reference is taken, so the answer holds only while something else keeps the
// event alive.
bool IsLiveEvent(EventRef event)
{
    if (!event)
        return false;
    std::lock_guard lock(g_liveLock);
    return LiveEvents().count(event) != 0;
}

// An empty or null list matches every event. Otherwise class and kind must both agree with the
// same entry, and event must not be null.
bool EventMatches(EventRef event, ItemCount numTypes, const EventTypeSpec* list)
{
    if (numTypes == 0 || !list)
        return true;
    for (ItemCount i = 0; i < numTypes; ++i)
        if (list[i].eventClass == event->eventClass && list[i].eventKind == event->kind)
            return true;
    return false;
}

}  // namespace platform::events

using namespace platform::events;

// A time of 0 stands for the present moment. The event enters the live set before the caller
// receives it, and the caller must balance its creation with ReleaseEvent. The allocator is
// ignored.
OSStatus CreateEvent(CFAllocatorRef, UInt32 inClassID, UInt32 inKind, EventTime inWhen,
                     EventAttributes inAttributes, EventRef* outEvent)
{
    if (!outEvent)
        return paramErr;
    auto* event = new OpaqueEventRef;
    event->eventClass = inClassID;
    event->kind = inKind;
    event->when = inWhen == 0 ? GetCurrentEventTime() : inWhen;
    event->attributes = inAttributes;
    {
        std::lock_guard lock(g_liveLock);
        LiveEvents().insert(event);
    }
    *outEvent = event;
    return noErr;
}

// The copy has its own reference count and its own parameter storage, so later changes to either
// event do not show in the other.
EventRef CopyEvent(EventRef inOther)
{
    if (!IsLiveEvent(inOther))
        return nullptr;
    EventRef copy = nullptr;
    if (CreateEvent(nullptr, inOther->eventClass, inOther->kind, inOther->when, inOther->attributes, &copy) != noErr)
        return nullptr;
    // Only the source needs locking, as no other thread has seen the copy yet.
    std::lock_guard lock(inOther->paramLock);
    copy->params = inOther->params;
    return copy;
}

EventRef RetainEvent(EventRef inEvent)
{
    if (inEvent)
        inEvent->refs.fetch_add(1);
    return inEvent;
}

void ReleaseEvent(EventRef inEvent)
{
    if (!inEvent)
        return;
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference,
    // and just one thread can see it.
    if (inEvent->refs.fetch_sub(1) != 1)
        return;
    {
        // The event leaves the live set before its memory is freed; in the other order IsLiveEvent
        // could vouch for a deleted event.
        std::lock_guard lock(g_liveLock);
        LiveEvents().erase(inEvent);
    }
    delete inEvent;
}

ItemCount GetEventRetainCount(EventRef inEvent) { return inEvent ? inEvent->refs.load() : 0; }
UInt32 GetEventClass(EventRef inEvent) { return inEvent ? inEvent->eventClass : 0; }
UInt32 GetEventKind(EventRef inEvent) { return inEvent ? inEvent->kind : 0; }
EventTime GetEventTime(EventRef inEvent) { return inEvent ? inEvent->when : 0; }
EventAttributes GetEventAttributes(EventRef inEvent) { return inEvent ? inEvent->attributes : 0; }

OSStatus SetEventTime(EventRef inEvent, EventTime inTime)
{
    if (!inEvent)
        return paramErr;
    inEvent->when = inTime;
    return noErr;
}

// The bytes are copied, so the caller keeps its buffer. Setting an existing name replaces both
// type and data, which keeps names unique within an event. The wildcard is refused as a stored
// type because it means "whatever is stored" when reading.
OSStatus SetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inType,
                           ByteCount inSize, const void* inDataPtr)
{
    if (!inEvent || (inSize > 0 && !inDataPtr) || inType == typeWildCard)
        return paramErr;
    const auto* bytes = static_cast<const UInt8*>(inDataPtr);
    std::vector<UInt8> data(bytes, bytes + (inSize ? inSize : 0));
    std::lock_guard lock(inEvent->paramLock);
    for (auto& p : inEvent->params) {
        if (p.name == inName) {
            p.type = inType;
            p.data = std::move(data);
            return noErr;
        }
    }
    inEvent->params.push_back({inName, inType, std::move(data)});
    return noErr;
}

// Each output is optional, so passing only outActualSize measures a value before fetching it. The
// wildcard returns the value in its stored type; another type coerces a copy and leaves the stored
// parameter as it was. On an error no output is written.
OSStatus GetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inDesiredType,
                           EventParamType* outActualType, ByteCount inBufferSize,
                           ByteCount* outActualSize, void* outData)
{
    if (!inEvent)
        return paramErr;
    std::vector<UInt8> value;
    EventParamType type;
    {
        std::lock_guard lock(inEvent->paramLock);
        auto it = std::find_if(inEvent->params.begin(), inEvent->params.end(),
                               [&](const auto& p) { return p.name == inName; });
        if (it == inEvent->params.end())
            return eventParameterNotFoundErr;
        type = it->type;
        if (inDesiredType == typeWildCard || inDesiredType == type) {
            value = it->data;
        } else {
            if (!platform::desc::CoerceScalar(type, it->data.data(), it->data.size(), inDesiredType, value))
                return errAECoercionFail;
            type = inDesiredType;
        }
    }
    if (outActualType)
        *outActualType = type;
    if (outActualSize)
        *outActualSize = ByteCount(value.size());
    // A buffer that is too small receives the leading bytes and the call still succeeds: for an
    // 8-byte value and a 4-byte buffer, 4 bytes are copied and outActualSize reports 8.
    if (outData && inBufferSize > 0 && !value.empty())
        std::memcpy(outData, value.data(), std::min<size_t>(inBufferSize, value.size()));
    return noErr;
}

OSStatus RemoveEventParameter(EventRef inEvent, EventParamName inName)
{
    if (!inEvent)
        return paramErr;
    std::lock_guard lock(inEvent->paramLock);
    auto it = std::find_if(inEvent->params.begin(), inEvent->params.end(),
                           [&](const auto& p) { return p.name == inName; });
    if (it == inEvent->params.end())
        return eventParameterNotFoundErr;
    // Erasing this one entry is enough, since SetEventParameter never stores a name twice.
    inEvent->params.erase(it);
    return noErr;
}
