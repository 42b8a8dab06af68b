// The model scanner against the virtual scanner through the built Drevant and Pondrel: finding
// and initialising it, the device calls of a scan's preparation as the module receives them,
// 300 dpi grey scans with and without the user interface, filtered bands at 3200 dpi, and a
// calibration on its own thread while the main thread pumps events.
#include "FilterReference.h"
#include "FrameworkResources.h"
#include "HandOffProbes.h"
#include "devicemodule/api/DrevantPlugInIds.h"
#include "framework/engine/CLV102.h"
#include "framework/engine/CScanFlow.h"
#include "framework/engine/CThread.h"
#include "framework/engine/DeviceCalls.h"
#include "framework/engine/DeviceModuleBinding.h"
#include "platform/core/MacErrors.h"
#include "platform/core/MacTime.h"
#include "platform/powerplant/LEventDispatcher.h"
#include "platform/powerplant/LWindow.h"
#include "platform/quickdraw/QDTestAPI.h"
#include "platform/usb/UsbTestAPI.h"
#include "sim/DeviceEngine.h"
#include "sim/VirtualScanner.h"
#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

const auto* const sResources = ::testing::AddGlobalTestEnvironment(new FrameworkResources);

// What the module received, as its operations saw it.
struct ModuleLog {
    std::vector<std::string> calls;
    std::vector<tagScanParameter> requests;
    std::vector<tagsDataStatus> dataStatus;
    std::vector<unsigned char> read;  // every byte ReadScan delivered, in order
} gLog;

struct Originals {
    decltype(lld::GetTPUMode) GetTPUMode;
    decltype(lld::SetTPUMode) SetTPUMode;
    decltype(lld::SetAGData) SetAGData;
    decltype(lld::SetSecondGamma) SetSecondGamma;
    decltype(lld::SetMaskingTable) SetMaskingTable;
    decltype(lld::SetScanParameter) SetScanParameter;
    decltype(lld::GetCalibrationStatus) GetCalibrationStatus;
    decltype(lld::DoCalibration) DoCalibration;
    decltype(lld::GetDataStatus) GetDataStatus;
    decltype(lld::StartScan) StartScan;
    decltype(lld::ReadScan) ReadScan;
    decltype(lld::StopScan) StopScan;
    decltype(lld::GetAGData) GetAGData;
} gOriginal;

// Every operation a scan reaches logs itself and goes on to the module.
#define LOG_OPERATION(op)                                                                           \
    gOriginal.op = lld::op;                                                                         \
    lld::op = [](auto... args) {                                                                    \
        gLog.calls.push_back(#op);                                                                  \
        return gOriginal.op(args...);                                                               \
    }

void LogModuleCalls()
{
    gLog = ModuleLog{};
    LOG_OPERATION(GetTPUMode);
    LOG_OPERATION(SetTPUMode);
    LOG_OPERATION(SetAGData);
    LOG_OPERATION(SetSecondGamma);
    LOG_OPERATION(SetMaskingTable);
    LOG_OPERATION(GetCalibrationStatus);
    LOG_OPERATION(DoCalibration);
    LOG_OPERATION(StartScan);
    LOG_OPERATION(StopScan);
    LOG_OPERATION(GetAGData);
    gOriginal.SetScanParameter = lld::SetScanParameter;
    lld::SetScanParameter = [](tagScanParameter* p) {
        gLog.calls.push_back("SetScanParameter");
        gLog.requests.push_back(*p);
        return gOriginal.SetScanParameter(p);
    };
    gOriginal.GetDataStatus = lld::GetDataStatus;
    lld::GetDataStatus = [](tagsDataStatus* d) {
        gLog.calls.push_back("GetDataStatus");
        const SInt32 result = gOriginal.GetDataStatus(d);
        gLog.dataStatus.push_back(*d);
        return result;
    };
    gOriginal.ReadScan = lld::ReadScan;
    lld::ReadScan = [](unsigned char* flag, unsigned char* buffer, UInt32 length) {
        gLog.calls.push_back("ReadScan");
        const SInt32 result = gOriginal.ReadScan(flag, buffer, length);
        gLog.read.insert(gLog.read.end(), buffer, buffer + length);
        return result;
    };
}
#undef LOG_OPERATION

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

// What the source controller does for a scan: the scan-flow row for the kind of scan, and the
// request filled from the capabilities (here a colour mode, a resolution and an area in inches)
// with the device format the row names.
struct ControllerDouble {
    CScanFlow flows;

    const SScanFlow* Prepare(CScanner& scanner, uint32_t kind, EColorMode mode, float dpi, double left,
                             double top, double width, double height)
    {
        const uint32_t bit = mode == kColorModeGray8 ? kFlowGray8 : mode == kColorModeGray16 ? kFlowGray16
                             : mode == kColorModeColor48                                    ? kFlowColor48
                             : IsColorMode(mode)                                            ? kFlowColor
                                                                                            : kFlowBlackWhite;
        const SScanFlow* row = flows.Change({kind, 0, bit});
        if (!row)
            return nullptr;
        SScanParam p;
        p.xResolution = p.yResolution = dpi;
        p.area.SetRect(left * dpi, top * dpi, (left + width) * dpi, (top + height) * dpi);
        static const UInt8 kScanFormats[][2] = {{2, 24}, {2, 48}, {1, 8}, {1, 16}, {0, 1}};
        p.scanPixelType = kScanFormats[row->scanFormat][0];
        p.scanBitDepth = kScanFormats[row->scanFormat][1];
        static const UInt8 kOutputs[][2] = {{0, 1}, {1, 8}, {1, 16}, {2, 24}, {2, 24}, {2, 48}};
        p.outputPixelType = kOutputs[mode][0];
        p.outputBitDepth = kOutputs[mode][1];
        p.dustRemoval = kVoraOff;
        p.threshold = 128;
        if (scanner.SetScanParam(&p, false, 0, 0) != noErr)
            return nullptr;
        return row;
    }
};

class ScannerOnDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::usb::SetEnabledBackends(platform::usb::kVirtualBackend);
        Install(DREVANT_BUNDLE, kDrevantPlugInPath);
        Install(PONDREL_BUNDLE, "/Library/Image Capture/TWAIN Data Sources/Sollary.ds/Contents/Plugins/Pondrel.bundle");
        sim::ScannerConfig config;
        config.filmAdapter = true;
        config.holdLimitMs = 2000;
        m_device = std::make_shared<sim::VirtualScanner>(config);
        m_device->setScanEngine(std::make_unique<sim::DeviceEngine>(sim::EngineOptions{}));
        platform::usb::PlugInVirtualDevice(m_device);
        CThread::SetMainThreadID(0);
    }
    void TearDown() override
    {
        m_scanner.reset();
        unload_library();
        CThread::CleanupThreads();
        platform::usb::UnplugAllVirtualDevices();
        platform::usb::SetEnabledBackends(platform::usb::kAllBackends);
    }
    void Install(const std::string& built, const std::string& macPath)
    {
        const fs::path target = m_root.root() / macPath.substr(1);
        fs::create_directories(target.parent_path());
        fs::copy(fs::path(built), target, fs::copy_options::recursive);
    }
    void Initialize()
    {
        m_scanner = std::make_unique<CLV102>();
        ASSERT_EQ(m_scanner->Find(0), 1);
        ASSERT_EQ(m_scanner->Initialize(), noErr);
        LogModuleCalls();
    }
    // The whole prepared scan, band by band, as the scan threads read it.
    std::vector<unsigned char> ReadBands(UInt32 band)
    {
        SScanInfo info;
        m_scanner->CScanner::GetScanInfo(&info);
        const UInt32 lines = geometry::Edge<UInt32>(info.height);
        std::vector<unsigned char> image, buffer(size_t(band) * info.bytesPerLine);
        for (UInt32 done = 0; done < lines;) {
            const UInt32 n = std::min(band, lines - done);
            EXPECT_EQ(m_scanner->ContinueScan(SInt32(n), buffer.data()), noErr) << "at line " << done;
            image.insert(image.end(), buffer.begin(), buffer.begin() + size_t(n) * info.bytesPerLine);
            done += n;
        }
        return image;
    }
    // Waits until the scanner's motor stands (status register 0x41 bit 0), for at most 10 s.
    bool CarriageStill() const
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_device->readChipRegister(0x41) & 0x01) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    fs::path CalibrationFolder() const { return m_root.home() / "Library/Preferences/Sollary"; }

    testsupport::TempRoot m_root;
    std::shared_ptr<sim::VirtualScanner> m_device;
    LEventDispatcher m_dispatcher;
    ControllerDouble m_controller;
    std::unique_ptr<CLV102> m_scanner;
};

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
