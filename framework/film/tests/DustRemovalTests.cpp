// Film scans with the infrared dust removal through the whole TWAIN path on the virtual film
// adapter: the client gets the visible pass with what the infrared pass saw painted out,
// measured against the adapter's clean copy of the film; a frame at the film area's edge, a
// grey scan, the scan after one with dust removal in visible light again, and the two passes'
// files gone after a success, a cancel and an unplug in the infrared pass.
#include "framework/film/tests/DustRemovalScans.h"
#include "tools/dustcases/DustCases.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace dust_removal_tests {

namespace fs = std::filesystem;
using dustcases::Defects;
using dustcases::DustCase;

// The two passes' files anywhere under the client's tree.
std::vector<std::string> PassFiles(const scantest::Client& client)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(client.root().path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("~VisFile", 0) == 0 || name.rfind("~IrFile", 0) == 0)
            found.push_back(entry.path().string());
    }
    return found;
}

bool InfraredPassRunning(const scantest::Client& client)
{
    for (const std::string& path : PassFiles(client))
        if (fs::path(path).filename().string().rfind("~IrFile", 0) == 0)
            return true;
    return false;
}

std::string Describe(const dustscan::Score& s)
{
    char text[160];
    std::snprintf(text, sizeof text, "%zu defect pixels, %zu repaired (%.1f %%); %zu far from any, %zu changed (worst %d)",
                  s.defects, s.repaired, s.Share(), s.far, s.farChanged, s.farWorst);
    return text;
}

void ExpectRepaired(const dustscan::Score& s, size_t fewestDefects = 1)
{
    SCOPED_TRACE(Describe(s));
    std::printf("    %s\n", Describe(s).c_str());
    EXPECT_GE(s.defects, fewestDefects) << "the crop shows the film's defects";
    EXPECT_GE(s.Share(), 95.0);
    EXPECT_EQ(s.farChanged, 0u) << "nothing changes far from a defect";
}

DustCase MakeCase(bool negative, Defects defects, double dpi, uint64_t seed, int shift)
{
    DustCase c;
    c.defects = defects;
    c.dpi = dpi;
    c.shift = shift;
    c.film.stock = negative ? sim::FilmStock::negative : sim::FilmStock::positive;
    c.film.seed = seed;
    c.film.specksPerFrame = defects == Defects::speck ? 1 : defects == Defects::heavy ? 1500 : 0;
    c.film.scratchesPerFrame = defects == Defects::scratches ? 1 : 0;
    c.name = std::string(negative ? "neg" : "pos") + "-" + std::to_string(int(dpi));
    return c;
}

class Repairs : public ::testing::TestWithParam<DustCase> {};

// One kind of defect at each resolution the removal runs at, on both films, the crops started
// off the usual block grid; the whole table is scripts/dustcases.
TEST_P(Repairs, DefectsArePaintedOutAndNothingElseChanges)
{
    const DustCase& c = GetParam();
    const std::string folder = std::string(TEST_OUTPUT_DIR) + "/dust-removal";
    fs::create_directories(folder);
    const dustcases::Outcome o = dustcases::RunCase(c, folder);
    ASSERT_TRUE(o.scanned) << o.failure;
    std::printf("%s %ux%u\n", c.name.c_str(), o.width, o.height);
    ExpectRepaired(o.score);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Repairs,
    ::testing::Values(MakeCase(false, Defects::speck, 400, 1, 0), MakeCase(true, Defects::speck, 400, 1, 0),
                      MakeCase(false, Defects::heavy, 1600, 1, 19), MakeCase(false, Defects::scratches, 1600, 1, 0),
                      MakeCase(false, Defects::speck, 3200, 2, 42)),
    [](const ::testing::TestParamInfo<DustCase>& info) {
        const DustCase& c = info.param;
        const char* kind = c.defects == Defects::speck ? "Speck" : c.defects == Defects::heavy ? "HeavyDust" : "Scratch";
        return std::string(c.film.stock == sim::FilmStock::negative ? "Negative" : "Positive") + kind +
               std::to_string(int(c.dpi)) + "dpi";
    });

// The case's three scans of `film` through a client opened on it, each delivered.
void TakeCase(const sim::FilmScene& film, const dustscan::Request& request, dustscan::Case& scans)
{
    scantest::Client client;
    ASSERT_TRUE(dustscan::OpenOnFilm(client, std::make_shared<const sim::FilmScene>(film.options())));
    scans = dustscan::ScanCase(client, film, request, 2);
    for (const scantest::Scan* s : {&scans.reference, &scans.before, &scans.after})
        ASSERT_TRUE(dustscan::Delivered(*s)) << s->rc << " " << s->condition;
    ASSERT_TRUE(dustscan::SameShape(scans.before, scans.after));
    ASSERT_TRUE(dustscan::SameShape(scans.reference, scans.after));
}

// Heavy dust on the first frame, the crop from the film area's left edge: the infrared pass
// cannot reach a twentieth of an inch further left, the library still gets its margin and
// corrects the frame.
TEST(DustRemoval, AFrameAtTheFilmAreasEdgeIsCorrected)
{
    sim::FilmSceneOptions options;
    options.stock = sim::FilmStock::positive;
    options.specksPerFrame = 1500;
    options.scratchesPerFrame = 0;
    const sim::FilmScene film(options);
    const sim::DotRect& frame = film.holder().frames.front();
    dustscan::Request request;
    request.dpi = 400;
    request.area = {0, dustscan::InchesAlong(frame.top + frame.height() / 3), 0.6, 0.5};
    ASSERT_LT(dustscan::InchesAcross(frame.left), request.area.width) << "the crop holds part of the frame";

    dustscan::Case scans;
    ASSERT_NO_FATAL_FAILURE(TakeCase(film, request, scans));
    ExpectRepaired(dustscan::Measure(scans, request.dpi), 20);
}

// Colour positive film scanned grey, a dozen specks in the crop and clear film between them:
// the visible pass makes its lines grey with the band chain's grey and gamma steps, so the
// delivered picture is the plain grey scan's away from the defects, and the library corrects
// the defects.
TEST(DustRemoval, AGreyScanIsCorrectedAndElsewhereThePlainGreyScan)
{
    sim::FilmSceneOptions options;
    options.stock = sim::FilmStock::positive;
    options.specksPerFrame = 60;
    options.scratchesPerFrame = 0;
    const sim::FilmScene film(options);
    const sim::DotRect& frame = film.holder().frames.front();
    dustscan::Request request;
    request.grey = true;
    request.dpi = 400;
    request.area = {dustscan::InchesAcross(frame.left + frame.width() / 3),
                    dustscan::InchesAlong(frame.top + frame.height() / 4), 0.5, 0.5};

    dustscan::Case scans;
    ASSERT_NO_FATAL_FAILURE(TakeCase(film, request, scans));
    EXPECT_EQ(scans.after.info.SamplesPerPixel, 1);
    const dustscan::Score score = dustscan::Measure(scans, request.dpi);
    EXPECT_GT(score.far, score.defects) << "the crop shows clear film away from the defects";
    ExpectRepaired(score, 20);
    const std::string folder = std::string(TEST_OUTPUT_DIR) + "/dust-removal";
    fs::create_directories(folder);
    dustscan::WriteScan(folder + "/grey-reference.png", scans.reference);
    dustscan::WriteScan(folder + "/grey-before.png", scans.before);
    dustscan::WriteScan(folder + "/grey-after.png", scans.after);
}

struct Fixture {
    sim::FilmSceneOptions options;
    dustscan::Request request;
    scantest::Client client;

    Fixture()
    {
        options.stock = sim::FilmStock::positive;
        options.specksPerFrame = 1500;
        const sim::FilmScene film(options);
        const sim::DotRect& frame = film.holder().frames.front();
        request.dpi = 400;
        request.area = {dustscan::InchesAcross(frame.left + frame.width() / 3),
                        dustscan::InchesAlong(frame.top + frame.height() / 3), 0.4, 0.4};
    }
    bool Open() { return dustscan::OpenOnFilm(client, std::make_shared<const sim::FilmScene>(options)); }
    scantest::Scan Take(TW_UINT16 level)
    {
        request.dustRemoval = level;
        return dustscan::ScanFilm(client, request);
    }
};

// The scan after a dust-removal scan runs in visible light again: it is the plain scan,
// pixel for pixel, and nothing of the two passes' files is left after the success.
TEST(DustRemoval, TheNextScanIsInVisibleLightAndNoFileIsLeft)
{
    Fixture f;
    ASSERT_TRUE(f.Open());
    const scantest::Scan plain = f.Take(0);
    ASSERT_TRUE(dustscan::Delivered(plain));
    std::vector<std::string> during;
    f.request.dustRemoval = 3;
    const scantest::Scan cleaned = [&] {
        scantest::sProgressHook = [&](UInt32) {
            if (during.empty())
                during = PassFiles(f.client);
        };
        scantest::Scan s = dustscan::ScanFilm(f.client, f.request);
        scantest::sProgressHook = nullptr;
        return s;
    }();
    ASSERT_TRUE(dustscan::Delivered(cleaned)) << cleaned.rc << " " << cleaned.condition;
    EXPECT_FALSE(during.empty()) << "the passes went through their files";
    EXPECT_TRUE(PassFiles(f.client).empty());
    EXPECT_NE(cleaned.pixels, plain.pixels) << "the dust was removed";

    const scantest::Scan next = f.Take(0);
    ASSERT_TRUE(dustscan::Delivered(next));
    EXPECT_EQ(next.pixels, plain.pixels) << "the next scan is the plain visible one";
}

bool sCancelNow = false;
void CancelCheck(void* flag)
{
    if (sCancelNow && flag)
        *static_cast<UInt8*>(flag) = 1;
}

enum class Interruption { cancel, unplug };

class InfraredPassInterrupted : public ::testing::TestWithParam<Interruption> {};

// Cancelled or unplugged while the infrared pass runs: the client hears which, both files are
// gone, and the next scan (with dust removal, the scanner back) works.
TEST_P(InfraredPassInterrupted, EndsWithItsOwnAnswerAndLeavesNoFile)
{
    const Interruption what = GetParam();
    Fixture f;
    ASSERT_TRUE(f.Open());
    const auto scanner = scantest::TheVirtualScanner();
    ASSERT_TRUE(scanner);
    ASSERT_EQ(f.client.Entry(DG_CONTROL, 0x8001, 0x8002, reinterpret_cast<void*>(&CancelCheck)), TWRC_SUCCESS);
    bool interrupted = false;
    scantest::sProgressHook = [&](UInt32) {
        if (interrupted || !InfraredPassRunning(f.client))
            return;
        interrupted = true;
        if (what == Interruption::cancel)
            sCancelNow = true;
        else
            scanner->unplug();
    };
    const scantest::Scan failed = f.Take(2);
    scantest::sProgressHook = nullptr;
    sCancelNow = false;
    ASSERT_TRUE(interrupted) << "the infrared pass was seen running";
    if (what == Interruption::cancel) {
        EXPECT_TRUE(failed.enableRc == TWRC_CANCEL || failed.rc == TWRC_CANCEL) << failed.enableRc << " " << failed.rc;
    } else {
        EXPECT_EQ(failed.rc, TWRC_FAILURE);
        EXPECT_EQ(failed.condition, TWCC_CHECKDEVICEONLINE);
    }
    EXPECT_FALSE(failed.neverEnded);
    EXPECT_TRUE(PassFiles(f.client).empty());
    EXPECT_TRUE(f.client.TemporaryFiles().empty());

    if (what == Interruption::unplug)
        scanner->plugBack();
    const scantest::Scan next = f.Take(2);
    EXPECT_TRUE(dustscan::Delivered(next)) << next.rc << " " << next.condition;
}

INSTANTIATE_TEST_SUITE_P(Ways, InfraredPassInterrupted, ::testing::Values(Interruption::cancel, Interruption::unplug),
                         [](const auto& info) { return info.param == Interruption::cancel ? "Cancel" : "Unplug"; });

} // namespace dust_removal_tests
