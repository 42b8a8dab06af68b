// A device fault in the middle of a scan (the scanner unplugged, its bulk transfers failing),
// injected on the virtual scanner itself while the final scan's lines still come: the transfer
// fails with TWCC_CHECKDEVICEONLINE, every temporary file is removed, and once the fault is gone
// the next scan in the same process works: the scanner, initialised again, has its carriage
// home first, so that scan starts on the glass where the failed one did, and ends home.
#include "ScanClient.h"
#include "VirtualScannerProbe.h"

#include <gtest/gtest.h>

// Named, not anonymous: a unity batch holds this file beside others with helpers of these names.
namespace scan_device_fault_tests {

using scantest::Client;
using scantest::Scan;

enum class DeviceFault { unplug, bulkError };

struct DeviceFaultCase {
    const char* name;
    DeviceFault fault;
};

class ScanDeviceFault : public ::testing::TestWithParam<DeviceFaultCase> {};

// The whole glass's width, 10 inches down, at 100 dpi grey: the device is still sending lines
// when the client has its first strip.
void Prepare(Client& client)
{
    ASSERT_EQ(client.SetOne(CAP_INDICATORS, TWTY_BOOL, 0), TWRC_SUCCESS);
    ASSERT_EQ(client.SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS);
    ASSERT_EQ(client.SetFix32(ICAP_XRESOLUTION, 100), TWRC_SUCCESS);
    ASSERT_EQ(client.SetFix32(ICAP_YRESOLUTION, 100), TWRC_SUCCESS);
    ASSERT_EQ(client.SetArea(0.5f, 0.5f, 8.0f, 10.5f), TWRC_SUCCESS);
}

constexpr UInt32 kSmallBuffer = 750 * 4;

TEST_P(ScanDeviceFault, FailsClearlyCleansUpAndTheNextScanWorks)
{
    const DeviceFaultCase c = GetParam();
    Client client;
    ASSERT_TRUE(client.Open()) << client.m_openCondition;
    const std::shared_ptr<sim::VirtualScanner> scanner = scantest::TheVirtualScanner();
    ASSERT_TRUE(scanner);
    Prepare(client);
    std::vector<std::string> during;
    bool injected = false;
    double startedAt = -1;
    const Scan failed = client.TakeImage(kSmallBuffer, [&](Scan&, int call) {
        if (call == 0) {
            during = client.OpenTemporaryFiles();
            startedAt = scantest::ScanStartInch(*scanner);
            if (c.fault == DeviceFault::unplug)
                scanner->unplug();
            else
                scanner->failBulkTransfers(1000000);
            injected = true;
        }
        return false;
    });
    ASSERT_TRUE(injected);
    EXPECT_FALSE(during.empty()) << "the final scan was still running when the fault came";
    EXPECT_EQ(failed.rc, TWRC_FAILURE);
    EXPECT_EQ(failed.condition, TWCC_CHECKDEVICEONLINE);
    EXPECT_FALSE(failed.neverEnded);
    EXPECT_TRUE(client.TemporaryFiles().empty());

    scanner->failBulkTransfers(0);
    scanner->plugBack();
    Prepare(client);
    double nextStartedAt = -2;
    const Scan next = client.TakeImage(0, [&](Scan&, int call) {
        if (call == 0)
            nextStartedAt = scantest::ScanStartInch(*scanner);
        return false;
    });
    EXPECT_EQ(next.rc, TWRC_XFERDONE) << next.condition;
    EXPECT_DOUBLE_EQ(nextStartedAt, startedAt) << "the next scan starts on the glass where the failed one did";
    const scantest::Carriage after = scantest::CarriageAtRest(*scanner);
    EXPECT_TRUE(after.home);
    EXPECT_EQ(after.position, 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, ScanDeviceFault,
                         ::testing::Values(DeviceFaultCase{"Unplug", DeviceFault::unplug},
                                           DeviceFaultCase{"BulkError", DeviceFault::bulkError}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace scan_device_fault_tests
