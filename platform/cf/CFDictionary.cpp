// CFDictionary over a hash table whose hashing and key equality go through the key callbacks.

#include "platform/cf/CFInternal.h"

#include <algorithm>

using platform::cf::Cast;

namespace {

// Keeps each dictionary as a hash table of bare pointers beside its own copies of the key and
// value callbacks. Entries go in through store and come out through erase, which pairs the retains
// with the releases. The public functions narrow the reference they get with Cast, or with
// MutableDictOf when they change something, and then work on the table directly. A null reference
// or one of another type mostly reads as an empty dictionary, and a change to it does nothing. No
// lock is taken here, so threads that share a mutable dictionary must arrange their own.
const void* RetainType(CFAllocatorRef, const void* value) { return CFRetain(value); }
void ReleaseType(CFAllocatorRef, const void* value) { CFRelease(value); }

// The pointer returned is the one the table keeps and may differ from the one passed in, so later
// lookups must match by content through CFEqual and CFHash. Both branches yield a reference that
// ReleaseType gives back.
const void* CopyStringKey(CFAllocatorRef, const void* value)
{
    // Strings are copied (an immutable one is shared); other keys are retained.
    if (CFGetTypeID(value) == CFStringGetTypeID())
        return CFStringCreateCopy(nullptr, static_cast<CFStringRef>(value));
    return CFRetain(value);
}

// Gives null for an immutable dictionary as well as for a null or foreign reference, so the
// mutators below quietly do nothing in all three cases.
__CFDictionary* MutableDictOf(CFTypeRef ref)
{
    __CFDictionary* d = Cast<__CFDictionary>(ref);
    return d && d->m_mutable ? d : nullptr;
}

// The callback hands over a string that the caller owns, so its text is taken out before the
// release.
std::string Describe(CFDictionaryCopyDescriptionCallBack describe, const void* value)
{
    if (!describe)
        return "<value>";
    CFStringRef d = describe(value);
    std::string text = platform::cf::ToUTF8(d);
    CFRelease(d);
    return text;
}

} // namespace

// Keys are matched by content: two distinct objects that are CFEqual address the same entry.
const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {0,       RetainType, ReleaseType, CFCopyDescription,
                                                                 CFEqual, CFHash};
const CFDictionaryKeyCallBacks kCFCopyStringDictionaryKeyCallBacks = {0,       CopyStringKey, ReleaseType,
                                                                      CFCopyDescription, CFEqual, CFHash};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {0, RetainType, ReleaseType, CFCopyDescription,
                                                                    CFEqual};

// A null callback table becomes one with all members null: pointers are then stored without a
// retain and compared by address. The table's hash and equality functors point back at this
// object, which works because an Object can't be copied to another address.
__CFDictionary::__CFDictionary(const CFDictionaryKeyCallBacks* keyCallBacks,
                               const CFDictionaryValueCallBacks* valueCallBacks, bool isMutable)
    : Object(kTypeID),
      m_keyCallBacks(keyCallBacks ? *keyCallBacks : CFDictionaryKeyCallBacks{}),
      m_valueCallBacks(valueCallBacks ? *valueCallBacks : CFDictionaryValueCallBacks{}),
      m_table(0, KeyHash{this}, KeyEqual{this}),
      m_mutable(isMutable)
{
}

// The map would only drop its pointers; clear also passes each one to the release callbacks.
__CFDictionary::~__CFDictionary() { clear(); }

void __CFDictionary::store(const void* key, const void* value)
{
    // The new value is retained before the old one is released. When the same object is stored
    // again with a count of 1, the count goes 1, 2, 1; the other order would take it to 0 and
    // destroy it.
    const void* newValue = m_valueCallBacks.retain ? m_valueCallBacks.retain(nullptr, value) : value;
    auto found = m_table.find(key);
    // A replacement keeps the key already in the table, so the passed key is neither retained nor
    // copied.
    if (found != m_table.end()) {
        const void* old = found->second;
        found->second = newValue;
        // The entry already holds the new value here, so a release callback that looks into the
        // dictionary doesn't meet the old pointer.
        if (m_valueCallBacks.release)
            m_valueCallBacks.release(nullptr, old);
        return;
    }
    // A retain that copies must return a key that hashes and compares like the original, otherwise
    // later lookups would miss the entry.
    const void* newKey = m_keyCallBacks.retain ? m_keyCallBacks.retain(nullptr, key) : key;
    m_table.emplace(newKey, newValue);
}

void __CFDictionary::erase(Table::iterator it)
{
    // Both pointers are read first because erasing the entry invalidates the iterator.
    const void* key = it->first;
    const void* value = it->second;
    // The entry leaves the table before the callbacks run, so the table does not hold a key that
    // has been released.
    m_table.erase(it);
    if (m_keyCallBacks.release)
        m_keyCallBacks.release(nullptr, key);
    if (m_valueCallBacks.release)
        m_valueCallBacks.release(nullptr, value);
}

void __CFDictionary::clear()
{
    // Each round asks for begin again, since erase invalidates the old iterator and a release
    // callback might change the table.
    while (!m_table.empty())
        erase(m_table.begin());
}

// The cast is unchecked, so the caller must already know that other is a dictionary. Keys are
// looked up with the other dictionary's callbacks, while values are compared with this one's.
bool __CFDictionary::equals(const Object& other) const
{
    const auto& o = static_cast<const __CFDictionary&>(other);
    // With equal sizes and unique keys, checking one direction is enough. For {a, b} against {a,
    // c} both sizes are 2, and the lookup of b fails.
    if (m_table.size() != o.m_table.size())
        return false;
    for (const auto& [key, value] : m_table) {
        auto found = o.m_table.find(key);
        if (found == o.m_table.end())
            return false;
        if (value != found->second && !(m_valueCallBacks.equal && m_valueCallBacks.equal(value, found->second)))
            return false;
    }
    return true;
}

std::string __CFDictionary::describe() const
{
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& [key, value] : m_table)
        entries.emplace_back(Describe(m_keyCallBacks.copyDescription, key), Describe(m_valueCallBacks.copyDescription, value));
    // Hash order can differ between dictionaries with equal content, so sorting makes the text
    // repeatable. Entries a = 1 and b = 2 give "{ a = 1; b = 2; }", and an empty dictionary gives
    // "{ }".
    std::sort(entries.begin(), entries.end());
    std::string out = "{";
    for (const auto& [k, v] : entries)
        out += " " + k + " = " + v + ";";
    return out + " }";
}

CFTypeID CFDictionaryGetTypeID() { return platform::cf::kDictionaryTypeID; }

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef, const void** keys, const void** values, CFIndex numValues,
                                   const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks)
{
    // Null arrays are accepted only with a count of zero.
    if (numValues < 0 || (numValues && (!keys || !values)))
        return nullptr;
    auto* d = new __CFDictionary(keyCallBacks, valueCallBacks, false);
    // A key that occurs twice keeps its last value, so the count can end up below numValues.
    for (CFIndex i = 0; i < numValues; ++i)
        d->store(keys[i], values[i]);
    return d;
}

// The copy is shallow: keys and values pass through the source's own callbacks, which are copied
// too, so the result does not depend on the source afterwards. A null source gives an empty
// dictionary with the CF type callbacks.
static __CFDictionary* CopyOf(const __CFDictionary* src, bool isMutable)
{
    auto* d = new __CFDictionary(src ? &src->m_keyCallBacks : &kCFTypeDictionaryKeyCallBacks,
                                 src ? &src->m_valueCallBacks : &kCFTypeDictionaryValueCallBacks, isMutable);
    if (src)
        for (const auto& [key, value] : src->m_table)
            d->store(key, value);
    return d;
}

// Unlike the mutable variant, this answers null when there is no dictionary to copy.
CFDictionaryRef CFDictionaryCreateCopy(CFAllocatorRef, CFDictionaryRef theDict)
{
    __CFDictionary* src = Cast<__CFDictionary>(theDict);
    return src ? CopyOf(src, false) : nullptr;
}

// The capacity is ignored; the table grows as entries arrive.
CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex, const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks)
{
    return new __CFDictionary(keyCallBacks, valueCallBacks, true);
}

CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef, CFIndex, CFDictionaryRef theDict)
{
    return CopyOf(Cast<__CFDictionary>(theDict), true);
}

CFIndex CFDictionaryGetCount(CFDictionaryRef theDict)
{
    __CFDictionary* d = Cast<__CFDictionary>(theDict);
    return d ? CFIndex(d->m_table.size()) : 0;
}

CFIndex CFDictionaryGetCountOfKey(CFDictionaryRef theDict, const void* key)
{
    return CFDictionaryContainsKey(theDict, key) ? 1 : 0;
}

// Values have no index, so this visits every entry and takes time in proportion to the count.
CFIndex CFDictionaryGetCountOfValue(CFDictionaryRef theDict, const void* value)
{
    __CFDictionary* d = Cast<__CFDictionary>(theDict);
    if (!d)
        return 0;
    CFIndex n = 0;
    // The comparison is a bool that adds 0 or 1. Identical pointers match even without an equal
    // callback.
    for (const auto& entry : d->m_table)
        n += entry.second == value || (d->m_valueCallBacks.equal && d->m_valueCallBacks.equal(entry.second, value));
    return n;
}

Boolean CFDictionaryContainsKey(CFDictionaryRef theDict, const void* key)
{
    __CFDictionary* d = Cast<__CFDictionary>(theDict);
    return d && d->m_table.count(key);
}

Boolean CFDictionaryContainsValue(CFDictionaryRef theDict, const void* value)
{
    return CFDictionaryGetCountOfValue(theDict, value) > 0;
}

// A null result can mean a missing key or a stored null; CFDictionaryGetValueIfPresent tells them
// apart. The value is lent, not retained.
const void* CFDictionaryGetValue(CFDictionaryRef theDict, const void* key)
{
    // The initial null is what a miss returns, because the call below leaves the variable alone
    // then.
    const void* value = nullptr;
    CFDictionaryGetValueIfPresent(theDict, key, &value);
    return value;
}

Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef theDict, const void* key, const void** value)
{
    __CFDictionary* d = Cast<__CFDictionary>(theDict);
    if (!d)
        return false;
    auto found = d->m_table.find(key);
    if (found == d->m_table.end())
        return false;
    // A caller that only wants to know whether the key exists may pass null.
    if (value)
        *value = found->second;
    return true;
}

// Each array given must have room for as many pointers as the dictionary has entries. The pointers
// are written without a retain.
void CFDictionaryGetKeysAndValues(CFDictionaryRef theDict, const void** keys, const void** values)
{
    __CFDictionary* d = Cast<__CFDictionary>(theDict);
    if (!d)
        return;
    size_t i = 0;
    for (const auto& [key, value] : d->m_table) {
        if (keys)
            keys[i] = key;
        if (values)
            values[i] = value;
        ++i;
    }
}

void CFDictionaryApplyFunction(CFDictionaryRef theDict, CFDictionaryApplierFunction applier, void* context)
{
    __CFDictionary* d = Cast<__CFDictionary>(theDict);
    if (!d || !applier)
        return;
    // The walk runs over a snapshot, so an applier that adds or removes entries doesn't invalidate
    // the iteration. The snapshot takes no references of its own, so an entry must stay alive
    // until its turn.
    std::vector<std::pair<const void*, const void*>> entries(d->m_table.begin(), d->m_table.end());
    for (const auto& [key, value] : entries)
        applier(key, value, context);
}

void CFDictionaryAddValue(CFMutableDictionaryRef theDict, const void* key, const void* value)
{
    __CFDictionary* d = MutableDictOf(theDict);
    // An existing entry stays as it is, and no retain or release callback runs.
    if (d && !d->m_table.count(key))
        d->store(key, value);
}

void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void* key, const void* value)
{
    if (__CFDictionary* d = MutableDictOf(theDict))
        d->store(key, value);
}

void CFDictionaryReplaceValue(CFMutableDictionaryRef theDict, const void* key, const void* value)
{
    __CFDictionary* d = MutableDictOf(theDict);
    if (d && d->m_table.count(key))
        d->store(key, value);
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef theDict, const void* key)
{
    __CFDictionary* d = MutableDictOf(theDict);
    if (!d)
        return;
    auto found = d->m_table.find(key);
    if (found != d->m_table.end())
        d->erase(found);
}

void CFDictionaryRemoveAllValues(CFMutableDictionaryRef theDict)
{
    if (__CFDictionary* d = MutableDictOf(theDict))
        d->clear();
}
