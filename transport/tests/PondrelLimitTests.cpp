// What keeps the transport from waiting on a scanner for ever, and which scanner it takes: the
// time limit of every bulk transfer, the abort of a read in flight, a halted pipe cleared, the
// device choice (attached before virtual) and the trace line naming the device opened.
#include "transport/tests/PondrelFixture.h"

#include "platform/cf/CFNumber.h"
#include "platform/cf/CFPreferences.h"
#include "testsupport/CaughtTrace.h"

#include <gmock/gmock.h>

#include <chrono>
#include <future>
#include <string>

using namespace pondreltest;

namespace {

using Clock = std::chrono::steady_clock;
using platform::usb::DeviceRole;

class PondrelLimitTest : public PondrelTest {
protected:
    void SetUp() override
    {
        PondrelTest::SetUp();
        testsupport::StartCatchingTrace();
    }
    void TearDown() override
    {
        testsupport::StopCatchingTrace();
        PondrelTest::TearDown();
    }
    static void SetBulkTimeout(SInt32 ms)
    {
        CFNumberRef value = CFNumberCreate(nullptr, kCFNumberSInt32Type, &ms);
        CFPreferencesSetAppValue(CFSTR("BulkTimeoutMs"), value, CFSTR("com.velmora.Pondrel"));
        CFRelease(value);
        CFPreferencesAppSynchronize(CFSTR("com.velmora.Pondrel"));
    }
    // A read of the scan data port with nothing announced: the device holds it.
    std::future<ErrStat> pendingRead(SScannerHandle h)
    {
        EXPECT_EQ(out(h, 0x83, {0x45}), 0u);
        return std::async(std::launch::async, [this, h] {
            std::vector<uint8_t> data(512);
            uint32_t count = 512;
            return p.read(h, data.data(), &count);
        });
    }
    static std::vector<std::string> Trace() { return testsupport::CaughtTraceLines(); }
};

TEST_F(PondrelLimitTest, ABulkReadTheDeviceHoldsEndsAtTheTimeLimit)
{
    SetBulkTimeout(300);
    plugScanner({}, DeviceRole::fallback, /*holdLimitMs=*/600000);  // a device that never gives up
    SScannerHandle h = open();
    ASSERT_NE(h, nullptr);
    const auto start = Clock::now();
    auto read = pendingRead(h);
    ASSERT_EQ(read.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(read.get(), ErrStat(kIOUSBTransactionTimeout));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(250));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
}

TEST_F(PondrelLimitTest, AbortReadEndsAReadInFlightAtOnce)
{
    plugScanner({}, DeviceRole::fallback, 600000);
    SScannerHandle h = open();
    ASSERT_NE(h, nullptr);
    auto read = pendingRead(h);
    ASSERT_EQ(read.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    const auto start = Clock::now();
    p.abortRead(h);
    ASSERT_EQ(read.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(read.get(), ErrStat(kIOReturnAborted));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    p.abortRead(nullptr);  // refused without a crash
}

TEST_F(PondrelLimitTest, APipeThatHaltedIsClearedForTheNextTransfer)
{
    auto scanner = plugScanner();
    SScannerHandle h = open();
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(out(h, 0x83, {0x45}), 0u);
    ASSERT_EQ(header(h, 0, 100), 0u);
    scanner->failBulkTransfers(1, sim::UsbResult::stall);
    std::vector<uint8_t> data(512);
    uint32_t count = 512;
    EXPECT_EQ(p.read(h, data.data(), &count), ErrStat(kIOUSBPipeStalled));
    count = 512;
    EXPECT_EQ(p.read(h, data.data(), &count), 0u);  // the halt was cleared
    EXPECT_EQ(count, 100u);
}

TEST_F(PondrelLimitTest, AnAttachedScannerIsTakenBeforeAVirtualOneAndTheTraceSaysWhich)
{
    sim::ScannerConfig virtualOne, attached;
    attached.productName = "Velmora 5710K";
    auto fallback = plugScanner(virtualOne, DeviceRole::fallback);
    auto real = plugScanner(attached, DeviceRole::attached);
    SScannerHandle h = open();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(real->configuration(), 1);
    EXPECT_EQ(fallback->configuration(), 0);
    const std::vector<std::string> trace = Trace();
    ASSERT_EQ(trace.size(), 1u);
    EXPECT_EQ(trace[0], "Pondrel: opened \"Velmora 5710K\" 3a5c:5710 at bus 1 device 1");
    close(h);

    // With only virtual scanners, the first is taken; one put first takes the lead over all.
    platform::usb::UnplugVirtualDevice(real);
    h = open();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(fallback->configuration(), 1);
    // (Its address on the virtual bus depends on the devices plugged before it in the process.)
    EXPECT_THAT(Trace().back(), ::testing::MatchesRegex(
                                    "Pondrel: opened \"Velmora 5710K \\(virtual\\)\" 3a5c:5710 at bus 250 device [0-9]+"));
    close(h);
    auto preferred = plugScanner({}, DeviceRole::preferred);
    plugScanner(attached, DeviceRole::attached);
    h = open();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(preferred->configuration(), 1);
}

TEST_F(PondrelLimitTest, AScannerTheUserMayNotOpenIsNamedWithTheRemedy)
{
    auto real = plugScanner({}, DeviceRole::attached);
    platform::usb::DenyVirtualDeviceAccess(real, true);
    EXPECT_EQ(open(), nullptr);
    const std::vector<std::string> trace = Trace();
    ASSERT_EQ(trace.size(), 1u);
    EXPECT_EQ(trace[0], "Pondrel: no access to the scanner at bus 1 device 1: install the udev rule "
                        "(data/udev/60-velmora-5710k.rules, see the README)");
    // Not a virtual scanner in its place: an attached one was found.
    plugScanner();
    EXPECT_EQ(open(), nullptr);
    platform::usb::DenyVirtualDeviceAccess(real, false);
    EXPECT_NE(open(), nullptr);
}

} // namespace
