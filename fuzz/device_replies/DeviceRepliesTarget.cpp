// What a scanner answers is outside input: the chip driver reads register values, status bits,
// counters and scan data from the device and acts on them. This target plugs a device that
// answers from the fuzzer's bytes (ReplyDevice.h) into the USB stand-in and runs the chip API
// through the real transport over it: finding and bringing up the chip, the status questions,
// a scan set up, read and cancelled, a run and a return home. Every wait of the driver is
// bounded on its chip clock, which here moves a tick at every look.
//
// Seeds: DEVICE_REPLIES_RECORD=FILE fuzz_replay_device_replies x runs the same session on the
// virtual scanner and writes what it answered, in this target's format, to FILE.
#include "fuzz/device_replies/ReplyDevice.h"

#include "devicemodule/chip/ChipApi.h"
#include "devicemodule/chip/ChipClock.h"
#include "devicemodule/chip/DriverCore.h"
#include "devicemodule/chip/ScanCtrl.h"
#include "devicemodule/chip/TransportBinding.h"
#include "devicemodule/chip/tests/ChipApiState.h"
#include "platform/usb/UsbTestAPI.h"
#include "sim/DeviceEngine.h"
#include "sim/VirtualScanner.h"

#include <atomic>
#include <dlfcn.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::atomic<UInt32> gTicks{0};
UInt32 SteppingTicks() { return gTicks++; }

// A colour scan of 64 pixels and 8 lines at 200 dpi, the colour rows realigned, shading and
// gamma on, home after it.
sUniScanParam SmallScan()
{
    sUniScanParam p{};
    p.left = 2000;
    p.width = 64;
    p.top = 2000;
    p.lines = 8;
    p.xResolution = p.yResolution = 200;
    p.colorMode = 4;
    p.channel = 0;
    p.bitsPerSample = 8;
    p.linePeriodMs = 5.4;
    for (int c = 0; c < 3; ++c)
        p.channelTimesMs[c] = 5.4;  // (packed: no reference to a member)
    p.flags = kScanFlagLineDifference | kScanFlagShading | kScanFlagGamma | kScanFlagForward | kScanFlagGoHome;
    return p;
}

void Session(const std::string& transport)
{
    chiptest::ResetChipApiState();
    std::string path = transport;
    if (GL_CheckScannerLinked(path.data())) {
        GL_InitiateAsic();
        UInt8 size = 0;
        SAsicProperty property{};
        GL_GetAsicProperty(&size, &property);
        GL_GetWatchDogStatus();
        GL_GetLampStatus(0);
        GL_GetButtonStatus();
        GL_GetDeviceStatus(1);
        GL_SwitchLampPower(0, 1);
        GL_SetLampTimeout(12);
        sUniScanParam p = SmallScan();
        size = sizeof p;
        GL_SetScanParameter(&size, &p);
        std::vector<UInt8> lines(size_t(p.width) * 3 * p.lines);
        GL_ReadScanData(UInt16(p.lines), lines.data(), 0);
        GL_CancelScan();
        GL_AutoRunMotor(0.2, 800);
        GL_StartAutoGoHome(0.01);
        GL_GetHomeSensorStatus();
    }
    GStopScan();
    ScanObj.FreeDiffBuf();
    GL_ClearOffAsic();
    GTerminateDriver();
    USBIF_CloseScanner();
}

std::string gTransport;

// A virtual scanner whose answers are kept in the target's format.
class Recorder final : public sim::VirtualUsbDevice {
public:
    explicit Recorder(std::shared_ptr<sim::VirtualScanner> inner) : m_inner(std::move(inner)) {}
    sim::UsbDeviceInfo info() const override { return m_inner->info(); }
    bool connected() const override { return m_inner->connected(); }
    sim::UsbResult reset() override { return m_inner->reset(); }
    sim::UsbResult setConfiguration(uint8_t value) override { return m_inner->setConfiguration(value); }
    uint8_t configuration() const override { return m_inner->configuration(); }
    sim::UsbResult control(const sim::UsbSetup& setup, uint8_t* data, uint32_t& done) override
    {
        const sim::UsbResult result = m_inner->control(setup, data, done);
        const bool vendorRead = (setup.bmRequestType & 0xE0) == 0xC0;
        if (vendorRead && !(setup.wValue == 0x8E && setup.wIndex == 0x20)) {
            std::lock_guard lock(m_mutex);
            m_control.insert(m_control.end(), data, data + setup.wLength);
        }
        return result;
    }
    sim::UsbResult bulkIn(uint8_t endpoint, uint8_t* data, uint32_t length, uint32_t& done, uint32_t timeoutMs) override
    {
        const sim::UsbResult result = m_inner->bulkIn(endpoint, data, length, done, timeoutMs);
        std::lock_guard lock(m_mutex);
        const uint8_t code = result == sim::UsbResult::ok ? 0 : result == sim::UsbResult::stall ? 4
                             : result == sim::UsbResult::timeout ? 6 : result == sim::UsbResult::aborted ? 7 : 5;
        const uint32_t n = std::min<uint32_t>(done, 0xFFFF);
        m_bulk.push_back(code);
        m_bulk.push_back(uint8_t(n));
        m_bulk.push_back(uint8_t(n >> 8));
        m_bulk.insert(m_bulk.end(), data, data + n);
        return result;
    }
    sim::UsbResult bulkOut(uint8_t endpoint, const uint8_t* data, uint32_t length, uint32_t& done,
                           uint32_t timeoutMs) override
    {
        return m_inner->bulkOut(endpoint, data, length, done, timeoutMs);
    }
    void abortEndpoint(uint8_t endpoint) override { m_inner->abortEndpoint(endpoint); }

    std::vector<uint8_t> input() const
    {
        std::lock_guard lock(m_mutex);
        const size_t n = std::min<size_t>(m_control.size(), 0xFFFF);
        std::vector<uint8_t> bytes{uint8_t(n), uint8_t(n >> 8)};
        bytes.insert(bytes.end(), m_control.begin(), m_control.begin() + long(n));
        bytes.insert(bytes.end(), m_bulk.begin(), m_bulk.end());
        return bytes;
    }

private:
    std::shared_ptr<sim::VirtualScanner> m_inner;
    mutable std::mutex m_mutex;
    std::vector<uint8_t> m_control, m_bulk;
};

void Record(const char* file)
{
    auto scanner = std::make_shared<sim::VirtualScanner>();
    sim::EngineOptions options;
    options.clock = [] { return double(gTicks.load()) / 60.0; };  // the device keeps the chip clock's time
    scanner->setScanEngine(std::make_unique<sim::DeviceEngine>(options));
    auto recorder = std::make_shared<Recorder>(scanner);
    platform::usb::PlugInVirtualDevice(recorder, platform::usb::DeviceRole::preferred);
    Session(gTransport);
    platform::usb::UnplugVirtualDevice(recorder);
    const std::vector<uint8_t> bytes = recorder->input();
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::printf("recorded %zu bytes of answers to %s\n", bytes.size(), file);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // An empty root of its own: no configured virtual scanner, no preferences.
    static const std::string root = [] {
        char pattern[] = "/tmp/device-replies-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    setenv("CARBON_ROOT", root.c_str(), 1);
    setenv("CARBON_HOME", root.c_str(), 1);
    gTransport = PONDREL_BUNDLE;
    // Each session binds the transport bundle and unloads it at its end. libFuzzer keeps
    // counters in every instrumented library it has seen, so the bundle's code must stay mapped
    // for the whole run: this reference is never given back.
    const std::string executable = gTransport + "/Contents/MacOS/Pondrel";
    if (!dlopen(executable.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE))
        std::fprintf(stderr, "device_replies: %s cannot be loaded: %s\n", executable.c_str(), dlerror());
    platform::usb::SetEnabledBackends(platform::usb::kVirtualBackend);
    SetChipTickSource(SteppingTicks);
    if (const char* file = std::getenv("DEVICE_REPLIES_RECORD")) {
        Record(file);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto device = std::make_shared<fuzzdevice::ReplyDevice>(data, size);
    platform::usb::PlugInVirtualDevice(device, platform::usb::DeviceRole::preferred);
    Session(gTransport);
    platform::usb::UnplugVirtualDevice(device);
    return 0;
}
