// The back-light correction through its entries, with the installed tuning: a back-lit
// picture has its dark figure lifted and its sky kept (pictures written before and after), an
// evenly lit one is left alone; memory and file forms agree; bad requests and files.
#include "libs/backlight/Mirel.h"
#include "libs/backlight/tests/BackLitPicture.h"
#include "ImageWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using backlit::Picture;

// The padding spaces are part of the identifier handed to the parameter lookup.
constexpr char kProduct[] = "QZ-71045K       ";

// A file that does not open gives an empty vector, so the failure shows up later as
// kMirelNotApplied from MIREL_Initialize.
std::vector<uint8_t> ParameterFile()
{
    std::ifstream in(IPPDEF_FILE, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The four zeros are the analysis area; a zero size makes the library take the whole image.
MIREL_IMAGEINFO Info(const Picture& p, uint16_t storage = 0)
{
    return MIREL_IMAGEINFO{uint16_t(p.width), uint16_t(p.height), 0, 0, 0, 0, storage, 0, uint8_t(p.wide ? 16 : 8)};
}

// The two results are kept apart so that a test can tell a refused request from a failed
// correction.
struct Call {
    int32_t init, correction;
};

// Runs the whole calling order on a work area of its own. Source and destination are the same
// buffer, so p itself is corrected. If the initialisation fails, correction stays at -1, which is
// none of the library's results, and p is unchanged.
Call Correct(Picture& p, uint16_t kind, uint16_t level, const std::vector<uint8_t>& params,
             MIREL_CALLBACK callback = nullptr, void* data = nullptr)
{
    std::vector<uint8_t> work(MIREL_WORK_SIZE());
    const MIREL_IMAGEINFO info = Info(p);
    MIREL_BUFFER buffer{p.bytes.data(), 0, 0, 0};
    Call call{MIREL_Initialize(work.data(), kind, level, 0, kProduct, &info, uint32_t(params.size()), params.data()), -1};
    if (call.init == 0)
        call.correction = MIREL_Correction(work.data(), kind, level, 0, kProduct, &buffer, &buffer, &info, callback,
                                           data, 500, uint32_t(params.size()), params.data());
    MIREL_Terminate(work.data());
    return call;
}

// The same weights as the library's Luminance; they add up to 1, so a grey pixel keeps its value.
double Luma(const Picture& p, uint32_t x, uint32_t y)
{
    return 0.299 * p.At(x, y, 0) + 0.587 * p.At(x, y, 1) + 0.114 * p.At(x, y, 2);
}

// Mean luminance over the pixels where inside holds.
template <class Inside> double Mean(const Picture& p, Inside inside)
{
    double sum = 0;
    size_t n = 0;
    for (uint32_t y = 0; y < p.height; ++y)
        for (uint32_t x = 0; x < p.width; ++x)
            if (inside(double(x), double(y), p.width, p.height))
                sum += Luma(p, x, y), ++n;
    // A region that holds no pixel gives 0 instead of dividing by zero.
    return n ? sum / double(n) : 0;
}

// Writes 8-bit RGB whatever the depth of the picture, rounding each sample to the nearest value.
// The folder lies under the build directory named by the environment, or under the current one.
void WritePicture(const Picture& p, const std::string& name)
{
    twscan::Image image;
    image.width = p.width;
    image.height = p.height;
    image.samplesPerPixel = 3;
    image.bitsPerSample = 8;
    image.xResolution = image.yResolution = 72;
    for (uint32_t y = 0; y < p.height; ++y)
        for (uint32_t x = 0; x < p.width; ++x)
            for (int c = 0; c < 3; ++c)
                image.pixels.push_back(uint8_t(p.At(x, y, c) + 0.5));
    const char* build = std::getenv("VELMORA_BUILD_DIR");
    const fs::path folder = fs::path(build ? build : ".") / "test-output" / "backlight";
    fs::create_directories(folder);
    std::string error;
    // An expectation, not an assertion: a picture that cannot be written fails the test but lets
    // the measurements go on.
    EXPECT_TRUE(twscan::WritePng(image, (folder / name).string(), error)) << error;
}

auto Sky = [](double x, double y, uint32_t w, uint32_t h) { return y < 0.30 * h && x < 0.25 * w; };
auto Head = backlit::InHead;
auto Body = backlit::InBody;

TEST(BackLight, FigureLiftedSkyKeptAtEveryLevel)
{
    const auto params = ParameterFile();
    const Picture before = backlit::MakeBackLit(480, 360, false);
    WritePicture(before, "before.png");
    // Starts from the uncorrected picture, so level 0 also has to lift the head by a tenth.
    double lastHead = Mean(before, Head);
    for (uint16_t level = 0; level <= 2; ++level) {
        SCOPED_TRACE(level);
        // Each level starts from the original picture; otherwise the lifts would add up and the
        // comparison between levels would mean nothing.
        Picture after = before;
        const Call call = Correct(after, kMirelPrint, level, params);
        ASSERT_EQ(call.init, kMirelNoError);
        ASSERT_EQ(call.correction, kMirelNoError);
        WritePicture(after, "after-level" + std::to_string(level + 1) + ".png");
        const double head = Mean(after, Head);
        EXPECT_GT(head, lastHead * 1.1);  // each level lifts more
        lastHead = head;
        // Compared with the original and not with the level before, so every level has to reach
        // 1.5 on its own.
        EXPECT_GT(Mean(after, Body), Mean(before, Body) * 1.5);
        // The sky and the sun, far from the figure, keep every pixel.
        for (uint32_t y = 0; y < before.height / 4; ++y)
            for (uint32_t x = 0; x < before.width; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(after.At(x, y, c), before.At(x, y, c)) << x << "," << y;
        // Nothing gets darker, and the jumper's stripes stay apart (the shadows keep contrast).
        for (uint32_t y = 0; y < before.height; ++y)
            for (uint32_t x = 0; x < before.width; ++x)
                ASSERT_GE(Luma(after, x, y) + 0.5, Luma(before, x, y));
        // At a width of 480 this is column 211; rows 252 and 258 are then compared before and
        // after, and their difference has to grow.
        const uint32_t cx = uint32_t(0.44 * before.width), light = 252;  // a light stripe, a dark one below
        EXPECT_GT(Luma(after, cx, light) - Luma(after, cx, light + 6),
                  Luma(before, cx, light) - Luma(before, cx, light + 6));
    }
    // Stricter than the loop, whose three steps of 1.1 only guarantee a factor of about 1.33.
    EXPECT_GT(lastHead, Mean(before, Head) * 2.0);
    // Checks the test picture itself: the head has to start dark for its lift to say anything.
    EXPECT_LT(Mean(before, Head), 60.0);
}

// The picture is corrected in place, so comparing all bytes shows that the refusal comes before
// any row is written back.
TEST(BackLight, EvenlyLitPictureIsLeftAlone)
{
    Picture p = backlit::MakeEvenlyLit(200, 150);
    const Picture copy = p;
    EXPECT_EQ(Correct(p, kMirelPrint, 1, ParameterFile()).correction, kMirelNotBacklit);
    EXPECT_EQ(p.bytes, copy.bytes);
}

// Runs the same scene at both depths, with the negative-film tuning that no other test here uses.
TEST(BackLight, SixteenBitsAgreeWithEightBits)
{
    const auto params = ParameterFile();
    Picture narrow = backlit::MakeBackLit(256, 192, false), wide = backlit::MakeBackLit(256, 192, true);
    ASSERT_EQ(Correct(narrow, kMirelNegativeFilm, 1, params).correction, kMirelNoError);
    ASSERT_EQ(Correct(wide, kMirelNegativeFilm, 1, params).correction, kMirelNoError);
    double worst = 0;
    for (uint32_t y = 0; y < narrow.height; ++y)
        for (uint32_t x = 0; x < narrow.width; ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(narrow.At(x, y, c) - wide.At(x, y, c)));
    // The depths cannot agree exactly, as the gain enlarges 8-bit rounding: an error of 0.5 under
    // a gain of 3 is 1.5, and rounding the result adds up to 0.5.
    EXPECT_LT(worst, 2.5);
}

TEST(BackLight, FileFormMatchesMemoryForm)
{
    const auto params = ParameterFile();
    Picture p = backlit::MakeBackLit(300, 200, false);
    // The process number keeps test runs going on at the same time out of each other's files.
    const fs::path folder = fs::temp_directory_path() / ("mirel-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string src = (folder / "~LVMirelSrc.tmp").string(), dst = (folder / "~LVMirelDst.tmp").string();
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the library opens it.
    std::ofstream(src, std::ios::binary).write(reinterpret_cast<const char*>(p.bytes.data()), std::streamsize(p.bytes.size()));

    std::vector<uint8_t> work(MIREL_WORK_SIZE());
    const MIREL_IMAGEINFO info = Info(p, kMirelInFiles);
    // For files, data points to the path's characters, so both strings have to outlive the
    // correction. The cast is needed only because data is not const; the library just reads the
    // path.
    MIREL_BUFFER source{const_cast<char*>(src.c_str()), 0, kMirelInFiles, 0};
    MIREL_BUFFER destination{const_cast<char*>(dst.c_str()), 0, kMirelInFiles, 0};
    struct Seen {
        uint32_t calls = 0, last = 0, total = 0;
    } seen;
    // Captures nothing, so that it converts to the plain function pointer the library takes; the
    // counters come in through data. Returning 0 lets the correction go on.
    auto callback = [](void* data, MIREL_PROGHINT* hint) -> int32_t {
        auto* s = static_cast<Seen*>(data);
        ++s->calls;
        s->last = hint->done;
        s->total = hint->total;
        return 0;
    };
    ASSERT_EQ(MIREL_Initialize(work.data(), kMirelPrint, 1, 0, kProduct, &info, uint32_t(params.size()), params.data()), 0);
    ASSERT_EQ(MIREL_Correction(work.data(), kMirelPrint, 1, 0, kProduct, &source, &destination, &info, callback, &seen,
                               80, uint32_t(params.size()), params.data()),
              kMirelNoError);
    MIREL_Terminate(work.data());
    // Two passes over 200 rows.
    EXPECT_EQ(seen.total, 400u);
    EXPECT_EQ(seen.last, 400u);
    EXPECT_EQ(seen.calls, 5u);  // every 80 rows of the 400 (the last one is also the end)

    // The file can be read now because the correction closes its destination before it reports
    // success.
    std::ifstream in(dst, std::ios::binary);
    const std::vector<uint8_t> fromFile{std::istreambuf_iterator<char>(in), {}};
    // Must come after the file run's source was written, since this call overwrites p with the
    // corrected pixels.
    ASSERT_EQ(Correct(p, kMirelPrint, 1, params).correction, kMirelNoError);
    EXPECT_EQ(fromFile, p.bytes);

    // A source shorter than the image.
    fs::resize_file(src, p.bytes.size() - 1);
    // MIREL_Terminate cleared the work area's mark, so it has to be initialised again.
    ASSERT_EQ(MIREL_Initialize(work.data(), kMirelPrint, 1, 0, kProduct, &info, uint32_t(params.size()), params.data()), 0);
    // The first 199 rows read normally; the last gives 899 of its 900 bytes. The error therefore
    // comes in the analysis pass, before the destination is opened.
    EXPECT_EQ(MIREL_Correction(work.data(), kMirelPrint, 1, 0, kProduct, &source, &destination, &info, nullptr, nullptr,
                               80, uint32_t(params.size()), params.data()),
              kMirelFileError);
    MIREL_Terminate(work.data());
    fs::remove_all(folder);
}

TEST(BackLight, RequestsTheCorrectionDoesNotTake)
{
    const auto params = ParameterFile();
    std::vector<uint8_t> work(MIREL_WORK_SIZE());
    Picture p = backlit::MakeBackLit(100, 100, false);
    MIREL_IMAGEINFO info = Info(p);
    // Reuses one work area throughout, as each initialisation that gets past the argument check
    // sets all of it anew.
    auto init = [&](uint16_t kind, uint16_t level, const MIREL_IMAGEINFO& i, const std::vector<uint8_t>& data) {
        return MIREL_Initialize(work.data(), kind, level, 0, kProduct, &i, uint32_t(data.size()), data.data());
    };
    EXPECT_EQ(init(kMirelPrint, 3, info, params), kMirelNotApplied);
    EXPECT_EQ(init(3, 0, info, params), kMirelNotApplied);
    EXPECT_EQ(init(kMirelPrint, 0, info, {}), kMirelNotApplied);  // no tuning
    MIREL_IMAGEINFO small = info;
    // One below the smallest side the library accepts.
    small.width = 63;
    EXPECT_EQ(init(kMirelPrint, 0, small, params), kMirelNotApplied);
    MIREL_IMAGEINFO odd = info;
    odd.bits = 12;
    EXPECT_EQ(init(kMirelPrint, 0, odd, params), kMirelNotApplied);
    // The null work area is refused before the missing parameter data matters.
    EXPECT_EQ(MIREL_Initialize(nullptr, 0, 0, 0, kProduct, &info, 0, nullptr), kMirelBadArgument);

    // A correction for another request than the initialised one, or before any.
    ASSERT_EQ(init(kMirelPrint, 0, info, params), kMirelNoError);
    MIREL_BUFFER buffer{p.bytes.data(), 0, 0, 0};
    // Level 1 against an area initialised for level 0. The parameter data may be null here,
    // because the correction uses the tuning kept in the work area.
    EXPECT_EQ(MIREL_Correction(work.data(), kMirelPrint, 1, 0, kProduct, &buffer, &buffer, &info, nullptr, nullptr, 0,
                               0, nullptr),
              kMirelBadArgument);
    // The buffer claims to be a file while the image description says memory. The call is refused
    // before the pixels could be taken for a path.
    MIREL_BUFFER file{p.bytes.data(), 0, kMirelInFiles, 0};
    EXPECT_EQ(MIREL_Correction(work.data(), kMirelPrint, 0, 0, kProduct, &file, &buffer, &info, nullptr, nullptr, 0, 0,
                               nullptr),
              kMirelBadArgument);
    MIREL_Terminate(work.data());
    // This request matches the initialised one in everything, so only the cleared mark can cause
    // the refusal.
    EXPECT_EQ(MIREL_Correction(work.data(), kMirelPrint, 0, 0, kProduct, &buffer, &buffer, &info, nullptr, nullptr, 0,
                               0, nullptr),
              kMirelBadArgument);

    // A callback that stops.
    auto stop = [](void*, MIREL_PROGHINT*) -> int32_t { return 1; };
    // The picture has 100 rows, so the passes make 200 steps and the interval of 500 is never
    // reached. The callback is called once, at the very last row, and its answer still turns the
    // result into kMirelStopped.
    EXPECT_EQ(Correct(p, kMirelPrint, 0, params, stop).correction, kMirelStopped);
}

} // namespace
