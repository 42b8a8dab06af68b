// Prints on the virtual scanner's glass: a page of tilted prints written as PNG is the image
// glass of a virtual Velmora 5710K, scanned through the flatbed procedure, the chip driver and the
// transport (initialised, warmed up, calibrated), and the scan goes to the multi-photo search
// and cut-out. The scan, the photos found and the cut-outs are written under build/multiphoto.
#include "framework/detection/MultiPhotoChecks.h"
#include "framework/detection/MultiPhotoCutout.h"
#include "framework/detection/MultiPhotoSearch.h"
#include "framework/engine/MemoryBlocks.h"

#include "McTestImage.h"
#include "testsupport/PhotoPage.h"

#include "devicemodule/api/tests/FlatbedOnScannerFixture.h"
#include "sim/ImageGlass.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

using caps::test::PhotoContent;
using caps::test::PhotoSpec;

constexpr int kPageDpi = 200;
constexpr int kScanDpi = 200;
constexpr double kPageWidth = 8.5, kPageHeight = 11.7;
constexpr int kUnitsPerInch = 3200; // of the scan request

const std::vector<PhotoSpec>& Prints()
{
    static const std::vector<PhotoSpec> prints = {
        {2.5, 2.2, 4, 3, 6, PhotoContent::landscape},
        {6.5, 2.8, 2.5, 3.5, -10, PhotoContent::portrait},
        {2.6, 6.4, 3, 2, 32, PhotoContent::stripes},
        {6.4, 6.8, 3, 2.5, 2, PhotoContent::dark},
        {1.0, 9.9, 2, 2.8, 0, PhotoContent::greyscale}, // against the glass's left edge
        {5.6, 9.9, 3.5, 2.5, -4, PhotoContent::bordered},
    };
    return prints;
}

// The first row of the scan below the lid's dark frame, looked for in the middle column (the
// prints leave it bare at the top).
int GlassTopRow(const std::vector<UInt8>& scan, int width, int height)
{
    const size_t column = size_t(width / 2) * 3;
    for (int y = 0; y < height; ++y)
        if (scan[size_t(y) * size_t(width) * 3 + column + 1] > 128)
            return y;
    return height;
}

class MultiPhotoGlass : public apitest::FlatbedOnScannerTest {
protected:
    // A scanner with the page on its glass, initialised, warm and calibrated for the scan.
    void Ready(const std::string& glass)
    {
        const sim::ImageGlassResult image = sim::LoadImageGlass(glass, kPageDpi);
        ASSERT_TRUE(image.glass) << image.error;
        ready(image.glass);
        if (HasFatalFailure())
            return;
        ASSERT_EQ(m_scan->DoCalibration(0, 3, kScanDpi), 1);
    }

    // The whole page, 24-bit colour.
    std::vector<UInt8> ScanPage(int& width, int& height)
    {
        tagScanParameter r = apitest::Request(kScanDpi, kScanDpi, 0, 0, UInt16(kPageWidth * kUnitsPerInch),
                                              UInt16(kPageHeight * kUnitsPerInch));
        r.loadCalibration = 1;
        width = int(kPageWidth * kScanDpi);
        std::vector<UInt8> image = scan(r, UInt32(width) * 3);
        height = int(image.size() / (size_t(width) * 3));
        return image;
    }
};

TEST_F(MultiPhotoGlass, PrintsOnTheGlassAreFoundAndCutOut)
{
    const caps::test::PhotoPage page = caps::test::RenderPage(kPageWidth, kPageHeight, kPageDpi, Prints());
    const std::string glass = (m_root.path() / "prints.png").string();
    ASSERT_TRUE(caps::test::WritePicture(glass, page.width, page.height, 3, page.rgb.data(), page.width * 3));
    Ready(glass);
    if (HasFatalFailure())
        return;
    int width = 0, height = 0;
    std::vector<UInt8> scan = ScanPage(width, height);
    ASSERT_EQ(height, int(kPageHeight * kScanDpi));
    const std::string folder = caps::test::PictureFolder();
    caps::test::WritePicture(folder + "/glass-scan.png", width, height, 3, scan.data(), width * 3);

    caps::test::StSettings settings(caps::test::ShippedSettings());
    caps::MC_IMAGE_INFO info{UInt16(width), UInt16(height), kScanDpi, kScanDpi, UInt16(width * 3), 24, 0, 0};
    caps::MC_SEARCH_RESULT result{};
    ASSERT_EQ(caps::MC_SearchOnImage(&info, scan.data(), &result), caps::kMcDone) << caps::mc::LastRefusal();

    caps::test::PhotoPage found;
    found.width = width, found.height = height, found.dpi = kScanDpi, found.rgb = scan;
    const double scale = double(kScanDpi / caps::mcParam.BasisResolution);
    for (int i = 1; i < result.count; ++i)
        caps::test::DrawOutline(found, result.picture[i], scale, {230, 20, 20});
    caps::test::WritePicture(folder + "/glass-found.png", width, height, 3, found.rgb.data(), width * 3);
    ASSERT_EQ(result.count, int(Prints().size()) + 1);

    // Each print is one photo found, its corners within 4 work pixels (0.08 inch) of the print's:
    // the scan lies within a tenth of a work pixel of the glass, and what is left is the
    // detector's own corner (3.5 work pixels at the left corner of the print tilted by 32
    // degrees, about 2.4 on the others). Should the scan start above the glass (the lid's frame
    // showing as its first rows), the prints lie lower in the scan by the frame's height.
    const int glassTop = GlassTopRow(scan, width, height);
    ASSERT_LT(glassTop, 20);
    const double pagePerWork = double(kPageDpi) / caps::mcParam.BasisResolution;
    std::vector<std::array<caps::test::PagePoint, 4>> printCorners = page.corners;
    for (auto& corners : printCorners)
        for (caps::test::PagePoint& corner : corners)
            corner.y += double(glassTop) * kPageDpi / kScanDpi;
    std::vector<bool> used(caps::kMaxPictureEntries, false);
    for (size_t k = 0; k < Prints().size(); ++k) {
        SCOPED_TRACE("print " + std::to_string(k));
        int best = -1;
        double error = 1e9;
        for (int i = 1; i < result.count; ++i) {
            const double e = caps::test::CornerError(result.picture[i], printCorners[k], pagePerWork);
            if (!used[size_t(i)] && e < error)
                error = e, best = i;
        }
        ASSERT_LT(error, 4.0);
        used[size_t(best)] = true;

        caps::MC_IMAGE_INFO out{};
        void* data = nullptr;
        ASSERT_EQ(caps::MC_AdjustImage(&info, scan.data(), &result.picture[best], &out, &data, caps::kMcTrimWhiteBorder),
                  caps::kMcDone)
            << caps::mc::LastRefusal();
        caps::test::WritePicture(folder + "/glass-cutout-" + std::to_string(k) + ".png", out.width, out.height, 3,
                                 static_cast<const uint8_t*>(data), out.rowBytes);
        // The print's size in scan pixels, less its border, either way round.
        const PhotoSpec& print = Prints()[k];
        const double border = print.content == PhotoContent::bordered ? 0.4 : 0;
        const double a = (print.width - border) * kScanDpi, b = (print.height - border) * kScanDpi;
        const bool across = std::fabs(out.width - a) < std::fabs(out.width - b);
        EXPECT_NEAR(out.width, across ? a : b, 0.03 * (across ? a : b) + 6);
        EXPECT_NEAR(out.height, across ? b : a, 0.03 * (across ? b : a) + 6);
        kDisposePtr(static_cast<char*>(data));
    }
}

} // namespace
