// CoreFoundation base: the object model shared by every CF type. Objects are reference counted;
// the creator owns the first reference, CFRetain adds one, CFRelease drops one and frees the
// object when none is left. "Get" functions hand out references they do not transfer.
#pragma once

#include "platform/core/MacTypes.h"

#include <cstdarg>

using CFIndex = long;
using CFTypeID = unsigned long;
using CFHashCode = unsigned long;
using CFOptionFlags = unsigned long;

using CFTypeRef = const void*;
using CFAllocatorRef = const struct __CFAllocator*;
using CFStringRef = const struct __CFString*;
using CFMutableStringRef = struct __CFString*;
using CFNullRef = const struct __CFNull*;

struct CFRange {
    CFIndex location;
    CFIndex length;
};
inline CFRange CFRangeMake(CFIndex location, CFIndex length) { return CFRange{location, length}; }

enum CFComparisonResult : CFIndex {
    kCFCompareLessThan = -1,
    kCFCompareEqualTo = 0,
    kCFCompareGreaterThan = 1,
};
using CFComparatorFunction = CFComparisonResult (*)(const void* a, const void* b, void* context);

constexpr CFIndex kCFNotFound = -1;

// Allocators are accepted everywhere and all mean the process allocator; kCFAllocatorNull
// means "do not free" where a creator takes over a caller's buffer.
extern const CFAllocatorRef kCFAllocatorDefault;
extern const CFAllocatorRef kCFAllocatorSystemDefault;
extern const CFAllocatorRef kCFAllocatorMalloc;
extern const CFAllocatorRef kCFAllocatorNull;

CFTypeRef CFRetain(CFTypeRef cf);
void CFRelease(CFTypeRef cf);  // a null reference is ignored
CFIndex CFGetRetainCount(CFTypeRef cf);
CFTypeID CFGetTypeID(CFTypeRef cf);
Boolean CFEqual(CFTypeRef a, CFTypeRef b);
CFHashCode CFHash(CFTypeRef cf);
CFStringRef CFCopyDescription(CFTypeRef cf);
CFStringRef CFCopyTypeIDDescription(CFTypeID typeID);

extern const CFNullRef kCFNull;
CFTypeID CFNullGetTypeID();
