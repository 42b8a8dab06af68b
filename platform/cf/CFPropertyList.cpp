// The CF property list calls over the XML reader and writer.

#include "platform/cf/CFInternal.h"
#include "platform/cf/PropertyListXML.h"

using namespace platform::cf;

// Turns property lists into XML data and back, copies them deeply and tests whether they can be
// written. Reading and writing are handed to ReadXMLPropertyList and WriteXMLPropertyList, with
// the bytes passing through CFData, while DeepCopy walks nested containers by calling itself.
// Failure shows as a null result, or false from the validity test, and a non-null result of the
// create calls belongs to the caller.
CFPropertyListRef CFPropertyListCreateFromXMLData(CFAllocatorRef, CFDataRef xmlData, CFOptionFlags mutabilityOption,
                                                  CFStringRef* errorString)
{
    // Cleared before anything can fail, so a caller that looks at it after success finds null and
    // not a stale pointer.
    if (errorString)
        *errorString = nullptr;
    std::string error;
    CFPropertyListRef result = nullptr;
    if (!Cast<__CFData>(xmlData))
        error = "no data";
    else
        result = ReadXMLPropertyList(CFDataGetBytePtr(xmlData), size_t(CFDataGetLength(xmlData)), mutabilityOption,
                                     error);
    if (!result && errorString)
        *errorString = MakeString(error);
    return result;
}

CFDataRef CFPropertyListCreateXMLData(CFAllocatorRef, CFPropertyListRef propertyList)
{
    std::string text;
    if (!WriteXMLPropertyList(propertyList, text))
        return nullptr;
    return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text.data()), CFIndex(text.size()));
}

namespace {

// Returns a new reference, or null if anything below plist cannot be copied: one bad item fails
// the whole tree. The depth limit also ends the recursion for a container that holds itself.
CFPropertyListRef DeepCopy(CFPropertyListRef plist, CFOptionFlags mutability, int depth)
{
    if (!plist || depth > kMaxPropertyListDepth)
        return nullptr;
    bool leaves = mutability == kCFPropertyListMutableContainersAndLeaves;
    bool containers = mutability != kCFPropertyListImmutable;
    CFTypeID type = CFGetTypeID(plist);
    if (type == kStringTypeID)
        return leaves ? CFStringCreateMutableCopy(nullptr, 0, static_cast<CFStringRef>(plist))
                      : CFStringCreateCopy(nullptr, static_cast<CFStringRef>(plist));
    if (type == kDataTypeID)
        return leaves ? CFDataCreateMutableCopy(nullptr, 0, static_cast<CFDataRef>(plist))
                      : CFDataCreateCopy(nullptr, static_cast<CFDataRef>(plist));
    // These types are shared with one more retain, so the caller releases the result just as it
    // would a real copy.
    if (type == kNumberTypeID || type == kBooleanTypeID || type == kDateTypeID)
        return CFRetain(plist);
    if (type == kArrayTypeID) {
        CFMutableArrayRef copy = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        for (const void* item : Cast<__CFArray>(plist)->m_values) {
            CFPropertyListRef inner = DeepCopy(item, mutability, depth + 1);
            if (!inner) {
                CFRelease(copy);
                return nullptr;
            }
            CFArrayAppendValue(copy, inner);
            CFRelease(inner);
        }
        if (containers)
            return copy;
        // Only the outer array is frozen here; the recursion has already made its items immutable.
        CFArrayRef frozen = CFArrayCreateCopy(nullptr, copy);
        CFRelease(copy);
        return frozen;
    }
    if (type == kDictionaryTypeID) {
        CFMutableDictionaryRef copy =
            CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
        for (const auto& [key, item] : Cast<__CFDictionary>(plist)->m_table) {
            // Keys must be strings and stay immutable under each option, since editing a key in
            // place would change the hash it was stored by.
            CFPropertyListRef k = CFGetTypeID(key) == kStringTypeID ? DeepCopy(key, kCFPropertyListImmutable, depth + 1)
                                                                   : nullptr;
            CFPropertyListRef v = k ? DeepCopy(item, mutability, depth + 1) : nullptr;
            if (!v) {
                CFRelease(k);
                CFRelease(copy);
                return nullptr;
            }
            CFDictionarySetValue(copy, k, v);
            CFRelease(k);
            CFRelease(v);
        }
        if (containers)
            return copy;
        CFDictionaryRef frozen = CFDictionaryCreateCopy(nullptr, copy);
        CFRelease(copy);
        return frozen;
    }
    return nullptr;
}

} // namespace

CFPropertyListRef CFPropertyListCreateDeepCopy(CFAllocatorRef, CFPropertyListRef propertyList,
                                               CFOptionFlags mutabilityOption)
{
    return DeepCopy(propertyList, mutabilityOption, 0);
}

// Both accepted formats are judged by a trial run of the XML writer, whose text is thrown away.
Boolean CFPropertyListIsValid(CFPropertyListRef plist, CFPropertyListFormat format)
{
    if (format != kCFPropertyListXMLFormat_v1_0 && format != kCFPropertyListBinaryFormat_v1_0)
        return false;
    std::string ignored;
    return WriteXMLPropertyList(plist, ignored);
}
