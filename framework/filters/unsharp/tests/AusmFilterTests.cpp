// The filter through its entry points: the library's output against the plain whole-image
// forms for every pixel format and family, band sizes, flat images, clamping, the row delay,
// and the errors of each call.
#include <gtest/gtest.h>

#include <memory>

#include "framework/filters/unsharp/AusmData.h"
#include "framework/filters/unsharp/tests/AusmReference.h"

using namespace ausm;
using namespace ausmtest;

namespace {

// Channels per pixel and bits per channel. InitErrors shows 2 channels refused with 38 and 12 bits
// with 39.
struct Format {
    uint8_t channels, bits;
};
constexpr Format kFormats[] = {{1, 8}, {1, 16}, {3, 8}, {3, 16}};

// What a block's first row loads, read back through the library.
tagSEEP_AUSM_DATA Loaded(const std::vector<uint8_t>& file, const tagAUSM_IMAGE_INFO& info)
{
    // The library calls take plain pointers they may write through, so the file, the request and
    // the image info go in as local copies and the caller's const originals stay as they were.
    auto d = std::make_unique<tagSEEP_AUSM_DATA>();
    std::vector<uint8_t> f = file;
    tagAUSM_PARAM p = Request();
    tagAUSM_IMAGE_INFO i = info;
    // EXPECT and not ASSERT: the ASSERT macros return without a value, which does not compile in a
    // function that returns one. On a failure the test is marked as failed and the caller still
    // gets the data.
    EXPECT_EQ(AusmParamAccess(d.get(), &i, &p, const_cast<char*>(kProduct), f.data(), f.size(), 1), 0);
    return *d;
}

// Builds a parameter block whose row 0 has the given switches and radii; what is not set here
// keeps its Block default. Radii are in tenths of a pixel: 30 reaches 3 rows and 20 reaches 2, as
// RowsComeOutOneCallAfterTheirReachBelow relies on.
Block WithRow(uint8_t seep, uint8_t usm, uint8_t variant, uint16_t radius10, uint16_t seepRadius10 = 15)
{
    Block b;
    b.rows[0].seepOn = seep;
    b.rows[0].ausmOn = usm;
    b.rows[0].ausmVariant = variant;
    b.rows[0].ausmRadius10 = radius10;
    b.rows[0].seepRadius10 = seepRadius10;
    // Distinct channel sets, so a mixed-up set shows.
    b.rows[0].set[0][2] = 120;
    // Set 1 keeps the values Block gives it, so a test that needs equal channels has to overwrite
    // the sets itself, as the clamping test does.
    b.rows[0].set[2][2] = 300;
    b.rows[0].set[2][0] = 50;
    return b;
}

// One choice of filters: the pre-filter switch, the unsharp mask switch, the mask's variant and
// its radius in tenths. The name only labels failures.
struct Family {
    const char* name;
    uint8_t seep, usm, variant;
    uint16_t radius10;
};
// Variant 0 is the circle mean; 1 and 2 are the axis/diagonal mask. The rows with the pre-filter
// on take its radius from WithRow, 15 unless the test passes another.
constexpr Family kFamilies[] = {
    {"circle", 0, 1, 0, 25},
    {"circle wide", 0, 1, 0, 45},
    {"axis/diagonal", 0, 1, 2, 30},
    {"axis/diagonal half scale", 0, 1, 1, 20},
    {"pre-filter", 1, 0, 0, 20},
    {"pre-filter then circle", 1, 1, 0, 30},
    {"pre-filter then axis", 1, 1, 1, 20},
};

} // namespace

TEST(AusmFilter, MatchesTheWholeImageFormsAtEveryBandSize)
{
    for (const Format fmt : kFormats)
        for (const Family fam : kFamilies) {
            // Made once per format and family, outside the band loop, as are the scene and the
            // reference, so each band size is held against the same expected image.
            const std::vector<uint8_t> file = File(WithRow(fam.seep, fam.usm, fam.variant, fam.radius10));
            const tagAUSM_IMAGE_INFO info = Info(41, 29, fmt.channels, fmt.bits, 600, 3);
            // The sum is 9, 17, 11 and 19 for the four formats, so no two formats ask for the same
            // scene.
            const Image in = Scene(info, fmt.bits + fmt.channels);
            const Image want = Reference(in, Loaded(file, info));
            // 29 is the full height, so that run has no band seams. 2, 5 and 13 do not divide 29
            // and leave a shorter last band, for example 13, 13 and 3.
            for (uint32_t band : {1u, 2u, 5u, 13u, 29u}) {
                SCOPED_TRACE(testing::Message() << fam.name << " " << int(fmt.channels) << "x"
                                                << int(fmt.bits) << " band " << band);
                Image got(info);
                // A run that fails ends the whole test, since its image would mean nothing. A
                // pixel mismatch below is only recorded, so the remaining bands and families still
                // run.
                ASSERT_EQ(RunJob(file, Request(), in, &got, band), 0);
                EXPECT_EQ(got.Pixels(), want.Pixels());
            }
        }
}

TEST(AusmFilter, SmallImagesHaveNoCentreAndStillMatch)
{
    // Narrower than the reach left and right, lower than the reach above and below, one pixel.
    for (const auto& [w, h] : {std::pair{5u, 40u}, std::pair{40u, 4u}, std::pair{3u, 3u}, std::pair{1u, 1u}})
        for (const Family fam : kFamilies) {
            // The family's own radius is replaced by 45, and the pre-filter gets 30, so that the
            // reach exceeds these sizes: 4 columns on each side is already more than an image 5
            // wide can hold around a centre pixel.
            const std::vector<uint8_t> file = File(WithRow(fam.seep, fam.usm, fam.variant, 45, 30));
            const tagAUSM_IMAGE_INFO info = Info(w, h, 3, 8);
            const Image in = Scene(info, w * h);
            Image got(info);
            SCOPED_TRACE(testing::Message() << fam.name << " " << w << "x" << h);
            ASSERT_EQ(RunJob(file, Request(), in, &got, 2), 0);
            EXPECT_EQ(got.Pixels(), Reference(in, Loaded(file, info)).Pixels());
        }
}

TEST(AusmFilter, FlatImagesComeOutUnchanged)
{
    // With all samples of a channel equal, their mean is the sample itself and there is no
    // difference to sharpen. The expected result is therefore the input, which makes this test
    // independent of the reference code. The channels differ by 1, so swapped channels would show.
    for (const Format fmt : kFormats)
        for (const Family fam : kFamilies) {
            const std::vector<uint8_t> file = File(WithRow(fam.seep, fam.usm, fam.variant, fam.radius10));
            const tagAUSM_IMAGE_INFO info = Info(30, 20, fmt.channels, fmt.bits);
            Image in(info);
            for (uint32_t y = 0; y < 20; ++y)
                for (uint32_t x = 0; x < 30; ++x)
                    for (int c = 0; c < fmt.channels; ++c)
                        in.Set(x, y, c, fmt.bits == 8 ? 97 + c : 40000 + c);
            Image got(info);
            ASSERT_EQ(RunJob(file, Request(), in, &got, 3), 0);
            EXPECT_EQ(got.Pixels(), in.Pixels()) << fam.name;
        }
}

TEST(AusmFilter, AnEdgeIsSharpenedAndClampedAtTheSampleLimits)
{
    for (const Format fmt : kFormats)
        for (uint8_t variant : {0, 2}) {
            // Only the circle mask (0) and one axis/diagonal form (2) are run, with the pre-filter
            // off so that nothing softens the step first.
            Block b = WithRow(0, 1, variant, 20);
            // All three sets get the same values, replacing the distinct ones of WithRow, so one
            // expectation holds for each channel.
            for (auto& s : b.rows[0].set) {
                s[2] = 400;     // strongest sharpening from a low level on
                s[3] = 0;
                s[4] = 0;
                s[5] = 10;
            }
            const std::vector<uint8_t> file = File(b);
            const tagAUSM_IMAGE_INFO info = Info(24, 12, fmt.channels, fmt.bits);
            const uint32_t top = fmt.bits == 8 ? 255 : 65535;
            // In 16 bits the high bytes are 31 and 226 (8000 / 256 and 58000 / 256), a step of
            // 195, close to the 190 of the 8-bit values. That matters because the 16-bit edge
            // measure looks at high bytes.
            const uint32_t dark = fmt.bits == 8 ? 30 : 8000, light = fmt.bits == 8 ? 220 : 58000;
            Image in(info);
            for (uint32_t y = 0; y < 12; ++y)
                for (uint32_t x = 0; x < 24; ++x)
                    for (int c = 0; c < fmt.channels; ++c)
                        in.Set(x, y, c, x < 12 ? dark : light);
            Image got(info);
            ASSERT_EQ(RunJob(file, Request(), in, &got, 4), 0);
            SCOPED_TRACE(testing::Message() << int(fmt.channels) << "x" << int(fmt.bits) << " v" << int(variant));
            for (int c = 0; c < fmt.channels; ++c) {
                // The step lies between columns 11 and 12. Row 6 of 12 and the columns checked are
                // farther from the image borders than the radius of 2 pixels, or at least as far,
                // so border handling plays no part. Columns 2 and 21 are each 9 columns from the
                // step, well out of reach.
                EXPECT_EQ(got.Get(11, 6, c), 0u);       // dark side pushed below 0: clamped
                EXPECT_EQ(got.Get(12, 6, c), top);      // light side pushed above the top
                EXPECT_EQ(got.Get(2, 6, c), dark);      // far from the edge: as it was
                EXPECT_EQ(got.Get(21, 6, c), light);
            }
        }
}

TEST(AusmFilter, SixteenBitEdgeMeasureLooksAtHighBytesOnly)
{
    Block b = WithRow(0, 1, 0, 20);
    // Set 1 is the one changed for this one-channel image. Without this the smoothing could alter
    // pixels that have no edge, and the output would not equal the input.
    b.rows[0].set[1][0] = 0;    // no smoothing: with no edge the pixel stays
    const std::vector<uint8_t> file = File(b);
    const tagAUSM_IMAGE_INFO info = Info(20, 20, 1, 16);
    Image in(info);
    // The samples run from 0x4000 to 0x40FF, so the high byte is 0x40 throughout while the low
    // byte jumps: in row 0, column 6 is 0x40DE and column 7 is 0x4003. A measure of the full 16
    // bits would see a step of 219 there; one of high bytes sees 0.
    for (uint32_t y = 0; y < 20; ++y)
        for (uint32_t x = 0; x < 20; ++x)
            in.Set(x, y, 0, 0x4000 + ((x * 37 + y * 11) & 0xFF));
    Image got(info);
    ASSERT_EQ(RunJob(file, Request(), in, &got, 20), 0);
    EXPECT_EQ(got.Pixels(), in.Pixels());
}

TEST(AusmFilter, BothOnFlagsClearCopiesWithoutDelay)
{
    // The radii stay set although both switches are off, so this also shows that a filter that is
    // off holds back no rows.
    const std::vector<uint8_t> file = File(WithRow(0, 0, 0, 20));
    const tagAUSM_IMAGE_INFO info = Info(10, 6, 3, 16, 600, 2);
    Image in = Scene(info);
    tagAUSM_PARAM p = Request();
    tagAUSM_IMAGE_INFO src = info;
    std::vector<uint8_t> f = file;
    ASSERT_EQ(AusmInit(f.data(), f.size(), const_cast<char*>(kProduct), &p, &src, &src), 0);
    for (uint32_t y = 0; y < 6; ++y) {
        std::vector<uint8_t> dst(info.rowBytes, 0);
        tagAUSM_IMAGE_INFO band = info;
        band.height = 1;
        // The same struct goes in as the source band and comes back as the output band: its height
        // is the rows given before the call and the rows written after it.
        ASSERT_EQ(AusmExec(in.data.data() + y * info.rowBytes, info.rowBytes, &band, dst.data(),
                           dst.size(), &band), 0);
        ASSERT_EQ(band.height, 1u);
        // 60 bytes are the pixels of one row: 10 pixels of 3 channels with 2 bytes each. Whatever
        // follows them in the row is not compared.
        EXPECT_EQ(0, std::memcmp(dst.data(), in.data.data() + y * info.rowBytes, 60));
    }
    EXPECT_EQ(AusmEnd(), 0);
}

TEST(AusmFilter, RowsComeOutOneCallAfterTheirReachBelow)
{
    // The final-image pipeline's way: one row in, one row out, then height-0 calls.
    const std::vector<uint8_t> file = File(WithRow(1, 1, 0, 30, 20));   // reaches 2 and 3
    const tagAUSM_IMAGE_INFO info = Info(16, 10, 1, 8);
    const Image in = Scene(info);
    tagAUSM_PARAM p = Request();
    tagAUSM_IMAGE_INFO src = info;
    std::vector<uint8_t> f = file;
    ASSERT_EQ(AusmInit(f.data(), f.size(), const_cast<char*>(kProduct), &p, &src, &src), 0);
    std::vector<uint32_t> heights;
    Image got(info);
    uint32_t written = 0;
    // Ten calls feed rows and later ones drain. The limit of 40 ends the loop if rows stop coming,
    // so a fault fails the test instead of hanging it.
    for (uint32_t call = 0; written < 10 && call < 40; ++call) {
        std::vector<uint8_t> row(info.rowBytes, 0), dst(info.rowBytes, 0);
        tagAUSM_IMAGE_INFO band = info;
        // Height 0 asks for held rows without giving new ones. The source pointer must still be
        // valid, as a null one is refused with 240 even then.
        band.height = call < 10 ? 1 : 0;
        if (call < 10)
            std::memcpy(row.data(), in.data.data() + call * info.rowBytes, info.rowBytes);
        ASSERT_EQ(AusmExec(row.data(), row.size(), &band, dst.data(), dst.size(), &band), 0);
        heights.push_back(band.height);
        // While rows are held back the height is 0, so nothing is copied and the write position
        // stays.
        std::memcpy(got.data.data() + written * info.rowBytes, dst.data(), band.height * info.rowBytes);
        written += band.height;
    }
    EXPECT_EQ(AusmEnd(), 0);
    // Two rows held by the pre-filter, three more by the unsharp mask.
    EXPECT_EQ(heights, (std::vector<uint32_t>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(got.Pixels(), Reference(in, Loaded(file, info)).Pixels());
}

TEST(AusmFilter, DestinationSizesDoNotChangeTheImage)
{
    // One-row destination with one-row bands: held rows come out in later calls. A destination
    // larger than the band: with both filters the pre-filter's rows still fit the source
    // buffer they are copied back into.
    struct Case {
        // Rows per source band and rows the destination can take. With 16 or 40 rows the
        // destination is larger than the whole 15-row image.
        uint32_t band, dstRows;
    } cases[] = {{1, 1}, {4, 16}, {3, 40}, {7, 7}};
    for (const Case c : cases)
        for (const Family fam : kFamilies) {
            const std::vector<uint8_t> file = File(WithRow(fam.seep, fam.usm, fam.variant, 40, 30));
            const tagAUSM_IMAGE_INFO info = Info(12, 15, 3, 8);
            const Image in = Scene(info, 5);
            Image got(info);
            SCOPED_TRACE(testing::Message() << fam.name << " band " << c.band << " dst " << c.dstRows);
            ASSERT_EQ(RunJob(file, Request(), in, &got, c.band, c.dstRows), 0);
            EXPECT_EQ(got.Pixels(), Reference(in, Loaded(file, info)).Pixels());
        }
}

TEST(AusmLifecycle, CallsOutOfTurn)
{
    std::vector<uint8_t> f = File(Block{});
    tagAUSM_PARAM p = Request();
    tagAUSM_IMAGE_INFO info = Info(8, 8, 1, 8);
    std::vector<uint8_t> row(8, 0), dst(8, 0xAB);
    EXPECT_EQ(AusmEnd(), 240);
    // The info says 8 rows while the buffers hold one, yet the answer is 240 and not the size
    // error 16: the check for an open job comes first. The 0xAB bytes show that nothing was
    // written.
    EXPECT_EQ(AusmExec(row.data(), 8, &info, dst.data(), 8, &info), 240);   // no job open
    EXPECT_EQ(dst, std::vector<uint8_t>(8, 0xAB));
    ASSERT_EQ(AusmInit(f.data(), f.size(), const_cast<char*>(kProduct), &p, &info, &info), 0);
    // A second Init is refused but leaves the first job open, which is why the next End returns 0
    // and only the one after it 240.
    EXPECT_EQ(AusmInit(f.data(), f.size(), const_cast<char*>(kProduct), &p, &info, &info), 240);
    EXPECT_EQ(AusmEnd(), 0);
    EXPECT_EQ(AusmEnd(), 240);
}

TEST(AusmLifecycle, NoMemoryForTheKeptRowsLeavesTheJobClosed)
{
    std::vector<uint8_t> f = File(Block{});
    tagAUSM_PARAM p = Request();
    tagAUSM_IMAGE_INFO info = Info(8, 8, 1, 8);
    // Rows longer than the pixels need are allowed, so this passes the row bytes check and fails
    // only when the rows are allocated.
    info.rowBytes = 0x40000000;     // five kept rows would need 5 GB
    EXPECT_EQ(AusmInit(f.data(), f.size(), const_cast<char*>(kProduct), &p, &info, &info), 224);
    EXPECT_EQ(AusmEnd(), 240);
}

TEST(AusmLifecycle, InitErrors)
{
    const std::vector<uint8_t> good = File(Block{});
    // Each case changes one thing in a valid request and names the code expected, with 0 for input
    // that is accepted. Where a change would trip another check first, the case adjusts that too:
    // 16 bits in the output also needs rows of 8 * 3 * 2 = 48 bytes, or the answer would be 33,
    // not 39.
    struct Case {
        const char* what;
        std::function<void(tagAUSM_PARAM&, tagAUSM_IMAGE_INFO&, tagAUSM_IMAGE_INFO&)> change;
        int error;
    } cases[] = {
        {"source kind", [](auto& p, auto&, auto&) { p.sourceKind = 2; }, 48},
        {"usm mode", [](auto& p, auto&, auto&) { p.usmMode = 3; }, 49},
        {"film sub-kind", [](auto& p, auto&, auto&) { p.filmSubKind = 2; }, 50},
        {"rms flag", [](auto& p, auto&, auto&) { p.rmsFlag = 2; }, 51},
        {"document type", [](auto& p, auto&, auto&) { p.documentType = 0x4000; }, 52},
        {"width 0", [](auto&, auto& s, auto&) { s.width = 0; }, 32},
        {"row bytes", [](auto&, auto& s, auto&) { s.rowBytes = 23; }, 33},
        {"height 0", [](auto&, auto& s, auto&) { s.height = 0; }, 34},
        {"x resolution 0", [](auto&, auto& s, auto&) { s.xResolution = 0; }, 35},
        {"y resolution 0", [](auto&, auto& s, auto&) { s.yResolution = 0; }, 36},
        {"resolutions differ", [](auto&, auto& s, auto&) { s.yResolution = 300; }, 37},
        {"channels", [](auto&, auto& s, auto&) { s.channels = 2; }, 38},
        {"bits", [](auto&, auto& s, auto&) { s.bitsPerChannel = 12; }, 39},
        {"dst height 0", [](auto&, auto&, auto& d) { d.height = 0; }, 34},
        {"widths differ", [](auto&, auto&, auto& d) { d.width = 7; }, 32},
        {"heights differ", [](auto&, auto&, auto& d) { d.height = 7; }, 34},
        {"x resolutions differ", [](auto&, auto&, auto& d) { d.xResolution = d.yResolution = 300; }, 35},
        {"channels differ", [](auto&, auto&, auto& d) { d.channels = 1; d.rowBytes = 8; }, 38},
        {"bits differ", [](auto&, auto&, auto& d) { d.bitsPerChannel = 16; d.rowBytes = 48; }, 39},
        {"no row for the resolution", [](auto&, auto& s, auto& d) { s.xResolution = s.yResolution = d.xResolution = d.yResolution = 0xFFFFFFFF; }, 0},
        {"wider output rows are fine", [](auto&, auto&, auto& d) { d.rowBytes = 100; }, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> f = good;
        tagAUSM_PARAM p = Request();
        // Source and output are separate structs so that a case can make them disagree. A row is 8
        // * 3 = 24 bytes, so 23 is one too few.
        tagAUSM_IMAGE_INFO s = Info(8, 8, 3, 8), d = Info(8, 8, 3, 8);
        c.change(p, s, d);
        EXPECT_EQ(AusmInit(f.data(), f.size(), const_cast<char*>(kProduct), &p, &s, &d), c.error) << c.what;
        // An accepted job must be closed here, or the Init of the next case would get 240. After a
        // refused Init, End must find no job.
        if (c.error == 0)
            EXPECT_EQ(AusmEnd(), 0);
        else
            EXPECT_EQ(AusmEnd(), 240) << c.what;
    }
    std::vector<uint8_t> f = good;
    tagAUSM_PARAM p = Request();
    tagAUSM_IMAGE_INFO s = Info(8, 8, 3, 8);
    EXPECT_EQ(AusmInit(nullptr, f.size(), const_cast<char*>(kProduct), &p, &s, &s), 208);
    EXPECT_EQ(AusmInit(f.data(), 0, const_cast<char*>(kProduct), &p, &s, &s), 208);
    EXPECT_EQ(AusmInit(f.data(), f.size(), nullptr, &p, &s, &s), 214);
    EXPECT_EQ(AusmInit(f.data(), f.size(), const_cast<char*>(kProduct), nullptr, &s, &s), 64);
    Block none;
    // No row is left for the source kind of the request, which is an error, whereas the resolution
    // without a row in the table above is accepted.
    none.rows[0].sourceKind = 1;
    f = File(none);
    EXPECT_EQ(AusmInit(f.data(), f.size(), const_cast<char*>(kProduct), &p, &s, &s), 216);
    EXPECT_EQ(AusmEnd(), 240);
}

TEST(AusmLifecycle, ExecErrorsTouchNoOutput)
{
    const std::vector<uint8_t> good = File(WithRow(1, 1, 0, 20));
    const tagAUSM_IMAGE_INFO info = Info(8, 8, 3, 8);
    struct Case {
        const char* what;
        // Changes the band, the source size and the destination size of a valid one-row call.
        std::function<void(tagAUSM_IMAGE_INFO&, size_t&, size_t&)> change;
        int error;
    } cases[] = {
        {"source too small", [](auto& b, auto& s, auto&) { b.height = 2; s = 47; }, 16},
        {"destination too small", [](auto& b, auto&, auto& d) { b.height = 2; d = 47; }, 16},
        {"drain needs one row", [](auto& b, auto&, auto& d) { b.height = 0; d = 23; }, 16},
        {"width", [](auto& b, auto&, auto&) { b.width = 7; }, 32},
        {"width 0", [](auto& b, auto&, auto&) { b.width = 0; }, 32},
        {"row bytes short", [](auto& b, auto&, auto&) { b.rowBytes = 23; }, 33},
        {"row bytes unlike the image's", [](auto& b, auto&, auto&) { b.rowBytes = 28; }, 33},
        {"higher than the image", [](auto& b, auto& s, auto& d) { b.height = 9; s = d = 9 * 24; }, 34},
        {"x resolution", [](auto& b, auto&, auto&) { b.xResolution = b.yResolution = 300; }, 35},
        {"resolutions differ", [](auto& b, auto&, auto&) { b.yResolution = 300; }, 37},
        {"channels", [](auto& b, auto&, auto&) { b.channels = 1; b.rowBytes = 8; }, 38},
        {"bits", [](auto& b, auto&, auto&) { b.bitsPerChannel = 16; b.rowBytes = 48; }, 39},
    };
    // Each case opens its own job, so no refused call can affect the next case.
    for (const Case& c : cases) {
        std::vector<uint8_t> f = good;
        tagAUSM_PARAM p = Request();
        tagAUSM_IMAGE_INFO s = info;
        ASSERT_EQ(AusmInit(f.data(), f.size(), const_cast<char*>(kProduct), &p, &s, &s), 0);
        tagAUSM_IMAGE_INFO band = info;
        band.height = 1;
        // One row of 24 bytes. The buffers below are larger, so a case can raise these sizes
        // without leaving them. In the size cases two rows need 48 bytes and 47 is one short.
        size_t srcSize = 24, dstSize = 24;
        c.change(band, srcSize, dstSize);
        std::vector<uint8_t> src(1024, 7), dst(1024, 0xAB);
        const tagAUSM_IMAGE_INFO before = band;
        EXPECT_EQ(AusmExec(src.data(), srcSize, &band, dst.data(), dstSize, &band), c.error) << c.what;
        EXPECT_EQ(dst, std::vector<uint8_t>(1024, 0xAB)) << c.what;
        // The band is input and output at once, so a refused call must also leave its height
        // alone.
        EXPECT_EQ(std::memcmp(&before, &band, sizeof band), 0) << c.what;
        // The band still carries the fault of the case, yet the answer is 240: null buffers are
        // checked before the band's fields.
        EXPECT_EQ(AusmExec(nullptr, 24, &band, dst.data(), 24, &band), 240);
        EXPECT_EQ(AusmExec(src.data(), 24, &band, nullptr, 24, &band), 240);
        // A refused Exec does not close the job.
        EXPECT_EQ(AusmEnd(), 0);
    }
}

TEST(AusmLifecycle, BandsPastTheImageEndAreRefused)
{
    std::vector<uint8_t> f = File(WithRow(0, 1, 0, 20));
    tagAUSM_PARAM p = Request();
    tagAUSM_IMAGE_INFO info = Info(8, 4, 1, 8);
    ASSERT_EQ(AusmInit(f.data(), f.size(), const_cast<char*>(kProduct), &p, &info, &info), 0);
    std::vector<uint8_t> src(32, 9), dst(32, 0);
    tagAUSM_IMAGE_INFO band = info;
    band.height = 3;
    ASSERT_EQ(AusmExec(src.data(), 24, &band, dst.data(), 24, &band), 0);
    // Exec has put the number of rows written into the height, so the band is set up afresh.
    band = info;
    band.height = 2;    // only one row of the image is left
    // Two rows would fit the image height of 4 on their own; they are refused because 3 rows have
    // already gone in and 3 + 2 is 5.
    EXPECT_EQ(AusmExec(src.data(), 16, &band, dst.data(), 16, &band), 34);
    // A job may be closed before all its rows were fed or drained.
    EXPECT_EQ(AusmEnd(), 0);
}
