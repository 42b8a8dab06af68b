// The band filters on the installed parameter file: dust and scratch removal and descreening
// band by band (heights and geometry), and the back-light correction from file to file with
// its statuses.
#include "FinalTestSupport.h"

#include "framework/engine/DriverFolders.h"
#include "framework/engine/tests/FrameworkResources.h"
#include "libs/backlight/tests/BackLitPicture.h"
#include "platform/core/MacErrors.h"
#include "platform/core/PascalStrings.h"
#include "platform/files/PosixBridge.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <numeric>

// Named, not anonymous: a unity batch holds this file beside others with helpers of these names.
namespace filter_step_tests {

using finaltest::FinalTest;
using finaltest::kProduct;
using imagetest::Band;

const auto* const sResources = ::testing::AddGlobalTestEnvironment(new FrameworkResources);

// Bands of bandRows rows of image through step; the heights the band has after each.
template <class Step>
std::vector<UInt32> Bands(const Band& image, UInt32 bandRows, UInt32 resolution, Step step, std::vector<UInt8>* rows = nullptr)
{
    FImage band;
    const UInt32 count = (image.height + bandRows - 1) / bandRows;
    std::vector<UInt32> heights;
    for (UInt32 i = 0; i < count; ++i) {
        const UInt32 y = i * bandRows, n = std::min(bandRows, image.height - y);
        EXPECT_EQ(band.SetFImage(image.width, n, image.rowBytes, image.type, image.Row(y), resolution, resolution), 0);
        EXPECT_EQ(step(band, count, i), 0) << "band " << i;
        heights.push_back(band.GetHeight());
        if (rows) {
            const auto out = FinalTest::Rows(band);
            rows->insert(rows->end(), out.begin(), out.end());
        }
    }
    return heights;
}

TEST_F(FinalTest, DustRemovalKeepsTheImageHeightOverItsBands)
{
    Band photo(kPixelRGB24, 300, 200);
    photo.Fill([](UInt32 x, UInt32 y, UInt32 c) { return 90 + (x + y) / 8 + 10 * c; });
    // A few specks of dust on the smooth picture.
    for (UInt32 k = 0; k < 12; ++k)
        for (UInt32 c = 0; c < 3; ++c)
            photo.Set(20 + 23 * k, 15 + 14 * k, c, 250);
    std::vector<UInt8> rows;
    const auto heights = Bands(photo, 64, 400, [](FImage& b, UInt32 count, UInt32 i) {
        return b.DoVora2(kProduct, count, i, 1, 0x3000);
    }, &rows);
    EXPECT_EQ(std::accumulate(heights.begin(), heights.end(), 0u), 200u);
    ASSERT_EQ(rows.size(), photo.rowBytes * size_t(200));
    UInt32 removed = 0;
    for (UInt32 k = 0; k < 12; ++k) {
        const UInt32 x = 20 + 23 * k, y = 15 + 14 * k;
        removed += rows[size_t(y) * photo.rowBytes + 3 * x] < 200;
    }
    EXPECT_GE(removed, 10u);
    // A resolution outside the filter's list fails the band with the library's status.
    FImage wrong(photo.width, 64, photo.rowBytes, kPixelRGB24, photo.bytes.data(), 300, 300);
    EXPECT_NE(wrong.DoVora2(kProduct, 1, 0, 1, 0x3000), 0);
}

TEST_F(FinalTest, DescreeningReducesEveryBandByTheRatios)
{
    Band gray(kPixelGray8, 401, 256);
    gray.Fill([](UInt32 x, UInt32 y, UInt32) { return ((x / 3 + y / 3) % 2) ? 200 : 60; });  // a screen
    FImage probe;
    std::vector<UInt8> rows;
    const auto heights = Bands(gray, 64, 800, [&](FImage& b, UInt32 count, UInt32 i) {
        const SInt32 err = b.DoMoire(kProduct, count, i, 2, 2);
        EXPECT_EQ(b.GetWidth(), 200u);
        EXPECT_EQ(b.GetRowBytes(), 200u);
        EXPECT_EQ(b.GetXResolution(), 400u);
        return err;
    }, &rows);
    EXPECT_EQ(std::accumulate(heights.begin(), heights.end(), 0u), 128u);
    // The screen is gone: neighbouring output pixels are close to its mean.
    UInt32 far = 0;
    for (size_t i = 200 * 10; i < 200 * 100; ++i)
        far += std::abs(int(rows[i]) - 130) > 30;
    EXPECT_LT(far, 200u * 90 / 20);

    Band bits(kPixelBW, 64, 8);
    auto b = MakeBand(bits, 800);
    EXPECT_EQ(b->DoMoire(kProduct, 1, 0, 2, 2), 0);
    EXPECT_EQ(b->GetWidth(), 64u);
    FImage empty(64, 0, 64, kPixelGray8, nullptr, 800, 800);
    EXPECT_EQ(empty.DoMoire(kProduct, 1, 0, 2, 2), 0);
}

class BackLightStepTest : public FinalTest {
protected:
    void SetUp() override
    {
        FinalTest::SetUp();
        SInt16 volume = 0;
        SInt32 folder = 0;
        ASSERT_EQ(kFindTempFolder(&volume, &folder), noErr);
        Str255 name;
        SetPascalString(name, "~LVMirelSrc.tmp");
        FSMakeFSSpec(volume, folder, name, &m_source);
        SetPascalString(name, "~LVMirelDst.tmp");
        FSMakeFSSpec(volume, folder, name, &m_destination);
        platform::files::PathFromSpec(m_source, m_sourcePath);
        platform::files::PathFromSpec(m_destination, m_destinationPath);
    }
    void Write(const std::string& path, const std::vector<UInt8>& bytes)
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::vector<UInt8> Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    SInt32 Correct(const backlit::Picture& p, UInt32 width, UInt32 height, UInt8 film = 0)
    {
        Write(m_sourcePath, p.bytes);
        Write(m_destinationPath, {});
        UInt32 deadline = 0;
        auto callback = [](void* data, MIREL_PROGHINT*) -> int32_t {
            ++*static_cast<UInt32*>(data);
            return 0;
        };
        const SInt32 status = FImage::DoMirel(kProduct, p.wide ? kPixelRGB48 : kPixelRGB24, width, height, film, 0,
                                              kBackLightMiddle, &m_source, &m_destination, 80, callback, &deadline);
        m_calls = deadline;
        return status;
    }

    FSSpec m_source{}, m_destination{};
    std::string m_sourcePath, m_destinationPath;
    UInt32 m_calls = 0;
};

TEST_F(BackLightStepTest, WholeImageFromFileToFile)
{
    const backlit::Picture p = backlit::MakeBackLit(320, 240, false);
    ASSERT_EQ(Correct(p, 320, 240), kMirelNoError);
    const auto corrected = Read(m_destinationPath);
    ASSERT_EQ(corrected.size(), p.bytes.size());
    EXPECT_EQ(Read(m_sourcePath), p.bytes);
    EXPECT_GE(m_calls, 480u / 80);
    // The figure lifted, the sky kept.
    const size_t head = (size_t(0.46 * 240) * 320 + size_t(0.44 * 320)) * 3;
    EXPECT_GT(corrected[head], p.bytes[head] + 15);
    EXPECT_EQ(corrected[3 * 10], p.bytes[3 * 10]);

    const backlit::Picture wide = backlit::MakeBackLit(128, 96, true);
    EXPECT_EQ(Correct(wide, 128, 96, 1), kMirelNoError);
    EXPECT_EQ(Read(m_destinationPath).size(), wide.bytes.size());
}

TEST_F(BackLightStepTest, StatusesOfImagesTheCorrectionDoesNotTake)
{
    EXPECT_EQ(Correct(backlit::MakeEvenlyLit(100, 80), 100, 80), kMirelNotBacklit);
    EXPECT_EQ(Correct(backlit::MakeBackLit(63, 80, false), 63, 80), kMirelNotApplied);
    // Sizes the library's 16-bit fields cannot hold: left as it is, the files untouched.
    const backlit::Picture p = backlit::MakeBackLit(64, 64, false);
    EXPECT_EQ(Correct(p, 70000, 64), kMirelNotApplied);
    EXPECT_EQ(Correct(p, 64, 65536), kMirelNotApplied);
    EXPECT_TRUE(Read(m_destinationPath).empty());
    // A source shorter than the image says.
    EXPECT_EQ(Correct(p, 64, 65), kMirelFileError);
    // Without the parameter file: its error.
    m_param.reset();
    std::filesystem::remove(m_root.root() / "Library/Preferences/Velmora 5710K/Velmora 5710K IPP.dat");
    EXPECT_EQ(Correct(p, 64, 64), fnfErr);
}

}  // namespace filter_step_tests
