// Reference counting and the generic CF calls.

#include "platform/cf/CFInternal.h"

#include <cstdio>

// Implements the operations that work on a CF object whatever its type. Each call turns the opaque
// reference into the common Object base, then reads its count or type number, or hands over to the
// object's own equals, hash or describe. Counting is atomic, and the release that takes the count
// from one to zero deletes the object. Immortal objects, such as the null allocator defined here,
// skip counting, so static storage is never passed to delete. A null reference is accepted
// throughout and gives a null, zero or false answer, except that two nulls are equal.
struct __CFAllocator : platform::cf::Object {
    static constexpr CFTypeID kTypeID = platform::cf::kAllocatorTypeID;
    constexpr __CFAllocator() : Object(kTypeID) { makeImmortal(); }
};

namespace {
// constinit builds both objects before any code runs, so static initializers elsewhere may use
// them in any order.
constinit __CFAllocator sNullAllocator;
constinit __CFNull sNull;
} // namespace

const CFAllocatorRef kCFAllocatorDefault = nullptr;
const CFAllocatorRef kCFAllocatorSystemDefault = nullptr;
const CFAllocatorRef kCFAllocatorMalloc = nullptr;
const CFAllocatorRef kCFAllocatorNull = &sNullAllocator;
const CFNullRef kCFNull = &sNull;

namespace platform::cf {

std::string Object::describe() const
{
    char text[64];
    std::snprintf(text, sizeof text, "<CFType %lu %p>", typeID(), static_cast<const void*>(this));
    return text;
}

} // namespace platform::cf

CFTypeRef CFRetain(CFTypeRef cf)
{
    if (!cf)
        return nullptr;
    auto* object = const_cast<platform::cf::Object*>(platform::cf::AsObject(cf));
    // Relaxed order is enough, because the caller already holds a reference and the object cannot
    // vanish meanwhile.
    if (!object->immortal())
        object->m_refs.fetch_add(1, std::memory_order_relaxed);
    return cf;
}

void CFRelease(CFTypeRef cf)
{
    if (!cf)
        return;
    auto* object = const_cast<platform::cf::Object*>(platform::cf::AsObject(cf));
    if (object->immortal())
        return;
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    // The acquire-release order makes other threads' earlier writes to the object visible before
    // it is destroyed.
    if (object->m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete object;
}

CFIndex CFGetRetainCount(CFTypeRef cf)
{
    if (!cf)
        return 0;
    const auto* object = platform::cf::AsObject(cf);
    // Constant objects report a count that no balanced use can bring to zero.
    return object->immortal() ? CFIndex(0x7FFFFFFF) : object->m_refs.load(std::memory_order_relaxed);
}

CFTypeID CFGetTypeID(CFTypeRef cf) { return cf ? platform::cf::AsObject(cf)->typeID() : 0; }

Boolean CFEqual(CFTypeRef a, CFTypeRef b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    const auto* x = platform::cf::AsObject(a);
    const auto* y = platform::cf::AsObject(b);
    // The type numbers must match first: equals implementations such as the one in CFData cast the
    // other object without checking it.
    return x->typeID() == y->typeID() && x->equals(*y);
}

CFHashCode CFHash(CFTypeRef cf) { return cf ? platform::cf::AsObject(cf)->hash() : 0; }

CFStringRef CFCopyDescription(CFTypeRef cf)
{
    if (!cf)
        return nullptr;
    return platform::cf::MakeString(platform::cf::AsObject(cf)->describe());
}

CFStringRef CFCopyTypeIDDescription(CFTypeID typeID)
{
    using namespace platform::cf;
    const char* name = "CFType";
    switch (typeID) {
    case kNullTypeID: name = "CFNull"; break;
    case kAllocatorTypeID: name = "CFAllocator"; break;
    case kStringTypeID: name = "CFString"; break;
    case kDictionaryTypeID: name = "CFDictionary"; break;
    case kArrayTypeID: name = "CFArray"; break;
    case kDataTypeID: name = "CFData"; break;
    case kBooleanTypeID: name = "CFBoolean"; break;
    case kNumberTypeID: name = "CFNumber"; break;
    case kURLTypeID: name = "CFURL"; break;
    case kBundleTypeID: name = "CFBundle"; break;
    case kUUIDTypeID: name = "CFUUID"; break;
    case kDateTypeID: name = "CFDate"; break;
    // An unknown type number gives null, not the generic "CFType".
    default: return nullptr;
    }
    return MakeString(name);
}

CFTypeID CFNullGetTypeID() { return platform::cf::kNullTypeID; }
