// The film image on its own: the live preview's tables, what it keeps and what makes it measure
// again, its deferral while hidden, the rectangle and the film bases it measures, 8-bit data,
// the flattened stream with its film part, the film scan shared by all film images, and copies.
#include "ImageObjectSupport.h"

#include "framework/engine/tests/FrameworkResources.h"
#include "framework/film/CFImage.h"
#include "platform/core/MacErrors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using objecttest::ImageObjectTest;

// The pointer is there only to make the call run during static initialisation, before the tests
// start; gtest owns the environment and deletes it itself.
const auto* const sResources = ::testing::AddGlobalTestEnvironment(new FrameworkResources);

constexpr SInt16 kWidth = 64, kHeight = 48;
// One entry for each 16-bit level. Three tables lie end to end in one vector, so channel c starts
// at c * kEntries: 0, 65536 and 131072.
constexpr UInt32 kEntries = 65536;

// A colour negative's levels: the orange base's transmittance times a density that rises to the
// right, a clear band of bare base on the left. Positive film: the same without the base.
UInt32 NegativeLevel(UInt32 x, UInt32 y, UInt32 c)
{
    // The clear band has density 0.1, so its red level is 60000 * 0.80 * 10^-0.1 = 38127; green
    // comes to about 24780 and blue to about 13340. The film base tests choose their numbers
    // against these.
    static constexpr double kBase[3] = {0.80, 0.52, 0.28};
    // The density also grows with y, from 0.6 to nearly 1.0 of the slope, so rows differ as well
    // as columns. A changed rectangle then measures something else, and a copy taken at the wrong
    // row shows.
    const double density = x < 6 ? 0.1 : 0.1 + 1.6 * (double(x) / kWidth) * (0.6 + 0.4 * double(y) / kHeight);
    return UInt32(60000.0 * kBase[c] * std::pow(10.0, -density));
}
UInt32 PositiveLevel(UInt32 x, UInt32 y, UInt32)
{
    // The channel is ignored, so the picture is neutral. Light rises to the right: about 208 at
    // the left of the last row, about 59000 at the right of the first.
    return UInt32(62000.0 * std::pow(10.0, -2.5 * (1.0 - double(x) / kWidth) * (0.5 + 0.5 * double(y) / kHeight)));
}

// A usable record of the film preview: unit front-end gains, a digital gain of `digital`.
tagsAgData Record(UInt16 digital)
{
    // Zeroed first because records are compared byte by byte; words not set below have to be equal
    // in any two records.
    tagsAgData r{};
    r.words[0] = 4096;
    r.words[1] = 8192;
    for (int c = 0; c < 3; ++c) {
        r.words[kAgAnalogGainR + c] = digital;
        r.words[kAgExposureGainR + c] = 4096;
    }
    return r;
}

bool Same(const tagsAgData& a, const tagsAgData& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool Same(const Rect& a, const Rect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// Holds a known shared film scan for each test. The scan belongs to the class and not to an image,
// so a test that changes it changes it for every film image alive.
class FilmImageTest : public ImageObjectTest {
protected:
    void SetUp() override
    {
        ImageObjectTest::SetUp();
        // The first film image starts the shared film scan afresh: one is kept through the test
        // so that the film scan set here stays.
        m_keeper = Negative();
        // A gain unlike the 4096 and 7000 of the other records used here, so that a comparison
        // tells which record is in place.
        m_record = Record(5532);
        CFImage::SetFilmScanInfo(600, 600, 8, &m_record);
    }
    void TearDown() override
    {
        // With the last film image gone, the keeper of the next SetUp is a first image again and
        // no film scan carries over from one test to the next.
        m_keeper.reset();
        ImageObjectTest::TearDown();
    }

    // A visible film image of `bits` whose raw data is f(x, y, c), with the film bases given.
    template <class F>
    static std::unique_ptr<CFImage> MakeFilm(bool negative, long bits, F f, UInt32 base1 = 0, UInt32 base2 = 0,
                                             UInt32 base3 = 0, SInt16 width = kWidth, SInt16 height = kHeight)
    {
        auto image = std::make_unique<CFImage>(negative, Rect{0, 0, height, width}, 300, bits, 3, 0, kImageFilm,
                                               base1, base2, base3, 0);
        image->ConvertColor(bits == 16 ? kColorModeColor48 : kColorModeColor24, false);
        // The band's format must go with `bits`: SetRawData gets a row range and bare bytes,
        // nothing that would tell it the width of a sample.
        imagetest::Band band(bits == 16 ? kPixelRGB48 : kPixelRGB24, UInt32(width), UInt32(height));
        band.Fill(f);
        image->SetRawData(0, height, band.bytes.data());
        return image;
    }
    static std::unique_ptr<CFImage> Negative(long bits = 16) { return MakeFilm(true, bits, NegativeLevel); }

    // Starts from zeros, so an image that has measured nothing compares equal to an empty record;
    // the hidden image test relies on this.
    static tagsAgData AgOf(const CFImage& image)
    {
        tagsAgData r{};
        image.GetAGData(r);
        return r;
    }
    // Copies the image's three tables into one vector laid out like the caller's tables of
    // LivePreview. Asking is not passive: on a hidden image it sets off the preview that was put
    // off.
    static std::vector<UInt16> FirstGammaOf(CFImage& image)
    {
        unsigned short *r = nullptr, *g = nullptr, *b = nullptr;
        image.GetFirstGamma(&r, &g, &b);
        std::vector<UInt16> tables;
        for (const unsigned short* t : {r, g, b})
            tables.insert(tables.end(), t, t + kEntries);
        return tables;
    }

    std::unique_ptr<CFImage> m_keeper;
    tagsAgData m_record{};
};

TEST_F(FilmImageTest, LivePreviewGivesTheFirstGammaAndTheCallersTables)
{
    // A negative comes out inverted in every table, positive film upright; the record the
    // preview measured with gets the gains the final scan needs.
    for (const bool negative : {true, false}) {
        SCOPED_TRACE(negative ? "negative" : "positive");
        auto film = negative ? Negative() : MakeFilm(false, 16, PositiveLevel);
        // Filled with one value so that a table left unwritten fails: the comparisons below are
        // strict, and equal entries satisfy neither direction.
        std::vector<UInt16> tables(3 * kEntries, 0xABCD);
        // An empty rectangle stands for the whole image; the rectangle read back at the end of the
        // loop is the full 48 x 64.
        ASSERT_EQ(film->LivePreview(Rect{0, 0, 0, 0}, tables.data()), 0);
        const auto first = FirstGammaOf(*film);
        for (int c = 0; c < 3; ++c) {
            // Two levels well apart within each channel's table: for c = 1 the entries are 65536 +
            // 1500 = 67036 and 65536 + 12000 = 77536.
            const size_t dark = c * kEntries + 1500, light = c * kEntries + 12000;
            if (negative) {
                EXPECT_GT(first[dark], first[light]) << c;
                EXPECT_GT(tables[dark], tables[light]) << c;
            } else {
                EXPECT_LT(first[dark], first[light]) << c;
                EXPECT_LT(tables[dark], tables[light]) << c;
            }
        }
        EXPECT_FALSE(Same(AgOf(*film), m_record));
        EXPECT_TRUE(Same(film->GetLivePreviewRect(), Rect{0, 0, kHeight, kWidth}));
    }
}

TEST_F(FilmImageTest, LivePreviewMeasuresAgainOnlyWhenItsInputsChange)
{
    // After a first preview the shared record changes; a second call that measures again starts
    // from it and so leaves another record than the first.
    const Rect rect{4, 4, 40, 56};
    // Each case makes one change between two previews. The ratio counts only with the gain off, so
    // changing it with the gain on must not cause a new measurement, while asking for tables does
    // so even with the same rectangle.
    const struct {
        const char* what;
        UInt8 agMode;
        void (*change)(CFImage&);
        Rect second;
        bool tables;
        bool measuresAgain;
    } cases[] = {
        {"the same call", 1, nullptr, rect, false, false},
        {"another rectangle", 1, nullptr, Rect{0, 8, 40, 56}, false, true},
        {"the caller wants tables", 1, nullptr, rect, true, true},
        {"gain on, another ratio", 1, [](CFImage& f) { f.SetMERatio(150); }, rect, false, false},
        {"gain off, another ratio", 0, [](CFImage& f) { f.SetMERatio(150); }, rect, false, true},
        {"negative flag changed", 1, [](CFImage& f) { f.SetIsNegativeFilm(false); }, rect, false, true},
        {"tables set from outside", 1, [](CFImage& f) { f.SetFirstGamma(nullptr); }, rect, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before left the 4096 record in the class; without this the first and second
        // preview would start from the same record and a new measurement could go unseen.
        CFImage::SetFilmScanInfo(600, 600, 8, &m_record);
        auto film = Negative();
        film->SetAGMode(c.agMode);
        ASSERT_EQ(film->LivePreview(rect, false, nullptr, true), 0);
        const tagsAgData first = AgOf(*film);
        const tagsAgData other = Record(4096);
        CFImage::SetFilmScanInfo(600, 600, 8, &other);
        if (c.change)
            c.change(*film);
        // The vector stays empty when no tables are wanted, and a null pointer is passed then: a
        // pointer alone is enough to make the preview measure again.
        std::vector<UInt16> tables(c.tables ? 3 * kEntries : 0);
        ASSERT_EQ(film->LivePreview(c.second, false, c.tables ? tables.data() : nullptr, true), 0);
        EXPECT_EQ(!Same(AgOf(*film), first), c.measuresAgain);
    }
}

TEST_F(FilmImageTest, ManualRatioIsClampedToWhatTheLibraryTakes)
{
    // With the gain off the ratio is held to 1 to 255: 0 and -5 become 1, 70 stays, 1000 becomes
    // 255. With the gain on the ratio set is left aside and 100 is used.
    const struct {
        UInt8 agMode;
        long ratio;
        UInt32 used;
    } cases[] = {{0, 0, 1}, {0, -5, 1}, {0, 70, 70}, {0, 1000, 255}, {1, 1000, 100}};
    for (const auto& c : cases) {
        auto film = Negative();
        film->SetAGMode(c.agMode);
        film->SetMERatio(c.ratio);
        EXPECT_EQ(film->LivePreview(Rect{0, 0, 0, 0}, false, nullptr, true), 0) << c.ratio;
        EXPECT_EQ(film->GetLivePreviewRatio(), c.used) << c.ratio;
    }
}

TEST_F(FilmImageTest, HiddenImageMeasuresWhenShownOrWhenItsTablesAreAskedFor)
{
    const Rect rect{2, 2, 30, 40};
    // Showing the image or asking for its tables makes up for the preview put off. Tables set from
    // outside cancel it, so showing the image afterwards measures nothing.
    const struct {
        const char* what;
        void (*then)(CFImage&);
        bool measured;
    } cases[] = {
        {"shown", [](CFImage& f) { f.SetVisible(1); }, true},
        {"tables asked for", [](CFImage& f) { (void)FirstGammaOf(f); }, true},
        {"tables set from outside", [](CFImage& f) { f.SetFirstGamma(nullptr); f.SetVisible(1); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto film = Negative();
        film->SetVisible(0);
        // The last argument is the force flag. Unforced on a hidden image the call still returns
        // 0, so success does not mean that anything was measured.
        ASSERT_EQ(film->LivePreview(rect, false, nullptr, false), 0);
        EXPECT_TRUE(Same(AgOf(*film), tagsAgData{})) << "nothing measured yet";
        c.then(*film);
        EXPECT_EQ(!Same(AgOf(*film), tagsAgData{}), c.measured);
        EXPECT_EQ(Same(film->GetLivePreviewRect(), rect), c.measured);
    }
    // Forced, a hidden image measures at once and stays hidden.
    auto film = Negative();
    film->SetVisible(0);
    // The short form of the call forces the measurement, unlike the call with a false last
    // argument above.
    ASSERT_EQ(film->LivePreview(rect, nullptr), 0);
    EXPECT_TRUE(Same(film->GetLivePreviewRect(), rect));
    EXPECT_FALSE(film->IsVisible());
}

TEST_F(FilmImageTest, RectangleIsClippedToTheImageAndOneOutsideIsRefused)
{
    auto film = Negative();
    // The top goes from -10 to 0 and the right edge from 500 to 64; the edges already inside, left
    // 20 and bottom 30, stay.
    EXPECT_EQ(film->LivePreview(Rect{-10, 20, 30, 500}, nullptr), 0);
    EXPECT_TRUE(Same(film->GetLivePreviewRect(), Rect{0, 20, 30, kWidth}));
    const tagsAgData kept = AgOf(*film);
    EXPECT_EQ(film->LivePreview(Rect{100, 100, 120, 120}, nullptr), paramErr);
    EXPECT_TRUE(Same(AgOf(*film), kept)) << "a refused rectangle changes nothing";
}

TEST_F(FilmImageTest, FilmBasesCountOnlyOverTheWholeImage)
{
    // Bases a little above the clear band's levels: over the whole frame they take the place of
    // the measured maximum, over a part of it they are not passed.
    auto measuredOnly = Negative();
    // 42000, 27000 and 14500 against measured maxima of about 38127, 24780 and 13340: near enough
    // to be plausible bases, far enough to change the tables.
    auto withBases = MakeFilm(true, 16, NegativeLevel, 42000, 27000, 14500);
    const auto tablesOf = [](CFImage& film, const Rect& rect) {
        std::vector<UInt16> tables(3 * kEntries);
        EXPECT_EQ(film.LivePreview(rect, tables.data()), 0);
        return tables;
    };
    // The part still starts at the left edge and so takes in the clear band. Equal tables
    // therefore come from the bases being left out, not from a different maximum.
    const Rect whole{0, 0, 0, 0}, part{0, 0, 40, 60};
    EXPECT_NE(tablesOf(*measuredOnly, whole), tablesOf(*withBases, whole));
    EXPECT_EQ(tablesOf(*measuredOnly, part), tablesOf(*withBases, part));
}

TEST_F(FilmImageTest, EightBitDataIsWidenedBeforeItIsMeasured)
{
    const auto eight = [](UInt32 x, UInt32 y, UInt32 c) { return NegativeLevel(x, y, c) >> 8; };
    // Times 257 repeats the byte in both halves of the word, so 255 becomes 65535. The red clear
    // band is 38127 >> 8 = 148, widened to 38036. Both images then hold the same levels and must
    // give identical tables.
    const auto sixteen = [&](UInt32 x, UInt32 y, UInt32 c) { return eight(x, y, c) * 257; };
    auto narrow = MakeFilm(true, 8, eight);
    auto wide = MakeFilm(true, 16, sixteen);
    std::vector<UInt16> fromNarrow(3 * kEntries), fromWide(3 * kEntries);
    ASSERT_EQ(narrow->LivePreview(Rect{0, 0, 0, 0}, fromNarrow.data()), 0);
    ASSERT_EQ(wide->LivePreview(Rect{0, 0, 0, 0}, fromWide.data()), 0);
    EXPECT_EQ(fromNarrow, fromWide);
    EXPECT_TRUE(Same(AgOf(*narrow), AgOf(*wide)));
}

// Reading a stream back creates the image through the class registry, which is therefore emptied
// and given the film class alone, then emptied again so that later tests find no registration.
class FilmFlattenTest : public FilmImageTest {
protected:
    void SetUp() override
    {
        FilmImageTest::SetUp();
        CImage::ClearRegistry();
        CImage::Register(kFilmImageClassId, CFImage::CreateImage);
    }
    void TearDown() override
    {
        CImage::ClearRegistry();
        FilmImageTest::TearDown();
    }
    // Every setting differs from what a new image has, so one lost in the stream shows. The gain
    // is off because the ratio of 130 would not be used otherwise.
    std::unique_ptr<CFImage> SettingsFilm()
    {
        auto film = MakeFilm(true, 16, NegativeLevel, 41000, 26000, 14000);
        film->SetAGMode(0);
        film->SetMERatio(130);
        EXPECT_EQ(film->LivePreview(Rect{3, 5, 40, 50}, nullptr), 0);
        return film;
    }
    static std::vector<unsigned char> FlattenOf(CFImage& film)
    {
        // Called with null, Flatten only returns the size needed; the second call writes the
        // stream and returns 0.
        std::vector<unsigned char> stream(film.Flatten(nullptr));
        EXPECT_EQ(film.Flatten(stream.data()), 0u);
        return stream;
    }
};

TEST_F(FilmFlattenTest, FilmPartFollowsTheImageAndComesBack)
{
    auto film = SettingsFilm();
    const tagsAgData measured = AgOf(*film);
    auto stream = FlattenOf(*film);
    // The qualified call runs the base class version, which leaves the film part out; its size is
    // thus the offset at which the film part starts.
    const UInt32 imageSize = film->CImage::Flatten(nullptr);
    ASSERT_EQ(stream.size(), imageSize + kFilmTailSize);
    EXPECT_EQ(std::string(stream.begin(), stream.begin() + 4), "FImg");
    const unsigned char* tail = stream.data() + imageSize;
    EXPECT_EQ(std::vector<unsigned char>(tail, tail + 5), (std::vector<unsigned char>{0, 6, 0, 0, 1}));

    // The film scan's record is read back into the class.
    const tagsAgData other = Record(4096);
    // Replaces the shared record after the stream was written, so that finding m_record again
    // proves it came out of the stream.
    CFImage::SetFilmScanInfo(600, 600, 8, &other);
    std::unique_ptr<CImage> back(CImage::UnflattenImage(stream.data(), UInt32(stream.size())));
    auto* read = dynamic_cast<CFImage*>(back.get());
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->IsNegativeFilm());
    EXPECT_EQ(read->GetAGMode(), 0);
    EXPECT_EQ(read->GetMERatio(), 130);
    EXPECT_EQ(read->GetLivePreviewRatio(), 130u);
    EXPECT_TRUE(Same(read->GetLivePreviewRect(), Rect{3, 5, 40, 50}));
    UInt32 b1 = 0, b2 = 0, b3 = 0;
    read->GetNegaBase(b1, b2, b3);
    EXPECT_EQ(b1, 41000u);
    EXPECT_EQ(b2, 26000u);
    EXPECT_EQ(b3, 14000u);
    tagsAgData shared{};
    CFImage::GetUploadAGData(shared);
    EXPECT_TRUE(Same(shared, m_record));
    EXPECT_FALSE(Same(shared, measured)) << "the image's own record is not part of the stream";
    EXPECT_EQ(read->GetWidth(), kWidth);
    std::vector<UInt8> raw(read->GetRawDataSize(0, 0)), original(film->GetRawDataSize(0, 0));
    read->GetRawData(raw.data(), 0, 0, 0, 0);
    film->GetRawData(original.data(), 0, 0, 0, 0);
    EXPECT_EQ(raw, original);
}

TEST_F(FilmFlattenTest, DamagedFilmStreamsAreRefused)
{
    auto film = SettingsFilm();
    const auto good = FlattenOf(*film);
    const size_t tail = good.size() - kFilmTailSize;
    // The patches are big-endian: 0 0 0 12 puts 12 in the header's bits, and 7F FF makes a bound
    // 32767, far more rows or columns than the stream has data for.
    const struct {
        const char* what;
        size_t offset;
        std::vector<unsigned char> bytes;
        size_t cut;  // bytes taken off the end
    } cases[] = {
        {"one byte short", 0, {}, 1},
        {"no film part", 0, {}, kFilmTailSize},
        {"another mark", tail, {0, 7, 0, 0}, 0},
        {"12 bits in the header", 16, {0, 0, 0, 12}, 0},
        {"bounds larger than the data", 12, {0x7F, 0xFF}, 0},
    };
    for (const auto& c : cases) {
        auto bad = good;
        // Each case starts from an untouched copy. A case without bytes copies nothing and damages
        // the stream only through the shorter length passed below.
        std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + long(c.offset));
        std::unique_ptr<CImage> back(CImage::UnflattenImage(bad.data(), UInt32(bad.size() - c.cut)));
        EXPECT_EQ(back, nullptr) << c.what;
    }
}

TEST_F(FilmImageTest, FirstFilmImageStartsTheFilmScanAfresh)
{
    const tagsAgData other = Record(7000);
    // The keeper has to go first, or `one` would be a second image and the count could not come
    // down to 0.
    m_keeper.reset();
    {
        auto one = Negative();
        CFImage::SetFilmScanInfo(1200, 2400, 16, &other);
        auto two = Negative();
        EXPECT_EQ(CFImage::GetLiveImageCount(), 2);
        EXPECT_EQ(CFImage::GetScanResolutionX(), 1200u) << "a second image keeps the film scan";
        EXPECT_EQ(CFImage::GetScanResolutionY(), 2400u);
        EXPECT_EQ(CFImage::GetScanBits(), 16u);
    }
    EXPECT_EQ(CFImage::GetLiveImageCount(), 0);
    auto fresh = Negative();
    // 600, 600 and 8 can only come from the new start, since the scan was last set to 1200, 2400
    // and 16; the record is emptied along with them.
    EXPECT_EQ(CFImage::GetScanResolutionX(), 600u);
    EXPECT_EQ(CFImage::GetScanResolutionY(), 600u);
    EXPECT_EQ(CFImage::GetScanBits(), 8u);
    tagsAgData shared{};
    CFImage::GetUploadAGData(shared);
    EXPECT_TRUE(Same(shared, tagsAgData{}));
}

TEST_F(FilmImageTest, CopyTakesThePartAndTheFilmState)
{
    auto film = MakeFilm(true, 16, NegativeLevel, 41000, 26000, 14000);
    film->SetMERatio(80);
    ASSERT_EQ(film->LivePreview(Rect{0, 0, 0, 0}, nullptr), 0);
    // The sides are top 3, left 2, bottom 20, right 10, which gives 10 - 2 = 8 columns and 20 - 3
    // = 17 rows. The caller owns the copy.
    std::unique_ptr<CFImage> copy(film->CopyImage(Rect{3, 2, 20, 10}));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetWidth(), 8);
    EXPECT_EQ(copy->GetHeight(), 17);
    EXPECT_TRUE(copy->IsNegativeFilm());
    EXPECT_EQ(copy->GetMERatio(), 80);
    EXPECT_TRUE(Same(AgOf(*copy), AgOf(*film)));
    UInt32 b1 = 0, b2 = 0, b3 = 0;
    copy->GetNegaBase(b1, b2, b3);
    EXPECT_EQ(b2, 26000u);
    std::vector<UInt8> raw(copy->GetRawDataSize(0, 0));
    copy->GetRawData(raw.data(), 0, 0, 0, 0);
    // Samples rows 0 to 16 in steps of 4, so the last row is included. Pixel (x, y) of the copy
    // must be (x + 2, y + 3) of the source.
    for (UInt32 y = 0; y < 17; y += 4)
        for (UInt32 x = 0; x < 8; x += 3)
            for (UInt32 c = 0; c < 3; ++c)
                EXPECT_EQ(imagetest::Packed(raw.data(), 8, 3, true, x, y, c), NegativeLevel(x + 2, y + 3, c));

    // Here too an empty rectangle means the whole image, whereas one wholly outside it gives null
    // and no copy.
    std::unique_ptr<CFImage> whole(film->CopyImage(Rect{0, 0, 0, 0}));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->GetWidth(), kWidth);
    EXPECT_EQ(film->CopyImage(Rect{100, 100, 120, 120}), nullptr);
}

} // namespace
