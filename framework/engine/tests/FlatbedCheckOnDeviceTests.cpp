// The flatbed check on the virtual scanner: the calibrated strip of a film holder laid on the
// glass reads dark, grey and dark in the check's bands, and the check tells it from a print.
#include "ScannerOnDevice.h"
#include "framework/engine/FlatbedCheck.h"
#include "platform/powerplant/LWindow.h"
#include "testsupport/PngFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace ondevice;

// The strip at 67 dpi (FlatbedCheckTests.cpp shows where it comes from) and its bands' rows.
constexpr UInt32 kStripLeft = 263, kStripWidth = 39, kStripHeight = 79;
struct Means {
    UInt32 a, b, c;
};

Means BandMeans(const std::vector<unsigned char>& strip)
{
    auto mean = [&](UInt32 first, UInt32 end) {
        UInt64 sum = 0;
        for (UInt32 row = first; row < end; ++row)
            for (UInt32 x = 0; x < kStripWidth; ++x)
                sum += strip[size_t(row) * kStripWidth + x];
        return UInt32(sum / (UInt64(end - first) * kStripWidth));
    };
    return {mean(6, 9), mean(21, 36), mean(48, 78)};
}

class FlatbedCheckOnDeviceTest : public ScannerOnDeviceTest {
protected:
    // The glass holds the scene; the scanner is found and initialised on it.
    void Glass(sim::Scene scene)
    {
        m_scanner.reset();
        sim::ScannerConfig config = Config();
        config.scene = scene;
        PlugIn(config);
        Initialize();
        ASSERT_NE(m_controller.flows.Change({kFlowNoUI, 0, kFlowGray8}), nullptr);
    }
    // The check's strip as the basic scan reads it, kept as a picture in the build tree.
    std::vector<unsigned char> Strip(const std::string& name)
    {
        std::vector<unsigned char> strip(size_t(kStripWidth) * kStripHeight);
        const TRect<UInt32> area(kStripLeft, 0, kStripLeft + kStripWidth, kStripHeight);
        EXPECT_EQ(m_scanner->GetBasicImage(strip.data(), area, 67, 0, kColorModeGray8), noErr);
        if (const char* build = std::getenv("VELMORA_BUILD_DIR")) {
            const fs::path folder = fs::path(build) / "test-output";
            fs::create_directories(folder);
            testsupport::WritePng((folder / ("flatbed-check-strip-" + name + ".png")).string(), kStripWidth,
                                  kStripHeight, 1, strip);
        }
        EXPECT_TRUE(CarriageStill());
        return strip;
    }
};

TEST_F(FlatbedCheckOnDeviceTest, FilmHolderOnTheGlassAnswers2)
{
    Glass(sim::Scene::filmHolder);
    const Means m = BandMeans(Strip("film-holder"));
    EXPECT_LT(m.a, 18u);
    EXPECT_GT(m.b, 15u);
    EXPECT_LT(m.b, 45u);
    EXPECT_LT(m.c, 18u);
    EXPECT_GT(m.b, m.a + 5);
    EXPECT_GT(m.b, m.c + 5);
    EXPECT_EQ(m_scanner->AutoDetectImage(), 2);
    EXPECT_EQ(LWindow::FindWindowByID(208), nullptr);
    EXPECT_EQ(gLog.calls.back(), "StopScan");
    EXPECT_FALSE(m_scanner->IsFAUMode()) << "the check looks at the glass";
}

TEST_F(FlatbedCheckOnDeviceTest, PrintOnTheGlassAnswers1)
{
    Glass(sim::Scene::prints);
    const Means m = BandMeans(Strip("prints"));
    // The landscape's sky and the portrait's background under the lid's dark edge: bright bands.
    EXPECT_GE(m.b, 45u) << m.a << " " << m.b << " " << m.c;
    EXPECT_GE(m.c, 18u);
    EXPECT_EQ(m_scanner->AutoDetectImage(), 1);
}

} // namespace
