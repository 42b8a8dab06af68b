// The real-device path: the IOKit stand-in's libusb backend, with the virtual scanner behind a
// Linux usbfs device node emulated by umockdev (UsbfsTestbed.h). What a real scanner meets:
// the transport opening it, its requests and bulk transfers as URBs, a whole scan of the chart,
// hot unplugging, a kernel driver in the way, a device that re-enumerates on its reset, and a
// pipe that halts. Runs under libumockdev-preload (see the CMakeLists).
#include "transport/tests/PondrelFixture.h"
#include "transport/tests/UsbfsTestbed.h"

#include "devicemodule/chip/DriverCore.h"
#include "devicemodule/chip/ScanCtrl.h"
#include "devicemodule/chip/TransportBinding.h"
#include "testsupport/CaughtTrace.h"
#include "sim/DeviceEngine.h"

#include <sys/ioctl.h>
#include <linux/usbdevice_fs.h>

#include <chrono>
#include <future>

using namespace pondreltest;

namespace {

using Clock = std::chrono::steady_clock;
using usbfstest::UsbfsTestbed;

// Drives the transport against a virtual scanner that it reaches through libusb and an emulated
// usbfs node. SetUp picks the backend, builds the scanner with its scan engine, plugs it in as
// device 2 and starts catching trace lines, and TearDown takes this apart again. The tests work
// through the fixture's calls or, for the whole scan, through the device module's entry points.
// They then compare what the host received with what the scanner, its engine or the testbed's
// request log holds. The testbed is shared by the tests, so a plugged scanner has to be removed
// before the next one runs.
class LibusbPath : public PondrelTest {
protected:
    void SetUp() override
    {
        PondrelTest::SetUp();
        // The base SetUp has just enabled the virtual backend, so this must come after it to have
        // effect.
        platform::usb::SetEnabledBackends(platform::usb::kLibusbBackend);
        sim::ScannerConfig config;
        config.holdLimitMs = 600000;  // only the host's limits end a read the scanner holds
        m_scanner = std::make_shared<sim::VirtualScanner>(config);
        sim::EngineOptions options;
        options.timeScale = 400;
        auto engine = std::make_unique<sim::DeviceEngine>(options);
        // Taken before the move, since the scanner owns the engine from then on; this plain
        // pointer is good only while m_scanner keeps the engine.
        m_engine = engine.get();
        m_scanner->setScanEngine(std::move(engine));
        UsbfsTestbed::Get().plug(m_scanner, 2);
        testsupport::StartCatchingTrace();
    }
    void TearDown() override
    {
        testsupport::StopCatchingTrace();
        // Closes the handles still open, so it runs while the emulated node is still plugged in.
        PondrelTest::TearDown();
        UsbfsTestbed::Get().unplug();
        platform::usb::SetEnabledBackends(platform::usb::kAllBackends);
    }
    static std::vector<std::string> Trace() { return testsupport::CaughtTraceLines(); }
    // True if the request number occurs anywhere in the testbed's log, whatever its count or
    // position; a test that cares about order searches the log itself.
    static bool Asked(unsigned long request)
    {
        const auto r = UsbfsTestbed::Get().requests();
        return std::find(r.begin(), r.end(), request) != r.end();
    }

    std::shared_ptr<sim::VirtualScanner> m_scanner;
    sim::DeviceEngine* m_engine = nullptr;
};

TEST_F(LibusbPath, TheTransportOpensTheScannerOnTheBusAndCarriesItsRequests)
{
    SScannerHandle h = open();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"Pondrel: opened \"Velmora 5710K (virtual)\" 3a5c:5710 at bus 1 device 2"}));
    EXPECT_EQ(m_scanner->configuration(), 1);
    // The payload alternates register and value: 0x12 goes to register 0x2C and 0xC0 to 0x2D.
    ASSERT_EQ(out(h, 0x83, {0x2C, 0x12, 0x2D, 0xC0}), 0u);
    EXPECT_EQ(readRegister(h, 0x2C), 0x12);
    EXPECT_EQ(readUsbRegister(h, 0x00) & 0x08, 0x00);  // a high-speed connection

    // A bulk write into the chip's memory and a read of it back, as URBs of the bulk pipes.
    std::vector<uint8_t> bytes(1024);
    // The values wrap at 256 (index 36 gives 255, index 37 gives 6), so neighbouring bytes differ
    // and a shifted transfer would not compare equal.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7 + 3);
    ASSERT_EQ(out(h, 0x83, {0x2A, 0x00, 0x2B, 0x00}), 0u);
    ASSERT_EQ(out(h, 0x83, {0x3C}), 0u);
    ASSERT_EQ(header(h, 1, 1024), 0u);
    ASSERT_EQ(p.write(h, bytes.data(), 1024), 0u);
    EXPECT_EQ(m_scanner->dram(0, 1024), bytes);
    // Sets both registers to 0 again, as before the write, so that the read starts at the same
    // place.
    ASSERT_EQ(out(h, 0x83, {0x2A, 0x00, 0x2B, 0x00}), 0u);
    ASSERT_EQ(out(h, 0x83, {0x45}), 0u);
    // Announces 1026 bytes, the two filler bytes and the 1024 written. That is two full 512-byte
    // packets and a short one, which ends the transfer before the 1536 bytes of room are used up.
    ASSERT_EQ(header(h, 0, 1024 + 2), 0u);
    std::vector<uint8_t> back(1536);
    uint32_t count = uint32_t(back.size());
    ASSERT_EQ(p.read(h, back.data(), &count), 0u);
    ASSERT_EQ(count, 1026u);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), back.begin() + 2));  // after the two filler bytes
}

TEST_F(LibusbPath, AScanOfTheChartComesThroughLibusb)
{
    ASSERT_EQ(GFindScannerEx(PONDREL_BUNDLE), 1);
    ScanObj.m_bKnownModel = 1;
    ASSERT_EQ(GInitializeDriver(), 1);
    ASSERT_EQ(GInitializeScanner(), 1);
    ASSERT_EQ(ScanObj.SetLampOnOff(1), 1);
    m_engine->setCarriagePosition(int64_t(9.25 * sim::kPositionsPerInch));
    const UInt32 lines = 60;
    const UInt16 pixels = 96;
    double times[3] = {2.0, 2.0, 2.0};
    // The motor's phases on, as the chip API's scan set-up switches them for a scan that travels.
    ASSERT_EQ(ScanObj.WriteRegisterBit(0x6B, 0x80, true), 1);
    ASSERT_EQ(GSetScanParameter(19200, pixels, 600, lines, 1600, 1600, 0, 0, 8, 0, 2.0, nullptr, times, 0, 0, 0, 0, 0,
                                0, 0, 0, 1, 1, 0, 0, 0, 0, 1),
              1);
    // Read only after the scan parameters are set, because the expected samples depend on the
    // format the engine has taken from them.
    const sim::ScanFormat f = m_engine->scanFormat();
    std::vector<UInt8> line(pixels * 3);
    int changes = 0;
    std::vector<UInt8> previous;
    for (UInt32 row = 0; row < lines; ++row) {
        ASSERT_EQ(GReadScan(nullptr, line.data(), UInt32(line.size())), 1) << row;
        // Channels are interleaved, so channel 2 of pixel 10 is byte 32 of the line. The shift
        // keeps the high byte of the engine's sample, to match the 8-bit scan.
        for (UInt32 px = 0; px < pixels; ++px)
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(line[3 * px + k],
                          sim::GlassSample(f, m_engine->sensorView(), m_engine->scanStartYInch(), row, px, k) >> 8)
                    << "row " << row << " pixel " << px;
        // Counts the rows that differ from the one before; the first row has none to compare with.
        // Without this check, a picture of identical rows could satisfy the sample comparison and
        // prove nothing about travel.
        changes += !previous.empty() && previous != line;
        previous = line;
    }
    EXPECT_GT(changes, 0);
    EXPECT_EQ(GStopScan(), 1);
    ScanObj.FreeDiffBuf();
    GTerminateDriver();
    // The scanner was opened by the device module and not by the fixture's open(), so TearDown
    // holds no handle for it and it has to be closed here.
    USBIF_CloseScanner();
    // Shows that the data went through usbfs as URBs and not through another backend.
    EXPECT_TRUE(Asked(USBDEVFS_SUBMITURB) && Asked(USBDEVFS_REAPURBNDELAY));
}

TEST_F(LibusbPath, AScannerUnpluggedEndsItsReadAndAnswersNoDeviceAtOnce)
{
    SScannerHandle h = open();
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(out(h, 0x83, {0x45}), 0u);
    // Nothing was announced with header(), so the scanner holds this read. It needs its own thread
    // because the call blocks until the unplugging below.
    auto pending = std::async(std::launch::async, [&] {
        std::vector<uint8_t> data(512);
        uint32_t count = 512;
        return p.read(h, data.data(), &count);
    });
    // A timeout here is the wanted result: it shows that the read is still waiting when the
    // scanner goes.
    ASSERT_EQ(pending.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    UsbfsTestbed::Get().unplug();
    ASSERT_EQ(pending.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(pending.get(), ErrStat(kIOReturnNoDevice));
    // Times a request made after the unplugging: it has to fail straight away, not run into a
    // transfer time limit.
    const auto start = Clock::now();
    uint8_t value = 0;
    EXPECT_EQ(in(h, 0x84, value), ErrStat(kIOReturnNoDevice));
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(100));
    close(h);
    EXPECT_EQ(open(), nullptr);
}

TEST_F(LibusbPath, AKernelDriverIsDetachedBeforeTheConfigurationIsSetAndGivenBack)
{
    UsbfsTestbed::Get().bindKernelDriver("usblp");
    // Empties the log so that the positions compared below come from this open() alone.
    UsbfsTestbed::Get().clearRequests();
    SScannerHandle h = open();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(UsbfsTestbed::Get().detachedInterfaces(), std::vector<int>{0});
    const auto r = UsbfsTestbed::Get().requests();
    const auto detach = std::find(r.begin(), r.end(), USBDEVFS_IOCTL);
    const auto configure = std::find(r.begin(), r.end(), USBDEVFS_SETCONFIGURATION);
    ASSERT_NE(detach, r.end());
    ASSERT_NE(configure, r.end());
    // Both iterators point into the same copy of the log, so the comparison gives the order of the
    // first occurrences. The order matters because usbfs refuses to set a configuration while a
    // driver holds an interface.
    EXPECT_LT(detach, configure);
    EXPECT_EQ(readRegister(h, 0x41) & 0x80, 0x80);
    close(h);
    // An empty list after the close means that interface 0 has its kernel driver back.
    EXPECT_TRUE(UsbfsTestbed::Get().detachedInterfaces().empty());
}

TEST_F(LibusbPath, AScannerThatComesBackUnderANewAddressAfterItsResetIsFoundAgain)
{
    // The scanner was plugged in as device 2 and returns as device 5 once open() resets it, so the
    // handle has to belong to the new address.
    UsbfsTestbed::Get().reenumerateOnReset(5);
    SScannerHandle h = open();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Trace().back(), "Pondrel: opened \"Velmora 5710K (virtual)\" 3a5c:5710 at bus 1 device 5");
    ASSERT_EQ(out(h, 0x83, {0x2C, 0x34}), 0u);
    EXPECT_EQ(readRegister(h, 0x2C), 0x34);
}

TEST_F(LibusbPath, AHaltedPipeIsClearedForTheNextRead)
{
    SScannerHandle h = open();
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(out(h, 0x83, {0x45}), 0u);
    ASSERT_EQ(header(h, 0, 100), 0u);
    // Only one transfer is made to stall. The second read needs no new header() and still gets the
    // 100 bytes announced above.
    m_scanner->failBulkTransfers(1, sim::UsbResult::stall);
    std::vector<uint8_t> data(512);
    uint32_t count = 512;
    EXPECT_EQ(p.read(h, data.data(), &count), ErrStat(kIOUSBPipeStalled));
    EXPECT_TRUE(Asked(USBDEVFS_CLEAR_HALT));
    // The read uses count both for the room and for the result, so it is set again before the next
    // call.
    count = 512;
    EXPECT_EQ(p.read(h, data.data(), &count), 0u);
    EXPECT_EQ(count, 100u);
}

} // namespace
