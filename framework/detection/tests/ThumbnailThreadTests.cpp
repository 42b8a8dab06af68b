// The film thumbnail thread on previews of the virtual film adapter's holders, searched in the
// worker thread with the installed frame-detection file: the broadcasts of a pass in order, one
// thumbnail per frame over the preview's pixels, the film type and negative flag told, the
// first-frame pass, the failures posted as message 1800, a cancel between frames and a second
// pass. Frames the search cannot be made to give (more than twelve, too small, past the border,
// unknown film types) come from the parameter file's debug path, which answers any preview with
// the frames the file lists.
#include "ThumbnailThreadFixture.h"

#include "framework/engine/tests/FrameworkResources.h"
#include "platform/powerplant/LWindow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace thumbtest;

const auto* const sResources = ::testing::AddGlobalTestEnvironment(new FrameworkResources);

bool Same(const Rect& a, const Rect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}
std::string Str(const Rect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

class ThumbnailPass : public ThumbnailThreadTest {
protected:
    void SetUp() override
    {
        ThumbnailThreadTest::SetUp();
        CThread::SetMainThreadID(0);
    }
    // The 'ThSz' and 'TmIm' pairs of the pass must follow its opening broadcasts.
    static std::string Expected(const std::string& opening, size_t frames)
    {
        std::string s = opening;
        for (size_t i = 0; i < frames; ++i)
            s += " ThSz TmIm";
        return s;
    }
};

// What each adapter film gives: the film type told, and the rotation of every thumbnail.
struct FilmCase {
    const char* film;
    bool negative;
    SInt32 filmType;
};

TEST_F(ThumbnailPass, EveryFrameOfTheAdapterHoldersBecomesAThumbnailOverThePreview)
{
    for (const FilmCase c : {FilmCase{"negative35", true, caps::kFormat35Full},
                             FilmCase{"slides", false, caps::kFormatMount},
                             FilmCase{"positive120", false, caps::kFormatBlowne60}}) {
        SCOPED_TRACE(c.film);
        m_listener.Clear();
        auto preview = AdapterPreview(c.film, c.negative);
        const auto scene = sim::BuiltInFilm(c.film);
        const auto& truth = scene->holder().frames;
        LWindow* progress = reinterpret_cast<LWindow*>(uintptr_t(0x1000));  // only passed on
        RunPass(WindowPass(preview.get(), progress));

        EXPECT_EQ(m_listener.Sequence(), Expected("TmPg TmFs TmCt", truth.size()));
        EXPECT_EQ(m_listener.heard.front().param, progress);
        EXPECT_EQ(m_listener.Of(kMsgThumbnailFilmType).at(0).value, c.filmType);
        EXPECT_EQ(m_listener.Of(kMsgThumbnailCount).at(0).value, SInt32(truth.size()));
        EXPECT_EQ(PostedFailure().second, -1) << "no failure";
        EXPECT_EQ(Scanner()->GetScanError(), 0);

        const auto sizes = m_listener.Of(kMsgThumbnailSize);
        const auto images = m_listener.Of(kMsgThumbnailImage);
        ASSERT_EQ(images.size(), truth.size());
        const UInt8* previewRaw = preview->GetRawImage();
        for (size_t i = 0; i < truth.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(images[i].info.index, i + 1);
            EXPECT_EQ(images[i].info.count, truth.size());
            EXPECT_EQ(images[i].info.made, 1);
            auto* film = dynamic_cast<CFImage*>(images[i].info.image);
            ASSERT_NE(film, nullptr);
            const Rect b = film->GetBounds();
            EXPECT_TRUE(Same(b, sizes[i].rect)) << Str(b) << " against " << Str(sizes[i].rect);
            // The frame the adapter put there, less the 2 pixels the selection leaves each edge.
            const caps::CapsRect t = framecases::PreviewRectOf(truth[i]);
            EXPECT_NEAR(b.left, t.left + 2, 5);
            EXPECT_NEAR(b.top, t.top + 2, 5);
            EXPECT_NEAR(b.right, t.right - 2, 5);
            EXPECT_NEAR(b.bottom, t.bottom - 2, 5);
            EXPECT_EQ(film->IsNegativeFilm(), c.negative);
            EXPECT_EQ(film->GetResolution(), 200);
            EXPECT_EQ(film->GetRawBPP(), 16u);
            EXPECT_EQ(film->GetRawSPP(), 3u);
            EXPECT_EQ(film->GetImageClass(), kImageFilm);
            EXPECT_EQ(film->GetColorMode(), kColorModeColor48);
            // Upright 35 mm frames and mounts turn by the scanner's film rotation; 6 x 6 does not.
            const bool upright = b.bottom - b.top >= b.right - b.left;
            EXPECT_EQ(film->GetRotate(), c.filmType == caps::kFormatBlowne60 ? 0 : (upright ? 3 : 0));
            // The thumbnail's pixels are the preview's own.
            EXPECT_EQ(film->GetRowBytes(), preview->GetRowBytes());
            EXPECT_EQ(film->GetRawImage(), previewRaw + size_t(b.top) * preview->GetRowBytes() + size_t(b.left) * 6);
            UInt32 base[3] = {};
            film->GetNegaBase(base[0], base[1], base[2]);
            if (c.negative) {  // the orange mask measured in the gaps
                EXPECT_GT(base[0], base[1]);
                EXPECT_GT(base[1], base[2]);
            }
        }
        // Between passes nothing is held.
        EXPECT_EQ(m_thread->GetThumbnailParam().image, nullptr);
    }
}

TEST_F(ThumbnailPass, TheSearchDecidesNegativeOrPositiveWhenAsked)
{
    // The positive strip marked negative: with the film type detected, 'TmFt' says positive and
    // every frame follows the first; without, the frames keep the preview's marking.
    auto preview = AdapterPreview("positive35", true);
    SThumbnailParam p = WindowPass(preview.get());
    p.detectFilmType = 1;
    RunPass(p);
    EXPECT_EQ(m_listener.Sequence(), Expected("TmFt TmCt", 12));
    EXPECT_EQ(m_listener.Of(kMsgThumbnailFilmNeg).at(0).value, 0);
    EXPECT_EQ(m_thread->GetNegative(), 0);
    for (const auto& t : m_listener.thumbnails)
        EXPECT_FALSE(t->IsNegativeFilm());

    m_listener.Clear();
    auto negative = AdapterPreview("negative35", false);
    p = WindowPass(negative.get());
    p.detectFilmType = 1;
    RunPass(p);
    EXPECT_EQ(m_listener.Of(kMsgThumbnailFilmNeg).at(0).value, 1);
    for (const auto& t : m_listener.thumbnails)
        EXPECT_TRUE(t->IsNegativeFilm());

    // A preview that is not a film image gives negative frames.
    m_listener.Clear();
    const SInt16 w = SInt16(preview->GetWidth()), h = SInt16(preview->GetHeight());
    CImage plain(Rect{0, 0, h, w}, 200, 16, 3, 0, kImageFilm, 0);
    std::vector<UInt8> raw(size_t(preview->GetRowBytes()) * size_t(h));
    ASSERT_EQ(preview->GetRawData(raw.data(), 0, 0, 0, 0), UInt32(h));
    ASSERT_EQ(plain.SetRawData(0, h, raw.data()), noErr);
    RunPass(WindowPass(&plain));
    ASSERT_EQ(m_listener.thumbnails.size(), 12u);
    for (const auto& t : m_listener.thumbnails)
        EXPECT_TRUE(t->IsNegativeFilm());
}

TEST_F(ThumbnailPass, AFirstFramePassMakesNoThumbnailAndStaysSilent)
{
    auto preview = AdapterPreview("negative35", true);
    SThumbnailParam p;
    p.image = preview.get();
    p.firstFrameOnly = 1;
    p.progress = reinterpret_cast<LWindow*>(uintptr_t(0x1000));
    RunPass(p);
    EXPECT_EQ(m_listener.Sequence(), "TmPg TmFs CpFs");
    const SCapsResult first = m_listener.Of(kMsgThumbnailFirst).at(0).first;
    // Without the selection the frame is the search's own, a little larger than the scan area.
    const caps::CapsRect t = framecases::PreviewRectOf(sim::BuiltInFilm("negative35")->holder().frames[0]);
    EXPECT_NEAR(double(first.rect.left), t.left, 5);
    EXPECT_NEAR(double(first.rect.bottom), t.bottom, 5);
    EXPECT_EQ(first.negative, 1);
    EXPECT_EQ(first.rotation, 3);
    EXPECT_TRUE(m_listener.thumbnails.empty());

    m_listener.Clear();
    p.detectFilmType = 1;
    p.progress = nullptr;
    RunPass(p);
    EXPECT_EQ(m_listener.Sequence(), "TmFt");

    // Nothing found: nothing said, nothing posted, no scan error.
    m_listener.Clear();
    auto empty = AdapterPreview("empty35", true);
    p.image = empty.get();
    RunPass(p);
    EXPECT_EQ(m_listener.Sequence(), "");
    EXPECT_EQ(PostedFailure().second, -1);
    EXPECT_EQ(Scanner()->GetScanError(), 0);
}

TEST_F(ThumbnailPass, NoUsableFrameIsPostedAndReachesThePreviewAsACancel)
{
    // The strip holder without film (no frame) and an empty adapter (no holder: status 225).
    for (const char* film : {"empty35", "noholder"}) {
        SCOPED_TRACE(film);
        m_listener.Clear();
        m_sender->RemoveMessage(-1, true);
        Scanner()->ClearScanError();
        auto preview = AdapterPreview(film, true);
        SThumbnailParam p = WindowPass(preview.get(), reinterpret_cast<LWindow*>(uintptr_t(0x1000)));
        p.selectArea = 0;
        RunPass(p);
        EXPECT_EQ(m_listener.Sequence(), "") << "no 'TmPg', 'TmFs', nor 'TmAb'";
        EXPECT_EQ(PostedFailure(), (std::pair<SInt16, SInt32>{kNoFrameFound, 1}));
        EXPECT_EQ(Scanner()->GetScanError(), userCanceledErr);
    }
}

TEST_F(ThumbnailPass, FailuresArePostedWithTheWindowFlag)
{
    auto preview = AdapterPreview("negative35", true);
    struct Case {
        const char* what;
        const char* file;  // null: the file is missing
        UInt8 windowPass, selectArea;
        SInt16 code;
        SInt32 flag;
        bool aborted;
    };
    const std::string installed = InstalledFramesText();
    const std::string cutShort = installed.substr(0, installed.find("DebugRect.r"));
    const Case cases[] = {
        {"no parameter file, window pass", nullptr, 1, 0, fnfErr, 1, true},
        {"no parameter file, selecting", nullptr, 1, 1, fnfErr, 0, false},
        {"a file cut short, mode pass", cutShort.c_str(), 0, 0, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_listener.Clear();
        m_sender->RemoveMessage(-1, true);
        Scanner()->ClearScanError();
        std::filesystem::remove(DriverFolder() / "Velmora 5710K Frames.txt");
        if (c.file)
            WriteFramesFile(c.file);
        SThumbnailParam p = WindowPass(preview.get());
        p.windowPass = c.windowPass;
        p.selectArea = c.selectArea;
        RunPass(p);
        EXPECT_EQ(PostedFailure(), (std::pair<SInt16, SInt32>{c.code, c.flag}));
        EXPECT_EQ(m_listener.Sequence(), c.aborted ? "TmAb" : "");
        EXPECT_EQ(Scanner()->GetScanError(), c.code);
    }
}

TEST_F(ThumbnailPass, AFrameRecordIsKeptClippedOrDroppedAsItLies)
{
    // At 200 dpi the smallest frame is 48 x 200 / 300 = 32 pixels a side. Sizes are inclusive:
    // right - left + 1.
    WriteFramesFile(DebugFramesText({
        {10, 10, 40, 100, 9, caps::kNegativeFilm},      // 31 wide: dropped
        {-6, 120, 93, 260, 9, caps::kNegativeFilm},     // left of the preview: clipped, kept first
        {100, 120, 131, 151, 0, caps::kPositiveFilm},   // 32 x 32: kept
        {480, 1800, 600, 1950, caps::kFormatBlowne90, caps::kPositiveFilm},  // past right and bottom
        {600, 10, 700, 100, 0, 0},                      // wholly outside: dropped
        {200, 300, 399, 400, caps::kFormat35Full, 0},   // wider than high: no rotation
        {200, 500, 299, 600, caps::kFormatBlowne45, 0}, // a short 120 format: no rotation
        {10, 600, 100, 700, 0, 0},
        {10, 800, 100, 900, 0, 0},
        {10, 1000, 100, 1100, 0, 0},
        {10, 1200, 100, 1300, 0, 0},
        {10, 1400, 100, 1500, 0, 0},                    // the twelfth record
        {300, 1400, 400, 1500, 0, 0},                   // beyond twelve: not examined
        {300, 1600, 400, 1700, 0, 0},
    }));
    auto preview = AdapterPreview("negative35", false);
    SThumbnailParam p = WindowPass(preview.get());
    p.selectArea = 0;  // the frames as the file gives them
    RunPass(p);

    const Rect expected[] = {
        {120, 0, 261, 94},      // the clipped left
        {120, 100, 152, 132},
        {1800, 480, 1890, 535}, // to the preview's edges
        {300, 200, 401, 400},
        {500, 200, 601, 300},
        {600, 10, 701, 101},
        {800, 10, 901, 101},
        {1000, 10, 1101, 101},
        {1200, 10, 1301, 101},
        {1400, 10, 1501, 101},
    };
    const SInt32 rotations[] = {0, 3, 3, 0, 0, 3, 3, 3, 3, 3};
    const auto images = m_listener.Of(kMsgThumbnailImage);
    ASSERT_EQ(images.size(), std::size(expected));
    EXPECT_EQ(m_listener.Of(kMsgThumbnailCount).at(0).value, SInt32(std::size(expected)));
    // The first kept frame's film type 9 is not one the listeners know.
    EXPECT_EQ(m_listener.Of(kMsgThumbnailFilmType).at(0).value, 0);
    for (size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(i);
        const Rect b = images[i].info.image->GetBounds();
        EXPECT_TRUE(Same(b, expected[i])) << Str(b);
        EXPECT_EQ(images[i].info.image->GetRotate(), rotations[i]);
        EXPECT_FALSE(images[i].info.image->IsNegativeFilm()) << "the preview's marking";
    }
    EXPECT_EQ(m_thread->GetNegative(), 1) << "the first kept frame's marker";
}

TEST_F(ThumbnailPass, TheThumbnailIsMadeFromTheRectangleTheListenerLeaves)
{
    WriteFramesFile(DebugFramesText({{20, 100, 119, 249, 0, 0}, {300, 1700, 399, 1849, 0, 0}, {50, 400, 149, 549, 0, 0}}));
    auto preview = AdapterPreview("negative35", true);
    int frame = 0;
    m_listener.onSize = [&](Rect& r) {
        switch (++frame) {
        case 1:  // widened by a margin of 30: held to the preview on the left
            InsetRect(&r, -30, -30);
            break;
        case 2:  // pushed past the preview's bottom right
            OffsetRect(&r, 200, 100);
            break;
        default:  // moved off the preview altogether: the frame as found
            OffsetRect(&r, -1000, 0);
            break;
        }
    };
    SThumbnailParam p = WindowPass(preview.get());
    p.selectArea = 0;
    RunPass(p);
    const auto images = m_listener.Of(kMsgThumbnailImage);
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(Str(images[0].info.image->GetBounds()), "0,70,150,280");
    EXPECT_EQ(Str(images[1].info.image->GetBounds()), "500,1800,535,1890");
    EXPECT_EQ(Str(images[2].info.image->GetBounds()), "50,400,150,550");
}

TEST_F(ThumbnailPass, ACancelStopsThePassBeforeTheNextFrameAndASecondPassRuns)
{
    auto strip = AdapterPreview("negative35", true);
    m_listener.onImage = [&](const SThumbnailInfo& info) {
        if (info.index == 2)
            Scanner()->SetScanError(userCanceledErr);  // what the main thread does on Cancel
    };
    SThumbnailParam p = WindowPass(strip.get());
    p.selectArea = 0;
    RunPass(p);
    EXPECT_EQ(m_listener.Sequence(), "TmFs TmCt ThSz TmIm ThSz TmIm TmAb");
    EXPECT_EQ(m_listener.thumbnails.size(), 2u) << "the frames already sent stay with the receiver";
    EXPECT_EQ(PostedFailure(), (std::pair<SInt16, SInt32>{userCanceledErr, 1}));
    EXPECT_EQ(m_thread->GetThumbnailParam().image, nullptr);

    // Woken again with fresh parameters, the thread runs a whole pass over another preview.
    m_listener.Clear();
    m_listener.onImage = nullptr;
    m_sender->RemoveMessage(-1, true);
    Scanner()->ClearScanError();
    auto slides = AdapterPreview("slides", false);
    RunPass(WindowPass(slides.get()));
    EXPECT_EQ(m_listener.Sequence(), Expected("TmFs TmCt", 4));
    EXPECT_EQ(PostedFailure().second, -1);
}

} // namespace
