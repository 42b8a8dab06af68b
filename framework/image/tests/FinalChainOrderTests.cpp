// The final-scan steps in their order, driven band by band over the real band operations:
// the common colour scan, film with dust removal, colour matching, black and white from a
// grey scan, descreening, and the two passes of the back-light correction with its statuses.
#include "FinalScanDriver.h"
#include "FinalTestSupport.h"

#include "framework/engine/tests/FrameworkResources.h"
#include "framework/image/UImage.h"
#include "libs/backlight/tests/BackLitPicture.h"
#include "libs/restoration/tests/FadedPhoto.h"
#include "libs/restoration/tests/InstalledFile.h"
#include "platform/core/PascalStrings.h"
#include "testsupport/TestProfiles.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using finaltest::FinalScanDriver;
using finaltest::FinalTest;
using finaltest::ImageInfo;
using finaltest::ScanSettings;

const auto* const sResources = ::testing::AddGlobalTestEnvironment(new FrameworkResources);

// The start value 0u makes accumulate add in unsigned arithmetic, matching the heights.
UInt32 Sum(const std::vector<UInt32>& v) { return std::accumulate(v.begin(), v.end(), 0u); }

// Gives the tests a faded photo, its restoration records, two gamma curves and a masking matrix,
// all held as members because ScanSettings refers to them by pointer. The tests then compare the
// driver's trace, which names the steps taken for each band, with the order they expect.
class FinalChainTest : public FinalTest {
protected:
    void SetUp() override
    {
        FinalTest::SetUp();
        // The driver takes its default de-gamma and soft gamma curves from UImage, so this must
        // come before any run.
        ASSERT_EQ(UImage::Initialize(), 0);
        m_identity.resize(65536);
        m_tone.resize(65536);
        for (UInt32 i = 0; i < 65536; ++i) {
            m_identity[i] = UInt16(i);
            // The sum is taken in 32 bits and then capped, since 16 bits would wrap: 32768 becomes
            // 36864, and from 58254 upwards every entry is 65535.
            m_tone[i] = UInt16(std::min<UInt32>(65535, i + i / 8));  // a little brighter
        }
        m_photo = derodtest::Faded(derodtest::NaturalPhoto(300, 200, 8), 1.0);
        // The analysis gets writable pointers to the header and pixels, so it works on a copy and
        // m_photo remains the picture the driver is fed.
        derodtest::Image analysed = m_photo;
        const auto file = derodtest::InstalledParameterFile();
        const tagDEROD_DOC_INFO doc{0, 0, 0x3000};
        ASSERT_EQ(DERODInciry(file.data(), UInt32(file.size()), finaltest::kProduct, &doc, m_records, 0,
                              &analysed.info, analysed.bytes.data()),
                  0u);
        m_masking.count = 3;
        // Only the diagonal is set and the rest stays zero from the member's initialiser, so no
        // channel is mixed into another.
        for (int c = 0; c < 3; ++c)
            m_masking.coefficient[c][c] = 8192;
    }
    void TearDown() override
    {
        UImage::Terminate();
        FinalTest::TearDown();
    }

    // A flatbed colour scan at 600 dpi, delivered at 300 dpi.
    ScanSettings Colour()
    {
        ScanSettings s;
        s.flow = sScanFlow[0];  // default de-gamma, soft masking, tone then user gamma
        // The comma joins both assignments into the loop's single statement; splitting them needs
        // braces.
        for (int c = 0; c < 3; ++c)
            s.userGamma[c] = m_identity.data(), s.stadGamma[c] = m_tone.data();
        s.softMasking = &m_masking;
        return s;
    }
    std::vector<UInt8> Photo() const { return m_photo.bytes; }

    std::vector<UInt16> m_identity, m_tone;
    // A one-pixel image only to have something to construct; SetUp replaces it with the photo.
    derodtest::Image m_photo{1, 1, 8};
    tagDEROD_RC_BIT_INFO_DAT m_records[2];
    SMasking m_masking{};
};

// The 200 scan lines make four bands, numbered 0 to 3 in the traces, and scaling halves both
// sides.
const ImageInfo kScan{kPixelRGB24, 300, 200, 600};
const ImageInfo kScaled{kPixelRGB24, 150, 100, 300};

TEST_F(FinalChainTest, CommonColourScanInTheOrderOfTheChain)
{
    ScanSettings s = Colour();
    s.derod = m_records;
    s.grain = kVuvuRMiddle;
    s.unsharp = 1;
    s.mirror = 1;
    FinalScanDriver run(s, kScan, kScaled, kScaled, Photo());
    ASSERT_EQ(run.Run(), 0);
    EXPECT_EQ(run.passes, 1u);
    ASSERT_EQ(run.trace.size(), 4u);
    // The Init steps stand in the first band alone, because the driver sets up the line chain once
    // per pass, at the first band that has lines.
    EXPECT_EQ(run.trace[0], "3/0: Scale MonitorGamma SoftMasking ToneThenUserGamma To8 InitVuvuR InitDeroD "
                            "InitAdvUSM LineChain Mirror");
    EXPECT_EQ(run.trace[1], "3/1: Scale MonitorGamma SoftMasking ToneThenUserGamma To8 LineChain Mirror");
    EXPECT_EQ(run.trace[3], "3/3: Scale MonitorGamma SoftMasking ToneThenUserGamma To8 LineChain Mirror End");
    // Band heights add up to the image, though the filters held lines back on the way.
    EXPECT_EQ(Sum(run.heights), 100u);
    EXPECT_LT(run.heights[0], 32u);
    EXPECT_EQ(run.outputType, kPixelRGB24);
    EXPECT_EQ(run.outputWidth, 150u);
    EXPECT_EQ(run.output.size(), 150u * 100 * 3);
}

TEST_F(FinalChainTest, FilmWithDustRemovalSkipsTheColourStepsButNotTheMonitorGamma)
{
    ScanSettings s = Colour();
    s.film = 1;
    // Dust removal with film makes the driver skip its colour blocks and the early scaling. The
    // Vora2 step is skipped too, as it is for scans without film, so only LateScale tells of the
    // dust setting.
    s.vora = 1;
    s.colorSetting = 1;  // no colour world on this path either
    FinalScanDriver run(s, kScan, kScaled, kScaled, Photo());
    ASSERT_EQ(run.Run(), 0);
    EXPECT_EQ(run.trace[0], "3/0: MonitorGamma To8 LateScale LineChain");
    EXPECT_EQ(Sum(run.heights), 100u);
}

TEST_F(FinalChainTest, DustRemovalOnTheGlassScalesLate)
{
    ScanSettings s = Colour();
    s.vora = 0;
    // The resolution is 400, at which the filter's own test succeeds. The resampler goes by pixel
    // counts, so 300 by 200 still becomes 150 by 100.
    const ImageInfo scan{kPixelRGB24, 300, 200, 400};
    FinalScanDriver run(s, scan, kScaled, kScaled, Photo());
    ASSERT_EQ(run.Run(), 0);
    EXPECT_EQ(run.trace[0], "3/0: MonitorGamma SoftMasking ToneThenUserGamma To8 Vora2 LateScale LineChain");
    EXPECT_EQ(Sum(run.heights), 100u);
}

TEST_F(FinalChainTest, ColourMatchingThroughTheInstalledProfiles)
{
    const auto folder = testsupport::SystemProfiles(m_root.root());
    std::filesystem::create_directories(folder);
    // The profiles are copied below the test's own root, where the lookups that follow are to find
    // them.
    for (const auto& f : std::filesystem::directory_iterator(PROFILES_FOLDER))
        if (f.path().extension() == ".icc")
            std::filesystem::copy(f.path(), folder / f.path().filename());
    ScanSettings s = Colour();
    s.flow = sScanFlow[10];  // colour matching: default de-gamma, soft gamma 1.8
    s.colorSetting = 1;
    SetPascalString(s.source.fileName, "Velmora 5710K Flatbed.icc");
    ASSERT_EQ(GetProfileNameAndHeader(&s.source, 0), 0);
    ASSERT_EQ(GetProfileNameAndHeader(&s.destination, 1), 0);
    FinalScanDriver run(s, kScan, kScaled, kScaled, Photo());
    ASSERT_EQ(run.Run(), 0);
    // The colour world is opened with the first band and stays open until the last, so the later
    // bands show ColorSync without ColorWorld.
    EXPECT_EQ(run.trace[0], "3/0: ColorWorld Scale MonitorGamma SoftGamma18 ColorSync To8 LineChain");
    EXPECT_EQ(run.trace.back(), "3/3: Scale MonitorGamma SoftGamma18 ColorSync To8 LineChain End");
    EXPECT_EQ(Sum(run.heights), 100u);

    // Colour matching without its gamma step: only the matching.
    s.flow.gammaStage = 0;
    // A new driver is needed because trace, heights and output only grow; a second run on the old
    // one would append to the first.
    FinalScanDriver plain(s, kScan, kScaled, kScaled, Photo());
    ASSERT_EQ(plain.Run(), 0);
    EXPECT_EQ(plain.trace[0], "3/0: ColorWorld Scale MonitorGamma ColorSync To8 LineChain");
}

TEST_F(FinalChainTest, BlackAndWhiteFromAColourScanWithoutAMonitorCurve)
{
    // White paper with black type: the row's flow makes no monitor curve, and the 16-bit
    // identity keeps the paper white.
    std::vector<UInt8> page(300 * 200 * 3, 235);
    // Eleven stripes, ten pixels wide, at x from 50 to 259 where x / 10 is odd. After halving they
    // are five pixels wide and fill output rows 40 to 59.
    for (UInt32 y = 80; y < 120; ++y)
        for (UInt32 x = 40; x < 260; ++x)
            if ((x / 10) % 2)
                std::memset(&page[(y * 300 + x) * 3], 20, 3);
    ScanSettings s = Colour();
    s.flow = sScanFlow[2];
    // CreateMonitorGamma makes a curve only for 3 and 4. If this table row changed to one of
    // those, the case would no longer test a missing curve, so it stops here.
    ASSERT_EQ(s.flow.monitorCurve, 1);
    s.grain = kVuvuRHigh;  // not on black and white
    s.unsharp = 1;
    const ImageInfo bw{kPixelBW, 150, 100, 300};
    // The scaled image is grey while the output is black and white: scaling and the line chain
    // work on grey samples, and only the last step makes bits.
    FinalScanDriver run(s, kScan, ImageInfo{kPixelGray8, 150, 100, 300}, bw, page);
    ASSERT_EQ(run.Run(), 0);
    EXPECT_EQ(run.trace[0], "3/0: ColorToGray Scale MonitorGamma To8 LineChain Gray2BW");
    EXPECT_EQ(run.outputType, kPixelBW);
    ASSERT_EQ(run.output.size(), size_t(BitRowBytes(150)) * 100);
    const size_t row = BitRowBytes(150);
    // Byte 5 of row 10 holds pixels 40 to 47, well above the type that starts at row 40. A clear
    // bit is white.
    EXPECT_EQ(run.output[10 * row + 5], 0x00);   // paper: white
    UInt32 black = 0;
    // Rows 45 to 54 lie inside the type. Eleven stripes of five pixels give about 55 black bits a
    // row, so 550 in all against the 500 required.
    for (size_t i = 45 * row; i < 55 * row; ++i)
        black += __builtin_popcount(run.output[i]);
    EXPECT_GT(black, 10u * 50);  // the type: black
}

TEST_F(FinalChainTest, DescreeningThenLateScaling)
{
    std::vector<UInt8> screen(400 * 256);
    for (UInt32 y = 0; y < 256; ++y)
        for (UInt32 x = 0; x < 400; ++x)
            screen[y * 400 + x] = ((x / 3 + y / 3) % 2) ? 200 : 60;
    ScanSettings s;
    // An empty flow asks for no monitor curve, masking or gamma, so the trace shows descreening
    // and what follows it alone.
    s.flow = SScanFlow{};
    s.descreen = 1;
    const ImageInfo scan{kPixelGray8, 400, 256, 800}, scaled{kPixelGray8, 150, 96, 300};
    FinalScanDriver run(s, scan, scaled, scaled, screen);
    ASSERT_EQ(run.Run(), 0);
    EXPECT_EQ(run.trace[0], "3/0: Moire LateScale LineChain");
    EXPECT_EQ(Sum(run.heights), 96u);
    EXPECT_EQ(run.outputWidth, 150u);
}

TEST_F(FinalChainTest, BandWithoutLinesIsNotTheFirstBand)
{
    // 200 lines to 3: the first band leaves the resampler empty.
    ScanSettings s = Colour();
    // Grain is on so that InitVuvuR marks the band in which the line chain was set up. One output
    // line takes about 67 scan lines, more than the first band brings.
    s.grain = kVuvuRLow;
    const ImageInfo tiny{kPixelRGB24, 150, 3, 300};
    FinalScanDriver run(s, kScan, tiny, tiny, Photo());
    ASSERT_EQ(run.Run(), 0);
    EXPECT_EQ(run.heights[0], 0u);
    EXPECT_EQ(run.trace[0].find("InitVuvuR"), std::string::npos);
    EXPECT_NE(run.trace[1].find("InitVuvuR"), std::string::npos);
    EXPECT_EQ(Sum(run.heights), 3u);
}

// Adds back-light settings in which restoration and grain are both on, so that the traces show
// which pass each of them runs in.
class BackLightChainTest : public FinalChainTest {
protected:
    ScanSettings Settings(EBackLight level)
    {
        ScanSettings s = Colour();
        s.backLight = level;
        s.derod = m_records;
        s.grain = kVuvuRLow;
        return s;
    }
    // Mean of the green samples over the head and the part of the body not hidden by the ground.
    // The shapes are worked out from w and h, so the size passed must be that of the image in rgb.
    static double FigureMean(const std::vector<UInt8>& rgb, UInt32 w, UInt32 h)
    {
        double sum = 0;
        size_t n = 0;
        for (UInt32 y = 0; y < h; ++y)
            for (UInt32 x = 0; x < w; ++x)
                if (backlit::InHead(x, y, w, h) || (backlit::InBody(x, y, w, h) && !backlit::InGround(x, y, w, h)))
                    sum += rgb[(size_t(y) * w + x) * 3 + 1], ++n;
        return sum / double(n);
    }
};

TEST_F(BackLightChainTest, TwoPassesLiftTheFigure)
{
    const backlit::Picture p = backlit::MakeBackLit(320, 240, false);
    const ImageInfo scan{kPixelRGB24, 320, 240, 600}, scaled{kPixelRGB24, 160, 120, 300};
    FinalScanDriver corrected(Settings(kBackLightHigh), scan, scaled, scaled, p.bytes);
    ASSERT_EQ(corrected.Run(), 0);
    EXPECT_EQ(corrected.passes, 2u);
    // The first pass has 240 scan lines in four bands, trace entries 0 to 3; the second has 120
    // scaled lines in two, entries 4 and 5.
    EXPECT_EQ(corrected.trace[0], "1/0: Scale MonitorGamma SoftMasking ToneThenUserGamma To8 InitDeroD LineChain ToMirelSource");
    EXPECT_EQ(corrected.trace[3], "1/3: Scale MonitorGamma SoftMasking ToneThenUserGamma To8 LineChain ToMirelSource Mirel");
    // The delivery pass reads the corrected image in bands of its own size; restoration ran
    // in the first pass only.
    EXPECT_EQ(corrected.trace[4], "2/0: InitVuvuR LineChain");
    EXPECT_EQ(corrected.trace.back(), "2/1: LineChain End");
    EXPECT_EQ(Sum(corrected.heights), 120u);

    // This run has the same restoration and grain in one pass, so the brighter figure in the other
    // is down to the correction.
    FinalScanDriver plain(Settings(kBackLightOff), scan, scaled, scaled, p.bytes);
    ASSERT_EQ(plain.Run(), 0);
    EXPECT_EQ(plain.passes, 1u);
    EXPECT_GT(FigureMean(corrected.output, 160, 120), 1.5 * FigureMean(plain.output, 160, 120));
}

TEST_F(BackLightChainTest, NothingToCorrectKeepsTheUncorrectedImage)
{
    const backlit::Picture even = backlit::MakeEvenlyLit(320, 240);
    const ImageInfo scan{kPixelRGB24, 320, 240, 600}, scaled{kPixelRGB24, 160, 120, 300};
    ScanSettings s = Settings(kBackLightMiddle);
    // Without restoration grain is the one filter set up, and it runs at delivery in both runs, so
    // the outputs can be compared byte for byte.
    s.derod = nullptr;
    FinalScanDriver left(s, scan, scaled, scaled, even.bytes);
    ASSERT_EQ(left.Run(), 0);  // status 26: the scan goes on
    EXPECT_NE(left.trace[3].find("MirelLeft"), std::string::npos);
    s.backLight = kBackLightOff;
    FinalScanDriver plain(s, scan, scaled, scaled, even.bytes);
    ASSERT_EQ(plain.Run(), 0);
    EXPECT_EQ(left.output, plain.output);
}

TEST_F(BackLightChainTest, SmallImageTakesOnePassWithoutRestoration)
{
    const backlit::Picture p = backlit::MakeBackLit(120, 100, false);
    // Scaled to 60 by 50 the image is under the 64-pixel minimum, so one pass is made. Restoration
    // is left out all the same, since delivery goes by the back-light setting and not by whether
    // the correction ran.
    const ImageInfo scan{kPixelRGB24, 120, 100, 600}, scaled{kPixelRGB24, 60, 50, 300};
    FinalScanDriver run(Settings(kBackLightMiddle), scan, scaled, scaled, p.bytes);
    ASSERT_EQ(run.Run(), 0);
    EXPECT_EQ(run.passes, 1u);
    for (const auto& band : run.trace)
        EXPECT_EQ(band.find("InitDeroD"), std::string::npos) << band;
}

} // namespace
