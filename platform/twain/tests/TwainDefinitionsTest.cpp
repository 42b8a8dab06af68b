/*
 * Checks TWAIN helper functions against fixed expected values: the fixed-point conversion, the
 * length-prefixed strings, and the mapping between numeric codes and their symbolic names. The
 * tests share no state, and none of them opens a data source.
 */
#include "platform/twain/TWAIN.h"
#include "platform/twain/TwainNames.h"
#include "platform/twain/TwainStrings.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(TwainDefinitions, Fix32RoundTripsAndRoundsToNearest)
{
    struct Case {
        double value;
        TW_INT16 whole;
        TW_UINT16 frac;
    };
    // Whole is the floor and Frac an unsigned count of 1/65536 added to it, so -0.5 is -1 plus
    // 0x8000. For 1.8 the fraction is 52428.8 units, which rounds to 0xCCCD; cutting it off would
    // give 0xCCCC.
    const Case cases[] = {
        {75.0, 75, 0}, {0.5, 0, 0x8000}, {1.8, 1, 0xCCCD}, {-1.0, -1, 0}, {-0.5, -1, 0x8000},
        {9600.0, 9600, 0}, {-12.5, -13, 0x8000},
    };
    for (const Case& c : cases) {
        const TW_FIX32 fix = FloatToFix32(c.value);
        EXPECT_EQ(fix.Whole, c.whole) << c.value;
        EXPECT_EQ(fix.Frac, c.frac) << c.value;
        EXPECT_NEAR(Fix32ToFloat(fix), c.value, 1.0 / 65536) << c.value;
    }
}

TEST(TwainDefinitions, IdentityStringsAreLengthPrefixedAndCut)
{
    TW_IDENTITY identity{};
    SetTwString(identity.ProductName, "Velmora 5710K");
    EXPECT_EQ(identity.ProductName[0], 13);
    EXPECT_EQ(std::memcmp(identity.ProductName + 1, "Velmora 5710K", 13), 0);
    EXPECT_EQ(TwString(identity.ProductName), "Velmora 5710K");

    // Longer than 32 characters: cut, and the neighbouring field stays untouched.
    SetTwString(identity.ProductFamily, "0123456789012345678901234567890123456789");
    EXPECT_EQ(identity.ProductFamily[0], 32);
    EXPECT_EQ(TwString(identity.ProductName), "Velmora 5710K");

    // A length byte that claims more than the field is refused and never read past the field.
    identity.Manufacturer[0] = 200;
    // The length that comes back is held to the bytes after the length byte, not the claimed 200.
    EXPECT_FALSE(IsValidTwString(identity.Manufacturer));
    EXPECT_EQ(TwString(identity.Manufacturer).size(), sizeof(TW_STR32) - 1);
    EXPECT_TRUE(IsValidTwString(identity.ProductName));
}

TEST(TwainDefinitions, CodesHaveTheirNames)
{
    EXPECT_EQ(TwainConditionCodeName(TWCC_SEQERROR), "TWCC_SEQERROR");
    EXPECT_EQ(TwainConditionCodeName(TWCC_CHECKDEVICEONLINE), "TWCC_CHECKDEVICEONLINE");
    EXPECT_EQ(TwainReturnCodeName(TWRC_XFERDONE), "TWRC_XFERDONE");
    EXPECT_EQ(TwainCapabilityName(ICAP_XRESOLUTION), "ICAP_XRESOLUTION");
    EXPECT_EQ(TwainCapabilityName(CAP_XFERCOUNT), "CAP_XFERCOUNT");
    // A code without a name comes back as hex text, a form the reverse lookup below also reads.
    EXPECT_EQ(TwainCapabilityName(0x8417), "0x8417");
    EXPECT_EQ(TwainTripletName(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS),
              "DG_CONTROL / DAT_IDENTITY / MSG_OPENDS");
    EXPECT_EQ(TwainTripletName(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET),
              "DG_IMAGE / DAT_IMAGEMEMXFER / MSG_GET");

    TW_UINT16 cap = 0;
    EXPECT_TRUE(TwainCapabilityFromName("ICAP_LIGHTPATH", cap));
    EXPECT_EQ(cap, ICAP_LIGHTPATH);
    EXPECT_TRUE(TwainCapabilityFromName("0x841a", cap));
    EXPECT_EQ(cap, 0x841A);
    // Five hex digits do not fit in a TW_UINT16, so the text is refused rather than cut to 0x2345.
    EXPECT_FALSE(TwainCapabilityFromName("0x12345", cap));
    EXPECT_FALSE(TwainCapabilityFromName("ICAP_NOSUCHTHING", cap));
}
