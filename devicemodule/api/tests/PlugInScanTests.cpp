// A flatbed scan through the plug-in's calls in the framework's order, on the virtual scanner:
// first initialisation, warm-up, calibration when the status asks for it, scan, stop; a later
// session reuses the calibration file.

#include "devicemodule/api/tests/ChartLevels.h"
#include "devicemodule/api/tests/PlugInFixture.h"
#include "platform/usb/UsbTestAPI.h"
#include "sim/DeviceEngine.h"
#include "sim/VirtualScanner.h"

#include <atomic>
#include <memory>

namespace apitest {
namespace {

class PlugInScanTest : public PlugInTest {
protected:
    void SetUp() override
    {
        platform::usb::SetEnabledBackends(platform::usb::kVirtualBackend);
        PlugInTest::SetUp();
        sim::ScannerConfig config;
        config.holdLimitMs = 300;
        m_scanner = std::make_shared<sim::VirtualScanner>(config);
        sim::EngineOptions options;
        // A millisecond a look, and never slower than the host's clock, as a real scanner: the
        // driver bounds its waits for the motor by the motion's time on the host's clock.
        const auto plugged = std::chrono::steady_clock::now();
        options.clock = [this, plugged] {
            const auto host = std::chrono::steady_clock::now() - plugged;
            const int64_t hostMicros = std::chrono::duration_cast<std::chrono::microseconds>(host).count();
            return double(m_micros.fetch_add(1000) + hostMicros) * 1e-6;
        };
        m_scanner->setScanEngine(std::make_unique<sim::DeviceEngine>(options));
        platform::usb::PlugInVirtualDevice(m_scanner);
    }
    void TearDown() override
    {
        PlugInTest::TearDown();
        platform::usb::UnplugAllVirtualDevices();
        platform::usb::SetEnabledBackends(platform::usb::kAllBackends);
    }
    // SetTPUMode every "30 ticks" of the framework until it answers 1.
    bool warmUp()
    {
        tagTPUParameter light{};
        for (int call = 0; call < 100; ++call) {
            if (calls().SetTPUMode(&light) == 1)
                return true;
            if (status() != kDeviceWarmingUp)
                return false;
            m_micros.fetch_add(20000000);  // 20 s
        }
        return false;
    }
    std::vector<UInt8> scan(tagScanParameter r, bool* calibrated)
    {
        std::vector<UInt8> image;
        EXPECT_EQ(calls().SetScanParameter(&r), 1) << int(status());
        UInt8 calibration = 9;
        EXPECT_EQ(calls().GetCalibrationStatus(&calibration), 1);
        *calibrated = calibration == 2;
        if (calibration == 2) {
            EXPECT_EQ(calls().DoCalibration(0, 3, 0), 1) << int(status());
        }
        tagsDataStatus data{};
        EXPECT_EQ(calls().GetDataStatus(&data), 1);
        EXPECT_EQ(calls().StartScan(), 1) << int(status());
        image.resize(data.totalBytes);
        for (UInt32 l = 0; l < data.lines; ++l) {
            UInt8 flag = 0;
            if (calls().ReadScan(&flag, image.data() + size_t(l) * data.bytesPerLine, data.bytesPerLine) != 1) {
                ADD_FAILURE() << "line " << l << " status " << int(status());
                break;
            }
        }
        EXPECT_EQ(calls().StopScan(), 1) << int(status());
        return image;
    }

    std::shared_ptr<sim::VirtualScanner> m_scanner;
    std::atomic<int64_t> m_micros{0};
};

TEST_F(PlugInScanTest, FlatbedScanThroughTheCallsMatchesTheChart)
{
    std::string path = kPondrelPath;
    ASSERT_EQ(calls().FindScannerEx(path.data()), 1);
    ASSERT_EQ(calls().InitializeScanner(), 1) << int(status());
    EXPECT_EQ(std::filesystem::file_size(markFile()), 4u);
    ASSERT_TRUE(warmUp()) << int(status());

    // Grey steps, 8 inches across and a tenth of an inch down, at 200 dpi.
    tagScanParameter r{};
    r.xResolution = r.yResolution = 200;
    r.top = 1600;
    r.width = 25600;
    r.length = 320;
    r.bitsPerPixel = 24;
    r.colorMode = 4;
    r.loadCalibration = 1;
    bool calibrated = false;
    std::vector<UInt8> image = scan(r, &calibrated);
    EXPECT_TRUE(calibrated);
    const auto shd = markFile().parent_path() / "RHV5417A.shd";
    EXPECT_EQ(std::filesystem::file_size(shd), 344073u);
    EXPECT_GT(ChartMatch(image, 1600, 20, 200, 0, 0.5, 6), 0.97);

    // The next session finds the mark and the calibration in their files.
    ASSERT_EQ(calls().TerminateDriver(), 1);
    const auto written = std::filesystem::last_write_time(shd);
    ASSERT_EQ(calls().FindScannerEx(path.data()), 1);
    ASSERT_EQ(calls().InitializeScanner(), 1) << int(status());
    ASSERT_TRUE(warmUp()) << int(status());
    image = scan(r, &calibrated);
    EXPECT_FALSE(calibrated);
    EXPECT_EQ(std::filesystem::last_write_time(shd), written);
    EXPECT_GT(ChartMatch(image, 1600, 20, 200, 0, 0.5, 6), 0.97);
    EXPECT_EQ(calls().TerminateDriver(), 1);
}

} // namespace
} // namespace apitest
