// The model scanner against the virtual scanner through the built Drevant and Pondrel: finding
// and initialising it, the device calls of a scan's preparation as the module receives them,
// 300 dpi grey scans with and without the user interface, filtered bands at 3200 dpi, and a
// calibration on its own thread while the main thread pumps events.
#include "FilterReference.h"
#include "FrameworkResources.h"
#include "HandOffProbes.h"
#include "ScannerOnDevice.h"
#include "platform/core/MacTime.h"
#include "platform/powerplant/LWindow.h"
#include "platform/quickdraw/QDTestAPI.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace ondevice;
namespace fs = std::filesystem;

const auto* const sResources = ::testing::AddGlobalTestEnvironment(new FrameworkResources);

// Runs of the same call as one entry with their count ("SetTPUMode x3").
std::vector<std::string> Runs(const std::vector<std::string>& calls)
{
    std::vector<std::string> runs;
    for (size_t i = 0; i < calls.size();) {
        size_t j = i;
        while (j < calls.size() && calls[j] == calls[i])
            ++j;
        runs.push_back(j - i > 1 ? calls[i] + " x" + std::to_string(j - i) : calls[i]);
        i = j;
    }
    return runs;
}

TEST_F(ScannerOnDeviceTest, InitializeFindsAndInitialisesTheScanner)
{
    CLV102 scanner;
    EXPECT_EQ(scanner.Find(0), 1);
    EXPECT_EQ(gLibraryLoaded, 0) << "finding runs a cycle of its own";
    ASSERT_EQ(scanner.Initialize(), noErr);
    EXPECT_EQ(gLibraryLoaded, 1);
    unsigned char name[256], firmware[256], port[256];
    scanner.GetDeviceName(name);
    EXPECT_STREQ(reinterpret_cast<char*>(name), "QZ-71045K       ");
    scanner.GetDriverInfo(firmware, port);
    EXPECT_STREQ(reinterpret_cast<char*>(port), "USB2.0");
    EXPECT_NE(reinterpret_cast<char*>(firmware)[0], 0);
    short x = 0, y = 0;
    scanner.GetBasicResolution(x, y);
    EXPECT_EQ(x, 3200);
    UInt32 res = 0;
    TRect<UInt32> bed;
    scanner.GetBookScanArea(&res, &bed);
    EXPECT_EQ(bed.Width(), 27216u);
    EXPECT_EQ(bed.Height(), 37440u);
    EXPECT_EQ(scanner.IsEnableFAU(), 1);

    // The queries of the capability handlers and the information window reuse the binding.
    EInterfaceMode mode = kInterfaceUSB1;
    EXPECT_EQ(scanner.GetInterfaceMode(mode), noErr);
    EXPECT_EQ(mode, kInterfaceUSB2);
    EXPECT_TRUE(scanner.FAUConnectedMode());
    LStr255 version;
    EXPECT_EQ(scanner.GetLLDVerName(&version), noErr);
    const std::string text(reinterpret_cast<const char*>(&version[1]), version[0]);
    EXPECT_EQ(text.size(), 4u);
    EXPECT_EQ(text[1], '.');
    EXPECT_EQ(gLibraryLoaded, 1);
    EXPECT_TRUE(scanner.CloseDriver());
    EXPECT_EQ(gLibraryLoaded, 0);

    // Without a scanner nothing is found and the binding is gone again.
    platform::usb::UnplugAllVirtualDevices();
    EXPECT_EQ(scanner.Find(0), 0);
    EXPECT_EQ(gLibraryLoaded, 0);
}

TEST_F(ScannerOnDeviceTest, GreyScansAt300DpiWithAndWithoutTheUserInterface)
{
    Initialize();
    struct Case {
        uint32_t kind;
        int row;
        UInt8 colorMode, bits;
        UInt32 bytesPerLine;
    };
    // With the interface (kind 0) the device scans colour and the grey comes from it; without it
    // (kind 6) the device scans grey. Both at 400 dpi, the table's resolution for 300.
    const Case cases[] = {{kFlowOrdinary, 1, 4, 24, 600}, {kFlowNoUI, 5, 2, 8, 200}};
    for (const Case& c : cases) {
        gLog = ModuleLog{};
        // Across two grey steps of the chart.
        const SScanFlow* row = m_controller.Prepare(*m_scanner, c.kind, kColorModeGray8, 300, 1.3, 0.5, 0.5, 0.1);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row - sScanFlow, c.row);
        ASSERT_EQ(m_scanner->PrepareScan(false), noErr);
        ASSERT_EQ(gLog.requests.size(), 1u);
        const tagScanParameter& r = gLog.requests[0];
        EXPECT_EQ(r.xResolution, 400);
        EXPECT_EQ(r.yResolution, 400);
        EXPECT_EQ(r.colorMode, c.colorMode);
        EXPECT_EQ(r.bitsPerPixel, c.bits);
        EXPECT_EQ(r.left, 4160);
        EXPECT_EQ(r.top, 1600);
        EXPECT_EQ(r.width, 1600);
        EXPECT_EQ(r.length, 320);
        ASSERT_EQ(gLog.dataStatus.size(), 1u);
        EXPECT_EQ(gLog.dataStatus[0].bytesPerLine, c.bytesPerLine);
        EXPECT_EQ(gLog.dataStatus[0].lines, 40u);
        const std::vector<unsigned char> image = ReadBands(10);
        EXPECT_EQ(image.size(), 40u * c.bytesPerLine);
        const auto [dark, light] = std::minmax_element(image.begin(), image.end());
        EXPECT_GT(int(*light) - int(*dark), 15) << "the chart's content";
        m_scanner->FinishScan();
        EXPECT_EQ(gLog.calls.back(), "StopScan");
    }
}

// The lamp wait's sleep, which notes whether the abort dialog is up (and keeps a picture of it
// in the build tree, when there is one).
bool sLampDialogSeen = false;
void SleepLookingForTheDialog(UInt32 ticks)
{
    if (LWindow* dialog = LWindow::FindWindowByID(kLampWaitDialog); dialog && !sLampDialogSeen) {
        sLampDialogSeen = true;
        if (const char* build = std::getenv("VELMORA_BUILD_DIR")) {
            const fs::path folder = fs::path(build) / "test-output";
            fs::create_directories(folder);
            qdtest::WritePortPNG(dialog->GetMacPort(), (folder / "lamp-warm-up-dialog.png").string());
        }
    }
    Delay(ticks, nullptr);
}

TEST_F(ScannerOnDeviceTest, PreparationCallsTheModuleInTheModelsOrder)
{
    Initialize();
    sLampDialogSeen = false;
    SetDeviceCallClockForTests(TickCount, SleepLookingForTheDialog);
    // A cold lamp, no calibration kept yet: the light source is switched again and again while
    // the lamp warms, and the device asks for calibration.
    ASSERT_NE(m_controller.Prepare(*m_scanner, kFlowOrdinary, kColorModeColor24, 200, 1, 0.5, 1, 0.1), nullptr);
    const UInt32 started = TickCount();
    ASSERT_EQ(m_scanner->PrepareScan(false), noErr);
    const std::vector<std::string> runs = Runs(gLog.calls);
    ASSERT_EQ(runs.size(), 8u);
    EXPECT_EQ(runs[0], "GetTPUMode");
    EXPECT_EQ(runs[1].rfind("SetTPUMode x", 0), 0u) << runs[1] << ": the warm-up retries";
    EXPECT_EQ(std::vector<std::string>(runs.begin() + 2, runs.end()),
              (std::vector<std::string>{"SetSecondGamma x3", "SetScanParameter", "GetCalibrationStatus", "DoCalibration",
                                        "GetDataStatus", "StartScan"}));
    EXPECT_GE(TickCount() - started, 4 * 30u) << "the retries are 30 ticks apart";
    EXPECT_TRUE(sLampDialogSeen);
    EXPECT_EQ(LWindow::FindWindowByID(kLampWaitDialog), nullptr);
    ReadBands(16);
    m_scanner->FinishScan();

    // The next scan finds the lamp warm and the calibration kept. The carriage is back home
    // first: its return takes the scanner about half a second, and a source asked to scan
    // while it moves hears "motor moving" and asks again.
    ASSERT_TRUE(CarriageStill());
    gLog = ModuleLog{};
    ASSERT_EQ(m_scanner->PrepareScan(false), noErr);
    EXPECT_EQ(gLog.calls, (std::vector<std::string>{"GetTPUMode", "SetTPUMode", "SetSecondGamma", "SetSecondGamma",
                                                    "SetSecondGamma", "SetScanParameter", "GetCalibrationStatus",
                                                    "GetDataStatus", "StartScan"}));
    m_scanner->FinishScan();
    SetDeviceCallClockForTests(nullptr, nullptr);
}

TEST_F(ScannerOnDeviceTest, BandsComeBackFilteredAt3200Dpi)
{
    Initialize();
    // The edge between two grey steps of the chart, 96 x 30 pixels at 3200 dpi.
    ASSERT_NE(m_controller.Prepare(*m_scanner, kFlowOrdinary, kColorModeColor24, 3200, 2.3, 0.5, 0.03, 30 / 3200.0),
              nullptr);
    ASSERT_EQ(m_scanner->PrepareScan(false), noErr);
    ASSERT_NE(m_scanner->GetBandFilter(), nullptr);
    SScanInfo info;
    m_scanner->CScanner::GetScanInfo(&info);
    const UInt32 width = geometry::Edge<UInt32>(info.width), lines = geometry::Edge<UInt32>(info.height);
    ASSERT_EQ(info.bytesPerLine, width * 3);
    gLog.read.clear();
    const std::vector<unsigned char> filtered = ReadBands(7);
    m_scanner->FinishScan();
    ASSERT_EQ(gLog.read.size(), size_t(lines) * info.bytesPerLine) << "every line read once";
    const filtertest::Image raw = filtertest::FromBytes(width, lines, 3, false, gLog.read);
    const filtertest::Image expected = filtertest::PlainFilter(raw, filtertest::kSmoothing);
    const filtertest::Image got = filtertest::FromBytes(width, lines, 3, false, filtered);
    EXPECT_EQ(got.samples, expected.samples);
    EXPECT_NE(raw.samples, expected.samples) << "the smoothing changed the scan";
}

TEST_F(ScannerOnDeviceTest, CalibrationRunsOnItsThreadWhileTheMainThreadPumpsEvents)
{
    Initialize();
    tagTPUParameter light{};
    ASSERT_EQ(exec_GetTPUMode(&light), kDeviceOK);
    m_scanner->MakeTPUParam(light);
    const SInt16 warm = CDevScanner::WaitForLamp(light, exec_SetTPUMode(&light), TickCount(), true);
    ASSERT_EQ(warm, kDeviceOK);

    auto* worker = new handoff::DeviceWorker;
    worker->Resume();
    CThread::Yield(worker);
    ASSERT_EQ(worker->turns, 1);

    SExeCalibParam param;
    m_scanner->GetDoCalibPram(kCalibModeScanFlow, &param.light, &param.kind, &param.value, -1);
    gLog = ModuleLog{};
    handoff::PumpRecord record;
    {
        handoff::StIdleTimer idle(0.001, &record);
        EXPECT_EQ(m_scanner->DoCalibrationForScanFlow(param), noErr);
    }

    EXPECT_EQ(gLog.calls, (std::vector<std::string>{"DoCalibration"}));
    EXPECT_GT(record.fired, 10);
    EXPECT_EQ(record.refused, record.fired);
    EXPECT_EQ(worker->turns, 1) << "no worker ran while the device calibrated";
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(CalibrationFolder()))
        files += entry.path().extension() == ".shd" && fs::file_size(entry.path()) == 344073;
    EXPECT_GE(files, 2u) << "the 1600 and 800 dpi classes";

    CThread::Yield(worker);
    EXPECT_EQ(worker->turns, 2);
}

} // namespace
