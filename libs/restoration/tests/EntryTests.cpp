// The library's entry points, through the shared library.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "libs/restoration/Tamrel.h"
#include "libs/restoration/tests/DerodTestData.h"

using namespace derodtest;

namespace {

// A busy picture: ramps, colour patches and noise, faded toward a warm cast.
Image Busy(uint32_t width, uint32_t height, uint8_t bits, uint32_t padding, uint32_t seed)
{
    Image image(width, height, bits, padding);
    std::mt19937 random(seed);
    const uint32_t top = bits == 8 ? 255 : 65535;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const double fx = double(x) / width, fy = double(y) / height;
            // One noise value is shared by the three channels, so it moves a pixel's brightness
            // and adds no colour noise. It reaches 0.04 of full scale, about 10 levels at 8 bits.
            const double noise = std::uniform_real_distribution<double>(-0.04, 0.04)(random);
            // Red has the highest base and blue the lowest, which gives the warm cast. With noise
            // the values stay between 0.11 (blue at the top edge) and 0.89 (red at the right
            // edge), so no sample starts out clipped.
            const double r = 0.25 + 0.6 * fx + noise, g = 0.2 + 0.5 * fy + noise,
                         b = 0.15 + 0.4 * (1 - fx) * fy + noise;
            auto level = [&](double v) {
                // The cast truncates: 0.5 at 8 bits is 127.5 and is stored as 127.
                return uint32_t(std::clamp(v, 0.0, 1.0) * top);
            };
            image.Set(x, y, level(r), level(g), level(b));
        }
    return image;
}

// What one analysis leaves behind: records[0] serves 8-bit data and records[1] 16-bit data,
// whatever the depth of the analysed picture. A result of 0 means success.
struct Analysis {
    tagDEROD_RC_BIT_INFO_DAT records[2];
    uint32_t result;
};

// Runs the analysis on the image's own bytes, so a successful call also corrects the picture in
// place. A test that needs the uncorrected pixels has to copy the image first.
Analysis Analyse(Image& image, const std::vector<uint8_t>& container,
                 tagDEROD_DOC_INFO doc = {0, 0, 0x3000}, uint16_t level = 0,
                 const char* key = kProduct)
{
    Analysis a;
    // The fill makes untouched memory visible: a field that reads as 0 afterwards was written by
    // the library and is not zero by chance.
    std::memset(a.records, 0xA5, sizeof a.records);
    a.result = DERODInciry(container.data(), uint32_t(container.size()), key, &doc, a.records,
                           level, &image.info, image.bytes.data());
    return a;
}

const std::vector<uint8_t>& Photo()
{
    // Built on the first call and then shared by the tests as a const reference. It holds a single
    // record, for prints, so a request for film finds nothing in it.
    static const std::vector<uint8_t> container = BuildContainer({Keyed(0, 0, 0, 0)});
    return container;
}

// The step switches set through DERODConfig outlive a test. They are turned on before each test,
// and again afterwards so that a test that switched steps off doesn't affect those that follow, in
// this fixture or outside it.
class DerodEntry : public testing::Test {
protected:
    void SetUp() override { AllStepsOn(); }
    void TearDown() override { AllStepsOn(); }
};

TEST_F(DerodEntry, ImageAndDocumentChecks)
{
    // Because the parameters come after the image and document checks, 209 in the table below
    // means that a case passed all of those checks.
    const std::vector<uint8_t> broken(64, 0);  // any parameter read fails with 209
    struct Case {
        uint32_t width, height;
        uint8_t colors, bits;
        tagDEROD_DOC_INFO doc;
        uint32_t code;
    };
    // Both limits are inclusive: 30000 passes and 30001 gives 20. The negative flag is only
    // checked for film, so {1, 2} gives 19 while {0, 7} gets through to the parameters.
    const Case cases[] = {
        {4, 4, 4, 8, {0, 0, 0}, 16},
        {4, 4, 3, 12, {0, 0, 0}, 17},
        {4, 4, 4, 12, {0, 0, 0}, 17},  // the depth is tested first
        {30001, 1, 3, 8, {0, 0, 0}, 20},
        {1, 30001, 3, 16, {0, 0, 0}, 20},
        {30000, 30000, 3, 8, {0, 0, 0}, 209},  // passes the size check, reaches the parameters
        {4, 4, 3, 8, {2, 0, 0}, 18},
        {4, 4, 3, 8, {1, 2, 0}, 19},
        {4, 4, 3, 8, {1, 1, 0}, 209},
        {4, 4, 3, 8, {0, 7, 0}, 209},
    };
    // The 30000 x 30000 case describes far more than these 64 bytes. That works only because the
    // unreadable parameters end the call before a pixel is touched.
    uint8_t pixels[64] = {};
    for (const Case& c : cases) {
        const tagDEROD_IMAGE_INFO info{c.width, c.height, c.width * 3, 0, c.colors, c.bits};
        tagDEROD_RC_BIT_INFO_DAT records[2];
        EXPECT_EQ(DERODInciry(broken.data(), uint32_t(broken.size()), kProduct, &c.doc, records,
                              0, &info, pixels),
                  c.code)
            << c.width << "x" << c.height << " " << int(c.colors) << "/" << int(c.bits);
    }

    // wFilm 0 with wNegative 1 is taken as a print: the print record serves it.
    Image image(4, 4, 8);
    image.Fill(120, 110, 100);
    EXPECT_EQ(Analyse(image, Photo(), {0, 1, 0x3000}).result, 0u);
}

TEST_F(DerodEntry, HostileCallsGetAnErrorNotACrash)
{
    Image image(4, 4, 8);
    tagDEROD_RC_BIT_INFO_DAT records[2];
    const tagDEROD_DOC_INFO doc{0, 0, 0};
    const auto& c = Photo();
    EXPECT_EQ(DERODInciry(c.data(), uint32_t(c.size()), kProduct, nullptr, records, 0,
                          &image.info, image.bytes.data()),
              255u);
    EXPECT_EQ(DERODInciry(c.data(), uint32_t(c.size()), kProduct, &doc, nullptr, 0, &image.info,
                          image.bytes.data()),
              255u);
    // A null container of length 0 is reported as unreadable parameters, 209, and not with the 255
    // that a null document or record pointer gets.
    EXPECT_EQ(DERODInciry(nullptr, 0, kProduct, &doc, records, 0, &image.info,
                          image.bytes.data()),
              209u);
    const tagDEROD_LINE_INFO line = LineOf(4, 8);
    uint8_t out[12];
    EXPECT_EQ(DERODExecute(nullptr, &line, image.bytes.data(), out), 255u);
    EXPECT_EQ(DERODExecute(records, &line, nullptr, out), 255u);
    EXPECT_EQ(DERODConfig(nullptr), 255u);
}

TEST_F(DerodEntry, LineChecks)
{
    Image image(8, 8, 8);
    image.Fill(120, 110, 100);
    // DERODExecute needs a valid pair of records. With a successful analysis behind it, a nonzero
    // code below can only come from the line description.
    Analysis a = Analyse(image, Photo());
    ASSERT_EQ(a.result, 0u);
    // Sized for the widest line in the table, 30001 pixels of 6 bytes. Source and destination hold
    // different values, so a copy made before the refusal would show up as a 7 at either end.
    std::vector<uint8_t> source(30001 * 6, 7), destination(30001 * 6, 1);
    struct Case {
        tagDEROD_LINE_INFO line;
        uint32_t code;
    };
    const Case cases[] = {
        {{4, 16, 4, 8}, 16},
        {{4, 12, 3, 12}, 17},
        {{4, 16, 4, 12}, 17},
        {{30001, 30001 * 3, 3, 8}, 20},
        {{30001, 30001 * 6, 3, 16}, 20},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DERODExecute(a.records, &c.line, source.data(), destination.data()), c.code);
        EXPECT_EQ(destination[0], 1);  // left untouched
        EXPECT_EQ(destination.back(), 1);
    }
    // The widest line allowed. It comes after the loop because it does write to the destination,
    // which the refused cases expect to find still full of ones.
    const tagDEROD_LINE_INFO widest{30000, 30000 * 3, 3, 8};
    EXPECT_EQ(DERODExecute(a.records, &widest, source.data(), destination.data()), 0u);
}

TEST_F(DerodEntry, RecordsThatLeaveTheirBuffersAreRefused)
{
    // Every image below lies in a buffer of exactly height x row bytes, bordered by guards the
    // library must neither read as pixels nor overwrite.
    struct Case {
        uint32_t width, height, rowBytes, offset;
        uint8_t bits;
        uint32_t code;
    };
    // Ten pixels take 30 bytes at 8 bits and 60 at 16, so rows of 29 and 59 are one short. An
    // offset of 30 equals the row length and is the first one refused.
    const Case cases[] = {
        {10, 4, 29, 0, 8, 20},            // rows one byte short of their pixels
        {10, 4, 59, 0, 16, 20},
        {10, 4, 30, 30, 8, 20},           // a lead-in of a whole row
        {10, 4, 30, 0xFFFFFFF0, 8, 20},   // an offset far past the buffer
    };
    for (const Case& c : cases) {
        const size_t size = size_t(c.rowBytes) * c.height;
        // The pixels and the 64 bytes behind them get the same value, so one comparison over the
        // whole buffer shows that a refused call changed neither.
        std::vector<uint8_t> buffer(size + 64, 0x5A);
        tagDEROD_IMAGE_INFO info{c.width, c.height, c.rowBytes, c.offset, 3, c.bits};
        tagDEROD_DOC_INFO doc{0, 0, 0x3000};
        tagDEROD_RC_BIT_INFO_DAT records[2];
        // Without this fill, the comparison with a zeroed record could pass on stack memory that
        // happened to be zero.
        std::memset(records, 0xA5, sizeof records);
        const auto& container = Photo();
        EXPECT_EQ(DERODInciry(container.data(), uint32_t(container.size()), kProduct, &doc,
                              records, 0, &info, buffer.data()),
                  c.code)
            << c.width << " px in " << c.rowBytes << " bytes after " << c.offset;
        EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0x5A; }));
        const tagDEROD_RC_BIT_INFO_DAT cleared{};
        // A refusal still clears the record: a caller that ignores the code is not left with stale
        // values in it.
        EXPECT_EQ(std::memcmp(&records[1], &cleared, sizeof cleared), 0);
    }

    // The lead-in may be anything shorter than a row, and rows may hold exactly their pixels.
    Image tight = Busy(10, 4, 16, 0, 5);
    // Ten 16-bit pixels without padding fill their 60-byte rows exactly, the shortest row that is
    // accepted.
    EXPECT_EQ(Analyse(tight, Photo()).result, 0u);
    Image led(10, 4, 8, 7);
    // Each row has 7 bytes of padding, so a lead-in of 6 moves the pixels into that room and the
    // last row still ends inside the buffer.
    led.info.dwOffset = 6;
    EXPECT_EQ(Analyse(led, Photo()).result, 0u);
}

TEST_F(DerodEntry, LinesWhoseBytesDoNotFitTheirPixelsAreRefused)
{
    Image image(8, 8, 8);
    image.Fill(120, 110, 100);
    Analysis a = Analyse(image, Photo());
    ASSERT_EQ(a.result, 0u);
    struct Case {
        tagDEROD_LINE_INFO line;
        uint32_t code;
    };
    // A line of 100 pixels needs 300 bytes at 8 bits and 600 at 16. Up to 63 bytes more count as
    // alignment padding: 363 is taken, 364 is refused.
    const Case cases[] = {
        {{100, 299, 3, 8}, 20},           // the steps would write past the copied bytes
        {{100, 599, 3, 16}, 20},
        {{100, 0, 3, 8}, 20},
        {{100, 0xFFFFFFF0, 3, 8}, 20},    // a copy from far outside the line
        {{100, 300 + 64, 3, 8}, 20},
        {{100, 300 + 63, 3, 8}, 0},       // row alignment padding is copied along
        {{100, 600 + 2, 3, 16}, 0},
    };
    for (const Case& c : cases) {
        // Both buffers hold 700 bytes, far less than the 0xFFFFFFF0 case claims, so that line has
        // to be refused before the copy starts.
        std::vector<uint8_t> source(700, 60), destination(700, 1);
        EXPECT_EQ(DERODExecute(a.records, &c.line, source.data(), destination.data()), c.code)
            << c.line.dwPixels << " px in " << c.line.dwBytes << " bytes";
        // A refused line leaves the destination alone; a taken one is written to its bytes only.
        const size_t written = c.code != 0 ? 0 : c.line.dwBytes;
        // For a refused line the check starts at byte 0 and covers the whole destination. For the
        // 363-byte line it starts at byte 363, just past what may be written.
        EXPECT_TRUE(std::all_of(destination.begin() + ptrdiff_t(written), destination.end(),
                                [](uint8_t b) { return b == 1; }));
    }
}

// The two ways to correct a picture must agree: the analysis, which rewrites the whole image, and
// DERODExecute, which applies the resulting records to one line at a time.
TEST_F(DerodEntry, AnalysisInPlaceEqualsLineByLineApply)
{
    for (const uint8_t bits : {uint8_t(8), uint8_t(16)}) {
        RecordSpec spec = Keyed(0, 0, 0, 0);
        // The margins differ between the axes and limit only what is analysed. The loop below
        // compares each line from the first to the last, so the borders must be corrected as well.
        spec.marginX = {1, 10};
        spec.marginY = {3, 20};
        const std::vector<uint8_t> container = BuildContainer({spec});
        Image original = Busy(61, 37, bits, 5, bits);
        original.info.dwOffset = 0;
        // The analysis overwrites its input, while the line-by-line pass needs the uncorrected
        // pixels, hence the copy.
        Image corrected = original;
        Analysis a = Analyse(corrected, container);
        ASSERT_EQ(a.result, 0u);
        // If the analysis changed nothing, the comparison below would hold for an apply that
        // merely copies its input.
        ASSERT_NE(corrected.bytes, original.bytes);  // it did correct something

        const tagDEROD_LINE_INFO line = LineOf(original.info.dwWidth, bits);
        std::vector<uint8_t> out(line.dwBytes);
        for (uint32_t y = 0; y < original.info.dwHeight; ++y) {
            // Rows are found by dwRowBytes, which includes the 5 padding bytes, while the
            // comparison covers only the line's pixel bytes.
            const uint8_t* in = &original.bytes[size_t(y) * original.info.dwRowBytes];
            ASSERT_EQ(DERODExecute(a.records, &line, in, out.data()), 0u);
            ASSERT_EQ(std::memcmp(out.data(), &corrected.bytes[size_t(y) * corrected.info.dwRowBytes],
                                  line.dwBytes),
                      0)
                << int(bits) << " bits, line " << y;
        }
    }
}

TEST_F(DerodEntry, FirstPixelOffsetIsHonoured)
{
    // The same picture behind a 7-byte lead-in analyses and corrects alike.
    Image plain = Busy(20, 12, 8, 0, 3);
    Image led(20, 12, 8, 0);
    led.bytes.insert(led.bytes.begin(), 7, 0xEE);
    // This has to happen before the first analysis, which corrects plain in place; afterwards the
    // second picture would start from corrected pixels.
    std::copy(plain.bytes.begin(), plain.bytes.end(), led.bytes.begin() + 7);
    led.info.dwOffset = 7;
    Analysis a = Analyse(plain, Photo());
    Analysis b = Analyse(led, Photo());
    ASSERT_EQ(a.result, 0u);
    ASSERT_EQ(b.result, 0u);
    EXPECT_EQ(std::memcmp(a.records, b.records, sizeof a.records), 0);
    EXPECT_TRUE(std::equal(plain.bytes.begin(), plain.bytes.end(), led.bytes.begin() + 7));
    EXPECT_EQ(led.bytes[0], 0xEE);
}

TEST_F(DerodEntry, EightBitAnalysisDerivesTheSixteenBitRecord)
{
    Image image(10, 10, 8);
    image.Fill(130, 120, 110);
    for (uint32_t x = 0; x < 10; ++x)
        image.Set(x, 0, 10, 12, 9);  // 10 % dark pixels: the black point
    RecordSpec spec = Keyed(0, 0, 0, 0);
    // A margin of 0/1 cuts nothing off. Any cut at the top would remove row 0, which holds all the
    // dark pixels.
    spec.marginX = spec.marginY = {0, 1};
    spec.blackWhite[0] = 20;   // black level
    spec.blackWhite[1] = 5;    // 10 % ≥ 5 %: the mean of the dark pixels
    // The flags follow the order of the steps, and black balance is the second. With colour tone
    // balance off, the black point is measured on the values filled in above.
    const int32_t onlyBlack[6] = {0, 1, 0, 0, 0, 0};
    DERODConfig(onlyBlack);
    Analysis a = Analyse(image, BuildContainer({spec}));
    ASSERT_EQ(a.result, 0u);
    const tagDEROD_RC_BIT_INFO_DAT& r8 = a.records[0];
    const tagDEROD_RC_BIT_INFO_DAT& r16 = a.records[1];
    EXPECT_EQ(r8.dwBlackRGB[0], 10u);
    EXPECT_EQ(r8.dwBlackRGB[1], 12u);
    EXPECT_EQ(r8.dwBlackRGB[2], 9u);
    // Levels are scaled by 256: 10, 12 and 9 become 2560, 3072 and 2304. The tone values and the
    // shine factors are carried over unscaled.
    EXPECT_EQ(r16.dwBlackRGB[0], 2560u);
    EXPECT_EQ(r16.dwBlackRGB[1], 3072u);
    EXPECT_EQ(r16.dwBlackRGB[2], 2304u);
    EXPECT_EQ(std::memcmp(r8.dwToneRGB, r16.dwToneRGB, sizeof r8.dwToneRGB), 0);
    // The top level is set for the depth and not scaled, since 255 * 256 would give only 65280.
    EXPECT_EQ(r16.dwMaxLevel, 65535u);
    EXPECT_EQ(r16.dwContrastUpper, 235u * 256);
    EXPECT_EQ(r16.lOutHighRGB[1], 252 * 256);
    EXPECT_EQ(double(r16.dShineRGB[2]), double(r8.dShineRGB[2]));
    EXPECT_EQ(r16.dwHighShadowMode, r8.dwHighShadowMode);
    EXPECT_EQ(r16.dwSpare1, 0u);  // not carried
    EXPECT_EQ(r16.dwReserved[0], 0u);
}

TEST_F(DerodEntry, SixteenBitAnalysisDerivesTheEightBitRecord)
{
    Image image = Busy(40, 30, 16, 0, 9);
    RecordSpec spec = Keyed(1, 0, 1, 2);
    spec.spare1 = 9;
    // The film, negative flag and level asked for have to match the keys of the container's only
    // record, otherwise the call ends with 216.
    Analysis a = Analyse(image, BuildContainer({spec}), {1, 1, 0x3000}, 2);
    ASSERT_EQ(a.result, 0u);
    const tagDEROD_RC_BIT_INFO_DAT& r8 = a.records[0];
    const tagDEROD_RC_BIT_INFO_DAT& r16 = a.records[1];
    EXPECT_EQ(r16.dwContrastUpper, 235u * 256);  // 240 would give 61440
    EXPECT_EQ(r8.dwContrastUpper, 235u);
    // Makes sure that a real mean was measured; with 0 in both records the division check below
    // would pass without proving anything.
    EXPECT_GT(double(r16.dContrastMean), 256.0);
    EXPECT_DOUBLE_EQ(double(r8.dContrastMean), double(r16.dContrastMean) / 256.0);
    for (int c = 0; c < 3; ++c) {
        // Integer levels lose their low byte, so 2600 would become 10, whereas the contrast mean
        // above is divided and keeps its fraction. Gammas and gains are ratios and stay as they
        // are.
        EXPECT_EQ(r8.dwBlackRGB[c], r16.dwBlackRGB[c] >> 8);
        EXPECT_EQ(r8.dwHighRGB[c], r16.dwHighRGB[c] >> 8);
        EXPECT_EQ(r8.dwShadowRGB[c], r16.dwShadowRGB[c] >> 8);
        EXPECT_EQ(double(r8.dContrastGamma[c]), double(r16.dContrastGamma[c]));
    }
    EXPECT_EQ(double(r8.dWhiteGainR), double(r16.dWhiteGainR));
    EXPECT_EQ(double(r8.dChromaDiv), double(r16.dChromaDiv));
    EXPECT_EQ(std::memcmp(r8.dwToneRGB, r16.dwToneRGB, sizeof r8.dwToneRGB), 0);
    EXPECT_EQ(r16.dwSpare1, 9u);
    // The spare value is read into the record of the analysed depth only; the derived record keeps
    // 0.
    EXPECT_EQ(r8.dwSpare1, 0u);
    EXPECT_EQ(r8.dwMaxLevel, 255u);
}

TEST_F(DerodEntry, WithEveryStepOffNothingChanges)
{
    const int32_t off[6] = {};
    DERODConfig(off);
    Image image = Busy(30, 20, 8, 3, 5);
    const Image original = image;
    Analysis a = Analyse(image, Photo());
    ASSERT_EQ(a.result, 0u);
    EXPECT_EQ(image.bytes, original.bytes);
    const tagDEROD_RC_BIT_INFO_DAT& r = a.records[0];
    // The parameters are copied into the record even with the steps off. Only the measured values,
    // such as the neutral rate and the black point, stay 0.
    EXPECT_EQ(r.dwNeutralU, 12u);
    EXPECT_EQ(r.dwMaxLevel, 255u);
    EXPECT_DOUBLE_EQ(double(r.dShineRGB[0]), 1.2);
    EXPECT_EQ(double(r.dNeutralRate), 0.0);  // no analysis ran
    EXPECT_EQ(r.dwBlackRGB[0], 0u);
    EXPECT_DOUBLE_EQ(double(a.records[1].dMarginX), 0.05);  // derived
    EXPECT_EQ(a.records[1].dwMaxLevel, 65535u);

    const tagDEROD_LINE_INFO line = LineOf(30, 8);
    std::vector<uint8_t> out(line.dwBytes);
    // The output starts as zeros, so equality with the source shows that the line was copied
    // although no step ran.
    ASSERT_EQ(DERODExecute(a.records, &line, original.bytes.data(), out.data()), 0u);
    EXPECT_EQ(std::memcmp(out.data(), original.bytes.data(), line.dwBytes), 0);
}

TEST_F(DerodEntry, ParameterFailureLeavesRecordsClearedAndImageUntouched)
{
    Image image = Busy(16, 16, 8, 0, 1);
    const Image original = image;
    // The records hold 0xA5 before this call, so the zeros checked below prove that the library
    // cleared both of them on failure.
    Analysis a = Analyse(image, Photo(), {1, 0, 0x3000});  // no record for positive film
    EXPECT_EQ(a.result, 216u);
    EXPECT_EQ(image.bytes, original.bytes);
    const std::vector<uint8_t> zero(sizeof a.records, 0);
    EXPECT_EQ(std::memcmp(a.records, zero.data(), zero.size()), 0);

    // The cleared pair handed to the apply phase lets the lines pass as scanned.
    for (const uint8_t bits : {uint8_t(8), uint8_t(16)}) {
        const Image scan = Busy(16, 2, bits, 0, 4);
        const tagDEROD_LINE_INFO line = LineOf(16, bits);
        std::vector<uint8_t> out(line.dwBytes, 0);
        // The steps are still switched on here, so it is the cleared record that lets the line
        // pass and not the flags.
        ASSERT_EQ(DERODExecute(a.records, &line, scan.bytes.data(), out.data()), 0u);
        EXPECT_EQ(std::memcmp(out.data(), scan.bytes.data(), line.dwBytes), 0);
    }
}

TEST_F(DerodEntry, MarginsKeepTheBordersOutOfTheAnalysis)
{
    // A grey picture in a bright pink frame two pixels wide (10 % of 20).
    Image image(20, 20, 8);
    image.Fill(250, 200, 200);
    for (uint32_t y = 2; y < 18; ++y)
        for (uint32_t x = 2; x < 18; ++x)
            image.Set(x, y, 150, 150, 150);
    const int32_t onlyWhite[6] = {0, 0, 1, 0, 0, 0};
    DERODConfig(onlyWhite);
    // Without a margin the pink frame, 144 of the 400 pixels, takes part in the analysis. A margin
    // of 1/10 of 20 removes exactly the two frame pixels on each side and leaves the grey 16 x 16
    // centre.
    for (const auto& [margin, neutral] : {std::pair<Fraction, bool>{{0, 1}, false}, {{1, 10}, true}}) {
        RecordSpec spec = Keyed(0, 0, 0, 0);
        spec.marginX = spec.marginY = margin;
        // Each round needs the uncorrected picture, and the analysis changes the one it is given.
        Image copy = image;
        Analysis a = Analyse(copy, BuildContainer({spec}));
        ASSERT_EQ(a.result, 0u);
        if (neutral) {
            // In the grey centre the three channels are equal, so the red gain is exactly 1 and
            // needs no tolerance.
            EXPECT_EQ(double(a.records[0].dWhiteGainR), 1.0);
        } else {
            EXPECT_LT(double(a.records[0].dWhiteGainR), 1.0);  // the frame's red pulls it down
        }
    }
}

}  // namespace
