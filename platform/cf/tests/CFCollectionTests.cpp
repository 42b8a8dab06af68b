// CFArray and CFDictionary: what they retain and release, lookups, copies, equality.

#include "platform/cf/tests/CFTestSupport.h"

#include <gtest/gtest.h>

#include <map>

using cftest::CF;
using cftest::Str;
using cftest::Utf8;

namespace {

// The tests here watch ownership from outside, through CFGetRetainCount or through callbacks that
// count, after each change to an array or dictionary. Where exact counts matter, references are
// held raw and released by hand; elsewhere CF guards do it. Number gives a new reference that its
// caller must release. Lookups use separately made objects of equal value, to tell equality from
// pointer identity.
CFNumberRef Number(SInt32 value) { return CFNumberCreate(nullptr, kCFNumberSInt32Type, &value); }

TEST(CFArray, RetainsWhatItHoldsAndReleasesWhatItDrops)
{
    // This reference is the test's own, so the counts below are one for the test plus one for each
    // slot that holds the string.
    CFStringRef item = Str("item");
    CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    CFArrayAppendValue(array, item);
    CFArrayAppendValue(array, item);
    // One from the creation and two from the appends: the array retains per slot, not per distinct
    // object.
    EXPECT_EQ(CFGetRetainCount(item), 3);
    CFArrayRemoveValueAtIndex(array, 0);
    EXPECT_EQ(CFGetRetainCount(item), 2);
    CFStringRef other = Str("other");
    // Replacing the last slot releases the old value and retains the new one, so item falls from 2
    // to 1 and other rises from 1 to 2.
    CFArraySetValueAtIndex(array, 0, other);
    EXPECT_EQ(CFGetRetainCount(item), 1);
    EXPECT_EQ(CFGetRetainCount(other), 2);
    // The copy takes its own reference to the value, which is why other outlives the release of
    // the first array.
    CFArrayRef copy = CFArrayCreateCopy(nullptr, array);
    EXPECT_EQ(CFGetRetainCount(other), 3);
    CFRelease(array);
    EXPECT_EQ(CFGetRetainCount(other), 2);
    CFRelease(copy);
    EXPECT_EQ(CFGetRetainCount(other), 1);
    CFRelease(other);
    CFRelease(item);  // the last reference: freed (ASan reports any double free or leak)
}

TEST(CFArray, WithoutCallbacksKeepsRawPointers)
{
    int values[3] = {1, 2, 3};
    const void* pointers[3] = {&values[0], &values[1], &values[2]};
    // With null callbacks nothing is retained or released and values compare by pointer, so the
    // ints must outlive the array.
    CF<CFArrayRef> array(CFArrayCreate(nullptr, pointers, 3, nullptr));
    EXPECT_EQ(CFArrayGetValueAtIndex(array, 1), &values[1]);
    // Index 3 equals the count and is already out of range. It gives null, as the negative index
    // does.
    EXPECT_EQ(CFArrayGetValueAtIndex(array, 3), nullptr);
    EXPECT_EQ(CFArrayGetValueAtIndex(array, -1), nullptr);
    EXPECT_EQ(CFArrayGetFirstIndexOfValue(array, CFRangeMake(0, 3), &values[2]), 2);
    // An immutable array refuses changes.
    CFArrayAppendValue(const_cast<CFMutableArrayRef>(array.get()), &values[0]);
    EXPECT_EQ(CFArrayGetCount(array), 3);
}

TEST(CFArray, SearchesSortsAndCompares)
{
    CF<CFMutableArrayRef> array(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    for (SInt32 v : {5, 1, 4, 1}) {
        // The guard drops its reference at the end of each pass, leaving the array as the sole
        // owner of the number.
        CF<CFNumberRef> n(Number(v));
        CFArrayAppendValue(array, n);
    }
    // A new object, so the matches at indexes 1 and 3 come from equality of value.
    CF<CFNumberRef> one(Number(1));
    EXPECT_EQ(CFArrayGetCountOfValue(array, CFRangeMake(0, 4), one), 2);
    EXPECT_EQ(CFArrayGetLastIndexOfValue(array, CFRangeMake(0, 4), one), 3);
    EXPECT_TRUE(CFArrayContainsValue(array, CFRangeMake(0, 4), one));
    // Four items are held and the range asks for five. The answer is false although the value is
    // present, as the range is not cut to fit.
    EXPECT_FALSE(CFArrayContainsValue(array, CFRangeMake(0, 5), one));  // bad range
    // The order 5, 1, 4, 1 becomes 1, 1, 4, 5. The lambda captures nothing, so it converts to the
    // plain function pointer the call takes.
    CFArraySortValues(
        array, CFRangeMake(0, 4),
        [](const void* a, const void* b, void* context) {
            return CFNumberCompare(static_cast<CFNumberRef>(a), static_cast<CFNumberRef>(b), context);
        },
        nullptr);
    SInt32 first = 0, last = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(CFArrayGetValueAtIndex(array, 0)), kCFNumberSInt32Type, &first);
    CFNumberGetValue(static_cast<CFNumberRef>(CFArrayGetValueAtIndex(array, 3)), kCFNumberSInt32Type, &last);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 5);
    CF<CFArrayRef> copy(CFArrayCreateCopy(nullptr, array));
    EXPECT_TRUE(CFEqual(copy, array));
    // A capacity of 0 sets no limit. Removing an item here leaves the source at four items, so the
    // two are no longer equal.
    CF<CFMutableArrayRef> changed(CFArrayCreateMutableCopy(nullptr, 0, copy));
    CFArrayRemoveValueAtIndex(changed, 0);
    EXPECT_FALSE(CFEqual(copy, changed));
    CFArrayRemoveAllValues(changed);
    EXPECT_EQ(CFArrayGetCount(changed), 0);
}

TEST(CFDictionary, RetainsKeysAndValuesAndReplacesValues)
{
    CFStringRef key = Str("Path");
    CFStringRef first = Str("/Applications/Hollin.app");
    CFStringRef second = Str("/Applications/Other.app");
    CFMutableDictionaryRef dict =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFDictionarySetValue(dict, key, first);
    EXPECT_EQ(CFGetRetainCount(key), 2);
    EXPECT_EQ(CFGetRetainCount(first), 2);
    // The value replaced is released, while the key already stored stays as it is.
    CFDictionarySetValue(dict, key, second);
    EXPECT_EQ(CFGetRetainCount(first), 1);
    EXPECT_EQ(CFGetRetainCount(second), 2);
    CFDictionaryAddValue(dict, key, first);  // present: no change
    EXPECT_EQ(CFDictionaryGetValue(dict, key), second);
    CFDictionaryReplaceValue(dict, CFSTR("Hide"), first);  // absent: no change
    EXPECT_EQ(CFDictionaryGetCount(dict), 1);
    // Lookups go by equality, not by pointer.
    CF<CFStringRef> sameText(Str("Path"));
    EXPECT_EQ(CFDictionaryGetValue(dict, sameText), second);
    // Removal by an equal key releases the stored key and value; sameText itself was never held.
    CFDictionaryRemoveValue(dict, sameText);
    EXPECT_EQ(CFGetRetainCount(key), 1);
    EXPECT_EQ(CFGetRetainCount(second), 1);
    // Filled again so that releasing the dictionary has a key and a value to let go of.
    CFDictionarySetValue(dict, key, first);
    CFRelease(dict);
    EXPECT_EQ(CFGetRetainCount(key), 1);
    EXPECT_EQ(CFGetRetainCount(first), 1);
    CFRelease(key);
    CFRelease(first);
    CFRelease(second);
}

TEST(CFDictionary, CopyStringKeysAreNotChangedByTheirOwners)
{
    CF<CFMutableDictionaryRef> dict(
        CFDictionaryCreateMutable(nullptr, 0, &kCFCopyStringDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    CF<CFMutableStringRef> key(CFStringCreateMutableCopy(nullptr, 0, CFSTR("Hide")));
    // The key callbacks copy the string at this point. The append below changes only the original
    // to HideX, which then matches no entry.
    CFDictionarySetValue(dict, key, kCFBooleanTrue);
    CFStringAppend(key, CFSTR("X"));
    EXPECT_EQ(CFDictionaryGetValue(dict, CFSTR("Hide")), kCFBooleanTrue);
    EXPECT_EQ(CFDictionaryGetValue(dict, key), nullptr);
}

// Callbacks that count what the table does with raw values.
std::map<const void*, int> gRetains;
// The container stores what the retain callback returns, so the pointer must be passed back.
const void* CountRetain(CFAllocatorRef, const void* v)
{
    ++gRetains[v];
    return v;
}
// Retains and releases share one counter: 0 means balanced, and a negative number would mean one
// release too many.
void CountRelease(CFAllocatorRef, const void* v) { --gRetains[v]; }
Boolean SameInt(const void* a, const void* b) { return *static_cast<const int*>(a) == *static_cast<const int*>(b); }
// Ints that SameInt calls equal must hash alike, or a lookup could miss the entry.
CFHashCode HashInt(const void* a) { return CFHashCode(*static_cast<const int*>(a)); }

TEST(CFDictionary, UsesTheCallbacksItWasGiven)
{
    // The map is global and would carry counts over if the test ran again in the same process.
    gRetains.clear();
    CFDictionaryKeyCallBacks keys = {0, CountRetain, CountRelease, nullptr, SameInt, HashInt};
    CFDictionaryValueCallBacks values = {0, CountRetain, CountRelease, nullptr, nullptr};
    // k1 and k1Twin are equal in value but differ in address, which shows which of the two the
    // table kept.
    int k1 = 7, k1Twin = 7, v1 = 1, v2 = 2;
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(nullptr, 0, &keys, &values);
    CFDictionarySetValue(dict, &k1, &v1);
    CFDictionarySetValue(dict, &k1Twin, &v2);  // equal key: the value is replaced, the key kept
    EXPECT_EQ(CFDictionaryGetCount(dict), 1);
    EXPECT_EQ(CFDictionaryGetValue(dict, &k1Twin), &v2);
    EXPECT_EQ(gRetains[&k1], 1);
    EXPECT_EQ(gRetains[&k1Twin], 0);
    // v1 was retained by the first set and released when v2 replaced it, so it is back at 0.
    EXPECT_EQ(gRetains[&v1], 0);
    EXPECT_EQ(gRetains[&v2], 1);
    // The call fills the arrays without knowing their size. They need room for the whole count,
    // here 1.
    const void* gotKeys[1];
    const void* gotValues[1];
    CFDictionaryGetKeysAndValues(dict, gotKeys, gotValues);
    EXPECT_EQ(gotKeys[0], &k1);
    EXPECT_EQ(gotValues[0], &v2);
    CFRelease(dict);
    EXPECT_EQ(gRetains[&k1], 0);
    EXPECT_EQ(gRetains[&v2], 0);
}

TEST(CFDictionary, CopiesAndEquality)
{
    const void* keys[] = {CFSTR("idVendor"), CFSTR("idProduct")};
    SInt16 vendor = 0x1234, product = 0x5710;
    CF<CFNumberRef> v(CFNumberCreate(nullptr, kCFNumberShortType, &vendor));
    CF<CFNumberRef> p(CFNumberCreate(nullptr, kCFNumberShortType, &product));
    const void* values[] = {v.get(), p.get()};
    CF<CFDictionaryRef> dict(
        CFDictionaryCreate(nullptr, keys, values, 2, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    CF<CFMutableDictionaryRef> copy(CFDictionaryCreateMutableCopy(nullptr, 0, dict));
    EXPECT_TRUE(CFEqual(dict, copy));
    // The same value stored in 32 bits instead of 16: the type differs, the number does not.
    SInt32 other = 0x5710;
    CF<CFNumberRef> sameValue(CFNumberCreate(nullptr, kCFNumberSInt32Type, &other));
    CFDictionarySetValue(copy, CFSTR("idProduct"), sameValue);
    EXPECT_TRUE(CFEqual(dict, copy));  // numbers compare by value
    CFDictionarySetValue(copy, CFSTR("extra"), kCFBooleanFalse);
    EXPECT_FALSE(CFEqual(dict, copy));
    EXPECT_TRUE(CFDictionaryContainsValue(copy, kCFBooleanFalse));
    CFDictionaryRemoveAllValues(copy);
    EXPECT_EQ(CFDictionaryGetCount(copy), 0);
    EXPECT_EQ(CFDictionaryGetCount(dict), 2);
    CF<CFStringRef> text(CFCopyDescription(dict));
    // The description writes numbers in decimal, and 0x1234 is 4660.
    EXPECT_NE(Utf8(text).find("idVendor = 4660;"), std::string::npos);
}

} // namespace
