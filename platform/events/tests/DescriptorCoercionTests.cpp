/*
 * Checks that scalar coercion converts a value when the target type can hold it exactly and
 * refuses it otherwise, including for input of the wrong size or an unrelated type.
 */
#include "platform/events/DescriptorTypes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Leaves out untouched when the coercion is refused. To must be as large as the target type's
// value, or the size check fails.
template <typename From, typename To>
bool Coerce(DescType from, From value, DescType to, To& out)
{
    std::vector<UInt8> bytes;
    if (!platform::desc::CoerceScalar(from, &value, sizeof value, to, bytes))
        return false;
    EXPECT_EQ(bytes.size(), sizeof(To));
    std::memcpy(&out, bytes.data(), sizeof(To));
    return true;
}

}  // namespace

TEST(DescriptorCoercion, BooleansIntegersAndReals)
{
    // Starts at neither 0 nor 1, so the 1 below must come from the coercion.
    UInt8 b = 9;
    EXPECT_TRUE(Coerce(typeSInt32, SInt32(1), typeBoolean, b));
    EXPECT_EQ(b, 1);
    EXPECT_FALSE(Coerce(typeSInt32, SInt32(2), typeBoolean, b));
    SInt16 s = 0;
    EXPECT_TRUE(Coerce(typeBoolean, UInt8(1), typeSInt16, s));
    EXPECT_EQ(s, 1);
    EXPECT_TRUE(Coerce(typeIEEE64BitFloatingPoint, 300.0, typeSInt16, s));
    EXPECT_EQ(s, 300);
    // 300.0 fits an SInt16, but 300.5 would lose its fraction.
    EXPECT_FALSE(Coerce(typeIEEE64BitFloatingPoint, 300.5, typeSInt16, s));
    EXPECT_FALSE(Coerce(typeSInt32, SInt32(-1), typeUInt32, s));
    EXPECT_FALSE(Coerce(typeUInt64, UInt64(1) << 40, typeSInt32, s));
    double d = 0;
    EXPECT_TRUE(Coerce(typeSInt16, SInt16(-7), typeIEEE64BitFloatingPoint, d));
    EXPECT_EQ(d, -7.0);
    float f = 0;
    // 1e300 is far beyond the largest float, about 3.4e38.
    EXPECT_FALSE(Coerce(typeIEEE64BitFloatingPoint, 1e300, typeIEEE32BitFloatingPoint, f));
}

TEST(DescriptorCoercion, TrueFalseAndUnrelatedTypes)
{
    std::vector<UInt8> out;
    // The type alone carries the value, so there are no data bytes.
    ASSERT_TRUE(platform::desc::CoerceScalar(typeTrue, nullptr, 0, typeBoolean, out));
    EXPECT_EQ(out, std::vector<UInt8>{1});
    ASSERT_TRUE(platform::desc::CoerceScalar(typeFalse, nullptr, 0, typeBoolean, out));
    EXPECT_EQ(out, std::vector<UInt8>{0});
    const UInt32 code = 'abcd';
    EXPECT_FALSE(platform::desc::CoerceScalar(typeType, &code, 4, typeSInt32, out));
    // Both types hold a four-character code, so this passes where the integer target above does
    // not.
    EXPECT_TRUE(platform::desc::CoerceScalar(typeType, &code, 4, typeEnumerated, out));
    // A wrong size is not a value of the type.
    EXPECT_FALSE(platform::desc::CoerceScalar(typeSInt32, &code, 2, typeSInt16, out));
    const char text[] = "12";
    EXPECT_FALSE(platform::desc::CoerceScalar(typeChar, text, 2, typeSInt32, out));
}
