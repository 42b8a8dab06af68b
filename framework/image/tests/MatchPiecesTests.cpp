// Rows are matched in pieces of at most 10,000 pixels: this program stands between the image
// utilities and the colour worlds and records every bitmap they match.
#include "ImageTestSupport.h"

#include "framework/image/UImage.h"
#include "platform/colorsync/ColorSync.h"
#include "platform/core/MacErrors.h"
#include "testsupport/TempRoot.h"
#include "testsupport/TestProfiles.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>

namespace {

// Struct copies in call order. Their image pointers still lead into the caller's pixels, so they
// are compared while that band is alive.
std::vector<CMBitmap> sMatched;

} // namespace

// Calls from the utilities resolve to this definition first; it hands on to ColorSync's.
CMError CWMatchBitmap(CMWorldRef cw, CMBitmap* bitmap, CMBitmapCallBackUPP progress, void* refCon, CMBitmap* matched)
{
    sMatched.push_back(*bitmap);
    using Match = CMError (*)(CMWorldRef, CMBitmap*, CMBitmapCallBackUPP, void*, CMBitmap*);
    // RTLD_NEXT starts the search after the object holding this definition; a plain lookup could
    // find this function again and recurse without end. Being static, the lookup runs once.
    static const auto next = reinterpret_cast<Match>(dlsym(RTLD_NEXT, "CWMatchBitmap"));
    // With no next definition the call fails with an error code instead of jumping through a null
    // pointer.
    return next ? next(cw, bitmap, progress, refCon, matched) : CMError(cmProfileError);
}

namespace {

CMProfileRef Open(const std::filesystem::path& path)
{
    CMProfileLocation loc{};
    loc.locType = cmPathBasedProfile;
    std::snprintf(loc.u.pathLoc.path, sizeof loc.u.pathLoc.path, "%s", path.c_str());
    CMProfileRef prof = nullptr;
    EXPECT_EQ(CMOpenProfile(&prof, &loc), noErr);
    return prof;
}

TEST(MatchPieces, RowsOfMoreThanTenThousandPixelsInTwoPieces)
{
    testsupport::TempRoot root;
    const auto folder = root.path() / "profiles";
    testsupport::WriteProfile(folder / "a.icc", testsupport::RgbProfileSpec('scnr', 2.1, "A", 1.8));
    testsupport::WriteProfile(folder / "b.icc", testsupport::RgbProfileSpec('mntr', 2.1, "B", 2.2));
    CMProfileRef a = Open(folder / "a.icc"), b = Open(folder / "b.icc");
    CMWorldRef world = nullptr;
    ASSERT_EQ(NCWNewColorWorld(&world, a, b), noErr);
    for (UInt32 type : {kPixelRGB24, kPixelRGB48}) {
        SCOPED_TRACE(type);
        // The list outlives a pass of the loop: left uncleared, the second pixel type would find
        // eight records instead of four.
        sMatched.clear();
        imagetest::Band band(type, 10001, 2, 10);
        SImageParam p = band.Param();
        ASSERT_EQ(UImage::DoColorSync(&p, world), 0);
        // Two rows of two pieces. This has to be an ASSERT, because the loop below indexes up to
        // sMatched[3].
        ASSERT_EQ(sMatched.size(), 4u);
        const UInt32 n = BytesPerPixel(type);
        for (UInt32 row = 0; row < 2; ++row) {
            // Records come row by row with the long piece first, so row 1 owns entries 2 and 3.
            const CMBitmap& first = sMatched[2 * row];
            const CMBitmap& rest = sMatched[2 * row + 1];
            EXPECT_EQ(first.width, 10000);
            EXPECT_EQ(rest.width, 1);
            EXPECT_EQ(first.height, 1);
            EXPECT_EQ(first.rowBytes, SInt32(band.rowBytes));
            EXPECT_EQ(first.image, reinterpret_cast<char*>(band.Row(row)));
            // The second piece starts 10,000 whole pixels into the same row: 30,000 bytes on for
            // 24-bit pixels, 60,000 for 48-bit ones.
            EXPECT_EQ(rest.image, reinterpret_cast<char*>(band.Row(row) + 10000 * n));
            EXPECT_EQ(first.pixelSize, type == kPixelRGB24 ? 24 : 48);
            EXPECT_EQ(first.space, type == kPixelRGB24 ? UInt32(cmRGB24Space) : UInt32(cmRGB48LSpace));
        }
    }
    CWDisposeColorWorld(world);
    CMCloseProfile(a);
    CMCloseProfile(b);
}

} // namespace
