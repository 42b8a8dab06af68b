// Histograms, pixel readouts, the reduced image of the analyses, the automatic tone with its
// deferral, the document type, the photo search fallback and the 75-dpi copy.
#include "ImageObjectSupport.h"

#include "framework/engine/MemoryBlocks.h"
#include "framework/engine/tests/FrameworkResources.h"
#include "framework/detection/BlockSelectionCodes.h"
#include "framework/toneanalysis/StadTypes.h"
#include "testsupport/DocumentPages.h"

#include <array>
#include <cstring>
#include <numeric>

// Named, not anonymous: a unity batch holds this file beside others with helpers of these names.
namespace c_image_histogram_tests {

using objecttest::ImageObjectTest;

const auto* const sResources = ::testing::AddGlobalTestEnvironment(new FrameworkResources);

// The counters start at zero, so a table the image never fills adds nothing to Total.
struct Histograms {
    std::array<unsigned long, 256> master{}, red{}, green{}, blue{};
    static unsigned long Sum(const std::array<unsigned long, 256>& a)
    {
        // The 0ul start value makes the sum run in unsigned long.
        return std::accumulate(a.begin(), a.end(), 0ul);
    }
    unsigned long Total() const { return Sum(master) + Sum(red) + Sum(green) + Sum(blue); }
};

// Returns the pixel's bytes in memory order, whatever the host's byte order: byte 0 is expected to
// be 0 and bytes 1 to 3 hold red, green and blue.
std::array<UInt8, 4> Bytes(UInt32 pixel)
{
    std::array<UInt8, 4> b;
    std::memcpy(b.data(), &pixel, 4);
    return b;
}

// The counts come from a 512 x 512 sampling, not from the 10000 pixels: each of the four tables
// sums to 262144. For a gray image the master and red tables are the same.
TEST_F(ImageObjectTest, HistogramOfASmallImageIsTakenAt512)
{
    auto image = MakeImage(100, 100, 8, 1, [](UInt32 x, UInt32, UInt32) { return x; });
    Histograms h;
    image->GetHistogram(Rect{0, 0, 100, 100}, h.master.data(), h.red.data(), h.green.data(), h.blue.data());
    EXPECT_EQ(h.Total(), 4ul * 262144);
    EXPECT_EQ(h.master, h.red);
    // A rectangle reaching past the image is clipped to it.
    Histograms clipped;
    image->GetHistogram(Rect{-20, -20, 300, 300}, clipped.master.data(), clipped.red.data(), clipped.green.data(),
                        clipped.blue.data());
    EXPECT_EQ(clipped.master, h.master);
    Histograms none;
    // Filled with 9 so that the zero total proves the table is cleared even when the rectangle
    // misses the image.
    none.master.fill(9);
    image->GetHistogram(Rect{200, 200, 300, 300}, none.master.data(), none.red.data(), none.green.data(),
                        none.blue.data());
    EXPECT_EQ(none.Total(), 0ul);
}

TEST_F(ImageObjectTest, ColourHistogramsCountGreenAsMaster)
{
    auto image = MakeImage(60, 40, 8, 3, [](UInt32, UInt32, UInt32 c) { return c == 0 ? 0 : c == 1 ? 255 : 0; });
    Histograms h;
    // Rect is ordered top, left, bottom, right, so the image 60 wide and 40 high is {0, 0, 40,
    // 60}.
    image->GetHistogram(Rect{0, 0, 40, 60}, h.master.data(), h.red.data(), h.green.data(), h.blue.data());
    EXPECT_EQ(h.red[0], 512ul * 512);
    EXPECT_EQ(h.green[255], 512ul * 512);
    // Red and blue are all 0 and green is all 255, so a full count in the master's last entry can
    // only come from green.
    EXPECT_EQ(h.master[255], 512ul * 512);
    // The displayed offscreen gives the same counts.
    image->ImageProcessing(0, 40, 1, 1);
    Histograms shown;
    image->GetOffscreenHist(Rect{0, 0, 40, 60}, shown.master.data(), shown.red.data(), shown.green.data(),
                            shown.blue.data());
    EXPECT_EQ(shown.green[255], 512ul * 512);
}

TEST_F(ImageObjectTest, PixelReadoutsAtEightBits)
{
    // A 16-bit sample is read out by its high byte: 0x1234 gives 0x12, repeated in all three
    // colour bytes.
    auto gray = MakeImage(4, 4, 16, 1, [](UInt32, UInt32, UInt32) { return 0x1234; });
    const auto one = Bytes(gray->GetPixel(1, 2, 1, 1));
    EXPECT_EQ(one, (std::array<UInt8, 4>{0, 0x12, 0x12, 0x12}));

    auto rgb = MakeImage(4, 4, 8, 3, [](UInt32 x, UInt32 y, UInt32 c) { return c == 0 ? x + y * 10 : c == 1 ? 200 : 3; });
    // Eight-bit data goes through the default de-gamma; the mean of a block is the integer mean
    // of the single readouts.
    std::array<unsigned, 3> sum{};
    // Adds up the four single readouts, skipping byte 0. The sums are taken after the de-gamma, so
    // the block must average converted values, not raw ones, and the division by 4 drops the
    // remainder.
    for (UInt32 y = 0; y < 2; ++y)
        for (UInt32 x = 0; x < 2; ++x) {
            const auto b = Bytes(rgb->GetPixel(x, y, 1, 1));
            for (int c = 0; c < 3; ++c)
                sum[size_t(c)] += b[size_t(c) + 1];
        }
    const auto block = Bytes(rgb->GetPixel(0, 0, 2, 2));
    EXPECT_EQ(block[0], 0);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(block[size_t(c) + 1], sum[size_t(c)] / 4);
    // NextPixel steps right from the last one asked for.
    EXPECT_EQ(rgb->GetPixel(1, 0, 1, 1), (rgb->GetPixel(0, 0, 1, 1), rgb->NextPixel()));
    // Outside the image: 0; a block at the edge is clipped.
    EXPECT_EQ(rgb->GetPixel(9, 9, 1, 1), 0u);
    // Of the 5 x 5 block at (3, 3) only one pixel lies inside the 4 x 4 image, so its mean is that
    // pixel.
    EXPECT_EQ(rgb->GetPixel(3, 3, 5, 5), rgb->GetPixel(3, 3, 1, 1));
}

TEST_F(ImageObjectTest, StadImageOfANarrowAreaIsEnlargedTo50)
{
    auto image = MakeImage(80, 240, 8, 3, [](UInt32 x, UInt32 y, UInt32 c) { return (x + y + c) & 0xFF; });
    // TRect is ordered left, top, right, bottom, unlike Rect: 35 - 5 = 30 wide and 210 - 10 = 200
    // high. Only the width is below 50, and only the width is enlarged.
    TRect<double> area(5, 10, 35, 210);  // 30 x 200
    stad::tagSTAD_IMAGE_INFO info;
    UInt8* reduced = image->MakeStadImageInfo(300, &area, info, 0, nullptr);
    ASSERT_NE(reduced, nullptr);
    EXPECT_EQ(UInt32(info.Width), 50u);
    EXPECT_EQ(UInt32(info.Height), 200u);
    EXPECT_EQ(UInt32(info.RowBytes) % 4, 0u);
    // 50 pixels of three 16-bit samples need 300 bytes. The row may be longer for alignment, so
    // readers of the buffer must step by RowBytes.
    EXPECT_GE(UInt32(info.RowBytes), 50u * 3 * 2);
    EXPECT_EQ(UInt16(info.Colors), 3);
    EXPECT_EQ(UInt16(info.BitsPerSample), 16);  // de-gammed into 16 bits
    EXPECT_EQ(UInt16(info.DevTypeOption), 0x1080);
    EXPECT_EQ(UInt32(info.XResolution), 300u);
    // The reduced image belongs to the caller and is released with kDisposePtr, not delete.
    kDisposePtr(reinterpret_cast<char*>(reduced));
    // An area outside the image gives none.
    TRect<double> outside(500, 500, 600, 600);
    EXPECT_EQ(image->MakeStadImageInfo(300, &outside, info, 0, nullptr), nullptr);
}

// Success is returned whether the analysis ran or was skipped, so the return value cannot tell the
// two apart. The test plants a mark in the static table and sees whether it survives.
TEST_F(ImageObjectTest, AutomaticToneRunsOnlyWhenSomethingChanged)
{
    auto image = MakeImage(120, 100, 8, 3, [](UInt32 x, UInt32 y, UInt32 c) { return (x * 2 + y + c * 9) & 0xFF; });
    image->ApplySTADGamma(1, 0);
    TRect<double> area(0, 0, 120, 100);
    EXPECT_EQ(image->AdaptiveGammaGenerate(&area, 0, 0), 1);
    EXPECT_FALSE(image->IsAnalysisPending());
    // Mark the tables: an analysis that runs again overwrites them.
    CImage::sSTADGamma[1000] = 4242;
    // Same area and unchanged settings: the call reports success without touching the table.
    EXPECT_EQ(image->AdaptiveGammaGenerate(&area, 0, 0), 1);
    EXPECT_EQ(CImage::sSTADGamma[1000], 4242);
    // Converting the colour counts as a change, so the next call with the same area analyses again
    // and overwrites the mark.
    image->ConvertColor(kColorModeColor24, false);
    EXPECT_EQ(image->AdaptiveGammaGenerate(&area, 0, 0), 1);
    EXPECT_NE(CImage::sSTADGamma[1000], 4242);
    // Locked: nothing runs, and success is reported.
    CImage::sSTADGamma[1000] = 4242;
    // Forgets the last area, so that the next call would have a reason to run. That the mark then
    // survives is due to the lock alone.
    image->ResetLastStadRect();
    {
        // Holds the analysis off for as long as the object lives; the inner block ends the lock
        // before the last check.
        StDisableOpr lock(&image->AnalysisLock());
        EXPECT_EQ(image->AdaptiveGammaGenerate(&area, 0, 0), 1);
    }
    EXPECT_EQ(CImage::sSTADGamma[1000], 4242);
}

TEST_F(ImageObjectTest, AutomaticToneOfAHiddenImageWaitsUntilItIsShown)
{
    auto image = MakeImage(120, 100, 8, 3, [](UInt32 x, UInt32 y, UInt32 c) { return (x * 2 + y + c * 9) & 0xFF; });
    image->ApplySTADGamma(1, 0);
    image->SetVisible(false);
    CImage::sSTADGamma[77] = 1;
    TRect<double> none;
    // A hidden image reports success too, but only records the work as pending; the table still
    // holds the planted 1.
    EXPECT_EQ(image->AdaptiveGammaGenerate(&none, 0, 0), 1);
    EXPECT_EQ(CImage::sSTADGamma[77], 1);
    EXPECT_EQ(image->GetPendingWork() & kPendingAnalysis, kPendingAnalysis);
    // Showing the image carries out the pending analysis within this call: the flag is clear and
    // the table rewritten by the next lines.
    image->SetVisible(true);
    EXPECT_EQ(image->GetPendingWork() & kPendingAnalysis, 0u);
    EXPECT_NE(CImage::sSTADGamma[77], 1);
}

TEST_F(ImageObjectTest, AFailedAnalysisPutsTheBaseGammaInPlace)
{
    // Without this file the analysis cannot succeed. It must be gone before the first analysis
    // below.
    std::filesystem::remove(m_root.root() / "Library/Preferences/Velmora 5710K/Velmora 5710K IPP.dat");
    auto image = MakeImage(80, 80, 8, 3, [](UInt32, UInt32, UInt32) { return 90; });
    TRect<double> area(0, 0, 80, 80);
    EXPECT_EQ(image->AdaptiveGammaGenerate(&area, 0, 0), 0);
    // The table is shared by all images, and the owner says whose tone it holds. The image takes
    // ownership even though its analysis failed and returned 0.
    EXPECT_EQ(CImage::sStadGammaOwner, image.get());
    // 0xF000 is what GetDocumentType answers when its analysis fails; the next test checks that a
    // working one gives neither this nor 0.
    EXPECT_EQ(image->GetDocumentType(300, Rect{0, 0, 0, 0}, nullptr), 0xF000);
}

TEST_F(ImageObjectTest, DocumentTypeOfAPicture)
{
    auto image = MakeImage(150, 150, 8, 3, [](UInt32 x, UInt32 y, UInt32 c) { return (x * y + c * 50) & 0xFF; });
    const UInt16 type = image->GetDocumentType(300, Rect{0, 0, 0, 0}, nullptr);
    EXPECT_NE(type, 0);
    EXPECT_NE(type, 0xF000);
}

TEST_F(ImageObjectTest, PhotoSearchFallsBackToTheWholeImage)
{
    auto image = MakeImage(30, 20, 8, 3, [](UInt32, UInt32, UInt32) { return 50; });
    TArray<SPoly> photos;
    // Starts at 9 so that the expected 0 shows the count was written.
    unsigned long count = 9;
    // The search reports a nonzero code and a count of 0, yet leaves one polygon covering the
    // image. Callers must therefore take the fallback from the array, not from the count.
    EXPECT_NE(image->DoSearchOnImage(&photos, &count), 0);
    EXPECT_EQ(count, 0ul);
    ASSERT_EQ(photos.GetCount(), 1u);
    // TArray counts from 1, while the corners inside a polygon count from 0.
    const SPoly& p = photos[1];
    EXPECT_EQ(p.bounds.right, 30.0);
    EXPECT_EQ(p.bounds.bottom, 20.0);
    // Corners top-left, bottom-left, bottom-right, top-right.
    EXPECT_EQ(p.corners[1].v, 20.0);
    EXPECT_EQ(p.corners[1].h, 0.0);
    EXPECT_EQ(p.corners[3].h, 30.0);
    EXPECT_TRUE(image->GetSkipAdjustImageFlag());
}

TEST_F(ImageObjectTest, SeventyFiveDpiCopies)
{
    imagetest::Band band(kPixelRGB24, 40, 20);
    band.Fill([](UInt32 x, UInt32, UInt32) { return x * 6; });
    const SImageParam source = band.Param();
    SImageParam dest{};
    unsigned long out = 0;
    EXPECT_EQ(CImage::DoScale75DPI(75, source, &out, &dest), 0);
    EXPECT_EQ(out, 75ul);
    // At 75 dpi nothing is copied: the result shares the source's pixels and must not be disposed
    // of.
    EXPECT_EQ(dest.data, source.data);
    EXPECT_EQ(CImage::DoScale75DPI(150, source, &out, &dest), 0);
    EXPECT_EQ(out, 75ul);
    // From 150 to 75 dpi both sides halve, 40 x 20 to 20 x 10, and a row takes 20 * 3 = 60 bytes.
    EXPECT_EQ(dest.width, 20u);
    EXPECT_EQ(dest.height, 10u);
    EXPECT_EQ(dest.rowBytes, 60u);
    // A scaled copy has a buffer of its own, which the caller releases before the structure is
    // used again.
    kDisposePtr(reinterpret_cast<char*>(dest.data));
    // Resolution 0 gives no scale.
    EXPECT_EQ(CImage::DoScale75DPI(0, source, &out, &dest), paramErr);
    // On failure the result points at the source's pixels again, so there is nothing to release.
    EXPECT_EQ(dest.data, source.data);
}

// The block selection of a document preview: at its own resolution, and from a preview below
// 75 dpi through a 75-dpi copy whose blocks are scaled back.
class BlockSelectionOnImages : public ImageObjectTest {
public:
    void SetUp() override
    {
        // The base set-up goes first, as copy_file needs the destination folder to exist and does
        // not create it.
        ImageObjectTest::SetUp();
        const auto folder = m_root.root() / "Library/Preferences/Velmora 5710K";
        std::filesystem::copy_file(THRESHOLD_FILE, folder / "Velmora Threshold.txt");
        std::filesystem::copy_file(BINARIZE_FILE, folder / "Velmora Binarize.txt");
    }
    // The resolution is only a label here: the same pixels go in whatever it is, so one page can
    // pose as a 150-dpi or a 50-dpi preview. The casts to SInt16 limit the page's sides to 32767.
    static std::unique_ptr<CImage> ImageOf(const testpages::Page& page, long resolution)
    {
        auto image = std::make_unique<CImage>(Rect{0, 0, SInt16(page.height), SInt16(page.width)}, resolution, 8, 3,
                                              0, kImageReflective, 0);
        image->SetRawData(0, page.height, page.rgb.data());
        return image;
    }
    // Checks that each block is non-empty and lies within the image's own pixel coordinates.
    // Finding no block passes too, so callers check the count themselves.
    static void ExpectInside(const TArray<SPoly>& blocks, const CImage& image)
    {
        for (UInt32 i = 1; i <= blocks.GetCount(); ++i) {
            const SPoly& p = blocks[ArrayIndexT(i)];
            EXPECT_GE(p.bounds.left, 0.0);
            EXPECT_GE(p.bounds.top, 0.0);
            EXPECT_LE(p.bounds.right, double(image.GetWidth()));
            EXPECT_LE(p.bounds.bottom, double(image.GetHeight()));
            EXPECT_LT(p.bounds.left, p.bounds.right);
            EXPECT_EQ(p.corners[1].v, p.bounds.bottom);  // bottom-left second
        }
    }
};

TEST_F(BlockSelectionOnImages, FindsTheBlocksOfADocument)
{
    const testpages::Page page = testpages::MakeDocument(testpages::Layout::Report, 150);
    auto image = ImageOf(page, 150);
    TArray<SPoly> blocks;
    EXPECT_EQ(image->DoBlockSelection(&blocks), 0);
    EXPECT_GT(blocks.GetCount(), 0u);
    ExpectInside(blocks, *image);
    EXPECT_TRUE(image->GetSkipAdjustImageFlag());

    // The same picture taken as 50 dpi is worked on at 75 dpi and its blocks scaled back.
    auto low = ImageOf(page, 50);
    TArray<SPoly> lowBlocks;
    EXPECT_EQ(low->DoBlockSelection(&lowBlocks), 0);
    EXPECT_GT(lowBlocks.GetCount(), 0u);
    // Working at 75 dpi enlarges a 50-dpi image by 1.5. Blocks not scaled back would pass the
    // image's edge as soon as they reached beyond two thirds of its width or height.
    ExpectInside(lowBlocks, *low);
}

TEST_F(BlockSelectionOnImages, ABlankSheetHasNoBlocks)
{
    const testpages::Page page = testpages::BlankPage(300, 400, 150);
    auto image = ImageOf(page, 150);
    TArray<SPoly> blocks;
    // An empty result has a return code of its own, so a blank sheet is not reported as the 0 of a
    // successful selection.
    EXPECT_EQ(image->DoBlockSelection(&blocks), kNoBlockFound);
}

}  // namespace c_image_histogram_tests
