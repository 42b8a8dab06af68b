// CFNumber keeps integers as 64-bit and floats as double; CFBoolean has two constant objects.

#include "platform/cf/CFInternal.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

using platform::cf::Cast;

namespace {

// Stores each number in one of two forms, a 64-bit integer or a double, and converts only when a
// value is read. The type given at creation picks the form and is remembered; the type given to
// CFNumberGetValue picks the conversion, and its result tells whether the value survived.
// Comparison stays in integers when both sides are integers and goes through double otherwise. The
// two boolean objects are immortal statics set up at compile time, so other static initializers
// can use them.
constinit __CFBoolean sTrue(true);
constinit __CFBoolean sFalse(false);

bool IsFloatType(CFNumberType t)
{
    return t == kCFNumberFloat32Type || t == kCFNumberFloat64Type || t == kCFNumberFloatType ||
           t == kCFNumberDoubleType || t == kCFNumberCGFloatType;
}

// Zero marks an unknown type, which CFNumberGetValue uses as its validity test. The long, index
// and CGFloat types count as 8 bytes, as on a 64-bit platform.
CFIndex ByteSize(CFNumberType t)
{
    switch (t) {
    case kCFNumberSInt8Type:
    case kCFNumberCharType: return 1;
    case kCFNumberSInt16Type:
    case kCFNumberShortType: return 2;
    case kCFNumberSInt32Type:
    case kCFNumberIntType:
    case kCFNumberFloat32Type:
    case kCFNumberFloatType: return 4;
    case kCFNumberSInt64Type:
    case kCFNumberLongType:
    case kCFNumberLongLongType:
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
    case kCFNumberCFIndexType:
    case kCFNumberNSIntegerType:
    case kCFNumberCGFloatType: return 8;
    default: return 0;
    }
}

// Writes the low bits even when the value does not fit. Storing 300 as SInt8 writes 300 - 256 = 44
// and returns false.
template <class T>
bool StoreInt(int64_t v, void* out)
{
    T t = T(v);
    // Copying bytes works for a destination of any alignment.
    std::memcpy(out, &t, sizeof t);
    return v >= int64_t(std::numeric_limits<T>::min()) && v <= int64_t(std::numeric_limits<T>::max());
}

// The fraction is cut off: 2.7 stores 2 and returns false. For SInt8, 300.0 stores 127, and NaN
// stores 0, both with false.
template <class T>
bool StoreIntFromDouble(double d, void* out)
{
    // Out-of-range values saturate instead of being undefined.
    double lo = double(std::numeric_limits<T>::min());
    // For SInt64 the maximum rounds up to 2^63 as a double. Because the upper test includes
    // equality, the plain cast only sees values below that.
    double hi = double(std::numeric_limits<T>::max());
    T t;
    if (std::isnan(d))
        t = 0;
    else if (d <= lo)
        t = std::numeric_limits<T>::min();
    else if (d >= hi)
        t = std::numeric_limits<T>::max();
    else
        t = T(d);
    std::memcpy(out, &t, sizeof t);
    return !std::isnan(d) && double(t) == d;
}

} // namespace

bool __CFNumber::equals(const Object& other) const
{
    const auto& o = static_cast<const __CFNumber&>(other);
    // Comparing integers as doubles would make 9007199254740992 and 9007199254740993 equal.
    if (!m_isFloat && !o.m_isFloat)
        return m_int == o.m_int;
    return asDouble() == o.asDouble();
}

CFHashCode __CFNumber::hash() const
{
    double d = asDouble();
    // A double with a whole value hashes like the integer, because 2.0 and 2 compare equal and
    // must meet in a hash table. A value such as 2.5 equals no integer and uses its bits.
    if (!m_isFloat || d == std::floor(d))
        return CFHashCode(m_isFloat ? int64_t(d) : m_int);
    CFHashCode h;
    std::memcpy(&h, &d, sizeof h);
    return h;
}

std::string __CFNumber::describe() const
{
    // The shortest text that reads back as the same value.
    char text[64];
    // to_chars ignores the locale and writes no terminator, hence the end pointer. The double 3.0
    // comes out as "3", and 64 characters hold the longest result of either kind.
    char* end = m_isFloat ? std::to_chars(text, text + sizeof text, m_double).ptr
                          : std::to_chars(text, text + sizeof text, m_int).ptr;
    return std::string(text, end);
}

CFTypeID CFNumberGetTypeID() { return platform::cf::kNumberTypeID; }

// valuePtr must point to a value as wide as the type says. A Float32 is widened to double with its
// rounding kept, so 0.1 stored as a float does not equal 0.1 stored as a double.
CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType t, const void* valuePtr)
{
    if (!valuePtr)
        return nullptr;
    switch (t) {
    case kCFNumberSInt8Type:
    case kCFNumberCharType: return new __CFNumber(t, false, *static_cast<const SInt8*>(valuePtr), 0);
    case kCFNumberSInt16Type:
    case kCFNumberShortType: return new __CFNumber(t, false, *static_cast<const SInt16*>(valuePtr), 0);
    case kCFNumberSInt32Type:
    case kCFNumberIntType: return new __CFNumber(t, false, *static_cast<const SInt32*>(valuePtr), 0);
    case kCFNumberSInt64Type:
    case kCFNumberLongType:
    case kCFNumberLongLongType:
    case kCFNumberCFIndexType:
    case kCFNumberNSIntegerType: return new __CFNumber(t, false, *static_cast<const SInt64*>(valuePtr), 0);
    case kCFNumberFloat32Type:
    case kCFNumberFloatType: return new __CFNumber(t, true, 0, *static_cast<const Float32*>(valuePtr));
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
    case kCFNumberCGFloatType: return new __CFNumber(t, true, 0, *static_cast<const Float64*>(valuePtr));
    default: return nullptr;
    }
}

// The 0 for something that is no number matches no enumerator, so its byte size is 0 too.
CFNumberType CFNumberGetType(CFNumberRef number)
{
    __CFNumber* n = Cast<__CFNumber>(number);
    return n ? n->m_type : CFNumberType(0);
}

// The size of the type given at creation, not of the 8-byte form inside.
CFIndex CFNumberGetByteSize(CFNumberRef number) { return ByteSize(CFNumberGetType(number)); }

Boolean CFNumberIsFloatType(CFNumberRef number)
{
    __CFNumber* n = Cast<__CFNumber>(number);
    return n && n->m_isFloat;
}

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType t, void* valuePtr)
{
    __CFNumber* n = Cast<__CFNumber>(number);
    // These failures leave *valuePtr unwritten; a false result further down comes after a
    // converted value was stored.
    if (!n || !valuePtr || ByteSize(t) == 0)
        return false;
    if (IsFloatType(t)) {
        double d = n->asDouble();
        if (ByteSize(t) == 4) {
            Float32 f = Float32(d);
            std::memcpy(valuePtr, &f, sizeof f);
            // NaN needs its own test because it doesn't equal itself. The double 0.5 survives the
            // trip through Float32, while 0.1 does not and gives false.
            return double(f) == d || std::isnan(d);
        }
        std::memcpy(valuePtr, &d, sizeof d);
        return n->m_isFloat || int64_t(d) == n->m_int;
    }
    // Float targets have returned already, so the size alone names the integer type; size 0 was
    // refused above, which leaves 8 for the default.
    switch (ByteSize(t)) {
    case 1: return n->m_isFloat ? StoreIntFromDouble<SInt8>(n->m_double, valuePtr) : StoreInt<SInt8>(n->m_int, valuePtr);
    case 2: return n->m_isFloat ? StoreIntFromDouble<SInt16>(n->m_double, valuePtr) : StoreInt<SInt16>(n->m_int, valuePtr);
    case 4: return n->m_isFloat ? StoreIntFromDouble<SInt32>(n->m_double, valuePtr) : StoreInt<SInt32>(n->m_int, valuePtr);
    default: return n->m_isFloat ? StoreIntFromDouble<SInt64>(n->m_double, valuePtr) : StoreInt<SInt64>(n->m_int, valuePtr);
    }
}

CFComparisonResult CFNumberCompare(CFNumberRef a, CFNumberRef b, void*)
{
    __CFNumber* x = Cast<__CFNumber>(a);
    __CFNumber* y = Cast<__CFNumber>(b);
    // Something that is no number sorts before any number, and two such references count as equal.
    if (!x || !y)
        return x ? kCFCompareGreaterThan : y ? kCFCompareLessThan : kCFCompareEqualTo;
    if (!x->m_isFloat && !y->m_isFloat)
        return x->m_int < y->m_int ? kCFCompareLessThan : x->m_int > y->m_int ? kCFCompareGreaterThan : kCFCompareEqualTo;
    double p = x->asDouble(), q = y->asDouble();
    return p < q ? kCFCompareLessThan : p > q ? kCFCompareGreaterThan : kCFCompareEqualTo;
}

CFTypeID CFBooleanGetTypeID() { return platform::cf::kBooleanTypeID; }

const CFBooleanRef kCFBooleanTrue = &sTrue;
const CFBooleanRef kCFBooleanFalse = &sFalse;

// Anything but a boolean object reads as false, so an optional dictionary entry can be passed
// through Cast without a null test.
Boolean CFBooleanGetValue(CFBooleanRef boolean)
{
    __CFBoolean* b = Cast<__CFBoolean>(boolean);
    return b && b->m_value;
}
