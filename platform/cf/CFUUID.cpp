// CFUUID: sixteen bytes; constant UUIDs are shared per value and never freed.

#include "platform/cf/CFInternal.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <random>

using platform::cf::Cast;

namespace {

// Creates, parses, prints and compares 16-byte identifiers. CFUUIDBytes is the stored form; Raw
// and Bytes copy it to and from plain arrays for indexing and for use as a map key. Text goes
// through describe on the way out and CFUUIDCreateFromString on the way in, with the same dash
// positions in both. New random values share one generator, and constant ones share one table,
// each behind its own mutex.
std::array<UInt8, 16> Raw(const CFUUIDBytes& b)
{
    std::array<UInt8, 16> raw;
    std::memcpy(raw.data(), &b, 16);
    return raw;
}

// Taking a reference to an array of 16 makes a shorter array a compile error.
CFUUIDBytes Bytes(const UInt8 (&raw)[16])
{
    CFUUIDBytes b;
    std::memcpy(&b, raw, 16);
    return b;
}

// The value of a hex digit in either case, or -1, which callers must test before shifting.
int HexValue(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool __CFUUID::equals(const Object& other) const
{
    // Comparing raw memory works because the struct is 16 single bytes with no padding.
    return std::memcmp(&m_bytes, &static_cast<const __CFUUID&>(other).m_bytes, 16) == 0;
}

// Uses the leading bytes as they are, so equal UUIDs hash alike. CFHashCode must not be wider than
// 16 bytes.
CFHashCode __CFUUID::hash() const
{
    CFHashCode h;
    std::memcpy(&h, &m_bytes, sizeof h);
    return h;
}

std::string __CFUUID::describe() const
{
    auto r = Raw(m_bytes);
    // Holds the 36 characters and the terminating zero.
    char text[40];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", r[0], r[1],
                  r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[11], r[12], r[13], r[14], r[15]);
    return text;
}

CFTypeID CFUUIDGetTypeID() { return platform::cf::kUUIDTypeID; }

CFUUIDRef CFUUIDCreate(CFAllocatorRef)
{
    static std::mutex lock;
    // The generator is seeded once, on the first call; C++ runs this static setup in one thread
    // while others wait.
    static std::random_device device;
    static std::seed_seq seeds{device(), device(), device(), device()};
    static std::mt19937_64 engine(seeds);
    UInt8 raw[16];
    {
        // The engine changes state with each draw, so both draws stay under the lock. The rest
        // works on locals.
        std::lock_guard<std::mutex> guard(lock);
        uint64_t a = engine(), b = engine();
        std::memcpy(raw, &a, 8);
        std::memcpy(raw + 8, &b, 8);
    }
    // Replaces the high four bits: 0xAB becomes 0x4B.
    raw[6] = UInt8((raw[6] & 0x0F) | 0x40);  // version 4
    // Replaces the top two bits: 0xFF becomes 0xBF.
    raw[8] = UInt8((raw[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return new __CFUUID(Bytes(raw));
}

CFUUIDRef CFUUIDCreateWithBytes(CFAllocatorRef, UInt8 b0, UInt8 b1, UInt8 b2, UInt8 b3, UInt8 b4, UInt8 b5, UInt8 b6,
                                UInt8 b7, UInt8 b8, UInt8 b9, UInt8 b10, UInt8 b11, UInt8 b12, UInt8 b13, UInt8 b14,
                                UInt8 b15)
{
    return new __CFUUID(CFUUIDBytes{b0, b1, b2, b3, b4, b5, b6, b7, b8, b9, b10, b11, b12, b13, b14, b15});
}

CFUUIDRef CFUUIDCreateFromUUIDBytes(CFAllocatorRef, CFUUIDBytes bytes) { return new __CFUUID(bytes); }

CFUUIDRef CFUUIDCreateFromString(CFAllocatorRef, CFStringRef uuidStr)
{
    __CFString* s = Cast<__CFString>(uuidStr);
    // 32 digits and 4 dashes; the fixed length keeps the indexing below in range.
    if (!s || s->m_chars.size() != 36)
        return nullptr;
    UInt8 raw[16];
    size_t out = 0;
    for (size_t i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (s->m_chars[i] != '-')
                return nullptr;
            ++i;
            continue;
        }
        // The groups hold 8, 4, 4, 4 and 12 digits, all even, so a pair does not straddle a dash
        // and the last one starts at 34.
        int hi = HexValue(s->m_chars[i]), lo = HexValue(s->m_chars[i + 1]);
        if (hi < 0 || lo < 0)
            return nullptr;
        // "E4" gives 14 << 4 | 4 = 0xE4. 32 digits fill exactly the 16 bytes.
        raw[out++] = UInt8(hi << 4 | lo);
        i += 2;
    }
    return new __CFUUID(Bytes(raw));
}

CFStringRef CFUUIDCreateString(CFAllocatorRef, CFUUIDRef uuid)
{
    __CFUUID* u = Cast<__CFUUID>(uuid);
    return u ? platform::cf::MakeString(u->describe()) : nullptr;
}

CFUUIDRef CFUUIDGetConstantUUIDWithBytes(CFAllocatorRef, UInt8 b0, UInt8 b1, UInt8 b2, UInt8 b3, UInt8 b4, UInt8 b5,
                                         UInt8 b6, UInt8 b7, UInt8 b8, UInt8 b9, UInt8 b10, UInt8 b11, UInt8 b12,
                                         UInt8 b13, UInt8 b14, UInt8 b15)
{
    // Table and mutex are allocated and not freed, so calls made while static objects are being
    // destroyed still find them.
    static auto* table = new std::map<std::array<UInt8, 16>, __CFUUID*>;
    static auto* lock = new std::mutex;
    CFUUIDBytes bytes{b0, b1, b2, b3, b4, b5, b6, b7, b8, b9, b10, b11, b12, b13, b14, b15};
    std::lock_guard<std::mutex> guard(*lock);
    // Indexing inserts a null entry for a new value, and the reference lets the code below fill it
    // in place. The lock must be held throughout, or two threads could create two objects for one
    // value.
    __CFUUID*& slot = (*table)[Raw(bytes)];
    if (!slot) {
        slot = new __CFUUID(bytes);
        // The table keeps handing out this pointer, so a caller's surplus release must not free
        // it.
        slot->makeImmortal();
    }
    return slot;
}

CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid)
{
    __CFUUID* u = Cast<__CFUUID>(uuid);
    // Null or an object of another type gives zero-initialized bytes, with no separate error sign.
    return u ? u->m_bytes : CFUUIDBytes{};
}
