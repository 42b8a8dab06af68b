// The model scanner on the virtual scanner, as the device tests share it: the module's calls
// logged as the module receives them, the source controller's part of a scan request, and a
// fixture with the built Drevant and Pondrel installed in a test root and a virtual scanner
// (with film adapter) plugged in.
#pragma once

#include "devicemodule/api/DrevantPlugInIds.h"
#include "framework/engine/CLV102.h"
#include "framework/engine/CScanFlow.h"
#include "framework/engine/CThread.h"
#include "framework/engine/DeviceCalls.h"
#include "framework/engine/DeviceModuleBinding.h"
#include "platform/core/MacErrors.h"
#include "platform/powerplant/LEventDispatcher.h"
#include "platform/usb/UsbTestAPI.h"
#include "sim/DeviceEngine.h"
#include "sim/VirtualScanner.h"
#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ondevice {

namespace fs = std::filesystem;

// What the module received, as its operations saw it.
struct ModuleLog {
    std::vector<std::string> calls;
    std::vector<tagScanParameter> requests;
    std::vector<tagsDataStatus> dataStatus;
    std::vector<unsigned char> read;  // every byte ReadScan delivered, in order
};
inline ModuleLog gLog;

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
};
inline Originals gOriginal;

// Every operation a scan reaches logs itself and goes on to the module.
#define LOG_OPERATION(op)                                                                           \
    gOriginal.op = lld::op;                                                                         \
    lld::op = [](auto... args) {                                                                    \
        gLog.calls.push_back(#op);                                                                  \
        return gOriginal.op(args...);                                                               \
    }

inline void LogModuleCalls()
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
        PlugIn(Config());
        CThread::SetMainThreadID(0);
    }
    // A scanner with the film adapter, whose held transfers end after 2 s.
    static sim::ScannerConfig Config()
    {
        sim::ScannerConfig config;
        config.filmAdapter = true;
        config.holdLimitMs = 2000;
        return config;
    }
    // Plugs in a new virtual scanner of that configuration in place of the one there.
    void PlugIn(const sim::ScannerConfig& config)
    {
        platform::usb::UnplugAllVirtualDevices();
        m_device = std::make_shared<sim::VirtualScanner>(config);
        sim::EngineOptions options;
        options.glass = sim::BuiltInGlass(config.scene);
        m_device->setScanEngine(std::make_unique<sim::DeviceEngine>(options));
        platform::usb::PlugInVirtualDevice(m_device);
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

} // namespace ondevice
