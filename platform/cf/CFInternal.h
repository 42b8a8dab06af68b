// The object model behind the CF references: every CF object is an Object with a type id and
// an atomic reference count. Only the implementation of the family includes this header.
#pragma once

#include "platform/cf/CFArray.h"
#include "platform/cf/CFData.h"
#include "platform/cf/CFDictionary.h"
#include "platform/cf/CFNumber.h"
#include "platform/cf/CFOwned.h"
#include "platform/cf/CFString.h"
#include "platform/cf/CFURL.h"
#include "platform/cf/CFUUID.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::cf {

// Defines the objects that the opaque references point to. Each derives from Object, which carries
// a type id fixed at construction and a count that starts at 1 for the creator. Code that receives
// a reference passes it to Cast, which compares the stored id with the kTypeID of the wanted type,
// so these ids must stay distinct. The concrete types override equality, hash and description, and
// the two containers also hold callback tables through which they retain and release their
// contents.
enum : CFTypeID {
    kNullTypeID = 1,
    kAllocatorTypeID = 2,
    kStringTypeID = 7,
    kDictionaryTypeID = 18,
    kArrayTypeID = 19,
    kDataTypeID = 20,
    kBooleanTypeID = 21,
    kNumberTypeID = 22,
    kURLTypeID = 29,
    kBundleTypeID = 31,
    kUUIDTypeID = 34,
    kDateTypeID = 42,
};

class Object {
public:
    // Being constexpr, it lets constant objects be built at compile time, before any other
    // initialization runs.
    constexpr explicit Object(CFTypeID type) : m_type(type) {}
    // Virtual, so an object can be destroyed through an Object pointer whatever its type.
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Identity is the default. The overrides may cast other to their own type without a check, so
    // the types must be compared before the call.
    virtual bool equals(const Object& other) const { return this == &other; }
    // Dropping four low bits helps because aligned addresses have them in common: 0x1000 and
    // 0x1010 become 0x100 and 0x101. A type that overrides equals with a comparison of content
    // needs a matching hash too.
    virtual CFHashCode hash() const { return CFHashCode(reinterpret_cast<uintptr_t>(this) >> 4); }
    virtual std::string describe() const;  // UTF-8, what CFCopyDescription answers

    CFTypeID typeID() const { return m_type; }
    // Constant objects (CFSTR strings, booleans, constant UUIDs) ignore retain and release.
    constexpr void makeImmortal() { m_immortal = true; }
    bool immortal() const { return m_immortal; }

    // The creator holds the first reference.
    std::atomic<CFIndex> m_refs{1};

private:
    CFTypeID m_type;
    bool m_immortal = false;
};

// The reference is an untyped pointer, so no address adjustment happens here; Object must stay the
// first base of each type. Null passes through, and the type is not checked.
inline const Object* AsObject(CFTypeRef ref) { return static_cast<const Object*>(ref); }

// The object behind ref when it has the type T, else null.
template <class T>
T* Cast(CFTypeRef ref)
{
    // The null test has to come first, since reading the id follows the pointer.
    if (!ref || AsObject(ref)->typeID() != T::kTypeID)
        return nullptr;
    // Constness is removed because immutable and mutable references lead to the same struct. Code
    // that changes the object must look at m_mutable itself.
    return static_cast<T*>(const_cast<Object*>(AsObject(ref)));
}

} // namespace platform::cf

// Keeps the identity comparison of Object, so it equals only itself.
struct __CFNull : platform::cf::Object {
    static constexpr CFTypeID kTypeID = platform::cf::kNullTypeID;
    constexpr __CFNull() : Object(kTypeID) { makeImmortal(); }
    std::string describe() const override { return "<CFNull>"; }
};

struct __CFString : platform::cf::Object {
    static constexpr CFTypeID kTypeID = platform::cf::kStringTypeID;
    explicit __CFString(std::u16string chars, bool isMutable = false)
        : Object(kTypeID), m_chars(std::move(chars)), m_mutable(isMutable)
    {
    }
    bool equals(const Object& other) const override;
    CFHashCode hash() const override;
    std::string describe() const override;

    // UTF-16 code units, so a character outside the basic plane takes two of them.
    std::u16string m_chars;
    bool m_mutable;
};

// Inherits comparison by identity, which is enough as long as each truth value has a single
// object.
struct __CFBoolean : platform::cf::Object {
    static constexpr CFTypeID kTypeID = platform::cf::kBooleanTypeID;
    constexpr explicit __CFBoolean(bool value) : Object(kTypeID), m_value(value) { makeImmortal(); }
    std::string describe() const override { return m_value ? "true" : "false"; }
    bool m_value;
};

// m_isFloat decides which of the two value members counts; the constructor's caller sets the other
// to 0.
struct __CFNumber : platform::cf::Object {
    static constexpr CFTypeID kTypeID = platform::cf::kNumberTypeID;
    __CFNumber(CFNumberType type, bool isFloat, int64_t i, double d)
        : Object(kTypeID), m_type(type), m_isFloat(isFloat), m_int(i), m_double(d)
    {
    }
    bool equals(const Object& other) const override;
    CFHashCode hash() const override;
    std::string describe() const override;
    // Integers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
    double asDouble() const { return m_isFloat ? m_double : double(m_int); }

    // The type named at creation, kept to be reported back; it doesn't change how the value is
    // stored.
    CFNumberType m_type;
    bool m_isFloat;
    int64_t m_int;    // the value when not a float type
    double m_double;  // the value when a float type
};

struct __CFData : platform::cf::Object {
    static constexpr CFTypeID kTypeID = platform::cf::kDataTypeID;
    __CFData(std::vector<UInt8> bytes, bool isMutable) : Object(kTypeID), m_bytes(std::move(bytes)), m_mutable(isMutable) {}
    bool equals(const Object& other) const override;
    CFHashCode hash() const override;
    std::string describe() const override;
    std::vector<UInt8> m_bytes;
    bool m_mutable;
};

struct __CFDate : platform::cf::Object {
    static constexpr CFTypeID kTypeID = platform::cf::kDateTypeID;
    explicit __CFDate(CFAbsoluteTime at) : Object(kTypeID), m_at(at) {}
    bool equals(const Object& other) const override;
    // Drops the fraction, so 12.25 and 12.75 share the hash 12. That is allowed, since only equal
    // dates have to agree.
    CFHashCode hash() const override { return CFHashCode(int64_t(m_at)); }
    std::string describe() const override;
    CFAbsoluteTime m_at;
};

struct __CFUUID : platform::cf::Object {
    static constexpr CFTypeID kTypeID = platform::cf::kUUIDTypeID;
    explicit __CFUUID(const CFUUIDBytes& bytes) : Object(kTypeID), m_bytes(bytes) {}
    bool equals(const Object& other) const override;
    CFHashCode hash() const override;
    std::string describe() const override;
    CFUUIDBytes m_bytes;
};

struct __CFArray : platform::cf::Object {
    static constexpr CFTypeID kTypeID = platform::cf::kArrayTypeID;
    __CFArray(const CFArrayCallBacks* callBacks, bool isMutable);
    ~__CFArray() override;
    bool equals(const Object& other) const override;
    // The count alone is a valid hash because equal arrays have equal counts. It needs no element
    // callback, at the price that arrays of the same length collide.
    CFHashCode hash() const override { return CFHashCode(m_values.size()); }
    std::string describe() const override;

    // The result is what must be stored, since a callback may return another pointer than it was
    // given.
    const void* retain(const void* value) const { return m_callBacks.retain ? m_callBacks.retain(nullptr, value) : value; }
    void release(const void* value) const
    {
        if (m_callBacks.release)
            m_callBacks.release(nullptr, value);
    }
    // Identical pointers match without a call; without an equal callback nothing else does.
    bool same(const void* a, const void* b) const { return a == b || (m_callBacks.equal && m_callBacks.equal(a, b)); }

    CFArrayCallBacks m_callBacks;
    std::vector<const void*> m_values;
    bool m_mutable;
};

// The functors below reach the callbacks through a pointer to their owner, so the table works only
// together with the dictionary that holds it.
struct __CFDictionary : platform::cf::Object {
    static constexpr CFTypeID kTypeID = platform::cf::kDictionaryTypeID;
    __CFDictionary(const CFDictionaryKeyCallBacks* keyCallBacks, const CFDictionaryValueCallBacks* valueCallBacks,
                   bool isMutable);
    ~__CFDictionary() override;
    bool equals(const Object& other) const override;
    // Follows the number of entries, so it changes as a mutable dictionary grows or shrinks.
    CFHashCode hash() const override { return CFHashCode(m_table.size()); }
    std::string describe() const override;

    struct KeyHash {
        const __CFDictionary* owner;
        size_t operator()(const void* key) const
        {
            // Without a hash callback the address is the key, which matches the comparison in
            // KeyEqual.
            return owner->m_keyCallBacks.hash ? owner->m_keyCallBacks.hash(key) : size_t(reinterpret_cast<uintptr_t>(key));
        }
    };
    struct KeyEqual {
        const __CFDictionary* owner;
        bool operator()(const void* a, const void* b) const
        {
            // The address test spares a callback and also lets a key match itself when no equal
            // callback is set.
            return a == b || (owner->m_keyCallBacks.equal && owner->m_keyCallBacks.equal(a, b));
        }
    };
    using Table = std::unordered_map<const void*, const void*, KeyHash, KeyEqual>;

    // Stores key and value (retaining both through the callbacks), replacing an existing entry.
    void store(const void* key, const void* value);
    // The iterator must point at an entry, not at the end, and is invalid afterwards.
    void erase(Table::iterator it);
    void clear();

    // A copy, so the table passed at creation need not outlive the call.
    CFDictionaryKeyCallBacks m_keyCallBacks;
    CFDictionaryValueCallBacks m_valueCallBacks;
    Table m_table;
    bool m_mutable;
};

struct __CFURL : platform::cf::Object {
    static constexpr CFTypeID kTypeID = platform::cf::kURLTypeID;
    __CFURL(std::string path, bool isDirectory) : Object(kTypeID), m_path(std::move(path)), m_isDirectory(isDirectory) {}
    ~__CFURL() override;
    bool equals(const Object& other) const override;
    CFHashCode hash() const override;
    std::string describe() const override;

    std::string m_path;  // absolute POSIX path, UTF-8, without a trailing slash (except "/")
    bool m_isDirectory;
    // Mutable so that a call through a const reference can fill it, and atomic because such calls
    // may come from several threads.
    mutable std::atomic<CFStringRef> m_string{nullptr};  // made on the first CFURLGetString
};

namespace platform::cf {

// Strings from and to UTF-8 (the system encoding); null for invalid UTF-8.
CFStringRef MakeString(const std::string& utf8);
CFMutableStringRef MakeMutableString(std::u16string chars);
std::string ToUTF8(CFStringRef string);
// A reference that is null or not a string reaches the string overload as null, so values can be
// passed straight from a dictionary lookup.
inline std::string ToUTF8(CFTypeRef maybeString)
{
    return ToUTF8(static_cast<CFStringRef>(Cast<__CFString>(maybeString)));
}

} // namespace platform::cf
