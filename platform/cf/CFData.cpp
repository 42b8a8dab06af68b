// CFData over a byte vector; CFDate as seconds since 2001.

#include "platform/cf/CFInternal.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

using platform::cf::Cast;

namespace {

// Every mutating call goes through this check, so changing constant data is silently ignored even
// if the caller cast the reference.
__CFData* MutableDataOf(CFTypeRef ref)
{
    __CFData* d = Cast<__CFData>(ref);
    return d && d->m_mutable ? d : nullptr;
}

bool ValidRange(const __CFData* d, CFRange r)
{
    // Comparing the length with what remains avoids adding location and length, which could
    // overflow; the location test before it keeps the subtraction from wrapping. With 10 bytes,
    // {4, 6} and {10, 0} are valid and {4, 7} is not.
    return r.location >= 0 && r.length >= 0 && size_t(r.location) <= d->m_bytes.size() &&
           size_t(r.length) <= d->m_bytes.size() - size_t(r.location);
}

// Lengths beyond this are refused rather than attempted.
constexpr CFIndex kMaxDataLength = CFIndex(1) << 40;

} // namespace

// The cast relies on CFEqual having compared the type numbers.
bool __CFData::equals(const Object& other) const { return m_bytes == static_cast<const __CFData&>(other).m_bytes; }

// An FNV-1a hash of the first 80 bytes, mixed with the length, so large buffers stay cheap. Equal
// data gives equal hashes, but buffers of one length that differ only after byte 80 collide and
// are told apart by equals.
CFHashCode __CFData::hash() const
{
    CFHashCode h = 14695981039346656037ull;
    for (size_t i = 0; i < m_bytes.size() && i < 80; ++i)
        h = (h ^ m_bytes[i]) * 1099511628211ull;
    return h ^ m_bytes.size();
}

std::string __CFData::describe() const
{
    std::string out = "<";
    char hex[4];
    for (size_t i = 0; i < m_bytes.size(); ++i) {
        // Groups four bytes at a time: the bytes 1 to 5 give "<01020304 05>".
        if (i && i % 4 == 0)
            out.push_back(' ');
        std::snprintf(hex, sizeof hex, "%02x", m_bytes[i]);
        out += hex;
    }
    return out + ">";
}

CFTypeID CFDataGetTypeID() { return platform::cf::kDataTypeID; }

CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length)
{
    // A null pointer is accepted with length zero and makes empty data.
    if (length < 0 || length > kMaxDataLength || (!bytes && length))
        return nullptr;
    return new __CFData(std::vector<UInt8>(bytes, bytes + length), false);
}

CFDataRef CFDataCreateCopy(CFAllocatorRef, CFDataRef theData)
{
    __CFData* d = Cast<__CFData>(theData);
    if (!d)
        return nullptr;
    // Constant data cannot change, so another reference serves as the copy. Mutable data needs its
    // bytes duplicated, or later edits would show through.
    if (!d->m_mutable)
        return static_cast<CFDataRef>(CFRetain(d));
    return new __CFData(d->m_bytes, false);
}

CFMutableDataRef CFDataCreateMutable(CFAllocatorRef, CFIndex) { return new __CFData({}, true); }

CFMutableDataRef CFDataCreateMutableCopy(CFAllocatorRef, CFIndex, CFDataRef theData)
{
    __CFData* d = Cast<__CFData>(theData);
    // A null source gives an empty buffer, not a null result.
    return new __CFData(d ? d->m_bytes : std::vector<UInt8>(), true);
}

CFIndex CFDataGetLength(CFDataRef theData)
{
    __CFData* d = Cast<__CFData>(theData);
    return d ? CFIndex(d->m_bytes.size()) : 0;
}

const UInt8* CFDataGetBytePtr(CFDataRef theData)
{
    __CFData* d = Cast<__CFData>(theData);
    return d ? d->m_bytes.data() : nullptr;
}

UInt8* CFDataGetMutableBytePtr(CFMutableDataRef theData)
{
    __CFData* d = MutableDataOf(theData);
    return d ? d->m_bytes.data() : nullptr;
}

void CFDataGetBytes(CFDataRef theData, CFRange range, UInt8* buffer)
{
    __CFData* d = Cast<__CFData>(theData);
    // A range that is not wholly inside the data copies nothing and leaves the buffer untouched;
    // it is not clipped.
    if (d && buffer && ValidRange(d, range) && range.length)
        std::memcpy(buffer, d->m_bytes.data() + range.location, size_t(range.length));
}

void CFDataSetLength(CFMutableDataRef theData, CFIndex length)
{
    // Growing fills the new bytes with zero, and shrinking drops the tail. A length out of range
    // leaves the data as it was.
    if (__CFData* d = MutableDataOf(theData); d && length >= 0 && length <= kMaxDataLength)
        d->m_bytes.resize(size_t(length), 0);
}

void CFDataIncreaseLength(CFMutableDataRef theData, CFIndex extraLength)
{
    // A negative extra length shortens: with 10 bytes, -4 leaves 6, while -11 is refused by
    // CFDataSetLength.
    CFDataSetLength(theData, CFDataGetLength(theData) + extraLength);
}

void CFDataAppendBytes(CFMutableDataRef theData, const UInt8* bytes, CFIndex length)
{
    if (__CFData* d = MutableDataOf(theData); d && bytes && length > 0 && length <= kMaxDataLength)
        d->m_bytes.insert(d->m_bytes.end(), bytes, bytes + length);
}

void CFDataReplaceBytes(CFMutableDataRef theData, CFRange range, const UInt8* newBytes, CFIndex newLength)
{
    __CFData* d = MutableDataOf(theData);
    if (!d || !ValidRange(d, range) || newLength < 0 || (!newBytes && newLength))
        return;
    // The new bytes are copied first because they may lie inside this very buffer, where erase
    // would move them. Replacing {1, 2} of "abcdef" with "XYZ" gives "aXYZdef".
    std::vector<UInt8> replacement(newBytes, newBytes + newLength);
    d->m_bytes.erase(d->m_bytes.begin() + range.location, d->m_bytes.begin() + range.location + range.length);
    d->m_bytes.insert(d->m_bytes.begin() + range.location, replacement.begin(), replacement.end());
}

void CFDataDeleteBytes(CFMutableDataRef theData, CFRange range) { CFDataReplaceBytes(theData, range, nullptr, 0); }

// ---- CFDate ----

bool __CFDate::equals(const Object& other) const { return m_at == static_cast<const __CFDate&>(other).m_at; }

std::string __CFDate::describe() const
{
    // Moves the time to the 1970 epoch that gmtime_r expects and drops the fraction: 0.0 is
    // printed as "2001-01-01T00:00:00Z".
    std::time_t t = std::time_t(m_at + kCFAbsoluteTimeIntervalSince1970);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

CFAbsoluteTime CFAbsoluteTimeGetCurrent()
{
    using namespace std::chrono;
    // This is the wall clock, which can be set back or forward, so differences between two
    // readings are not reliable durations.
    double unix = duration<double>(system_clock::now().time_since_epoch()).count();
    return unix - kCFAbsoluteTimeIntervalSince1970;
}

CFTypeID CFDateGetTypeID() { return platform::cf::kDateTypeID; }
CFDateRef CFDateCreate(CFAllocatorRef, CFAbsoluteTime at) { return new __CFDate(at); }

CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef theDate)
{
    __CFDate* d = Cast<__CFDate>(theDate);
    return d ? d->m_at : 0.0;
}

CFComparisonResult CFDateCompare(CFDateRef a, CFDateRef b, void*)
{
    // A null date counts as 0.0, the start of 2001. A NaN time is neither less nor greater and so
    // compares equal to everything.
    double x = CFDateGetAbsoluteTime(a), y = CFDateGetAbsoluteTime(b);
    return x < y ? kCFCompareLessThan : x > y ? kCFCompareGreaterThan : kCFCompareEqualTo;
}
