// CFDictionary: a hash table from keys to values, with callbacks for both.
#pragma once

#include "platform/cf/CFBase.h"

using CFDictionaryRef = const struct __CFDictionary*;
using CFMutableDictionaryRef = struct __CFDictionary*;

using CFDictionaryRetainCallBack = const void* (*)(CFAllocatorRef allocator, const void* value);
using CFDictionaryReleaseCallBack = void (*)(CFAllocatorRef allocator, const void* value);
using CFDictionaryCopyDescriptionCallBack = CFStringRef (*)(const void* value);
using CFDictionaryEqualCallBack = Boolean (*)(const void* a, const void* b);
using CFDictionaryHashCallBack = CFHashCode (*)(const void* value);
using CFDictionaryApplierFunction = void (*)(const void* key, const void* value, void* context);

// Declares the dictionary interface, whose behaviour is set at creation by one callback table for
// keys and one for values. The key table has a hash member because entries are found by key;
// values are only compared. Create and Copy functions return a reference the caller must release,
// while the Get functions lend pointers that the dictionary continues to own. The changing
// functions have no effect on a dictionary that was created immutable.
struct CFDictionaryKeyCallBacks {
    // The predefined tables use 0, and the dictionary does not act on it.
    CFIndex version;
    // Returns the pointer to store, which may be a copy; when null, the passed pointer is stored
    // as it is.
    CFDictionaryRetainCallBack retain;
    // Must undo what retain did; when null, removal releases nothing.
    CFDictionaryReleaseCallBack release;
    // Returns a string that the dictionary releases; when null, the entry is described as
    // "<value>".
    CFDictionaryCopyDescriptionCallBack copyDescription;
    // Not asked for identical pointers, which count as equal; when null, only those match.
    CFDictionaryEqualCallBack equal;
    // Keys that compare equal must give the same hash; when null, the address is hashed.
    CFDictionaryHashCallBack hash;
};

// Null members have the same meaning as in the key table.
struct CFDictionaryValueCallBacks {
    CFIndex version;
    CFDictionaryRetainCallBack retain;
    CFDictionaryReleaseCallBack release;
    CFDictionaryCopyDescriptionCallBack copyDescription;
    // Used for searches by value and for comparing whole dictionaries.
    CFDictionaryEqualCallBack equal;
};

// A key's content must not change while it is in the table, or its hash no longer leads to it.
extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
// Like kCFTypeDictionaryKeyCallBacks, but string keys are copied, so a mutable key changed
// later does not change the table.
extern const CFDictionaryKeyCallBacks kCFCopyStringDictionaryKeyCallBacks;
extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;

CFTypeID CFDictionaryGetTypeID();
CFDictionaryRef CFDictionaryCreate(CFAllocatorRef alloc, const void** keys, const void** values, CFIndex numValues,
                                   const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks);
// Null when theDict is null or not a dictionary.
CFDictionaryRef CFDictionaryCreateCopy(CFAllocatorRef alloc, CFDictionaryRef theDict);
CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef alloc, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks);
// Gives an empty dictionary when theDict is null or not a dictionary.
CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef alloc, CFIndex capacity, CFDictionaryRef theDict);

CFIndex CFDictionaryGetCount(CFDictionaryRef theDict);
CFIndex CFDictionaryGetCountOfKey(CFDictionaryRef theDict, const void* key);
CFIndex CFDictionaryGetCountOfValue(CFDictionaryRef theDict, const void* value);
Boolean CFDictionaryContainsKey(CFDictionaryRef theDict, const void* key);
Boolean CFDictionaryContainsValue(CFDictionaryRef theDict, const void* value);
const void* CFDictionaryGetValue(CFDictionaryRef theDict, const void* key);
// Leaves *value untouched when the key is missing.
Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef theDict, const void* key, const void** value);
// Keys and values in the same order; either array may be null.
void CFDictionaryGetKeysAndValues(CFDictionaryRef theDict, const void** keys, const void** values);
// Visits the entries in no particular order.
void CFDictionaryApplyFunction(CFDictionaryRef theDict, CFDictionaryApplierFunction applier, void* context);

void CFDictionaryAddValue(CFMutableDictionaryRef theDict, const void* key, const void* value);      // only if absent
void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void* key, const void* value);      // add or replace
void CFDictionaryReplaceValue(CFMutableDictionaryRef theDict, const void* key, const void* value);  // only if present
void CFDictionaryRemoveValue(CFMutableDictionaryRef theDict, const void* key);
void CFDictionaryRemoveAllValues(CFMutableDictionaryRef theDict);
