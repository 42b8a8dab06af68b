/*
 * Converts a scalar value between descriptor types by way of a neutral form instead of handling
 * each pair of types separately. Read decodes the source bytes into a Scalar tagged with its kind,
 * and Write checks that kind and the target's range before encoding the bytes. CoerceScalar joins
 * the two and bypasses both when the types are equal. A new scalar type therefore needs a case in
 * Read and one in Write. Nothing is shared between calls.
 */
#include "platform/events/DescriptorTypes.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace platform::desc {
namespace {

// One scalar value on its way between two types.
struct Scalar {
    // Says which one of the fields below holds the value; the others keep their defaults.
    enum class Kind { integer, real, boolean, code } kind = Kind::integer;
    // Wide enough for the full ranges of both SInt64 and UInt64, so sign and range are judged only
    // when the target is known.
    __int128 integer = 0;
    double real = 0;
    bool boolean = false;
    UInt32 code = 0;
};

// The size must match exactly, so short or oversized data is refused, not padded or cut. Copying
// with memcpy also allows data that is not aligned for T.
template <typename T>
bool Load(const void* data, size_t size, T& value)
{
    if (size != sizeof(T) || !data)
        return false;
    std::memcpy(&value, data, sizeof(T));
    return true;
}

bool Read(DescType type, const void* data, size_t size, Scalar& s)
{
    switch (type) {
    // Here the type code is itself the value, so data and size are ignored and may be null and
    // zero.
    case typeTrue:
    case typeFalse:
        s.kind = Scalar::Kind::boolean;
        s.boolean = type == typeTrue;
        return true;
    case typeBoolean: {
        UInt8 v;
        if (!Load(data, size, v))
            return false;
        s.kind = Scalar::Kind::boolean;
        // Any nonzero byte reads as true, and Write later stores it as exactly 1.
        s.boolean = v != 0;
        return true;
    }
// Expands to one case per integer type; they differ only in the width and signedness used to load
// the bytes.
#define VELMORA_READ_INT(code, T)           \
    case code: {                            \
        T v;                                \
        if (!Load(data, size, v))           \
            return false;                   \
        s.kind = Scalar::Kind::integer;     \
        s.integer = v;                      \
        return true;                        \
    }
        VELMORA_READ_INT(typeSInt16, SInt16)
        VELMORA_READ_INT(typeUInt16, UInt16)
        VELMORA_READ_INT(typeSInt32, SInt32)
        VELMORA_READ_INT(typeUInt32, UInt32)
        VELMORA_READ_INT(typeSInt64, SInt64)
        VELMORA_READ_INT(typeUInt64, UInt64)
#undef VELMORA_READ_INT
    case typeIEEE32BitFloatingPoint: {
        float v;
        if (!Load(data, size, v))
            return false;
        s.kind = Scalar::Kind::real;
        s.real = v;
        return true;
    }
    case typeIEEE64BitFloatingPoint: {
        double v;
        if (!Load(data, size, v))
            return false;
        s.kind = Scalar::Kind::real;
        s.real = v;
        return true;
    }
    case typeType:
    case typeEnumerated:
    case typeKeyword: {
        UInt32 v;
        if (!Load(data, size, v))
            return false;
        s.kind = Scalar::Kind::code;
        s.code = v;
        return true;
    }
    default:
        return false;
    }
}

template <typename T>
void Store(T value, std::vector<UInt8>& out)
{
    out.resize(sizeof(T));
    std::memcpy(out.data(), &value, sizeof(T));
}

// An integral value from any numeric scalar; fractions and non-finite values do not convert.
bool AsInteger(const Scalar& s, __int128& value)
{
    if (s.kind == Scalar::Kind::integer) {
        value = s.integer;
        return true;
    }
    if (s.kind == Scalar::Kind::real) {
        // The magnitude limit keeps the cast well inside the range of __int128, outside which it
        // would be undefined. The exact limits of the target are applied afterwards by
        // StoreInteger.
        if (!std::isfinite(s.real) || std::trunc(s.real) != s.real || std::fabs(s.real) > 1.8e19)
            return false;
        value = static_cast<__int128>(s.real);
        return true;
    }
    if (s.kind == Scalar::Kind::boolean) {
        value = s.boolean ? 1 : 0;
        return true;
    }
    // Four-byte codes are not numbers, even though they are stored as 32-bit integers.
    return false;
}

template <typename T>
bool StoreInteger(const Scalar& s, std::vector<UInt8>& out)
{
    __int128 v;
    if (!AsInteger(s, v))
        return false;
    // Compared in 128 bits, so neither side can wrap: 70000 is refused for SInt16 (at most 32767)
    // and -1 for every unsigned type, while 65535 still fits UInt16.
    if (v < static_cast<__int128>(std::numeric_limits<T>::min()) ||
        v > static_cast<__int128>(std::numeric_limits<T>::max()))
        return false;
    Store(static_cast<T>(v), out);
    return true;
}

bool Write(const Scalar& s, DescType type, std::vector<UInt8>& out)
{
    switch (type) {
    case typeBoolean: {
        if (s.kind == Scalar::Kind::boolean) {
            Store(UInt8(s.boolean ? 1 : 0), out);
            return true;
        }
        // Narrowing to one byte without this test would turn 256 into 0.
        if (s.kind != Scalar::Kind::integer || (s.integer != 0 && s.integer != 1))
            return false;
        Store(UInt8(s.integer), out);
        return true;
    }
    case typeSInt16: return StoreInteger<SInt16>(s, out);
    case typeUInt16: return StoreInteger<UInt16>(s, out);
    case typeSInt32: return StoreInteger<SInt32>(s, out);
    case typeUInt32: return StoreInteger<UInt32>(s, out);
    case typeSInt64: return StoreInteger<SInt64>(s, out);
    case typeUInt64: return StoreInteger<UInt64>(s, out);
    case typeIEEE32BitFloatingPoint:
    case typeIEEE64BitFloatingPoint: {
        double d;
        if (s.kind == Scalar::Kind::real)
            d = s.real;
        else if (s.kind == Scalar::Kind::integer)
            d = static_cast<double>(s.integer);
        else
            return false;
        if (type == typeIEEE64BitFloatingPoint) {
            Store(d, out);
            return true;
        }
        // A finite value such as 1e39 is too large for a float and is refused. Infinities and NaN
        // pass through, and lost precision is accepted.
        if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
            return false;
        Store(static_cast<float>(d), out);
        return true;
    }
    case typeType:
    case typeEnumerated:
    case typeKeyword:
        // Codes convert only among the three code types, with their value unchanged.
        if (s.kind != Scalar::Kind::code)
            return false;
        Store(s.code, out);
        return true;
    default:
        return false;
    }
}

}  // namespace

// For example, a typeSInt32 of 1 going to typeBoolean is read from 4 bytes as the integer 1 and
// written as the single byte 1; a 2 would fail in Write.
bool CoerceScalar(DescType from, const void* data, size_t size, DescType to, std::vector<UInt8>& out)
{
    // This path copies the bytes of any type, including those Read does not know, such as text,
    // and does not check the size. Null data gives an empty result.
    if (from == to) {
        const auto* bytes = static_cast<const UInt8*>(data);
        out.assign(bytes, bytes + (bytes ? size : 0));
        return true;
    }
    Scalar s;
    if (!Read(from, data, size, s))
        return false;
    std::vector<UInt8> result;
    if (!Write(s, to, result))
        return false;
    out = std::move(result);
    return true;
}

}  // namespace platform::desc
