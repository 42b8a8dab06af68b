// A preview from the virtual scanner through the preview thread into a shown preview image: the
// chart arrives band by band, the image draws it, and the picture is kept in the build tree
// (test-output/preview-from-virtual-scanner.png) for a person to look at.
#include "ScannerOnDevice.h"
#include "framework/engine/CMessageSender.h"
#include "framework/engine/DriverFolders.h"
#include "framework/engine/ShowMessage.h"
#include "framework/image/CImage.h"
#include "framework/image/UImage.h"
#include "platform/powerplant/LGWorld.h"
#include "platform/quickdraw/QDTestAPI.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace ondevice;

class BandCount : public CMessageHandler {
public:
    void HandleMessage(int32_t message, uintptr_t first, uintptr_t last) override
    {
        if (message == kMessagePreviewBand)
            bands.emplace_back(first, last);
    }
    std::vector<std::pair<uintptr_t, uintptr_t>> bands;
};

class PreviewOnDeviceTest : public ScannerOnDeviceTest {
protected:
    // The image model's part: its tables and its cache.
    void SetUp() override
    {
        ScannerOnDeviceTest::SetUp();
        ASSERT_EQ(UImage::Initialize(), noErr);
        SInt16 volume = 0;
        SInt32 dirID = 0;
        ASSERT_EQ(kFindPrefDriverFolder(&volume, &dirID, false), noErr);
        CImage::InitializeImageCache(volume, dirID);
        CImage::SetDeviceName("QZ-71045K       ");
    }
    void TearDown() override
    {
        m_image.reset();
        CImage::ReleaseImageCache();
        UImage::Terminate();
        ScannerOnDeviceTest::TearDown();
    }

    StDisableErr m_quiet;
    CMessageSender m_sender;
    BandCount m_window;
    std::unique_ptr<CImage> m_image;
};

TEST_F(PreviewOnDeviceTest, ChartArrivesBandByBandInThePreviewImage)
{
    Initialize();
    // The top of the glass, 8 x 4 inches, at the flatbed preview's 67 dpi in colour: the grey
    // steps and the colour patches of the chart. Whole pixels, which the device delivers as
    // asked (it truncates a fraction of a pixel at 67 dpi).
    ASSERT_NE(m_controller.Prepare(*m_scanner, kFlowOrdinary, kColorModeColor24, 67, 0, 0, 8, 4), nullptr);
    // The image of the geometry the device will deliver.
    SScanInfo info;
    m_scanner->GetScanInfo(&info);
    ASSERT_EQ(info.width, 536);
    ASSERT_EQ(info.height, 268);
    const auto width = SInt16(info.width), height = SInt16(info.height);
    ASSERT_EQ(info.bytesPerLine, UInt32(width) * 3);
    m_image = std::make_unique<CImage>(Rect{0, 0, height, width}, 67, 8, 3, 0, kImageReflective, 0);
    m_image->ConvertColor(kColorModeColor24, false);
    m_scanner->SetPreviewImage(m_image.get());

    ASSERT_EQ(m_scanner->Preview(), noErr);
    m_scanner->WaitThreadClosed(true);
    ASSERT_EQ(m_scanner->GetScanError(), noErr);
    ASSERT_GE(m_window.bands.size(), 2u);
    EXPECT_EQ(m_window.bands.back(), (std::pair<uintptr_t, uintptr_t>{0, 0}));
    EXPECT_EQ(m_window.bands[m_window.bands.size() - 2].second, uintptr_t(height));
    for (size_t i = 1; i + 1 < m_window.bands.size(); ++i)
        EXPECT_EQ(m_window.bands[i].first, m_window.bands[i - 1].second);
    EXPECT_EQ(gLog.calls.back(), "StopScan");

    // The offscreen shows the chart: the grey steps fall from white at the left to black at the
    // right, and the patches below them are coloured (red first).
    LGWorld* picture = m_image->GetImage();
    ASSERT_NE(picture, nullptr);
    int w = 0, h = 0;
    const std::vector<UInt8> rgb = qdtest::PortRGB(picture->GetMacGWorld(), &w, &h);
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, height);
    auto at = [&](double xInch, double yInch, int channel) {
        return int(rgb[(size_t(yInch * 67) * size_t(w) + size_t(xInch * 67)) * 3 + size_t(channel)]);
    };
    EXPECT_GT(at(0.3, 1.0, 1), 200) << "the first grey step";
    EXPECT_LT(at(7.9, 1.0, 1), 90) << "the tenth grey step";
    EXPECT_GT(at(0.7, 3.0, 0), at(0.7, 3.0, 1) + 80) << "the red patch";
    if (const char* build = std::getenv("VELMORA_BUILD_DIR")) {
        const fs::path folder = fs::path(build) / "test-output";
        fs::create_directories(folder);
        EXPECT_EQ(qdtest::WritePortPNG(picture->GetMacGWorld(), (folder / "preview-from-virtual-scanner.png").string()),
                  noErr);
    }
}

} // namespace
