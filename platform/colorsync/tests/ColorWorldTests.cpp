// Colour worlds: bitmaps of each space matched in place and into another bitmap, checked
// against LittleCMS's own transform of the same pixels between the same profiles.
#include "platform/colorsync/ColorSync.h"
#include "platform/core/MacErrors.h"
#include "platform/files/PosixBridge.h"
#include "testsupport/TempRoot.h"
#include "testsupport/TestProfiles.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstring>
#include <random>

namespace {

namespace fs = std::filesystem;
using testsupport::RgbProfileSpec;
using testsupport::WriteProfile;

// Gives each test a fresh root holding three profiles, and one world from scanner to display. The
// written bytes are kept as well, so that LittleCMS can be handed exactly the profiles the world
// was made from.
class ColorWorldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scanner differs from the display in red, green, white and the last argument (1.8
        // against 2.2), so that a match has to change pixels. With two equal profiles, a match
        // that did nothing could pass.
        auto scanner = RgbProfileSpec('scnr', 2.1, "Scanner", 1.8);
        scanner.red = {0.66, 0.32};
        scanner.green = {0.27, 0.63};
        scanner.white = {0.3457, 0.3585};
        m_scannerBytes = WriteProfile(Path("scanner.icc"), scanner);
        m_displayBytes = WriteProfile(Path("display.icc"), RgbProfileSpec('mntr', 2.1, "Display", 2.2));
        m_cmykBytes = WriteProfile(Path("cmyk.icc"), testsupport::CmykProfileSpec('prtr', 2.1, "Inks"));
        m_scanner = Open("scanner.icc");
        m_display = Open("display.icc");
        // A failure here skips the test body but not TearDown, which then disposes of a world that
        // is still null.
        ASSERT_EQ(NCWNewColorWorld(&m_world, m_scanner, m_display), noErr);
    }
    void TearDown() override
    {
        CWDisposeColorWorld(m_world);
        CMCloseProfile(m_scanner);
        CMCloseProfile(m_display);
    }

    fs::path Path(const std::string& name) const { return testsupport::LocalProfiles(m_root.root()) / name; }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value; a failed open
    // is reported with the profile's name and the test goes on.
    CMProfileRef Open(const std::string& name) const
    {
        CMProfileLocation loc{};
        loc.locType = cmFileBasedProfile;
        platform::files::SpecFromPath(Path(name).string(), loc.u.fileLoc.spec);
        CMProfileRef prof = nullptr;
        EXPECT_EQ(CMOpenProfile(&prof, &loc), noErr) << name;
        return prof;
    }
    // LittleCMS's transform of the same pixels, with the same profiles.
    std::vector<uint8_t> Expected(const std::vector<uint8_t>& in, cmsUInt32Number format, cmsUInt32Number pixels) const
    {
        cmsHPROFILE a = cmsOpenProfileFromMem(m_scannerBytes.data(), cmsUInt32Number(m_scannerBytes.size()));
        cmsHPROFILE b = cmsOpenProfileFromMem(m_displayBytes.data(), cmsUInt32Number(m_displayBytes.size()));
        // One format serves both sides, so a pixel has the same layout before and after. A match
        // between two layouts needs its own transform.
        cmsHTRANSFORM t = cmsCreateTransform(a, format, b, format, INTENT_PERCEPTUAL, 0);
        // Starts as a copy of the input because LittleCMS, without a flag to copy alpha, leaves
        // the extra channel of an ARGB pixel unwritten. The copy makes the expected alpha equal to
        // the source's.
        std::vector<uint8_t> out(in);
        cmsDoTransform(t, in.data(), out.data(), pixels);
        cmsDeleteTransform(t);
        cmsCloseProfile(a);
        cmsCloseProfile(b);
        return out;
    }

    testsupport::TempRoot m_root;
    std::vector<uint8_t> m_scannerBytes, m_displayBytes, m_cmykBytes;
    CMProfileRef m_scanner = nullptr, m_display = nullptr;
    CMWorldRef m_world = nullptr;
};

// The standard fixes the sequence of mt19937, so the same length and seed give the same bytes on
// each call. Tests use this to rebuild the original pixels after a match in place.
std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed)
{
    std::mt19937 gen(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v)
        b = uint8_t(gen());
    return v;
}

TEST_F(ColorWorldTest, BandsOfEverySpaceMatchAsLittleCmsDoes)
{
    constexpr SInt32 width = 301, height = 3;
    // Each case pairs a bitmap space with the LittleCMS format of the same layout. TYPE_RGB_16
    // takes samples in the machine's byte order and the _SE form swaps them, so the two 48-bit
    // cases differ only in the order of bytes within a sample.
    const struct {
        CMBitmapColorSpace space;
        SInt32 pixelSize;
        cmsUInt32Number format;
    } cases[] = {
        {cmRGB24Space, 24, TYPE_RGB_8},
        {cmRGB48LSpace, 48, TYPE_RGB_16},
        {cmRGB48Space, 48, TYPE_RGB_16_SE},
        {cmRGB32Space, 32, TYPE_ARGB_8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.space);
        // For 24 bits this is 903 bytes of pixels plus 5, so 908. For 48 bits it is 1806 + 5 =
        // 1811, an odd number, so the second row of 16-bit samples starts at an odd distance from
        // the first.
        const SInt32 rowBytes = width * c.pixelSize / 8 + 5;  // rows with a gap after them
        std::vector<uint8_t> band = RandomBytes(size_t(rowBytes) * height, c.space);
        // Beginning with the whole band puts the original gap bytes into the expected result, so a
        // match that writes past a row's pixels fails the comparison.
        std::vector<uint8_t> expected = band;
        for (SInt32 y = 0; y < height; ++y) {
            // Takes the pixels of one row without its gap, since Expected treats its input as one
            // unbroken run.
            const std::vector<uint8_t> row(band.begin() + y * rowBytes, band.begin() + y * rowBytes + width * c.pixelSize / 8);
            const auto matched = Expected(row, c.format, width);
            std::copy(matched.begin(), matched.end(), expected.begin() + y * rowBytes);
        }
        CMBitmap bitmap{reinterpret_cast<char*>(band.data()), width, height, rowBytes, c.pixelSize, c.space, 0, 0};
        // With no destination bitmap the match is done in place, so band itself holds the result.
        ASSERT_EQ(CWMatchBitmap(m_world, &bitmap, nullptr, nullptr, nullptr), noErr);
        EXPECT_EQ(band, expected);
        EXPECT_NE(band, RandomBytes(band.size(), c.space));  // the colours did change
    }
}

TEST_F(ColorWorldTest, MatchingIntoAnotherBitmapLeavesTheSource)
{
    // Fifty pixels take 150 bytes at 24 bits and 300 at 48, so source and result differ in both
    // depth and row length.
    std::vector<uint8_t> source = RandomBytes(3 * 50, 7), copy = source, out(6 * 50, 0);
    CMBitmap in{reinterpret_cast<char*>(source.data()), 50, 1, 150, 24, cmRGB24Space, 0, 0};
    CMBitmap matched{reinterpret_cast<char*>(out.data()), 50, 1, 300, 48, cmRGB48LSpace, 0, 0};
    ASSERT_EQ(CWMatchBitmap(m_world, &in, nullptr, nullptr, &matched), noErr);
    EXPECT_EQ(source, copy);
    cmsHPROFILE a = cmsOpenProfileFromMem(m_scannerBytes.data(), cmsUInt32Number(m_scannerBytes.size()));
    cmsHPROFILE b = cmsOpenProfileFromMem(m_displayBytes.data(), cmsUInt32Number(m_displayBytes.size()));
    // Expected uses one format for input and output, so this test builds its own transform from
    // 8-bit to 16-bit samples.
    cmsHTRANSFORM t = cmsCreateTransform(a, TYPE_RGB_8, b, TYPE_RGB_16, INTENT_PERCEPTUAL, 0);
    std::vector<uint8_t> expected(out.size());
    cmsDoTransform(t, source.data(), expected.data(), 50);
    cmsDeleteTransform(t);
    cmsCloseProfile(a);
    cmsCloseProfile(b);
    EXPECT_EQ(out, expected);
}

// A progress callback that counts its calls through the reference pointer and asks to stop the
// first time.
Boolean StopAtOnce(SInt32, void* calls)
{
    ++*static_cast<int*>(calls);
    return true;
}

TEST_F(ColorWorldTest, BadBitmapsWorldsAndProgressStops)
{
    std::vector<uint8_t> band(64 * 6, 100);
    CMBitmap b{reinterpret_cast<char*>(band.data()), 64, 1, 64 * 6, 48, cmRGB48LSpace, 0, 0};
    CMBitmap wrongSize = b;
    // The space still says 48 bits a pixel while the size says 24, and that disagreement is
    // answered as a bad colour space.
    wrongSize.pixelSize = 24;
    EXPECT_EQ(CWMatchBitmap(m_world, &wrongSize, nullptr, nullptr, nullptr), cmInvalidColorSpace);
    CMBitmap gray = b;
    gray.space = cmGraySpace;
    EXPECT_EQ(CWMatchBitmap(m_world, &gray, nullptr, nullptr, nullptr), cmInvalidColorSpace);
    CMBitmap shortRows = b;
    // A row of 64 pixels at 6 bytes needs 384 bytes, so 10 cannot hold one.
    shortRows.rowBytes = 10;
    EXPECT_EQ(CWMatchBitmap(m_world, &shortRows, nullptr, nullptr, nullptr), paramErr);
    EXPECT_EQ(CWMatchBitmap(nullptr, &b, nullptr, nullptr, nullptr), paramErr);
    int calls = 0;
    EXPECT_EQ(CWMatchBitmap(m_world, &b, StopAtOnce, &calls, nullptr), userCanceledErr);
    // Exactly one call shows that the match asked the callback and did not go on after the answer.
    EXPECT_EQ(calls, 1);
    // None of the refused calls, nor the cancelled one, may have written a pixel.
    EXPECT_EQ(band, std::vector<uint8_t>(64 * 6, 100));

    // A world into an ink profile has no RGB bitmaps.
    CMProfileRef inks = Open("cmyk.icc");
    CMWorldRef toInks = nullptr;
    // Making the world succeeds; the refusal comes only when an RGB bitmap is matched through it.
    ASSERT_EQ(NCWNewColorWorld(&toInks, m_scanner, inks), noErr);
    EXPECT_EQ(CWMatchBitmap(toInks, &b, nullptr, nullptr, nullptr), cmInvalidColorSpace);
    CWDisposeColorWorld(toInks);
    CMCloseProfile(inks);
}

TEST_F(ColorWorldTest, WorldOutlivesTheProfilesItWasMadeFrom)
{
    CMProfileRef a = Open("scanner.icc"), b = Open("display.icc");
    CMWorldRef world = nullptr;
    ASSERT_EQ(NCWNewColorWorld(&world, a, b), noErr);
    CMCloseProfile(a);
    CMCloseProfile(b);
    // The same pixels go through this world, whose profiles are closed, and through the fixture's,
    // whose profiles are still open. Equal results show that the world does not depend on the open
    // references.
    std::vector<uint8_t> band = RandomBytes(30, 3), other = band;
    CMBitmap bitmap{reinterpret_cast<char*>(band.data()), 10, 1, 30, 24, cmRGB24Space, 0, 0};
    EXPECT_EQ(CWMatchBitmap(world, &bitmap, nullptr, nullptr, nullptr), noErr);
    CMBitmap same{reinterpret_cast<char*>(other.data()), 10, 1, 30, 24, cmRGB24Space, 0, 0};
    EXPECT_EQ(CWMatchBitmap(m_world, &same, nullptr, nullptr, nullptr), noErr);
    EXPECT_EQ(band, other);
    CWDisposeColorWorld(world);
    // Disposing of a null world has to be harmless, which TearDown also relies on when SetUp stops
    // early.
    CWDisposeColorWorld(nullptr);
}

} // namespace
