// Several tilted prints on a white page, found by the search and cut out upright: count and
// corners, the cut-outs' sizes and what they show. The pages and cut-outs are written as PNG
// under build/multiphoto for people to look at.
#include "framework/detection/MultiPhotoChecks.h"
#include "framework/detection/MultiPhotoCutout.h"
#include "framework/detection/MultiPhotoSearch.h"
#include "framework/engine/MemoryBlocks.h"

#include "McTestImage.h"
#include "testsupport/PhotoPage.h"
#include "PrintMatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace caps {
namespace {

using test::PhotoContent;
using test::PhotoSpec;

// At the 50 work pixels to the inch of the installed settings, 3.0 is 0.06 inch on the page.
constexpr double kCornerTolerance = 3.0; // work pixels

// Centre x and y, width and height in inches, then the tilt in degrees and the content. The print
// against the edge has its centre at 1.0 and is 2 wide, so its left side falls at 1.0 - 2 / 2 = 0.
// The position in this list is the print number k used for the corners, the trace messages and the
// cut-out file names.
const std::vector<PhotoSpec>& Prints()
{
    static const std::vector<PhotoSpec> prints = {
        {2.6, 2.2, 4, 3, 7, PhotoContent::landscape},
        {6.6, 2.6, 2.5, 3.5, -12, PhotoContent::portrait},
        {2.8, 6.2, 3, 2, 30, PhotoContent::stripes},
        {6.3, 6.3, 3, 2.5, 3, PhotoContent::dark},
        {1.0, 9.5, 2, 3, 0, PhotoContent::greyscale}, // against the left edge of the glass
        {5.8, 9.8, 3.5, 2.5, -5, PhotoContent::bordered},
    };
    return prints;
}

// The page is rendered on the first call and shared by the tests after that, so it is handed out
// const: a test that drew on it would change what the next one searches.
const test::PhotoPage& Page()
{
    static const test::PhotoPage page = test::RenderPage(8.5, 11.7, 150, Prints());
    return page;
}

class MultiPhotoPage : public ::testing::Test {
protected:
    // As a member it is in place before the test body starts, which matters because both the
    // search and Scale depend on mcParam.
    test::StSettings m_settings{test::ShippedSettings()};

    // Page pixels per work pixel, 150 / 50 = 3 here. The quotient is taken before the cast, and
    // BasisResolution must not be zero.
    double Scale(const test::PhotoPage& page) const { return double(page.dpi / mcParam.BasisResolution); }

    // Every print matched by one photo found; index of the photo for each print.
    std::vector<int> Matched(const MC_SEARCH_RESULT& result, const test::PhotoPage& page)
    {
        // -1 stands for a print without a photo; 0 would not do, as entry 0 of the result is the
        // whole area.
        std::vector<int> photoOf(page.corners.size(), -1);
        std::vector<bool> used(kMaxPictureEntries, false);
        // Prints choose in list order, each taking the nearest photo that no earlier print has
        // claimed, so one photo can't answer for two prints.
        for (size_t k = 0; k < page.corners.size(); ++k) {
            double best = 1e9;
            for (int i = 1; i < result.count; ++i) {
                const double error = test::CornerError(result.picture[i], page.corners[k], Scale(page));
                if (!used[size_t(i)] && error < best) {
                    best = error;
                    photoOf[k] = i;
                }
            }
            EXPECT_LT(best, kCornerTolerance) << "print " << k;
            // A photo is claimed only when it is near enough; a poor nearest one stays free for a
            // later print. With no candidate left, best is still 1e9, so the else branch runs and
            // used is never indexed with -1.
            if (best < kCornerTolerance)
                used[size_t(photoOf[k])] = true;
            else
                photoOf[k] = -1;
        }
        return photoOf;
    }

    // The page comes by value, so the red outlines go onto a copy and the caller's pixels stay as
    // they were searched.
    void WriteFound(const std::string& name, const MC_SEARCH_RESULT& result, test::PhotoPage page)
    {
        for (int i = 1; i < result.count; ++i)
            test::DrawOutline(page, result.picture[i], Scale(page), {230, 20, 20});
        EXPECT_TRUE(test::WritePicture(test::PictureFolder() + "/" + name, page.width, page.height, 3, page.rgb.data(),
                                       page.width * 3));
    }
};

TEST_F(MultiPhotoPage, SixTiltedPrintsFoundAsLabelledRectangles)
{
    // A copy, because the search takes a pointer to writable pixels and Page() is const.
    test::PhotoPage page = Page();
    MC_IMAGE_INFO info = page.Info();
    MC_SEARCH_RESULT result{};
    ASSERT_EQ(MC_SearchOnImage(&info, page.rgb.data(), &result), kMcDone) << mc::LastRefusal();
    // Written before the count is checked, so that a wrong count still leaves a picture to look
    // at.
    WriteFound("page-colour-found.png", result, page);
    // Six prints and entry 0, the whole area.
    ASSERT_EQ(result.count, 7);
    // The result is dropped here: the corner checks inside Matched are what this test wants.
    Matched(result, page);
    // The whole area holds every photo.
    for (int i = 1; i < result.count; ++i) {
        EXPECT_LE(result.picture[0].bounds.left, result.picture[i].bounds.left);
        EXPECT_GE(result.picture[0].bounds.bottom, result.picture[i].bounds.bottom);
    }
    EXPECT_EQ(result.picture[0].bounds.left, 0); // the print against the edge
}

TEST_F(MultiPhotoPage, AGreyPreviewFindsTheSamePrints)
{
    const test::PhotoPage& page = Page();
    std::vector<uint8_t> grey = page.Grey();
    MC_IMAGE_INFO info = page.Info();
    // Info() describes the colour pixels, so depth and row length must both change to fit one byte
    // per pixel; with the old row length the rows would be read from the wrong places.
    info.bitsPerPixel = 8;
    info.rowBytes = uint16_t(page.width);
    MC_SEARCH_RESULT result{};
    ASSERT_EQ(MC_SearchOnImage(&info, grey.data(), &result), kMcDone) << mc::LastRefusal();
    WriteFound("page-grey-found.png", result, page);
    // Not fatal, so a wrong count is still followed by the corner check, which names the prints
    // that were missed.
    EXPECT_EQ(result.count, 7);
    Matched(result, page);
}

TEST_F(MultiPhotoPage, EachPrintCutOutUprightAndTrimmed)
{
    const test::PhotoPage& page = Page();
    MC_IMAGE_INFO info = page.Info();
    MC_SEARCH_RESULT result{};
    ASSERT_EQ(MC_SearchOnImage(&info, const_cast<uint8_t*>(page.rgb.data()), &result), kMcDone);
    ASSERT_EQ(result.count, 7);
    const std::vector<int> photoOf = Matched(result, page);
    for (size_t k = 0; k < Prints().size(); ++k) {
        SCOPED_TRACE("print " + std::to_string(k));
        // Stops before photoOf[k] is used as an index, since an unmatched print holds -1.
        ASSERT_GT(photoOf[k], 0);
        const PhotoSpec& print = Prints()[k];
        MC_IMAGE_INFO out{};
        // Receives the block holding the cut-out, which the test owns and releases at the end of
        // each round.
        void* data = nullptr;
        ASSERT_EQ(MC_AdjustImage(&info, const_cast<uint8_t*>(page.rgb.data()), &result.picture[photoOf[k]], &out, &data,
                                 kMcTrimWhiteBorder),
                  kMcDone)
            << mc::LastRefusal();
        ASSERT_NE(data, nullptr);
        const auto* pixels = static_cast<const uint8_t*>(data);
        test::WritePicture(test::PictureFolder() + "/cutout-" + std::to_string(k) + ".png", out.width, out.height, 3,
                           pixels, out.rowBytes);
        EXPECT_EQ(out.bitsPerPixel, 24);
        EXPECT_EQ(out.rowBytes, out.width * 3);
        EXPECT_EQ(out.xResolution, 150);

        // The bordered print loses its border of 0.2 inch on each side.
        const double border = print.content == PhotoContent::bordered ? 0.4 : 0;
        // The expected size in page pixels: 4 by 3 inches gives 600 by 450, and the bordered
        // print, 3.1 by 2.1 inches inside, gives 465 by 315.
        double across = (print.width - border) * page.dpi, down = (print.height - border) * page.dpi;
        // With its border trimmed off, the bordered print is compared with a plain landscape of
        // the inner size; the other prints are compared as they were drawn.
        const test::PrintMatch match = test::MatchPrint(
            print.content == PhotoContent::bordered ? PhotoSpec{0, 0, print.width - border, print.height - border, 0,
                                                                 PhotoContent::landscape}
                                                     : print,
            pixels, out.width, out.height, out.rowBytes, 3);
        // An odd number of quarter turns lays the print on its side, so the expected width and
        // height change places.
        if (match.turn % 2)
            std::swap(across, down);
        // Within 2 % and the trimmed pixel lines of the edges.
        EXPECT_NEAR(out.width, across, across * 0.02 + 8);
        // For a side of 450 pixels the allowance is 450 * 0.02 + 8 = 17.
        EXPECT_NEAR(out.height, down, down * 0.02 + 8);
        EXPECT_LT(match.difference, 12) << "turn " << match.turn;
        // Prints the diagonal set fits are cut out as they stand.
        if (std::fabs(print.angle) < 20) {
            EXPECT_EQ(match.turn, 0);
        }
        kDisposePtr(static_cast<char*>(data));
    }
}

TEST_F(MultiPhotoPage, PagesWithoutASetOfPhotos)
{
    // An empty page.
    test::PhotoPage empty = test::RenderPage(8.5, 11.7, 100, {});
    MC_IMAGE_INFO info = empty.Info();
    MC_SEARCH_RESULT result{};
    ASSERT_EQ(MC_SearchOnImage(&info, empty.rgb.data(), &result), kMcDone);
    EXPECT_EQ(result.count, 1);
    // The bounds include their last pixel: 8.5 inches at 50 to the inch is 425 columns, 0 to 424.
    // With nothing found, the whole area is the full page.
    EXPECT_EQ(result.picture[0].bounds.right, 424);
    EXPECT_EQ(result.picture[0].bounds.bottom, 584);

    // A page of small things (stamps): too many too small.
    std::vector<PhotoSpec> stamps;
    // Centres at 1.0, 2.5, 4.0, 5.5 and 7.0 inches, so the stamps stay well apart; each is only 30
    // by 25 work pixels.
    for (int i = 0; i < 5; ++i)
        stamps.push_back(PhotoSpec{1.0 + i * 1.5, 2.0, 0.6, 0.5, 0, PhotoContent::stripes});
    test::PhotoPage page = test::RenderPage(8.5, 11.7, 100, stamps);
    info = page.Info();
    ASSERT_EQ(MC_SearchOnImage(&info, page.rgb.data(), &result), kMcDone);
    // Only the whole area remains, so the five stamps are not reported as photos. The result
    // record still held the first search's values, which this search has to replace.
    EXPECT_EQ(result.count, 1);
}

} // namespace
} // namespace caps
