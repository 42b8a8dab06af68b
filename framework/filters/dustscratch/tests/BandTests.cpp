// Band management: rows kept from band to band, destination rows adding up to the image
// height, the same result whatever the split (photo and copy), margins left as scanned,
// geometry without a destination, and calls out of order refused.
#include <gtest/gtest.h>

#include <numeric>

#include "framework/filters/dustscratch/tests/Vora2TestSupport.h"

using namespace vora2_test;

namespace {

// A noisy grey scene with specks, scratches and an edge: something to replace everywhere.
Image Scene(UInt32 w, UInt32 h, UInt32 bits)
{
    // Needs w and h above 2: the speck positions below are taken modulo w - 2 and h - 2, which
    // would divide by zero at 2.
    Image img(w, h, bits);
    // The fixed seed makes the picture depend on the arguments alone, so a banded run and a whole
    // run get identical input.
    UInt32 seed = 7;
    for (UInt32 y = 0; y < h; ++y)
        for (UInt32 x = 0; x < w; ++x) {
            seed = seed * 1103515245 + 12345;
            // The left half lies at 167..173 and the right half at 87..93: the remainder 0..6 less
            // 3 gives noise of at most 3 levels either way around 170 and 90.
            img.set(x, y, (x < w / 2 ? 170 : 90) + int((seed >> 16) % 7) - 3);
        }
    // Forty 2 x 2 specks. The remainders keep them inside the image. Multiplier and increment are
    // both odd, so the lowest bit of the seed flips at every step and dark (20) and bright (250)
    // specks take turns.
    for (UInt32 i = 0; i < 40; ++i) {
        seed = seed * 1103515245 + 12345;
        img.rect((seed >> 8) % (w - 2), (seed >> 20) % (h - 2), 2, 2, (seed & 1) ? 20 : 250);
    }
    // A dark vertical scratch, one pixel wide, that leaves the two top and two bottom rows free
    // and so crosses the band borders between them.
    img.rect(w / 4, 2, 1, h - 4, 30);
    return img;
}

// Each list holds the band heights of one run, and its last entry repeats until the image ends:
// {3, 1} is a band of 3 rows followed by single rows. {64} is taller than the images used with
// this table, so it gives a single band.
const std::vector<std::vector<UInt32>> kSplits = {
    {1}, {2}, {3, 1}, {5, 17, 2}, {7}, {1, 40}, {64}, {11, 3, 29},
};

// One parameter block that serves the photo, text and copy runs alike. Its entries are for 400
// dpi, so the calls must ask for 400; another resolution finds no entry.
Block ThreeModes()
{
    Block b;
    // With this entry the photo method reaches 3 pixels to the left and 2 to the right; the narrow
    // image test below relies on these reaches.
    b.photo[0] = {400, 0, 1, 3, 90, 48, 55, 48, 48, 25, 12};
    b.text[0] = {400, 0, 25, {48, 40, 20, 30}, {48, 40, 20, 30}};
    return b;
}

} // namespace

TEST(Vora2Bands, DestinationRowsAddUpToTheImageHeight)
{
    const std::vector<uint8_t> params = ThreeModes().file();
    for (UInt16 type : {UInt16(0x2000), UInt16(0x3000), UInt16(0x1000)})
        for (UInt32 bits : {8u, 24u})
            for (const auto& split : kSplits) {
                const Image img = Scene(37, 45, bits);
                const BandRun run = RunBands(img, split, 0, type, 400, params);
                ASSERT_EQ(run.status, 0) << type << " " << bits << " " << split[0];
                EXPECT_EQ(std::accumulate(run.rows.begin(), run.rows.end(), 0u), img.height);
                // A band may return more rows than it brought, because rows held back earlier come
                // out with it; run.extra bounds that surplus. The index stops at the last entry of
                // the split, and the height caps entries such as 64 for an image of 45 rows.
                for (size_t b = 0; b < run.rows.size(); ++b) {
                    const UInt32 in = std::min(split[std::min(b, split.size() - 1)], img.height);
                    EXPECT_LE(run.rows[b], in + run.extra);
                }
            }
}

TEST(Vora2Bands, PhotoAndCopyGiveTheSameImageWhateverTheSplit)
{
    const std::vector<uint8_t> params = ThreeModes().file();
    for (UInt16 type : {UInt16(0x3000), UInt16(0x2000)})
        for (UInt32 bits : {8u, 16u, 24u, 48u}) {
            const Image img = Scene(41, 50, bits);
            // The reference is a run with all 50 rows in one band, where nothing has to be carried
            // over from band to band.
            const BandRun whole = RunBands(img, {50}, 0, type, 400, params);
            ASSERT_EQ(whole.status, 0);
            // Without this check the comparison of splits would also pass for a photo method that
            // changes nothing. Copy has to leave the scene as it is, so it is exempt.
            if (type == 0x3000) {
                EXPECT_FALSE(whole.out.samePixels(img)) << "the scene has defects to replace";
            }
            for (const auto& split : kSplits) {
                const BandRun banded = RunBands(img, split, 0, type, 400, params);
                ASSERT_EQ(banded.status, 0);
                EXPECT_TRUE(banded.out.samePixels(whole.out)) << type << " " << bits << " "
                                                              << split[0];
            }
        }
}

// The paint of the text method reads what earlier specks painted, so this test uses isolated
// specks with a known result: plain background everywhere.
TEST(Vora2Bands, TextRemovesSpecksWhateverTheSplit)
{
    const std::vector<uint8_t> params = ThreeModes().file();
    // The specks lie 4 rows apart in rows 3 to 43 and columns 6 to 26. With a reach of 2, no
    // neighbourhood holds a second speck or leaves the image, so every median is 230.
    Image img(40, 48, 8);
    img.fill(230);
    // Specks right at and across every band border of the splits below.
    for (UInt32 y = 3; y + 3 < 48; y += 4)
        img.set(5 + (y * 7) % 30, y, 40);
    for (const auto& split : kSplits) {
        const BandRun run = RunBands(img, split, 0, 0x1000, 400, params);
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(std::accumulate(run.rows.begin(), run.rows.end(), 0u), img.height);
        // Comparing with a plain image, not with another run, also catches a speck that is missed
        // under every split.
        Image clean(40, 48, 8);
        clean.fill(230);
        EXPECT_TRUE(run.out.samePixels(clean)) << split[0];
    }
}

TEST(Vora2Bands, MarginsOfASingleBandStayAsScanned)
{
    // Threshold and least deviation 0: every pixel inside the margins whose neighbourhood
    // passes the dominance test takes its median.
    Block b;
    b.photo[0] = {400, 0, 1, 4, 0, 255, 0, 255, 255, 25, 0};
    const std::vector<uint8_t> params = b.file();
    const Image img = Scene(30, 30, 8);
    const BandRun run = RunBands(img, {30}, 0, 0x3000, 400, params);
    ASSERT_EQ(run.status, 0);
    // The only band is also the last, so it must deliver all 30 rows, the unprocessed margins
    // included.
    ASSERT_EQ(run.rows, std::vector<UInt32>{30});
    // Upward and leftward scope 4 (the far probe), downward and rightward 2.
    bool inner = false;
    for (UInt32 y = 0; y < 30; ++y)
        for (UInt32 x = 0; x < 30; ++x) {
            // Leaves rows and columns 4 to 27 for processing: 4 pixels are lost at the top and
            // left, and 2 at the bottom and right (30 - 2 = 28).
            const bool margin = y < 4 || y >= 28 || x < 4 || x >= 28;
            if (margin)
                EXPECT_EQ(run.out.level(x, y, 0), img.level(x, y, 0)) << x << "," << y;
            else
                inner = inner || run.out.level(x, y, 0) != img.level(x, y, 0);
        }
    // One changed pixel is enough, since a processed pixel may already equal its median. The check
    // shows that the margins did not stay unchanged merely because the filter was idle.
    EXPECT_TRUE(inner);
}

TEST(Vora2Bands, ShortFirstBandAndNarrowImage)
{
    const std::vector<uint8_t> params = ThreeModes().file();
    // A first band shorter than the downward scope gives no rows; they come with the next.
    const Image img = Scene(20, 12, 8);
    const BandRun run = RunBands(img, {1, 11}, 0, 0x3000, 400, params);
    ASSERT_EQ(run.status, 0);
    // The second band brings 11 rows but returns 12: it also delivers the row held back from the
    // first, and as the last band it holds nothing back itself.
    EXPECT_EQ(run.rows, (std::vector<UInt32>{0, 12}));
    // Narrower than leftward + rightward scope + 1 (photo 3 + 2 + 1, text 2 + 2 + 1): nothing is processed.
    const Image narrow = Scene(4, 20, 24);
    // The width of 4 is below the 6 columns photo needs and the 5 text needs. The rows must still
    // arrive in the output, unchanged.
    for (UInt16 type : {UInt16(0x3000), UInt16(0x1000)}) {
        const BandRun n = RunBands(narrow, {3}, 0, type, 400, params);
        ASSERT_EQ(n.status, 0);
        EXPECT_TRUE(n.out.samePixels(narrow));
    }
}

TEST(Vora2Bands, NullDestinationGivesTheGeometryOnly)
{
    const std::vector<uint8_t> params = ThreeModes().file();
    const Image img = Scene(30, 30, 8);
    for (UInt16 type : {UInt16(0x3000), UInt16(0x1000), UInt16(0x2000)}) {
        UInt32 done = 0;
        // The three bands add up to 30 rows and start at rows 0, 7 and 16. Each is probed first
        // and then run for real, so a probe of the second or third band must leave the running job
        // usable.
        for (UInt32 lines : {7u, 9u, 14u}) {
            tagVORA2_IMAGE_INFO src{30, img.bytesPerLine, lines, 0, kTopFromLibrary, 400, 400, 8,
                                    UInt16((done == 0 ? kFirstBand : 0) |
                                           (done + lines == 30 ? kLastBand : 0))};
            tagVORA2_IMAGE_INFO probe{}, real{};
            // The probe gets its own copy, so the check below can tell whether the call wrote to
            // the source record, and the real call starts from an untouched one.
            tagVORA2_IMAGE_INFO probeSrc = src;
            ASSERT_EQ(Vora2Execute(&probe, nullptr, &probeSrc, img.at(0, done), 0, SInt16(type),
                                   kProduct.data(), params.data(), UInt32(params.size())),
                      0);
            EXPECT_EQ(probeSrc.top, kTopFromLibrary);
            // Six spare rows, because a band can return rows held back from the one before it in
            // addition to its own.
            std::vector<uint8_t> out(size_t(lines + 6) * img.bytesPerLine);
            ASSERT_EQ(Vora2Execute(&real, out.data(), &src, img.at(0, done), 0, SInt16(type),
                                   kProduct.data(), params.data(), UInt32(params.size())),
                      0);
            // Both records start zeroed, so a field that neither call sets compares equal and any
            // other difference in the geometry shows.
            EXPECT_EQ(std::memcmp(&probe, &real, sizeof probe), 0) << type << " " << done;
            // The real call, unlike the probe, writes the starting row of the band into the source
            // record.
            EXPECT_EQ(src.top, done);
            done += lines;
        }
    }
}

TEST(Vora2Bands, BandsOutOfOrderAreRefused)
{
    const std::vector<uint8_t> params = ThreeModes().file();
    const Image img = Scene(30, 30, 8);
    std::vector<uint8_t> out(size_t(30 + 6) * img.bytesPerLine);
    // Sends ten rows with the given flags, stride and type. The pixels are the same at every call,
    // as only the answers are tested here.
    auto band = [&](UInt16 flags, UInt32 bpl, UInt16 type) {
        tagVORA2_IMAGE_INFO src{30, bpl, 10, 0, kTopFromLibrary, 400, 400, 8, flags}, dst{};
        return Vora2Execute(&dst, out.data(), &src, img.data.data(), 0, SInt16(type),
                            kProduct.data(), params.data(), UInt32(params.size()));
    };
    for (UInt16 type : {UInt16(0x3000), UInt16(0x1000), UInt16(0x2000)}) {
        // A one-band job closes itself; a band that is not a first one then has no job.
        ASSERT_EQ(band(kFirstBand | kLastBand, img.bytesPerLine, type), 0);
        EXPECT_EQ(band(0, img.bytesPerLine, type), kVora2WrongState);
        // A cancelled job cannot go on.
        ASSERT_EQ(band(kFirstBand, img.bytesPerLine, type), 0);
        EXPECT_EQ(Vora2Cancel(), 0);
        EXPECT_EQ(band(kLastBand, img.bytesPerLine, type), kVora2WrongState);
        // A first band without a destination loads new parameters: the job is over.
        ASSERT_EQ(band(kFirstBand, img.bytesPerLine, 0x2000), 0);
        tagVORA2_IMAGE_INFO probe{30, img.bytesPerLine, 10, 0, kTopFromLibrary, 400, 400, 8,
                                  kFirstBand}, geometry{};
        // The open job is a copy job while the probe names the type of the loop, so the job must
        // end whether or not the two types agree.
        ASSERT_EQ(Vora2Execute(&geometry, nullptr, &probe, img.data.data(), 0, SInt16(type),
                               kProduct.data(), params.data(), UInt32(params.size())),
                  0);
        EXPECT_EQ(band(0, img.bytesPerLine, type), kVora2WrongState);
        // The row stride of a job stays; a band with another one is refused.
        ASSERT_EQ(band(kFirstBand, img.bytesPerLine, type), 0);
        EXPECT_EQ(band(0, img.bytesPerLine - 1, type), kVora2Inconsistent);
        EXPECT_EQ(Vora2Cancel(), 0);
    }
}

TEST(Vora2Bands, BandRecordsAreValidated)
{
    const std::vector<uint8_t> params = ThreeModes().file();
    const Image img = Scene(10, 10, 8);
    std::vector<uint8_t> out(size_t(16) * img.bytesPerLine);
    // A valid record for a job of one band; each case below starts from it and spoils it in one
    // respect.
    const tagVORA2_IMAGE_INFO good{10, img.bytesPerLine, 10, 0, kTopFromLibrary, 400, 400, 8, 3};
    // The expected code also fixes which check answers first: 24 bits is a valid pixel size, but
    // 10 such pixels need 30 bytes, so the stride is reported. Likewise 300 dpi in both directions
    // is consistent and fails only because the parameters hold entries for 400.
    struct Case {
        void (*spoil)(tagVORA2_IMAGE_INFO&);
        int expected;
    } cases[] = {
        {[](tagVORA2_IMAGE_INFO& i) { i.width = 0; }, kVora2Width},
        {[](tagVORA2_IMAGE_INFO& i) { i.bytesPerLine = 9; }, kVora2BytesPerLine},
        {[](tagVORA2_IMAGE_INFO& i) { i.bitsPerPixel = 24; }, kVora2BytesPerLine},
        {[](tagVORA2_IMAGE_INFO& i) { i.lines = 0; }, kVora2Lines},
        {[](tagVORA2_IMAGE_INFO& i) { i.left = 1; }, kVora2Left},
        {[](tagVORA2_IMAGE_INFO& i) { i.top = 0; }, kVora2Top},
        {[](tagVORA2_IMAGE_INFO& i) { i.yResolution = 800; }, kVora2Resolutions},
        {[](tagVORA2_IMAGE_INFO& i) { i.bitsPerPixel = 1; }, kVora2PixelSize},
        {[](tagVORA2_IMAGE_INFO& i) { i.bitsPerPixel = 12; }, kVora2PixelSize},
        {[](tagVORA2_IMAGE_INFO& i) { i.bandFlags = 4; }, kVora2BandFlags},
        {[](tagVORA2_IMAGE_INFO& i) { i.xResolution = i.yResolution = 300; }, kVora2NoResolution},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one spoiled field from reaching the next.
        tagVORA2_IMAGE_INFO src = good, dst{};
        c.spoil(src);
        EXPECT_EQ(Vora2Execute(&dst, out.data(), &src, img.data.data(), 0, 0x3000,
                               kProduct.data(), params.data(), UInt32(params.size())),
                  c.expected);
    }
    tagVORA2_IMAGE_INFO src = good, dst{};
    // Restores the source record before every call, as a call may write its starting row into it.
    auto call = [&](UInt16 level, SInt16 type, const void* data, UInt32 size) {
        src = good;
        return Vora2Execute(&dst, out.data(), &src, img.data.data(), level, type,
                            kProduct.data(), data, size);
    };
    EXPECT_EQ(call(3, 0x3000, params.data(), UInt32(params.size())), kVora2Level);
    EXPECT_EQ(call(0, 0x4000, params.data(), UInt32(params.size())), kVora2DocumentType);
    EXPECT_EQ(call(0, 0x3000, nullptr, 100), 208);
    EXPECT_EQ(Vora2Execute(&dst, out.data(), &src, nullptr, 0, 0x3000, kProduct.data(),
                           params.data(), UInt32(params.size())),
              kVora2NullPointer);
    // The record for the output geometry is required even though the output buffer may be null,
    // which asks for the geometry only.
    EXPECT_EQ(Vora2Execute(nullptr, out.data(), &src, img.data.data(), 0, 0x3000,
                           kProduct.data(), params.data(), UInt32(params.size())),
              kVora2NullPointer);
}

TEST(Vora2Bands, CrossOfARadiusBelowOneStaysInsideTheImage)
{
    // Specks in every row and column next to the edges, in bands of one and two rows: the
    // cross reaches one pixel out, so the outermost ring stays and no write leaves the
    // destination (the driver's buffers are sized exactly; the sanitizer sees any overrun).
    Block b;
    // The 5 near the end, where the other tests have 25, shrinks the neighbourhood to the pixel
    // and its four direct neighbours.
    b.photo[0] = {400, 0, 0, 0, 0, 255, 0, 255, 255, 5, 0};
    b.text[0] = {400, 0, 5, {40, 40, 20, 0}, {40, 40, 20, 0}};
    const std::vector<uint8_t> params = b.file();
    for (UInt32 bits : {8u, 16u, 24u, 48u})
        for (UInt16 type : {UInt16(0x3000), UInt16(0x1000)})
            for (const std::vector<UInt32>& split : {std::vector<UInt32>{1}, {2}, {9}}) {
                Image img(9, 9, bits, 0);
                img.fill(200);
                // A dark ring along all four edges; the corners are set twice, which does no harm.
                // Its pixels lack a neighbour on at least one side, so they must stay at 10.
                for (UInt32 i = 0; i < 9; ++i) {
                    img.set(i, 0, 10);
                    img.set(0, i, 10);
                    img.set(i, 8, 10);
                    img.set(8, i, 10);
                }
                // The one speck that can be repaired: its cross holds 10 and four times 200, so
                // the median is 200.
                img.set(4, 4, 10);
                const BandRun run = RunBands(img, split, 0, type, 400, params);
                ASSERT_EQ(run.status, 0) << bits << " " << type;
                for (UInt32 i = 0; i < 9; ++i) {
                    EXPECT_EQ(run.out.level(i, 0, 0), 10);
                    EXPECT_EQ(run.out.level(0, i, 0), 10);
                    EXPECT_EQ(run.out.level(i, 8, 0), 10);
                    EXPECT_EQ(run.out.level(8, i, 0), 10);
                }
                // Shows that the filter did run; with bands of one row, the rows above and below
                // the speck arrive in other bands than its own.
                EXPECT_EQ(run.out.level(4, 4, 0), 200) << bits << " " << type << split[0];
            }
}
