// CFArray over a vector of values, retained and released through the array's callbacks.

#include "platform/cf/CFInternal.h"

#include <algorithm>

using platform::cf::Cast;

namespace {

// These two adapt CFRetain and CFRelease to the callback signatures, which also pass an allocator;
// it is ignored.
const void* RetainType(CFAllocatorRef, const void* value) { return CFRetain(value); }
void ReleaseType(CFAllocatorRef, const void* value) { CFRelease(value); }

// Gives null for an immutable array as well as for a reference that is no array, so the changing
// calls below quietly do nothing on either.
__CFArray* MutableArrayOf(CFTypeRef ref)
{
    __CFArray* a = Cast<__CFArray>(ref);
    return a && a->m_mutable ? a : nullptr;
}

// The location is checked before it is subtracted, so the unsigned difference cannot wrap, and no
// sum is formed that could overflow. With 5 values, location 3 and length 2 pass, length 3 fails,
// and location 5 with length 0 is a valid empty range.
bool ValidRange(const __CFArray* a, CFRange r)
{
    return r.location >= 0 && r.length >= 0 && size_t(r.location) <= a->m_values.size() &&
           size_t(r.length) <= a->m_values.size() - size_t(r.location);
}

} // namespace

const CFArrayCallBacks kCFTypeArrayCallBacks = {0, RetainType, ReleaseType, CFCopyDescription, CFEqual};

// The callbacks are copied, so the caller's struct need not outlive the array. A null pointer
// gives a struct with every callback null.
__CFArray::__CFArray(const CFArrayCallBacks* callBacks, bool isMutable)
    : Object(kTypeID), m_callBacks(callBacks ? *callBacks : CFArrayCallBacks{}), m_mutable(isMutable)
{
}

__CFArray::~__CFArray()
{
    for (const void* value : m_values)
        release(value);
}

// The caller must already know that the other object is an array, as the cast is unchecked. Values
// are compared by this array's rule; the other's callbacks and whether either is mutable play no
// part.
bool __CFArray::equals(const Object& other) const
{
    const auto& o = static_cast<const __CFArray&>(other);
    if (m_values.size() != o.m_values.size())
        return false;
    for (size_t i = 0; i < m_values.size(); ++i)
        if (!same(m_values[i], o.m_values[i]))
            return false;
    return true;
}

// Two values give "( a, b )" and an empty array gives "( )".
std::string __CFArray::describe() const
{
    std::string out = "(";
    for (size_t i = 0; i < m_values.size(); ++i) {
        out += i ? ", " : " ";
        if (m_callBacks.copyDescription) {
            CFStringRef d = m_callBacks.copyDescription(m_values[i]);
            out += platform::cf::ToUTF8(d);
            // The callback returns a string that the caller owns, so it is released once its text
            // is copied.
            CFRelease(d);
        } else {
            out += "<value>";
        }
    }
    return out + " )";
}

CFTypeID CFArrayGetTypeID() { return platform::cf::kArrayTypeID; }

CFArrayRef CFArrayCreate(CFAllocatorRef, const void** values, CFIndex numValues, const CFArrayCallBacks* callBacks)
{
    // Null values are accepted with a count of 0, which makes an empty array.
    if (numValues < 0 || (!values && numValues))
        return nullptr;
    auto* a = new __CFArray(callBacks, false);
    a->m_values.reserve(size_t(numValues));
    // What the retain call returns is stored, not the value passed in, since a callback may hand
    // back another pointer.
    for (CFIndex i = 0; i < numValues; ++i)
        a->m_values.push_back(a->retain(values[i]));
    return a;
}

// Makes a new array even from an immutable source and retains each value again through the same
// callbacks, so the copy does not depend on the source staying alive.
CFArrayRef CFArrayCreateCopy(CFAllocatorRef, CFArrayRef theArray)
{
    __CFArray* src = Cast<__CFArray>(theArray);
    if (!src)
        return nullptr;
    auto* a = new __CFArray(&src->m_callBacks, false);
    for (const void* v : src->m_values)
        a->m_values.push_back(a->retain(v));
    return a;
}

// The capacity is ignored; the array grows as needed.
CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex, const CFArrayCallBacks* callBacks)
{
    return new __CFArray(callBacks, true);
}

CFMutableArrayRef CFArrayCreateMutableCopy(CFAllocatorRef, CFIndex, CFArrayRef theArray)
{
    __CFArray* src = Cast<__CFArray>(theArray);
    // Unlike the immutable copy, a null source gives an empty array that retains CF objects, not
    // null.
    auto* a = new __CFArray(src ? &src->m_callBacks : &kCFTypeArrayCallBacks, true);
    if (src)
        for (const void* v : src->m_values)
            a->m_values.push_back(a->retain(v));
    return a;
}

CFIndex CFArrayGetCount(CFArrayRef theArray)
{
    __CFArray* a = Cast<__CFArray>(theArray);
    return a ? CFIndex(a->m_values.size()) : 0;
}

// The value is not retained for the caller, who must retain it to keep it beyond its stay in the
// array.
const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx)
{
    __CFArray* a = Cast<__CFArray>(theArray);
    if (!a || idx < 0 || size_t(idx) >= a->m_values.size())
        return nullptr;
    return a->m_values[size_t(idx)];
}

// The buffer must have room for the range's length. An invalid range leaves it untouched, and the
// values copied are not retained.
void CFArrayGetValues(CFArrayRef theArray, CFRange range, const void** values)
{
    __CFArray* a = Cast<__CFArray>(theArray);
    if (a && values && ValidRange(a, range))
        std::copy_n(a->m_values.begin() + range.location, range.length, values);
}

CFIndex CFArrayGetCountOfValue(CFArrayRef theArray, CFRange range, const void* value)
{
    __CFArray* a = Cast<__CFArray>(theArray);
    if (!a || !ValidRange(a, range))
        return 0;
    CFIndex n = 0;
    // A match adds 1 and a mismatch 0. The sum in the loop bound cannot overflow, because
    // ValidRange has held it to the number of values.
    for (CFIndex i = range.location; i < range.location + range.length; ++i)
        n += a->same(a->m_values[size_t(i)], value);
    return n;
}

Boolean CFArrayContainsValue(CFArrayRef theArray, CFRange range, const void* value)
{
    // An invalid range reads as not found, so the answer is false.
    return CFArrayGetFirstIndexOfValue(theArray, range, value) != kCFNotFound;
}

CFIndex CFArrayGetFirstIndexOfValue(CFArrayRef theArray, CFRange range, const void* value)
{
    __CFArray* a = Cast<__CFArray>(theArray);
    if (!a || !ValidRange(a, range))
        return kCFNotFound;
    for (CFIndex i = range.location; i < range.location + range.length; ++i)
        if (a->same(a->m_values[size_t(i)], value))
            return i;
    return kCFNotFound;
}

CFIndex CFArrayGetLastIndexOfValue(CFArrayRef theArray, CFRange range, const void* value)
{
    __CFArray* a = Cast<__CFArray>(theArray);
    if (!a || !ValidRange(a, range))
        return kCFNotFound;
    // The index is signed so that the walk can end below 0: location 0 and length 3 visit 2, 1, 0
    // and stop at -1. An empty range starts below its location and visits nothing.
    for (CFIndex i = range.location + range.length - 1; i >= range.location; --i)
        if (a->same(a->m_values[size_t(i)], value))
            return i;
    return kCFNotFound;
}

void CFArrayApplyFunction(CFArrayRef theArray, CFRange range, CFArrayApplierFunction applier, void* context)
{
    __CFArray* a = Cast<__CFArray>(theArray);
    if (!a || !applier || !ValidRange(a, range))
        return;
    // A copy, so an applier that changes the array does not invalidate the walk.
    std::vector<const void*> values(a->m_values.begin() + range.location,
                                    a->m_values.begin() + range.location + range.length);
    for (const void* v : values)
        applier(v, context);
}

void CFArrayAppendValue(CFMutableArrayRef theArray, const void* value)
{
    if (__CFArray* a = MutableArrayOf(theArray))
        a->m_values.push_back(a->retain(value));
}

void CFArrayInsertValueAtIndex(CFMutableArrayRef theArray, CFIndex idx, const void* value)
{
    __CFArray* a = MutableArrayOf(theArray);
    // An index equal to the count appends; one beyond it is ignored.
    if (a && idx >= 0 && size_t(idx) <= a->m_values.size())
        a->m_values.insert(a->m_values.begin() + idx, a->retain(value));
}

void CFArraySetValueAtIndex(CFMutableArrayRef theArray, CFIndex idx, const void* value)
{
    __CFArray* a = MutableArrayOf(theArray);
    if (!a || idx < 0 || size_t(idx) > a->m_values.size())
        return;
    // Setting one place past the last value appends it, so an array of 3 accepts index 3 but not
    // 4.
    if (size_t(idx) == a->m_values.size()) {
        a->m_values.push_back(a->retain(value));
        return;
    }
    // The new value is retained before the old one is released. If both are the same object and
    // the array holds its last reference, the other order would destroy it.
    const void* old = a->m_values[size_t(idx)];
    a->m_values[size_t(idx)] = a->retain(value);
    a->release(old);
}

void CFArrayRemoveValueAtIndex(CFMutableArrayRef theArray, CFIndex idx)
{
    __CFArray* a = MutableArrayOf(theArray);
    if (!a || idx < 0 || size_t(idx) >= a->m_values.size())
        return;
    const void* old = a->m_values[size_t(idx)];
    // The value leaves the array before its release, so code run by that release does not find it
    // there.
    a->m_values.erase(a->m_values.begin() + idx);
    a->release(old);
}

void CFArrayRemoveAllValues(CFMutableArrayRef theArray)
{
    __CFArray* a = MutableArrayOf(theArray);
    if (!a)
        return;
    std::vector<const void*> old;
    // The values are moved out first, so the array is already empty while the release callbacks
    // run.
    old.swap(a->m_values);
    for (const void* v : old)
        a->release(v);
}

void CFArrayExchangeValuesAtIndices(CFMutableArrayRef theArray, CFIndex idx1, CFIndex idx2)
{
    __CFArray* a = MutableArrayOf(theArray);
    CFIndex n = a ? CFIndex(a->m_values.size()) : 0;
    // Both values stay in the array, so the swap needs no retain or release.
    if (a && idx1 >= 0 && idx2 >= 0 && idx1 < n && idx2 < n)
        std::swap(a->m_values[size_t(idx1)], a->m_values[size_t(idx2)]);
}

void CFArrayAppendArray(CFMutableArrayRef theArray, CFArrayRef otherArray, CFRange otherRange)
{
    __CFArray* a = MutableArrayOf(theArray);
    __CFArray* other = Cast<__CFArray>(otherArray);
    if (!a || !other || !ValidRange(other, otherRange))
        return;
    // The range is copied first because both arrays may be the same one, and appending could then
    // move the storage being read. Appending all of (a, b) to itself gives (a, b, a, b). The
    // destination's callbacks do the retaining.
    std::vector<const void*> values(other->m_values.begin() + otherRange.location,
                                    other->m_values.begin() + otherRange.location + otherRange.length);
    for (const void* v : values)
        a->m_values.push_back(a->retain(v));
}

void CFArraySortValues(CFMutableArrayRef theArray, CFRange range, CFComparatorFunction comparator, void* context)
{
    __CFArray* a = MutableArrayOf(theArray);
    if (!a || !comparator || !ValidRange(a, range))
        return;
    // Values that compare equal keep their order. The comparator must be a consistent ordering, as
    // the standard sort requires; values only change places, so none is retained or released.
    std::stable_sort(a->m_values.begin() + range.location, a->m_values.begin() + range.location + range.length,
                     [&](const void* x, const void* y) { return comparator(x, y, context) == kCFCompareLessThan; });
}
