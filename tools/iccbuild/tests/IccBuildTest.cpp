// The builder makes the profile its source describes (class, version, space, texts, date,
// colours that LittleCMS reads back) and refuses sources it could not build.
#include "platform/colorsync/ProfileHeader.h"
#include "tools/iccbuild/ProfileBuilder.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <string>

namespace {

using iccbuild::ReadProfileSource;
using iccbuild::SourceError;

// In a raw string the backslashes before the inner quotes reach the reader, so its escapes are
// exercised too.
const std::string kScanner = R"(# a scanner
class scnr
version 2.1
space RGB
description "Test \"Scanner\""
manufacturer "VLMR"
model "5710"
intent relative
date 2026 12 17 10 20 30
white 0.3457 0.3585
red 0.66 0.33
green 0.28 0.64
blue 0.145 0.055
curve gamma 1.8
)";

// Follows one source through reader and builder, then examines the bytes in two ways: the header
// through the platform's own profile check, and the description and colours by opening the profile
// in LittleCMS.
TEST(IccBuild, TheProfileOfTheSource)
{
    const auto bytes = iccbuild::BuildProfile(ReadProfileSource("scanner.profile", kScanner));
    CM2Header h;
    ASSERT_EQ(platform::colorsync::CheckProfile(bytes.data(), bytes.size(), h), noErr);
    EXPECT_EQ(h.profileClass, OSType('scnr'));
    // The major version fills the top byte and the minor one the next four bits, so 2.1 becomes
    // 0x02100000.
    EXPECT_EQ(h.profileVersion, 0x02100000u);
    EXPECT_EQ(h.dataColorSpace, OSType('RGB '));
    EXPECT_EQ(h.deviceManufacturer, OSType('VLMR'));
    EXPECT_EQ(h.deviceModel, UInt32('5710'));
    EXPECT_EQ(h.renderingIntent, 1u);
    EXPECT_EQ((std::vector<UInt16>{h.dateTime.year, h.dateTime.month, h.dateTime.dayOfTheMonth, h.dateTime.hours,
                                   h.dateTime.minutes, h.dateTime.seconds}),
              (std::vector<UInt16>{2026, 12, 17, 10, 20, 30}));
    // The same source makes the same bytes.
    EXPECT_EQ(iccbuild::BuildProfile(ReadProfileSource("scanner.profile", kScanner)), bytes);

    cmsHPROFILE p = cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
    ASSERT_NE(p, nullptr);
    // Holds the longest description the reader accepts, 63 characters, and the terminating zero.
    char text[64];
    cmsGetProfileInfoASCII(p, cmsInfoDescription, "en", "US", text, sizeof text);
    EXPECT_STREQ(text, "Test \"Scanner\"");
    // White through the curve and the matrix: the source's white point, adapted to D50.
    cmsHPROFILE xyz = cmsCreateXYZProfile();
    cmsHTRANSFORM t = cmsCreateTransform(p, TYPE_RGB_DBL, xyz, TYPE_XYZ_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    const double white[3] = {1, 1, 1}, mid[3] = {0.5, 0.5, 0.5};
    cmsCIEXYZ a, b;
    cmsDoTransform(t, white, &a, 1);
    cmsDoTransform(t, mid, &b, 1);
    EXPECT_NEAR(a.Y, 1.0, 0.01);
    // Equal channels share one curve and stay neutral, so the luminance is the curve's value
    // itself: 0.5 ^ 1.8 is about 0.287. A profile with another gamma, such as 2.2 with 0.218,
    // would miss the tolerance.
    EXPECT_NEAR(b.Y, std::pow(0.5, 1.8), 0.01);
    cmsDeleteTransform(t);
    cmsCloseProfile(xyz);
    cmsCloseProfile(p);
}

// The messages are compared whole, with "s" as the path, so wording and line number are both fixed
// here. The single-line sources lack required directives as well, but a mistake on a line is
// reported before completeness is examined. The last two sources have no faulty line and fail at
// the end, hence the number of their last line.
TEST(IccBuild, SourcesItRefuses)
{
    const struct {
        std::string source, message;
    } cases[] = {
        {"class scnr\nclass mntr\n", "s:2: error: 'class' given twice"},
        {"class abcd\n", "s:1: error: class 'abcd' is not scnr, mntr or prtr"},
        {"version 5\n", "s:1: error: '5' is not a number from 2 to 4.4"},
        {"space LAB\n", "s:1: error: space 'LAB' is not RGB or CMYK"},
        {"manufacturer \"TOOLONG\"\n", "s:1: error: 'TOOLONG' is not four characters"},
        {"description \"open\n", "s:1: error: a text without its closing quote"},
        {"curve linear\n", "s:1: error: 'curve' takes 'srgb' or 'gamma G'"},
        {"white 0.3 2\n", "s:1: error: '2' is not a number from 0.0001 to 1"},
        {"frobnicate 1\n", "s:1: error: unknown directive 'frobnicate'"},
        {"class scnr\nversion 2.1\nspace RGB\ndescription \"x\"\ndate 2026 1 1 0 0 0\n", "s:5: error: 'white' is missing"},
        {"class prtr\nversion 2.1\nspace CMYK\ndescription \"x\"\ndate 2026 1 1 0 0 0\ncurve gamma 2\n",
         "s:6: error: 'curve' is only for RGB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        try {
            ReadProfileSource("s", c.source);
            // Reached only if the source was accepted; without it a missing exception would pass
            // unnoticed.
            ADD_FAILURE() << "accepted";
        } catch (const SourceError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

} // namespace
