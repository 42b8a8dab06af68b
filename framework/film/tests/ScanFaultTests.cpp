// A scan that the client cancels in the middle (through its cancel check) answers TWRC_CANCEL,
// the carriage goes back home, its temporary file, there while it ran, is removed, and the next
// scan in the same process works, starting where the cancelled one did.
#include "ScanClient.h"
#include "VirtualScannerProbe.h"

#include <gtest/gtest.h>


namespace {

using scantest::Client;
using scantest::Scan;

bool sCancelNow = false;

// The client's cancel check: the source asks it with the address of its cancel flag.
void CancelCheck(void* flag)
{
    if (sCancelNow && flag)
        *static_cast<UInt8*>(flag) = 1;
}

void Prepare(Client& client)
{
    ASSERT_EQ(client.SetOne(CAP_INDICATORS, TWTY_BOOL, 0), TWRC_SUCCESS);
    ASSERT_EQ(client.SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS);
    ASSERT_EQ(client.SetFix32(ICAP_XRESOLUTION, 100), TWRC_SUCCESS);
    ASSERT_EQ(client.SetFix32(ICAP_YRESOLUTION, 100), TWRC_SUCCESS);
    ASSERT_EQ(client.SetArea(0.5f, 0.5f, 4.5f, 6.5f), TWRC_SUCCESS);
}

// Small buffers: many calls, so the scan is still running when a test steps in.
constexpr UInt32 kSmallBuffer = 400 * 4;

TEST(ScanFaults, ACancelInTheMiddleCleansUpAndTheNextScanWorks)
{
    Client client;
    const auto scanner = scantest::TheVirtualScanner();
    ASSERT_TRUE(scanner);
    ASSERT_TRUE(client.Open());
    ASSERT_EQ(client.Entry(DG_CONTROL, 0x8001, 0x8002, reinterpret_cast<void*>(&CancelCheck)), TWRC_SUCCESS);
    Prepare(client);
    sCancelNow = false;
    std::vector<std::string> during;
    double startedAt = -1;
    const Scan cancelled = client.TakeImage(kSmallBuffer, [&](Scan&, int call) {
        // The scan is under way: first the device's lines go into the temporary file, then the
        // rows come.
        if (call == 0) {
            during = client.OpenTemporaryFiles();
            startedAt = scantest::ScanStartInch(*scanner);
            sCancelNow = true;
        }
        return false;
    });
    sCancelNow = false;
    EXPECT_EQ(cancelled.rc, TWRC_CANCEL);
    EXPECT_FALSE(during.empty()) << "the scan had its temporary file open while it ran";
    EXPECT_TRUE(client.TemporaryFiles().empty());
    const scantest::Carriage after = scantest::CarriageAtRest(*scanner);
    EXPECT_FALSE(after.moving);
    EXPECT_TRUE(after.home);
    EXPECT_EQ(after.position, 0);

    Prepare(client);
    double nextStartedAt = -2;
    const Scan next = client.TakeImage(0, [&](Scan&, int call) {
        if (call == 0)
            nextStartedAt = scantest::ScanStartInch(*scanner);
        return false;
    });
    EXPECT_EQ(next.rc, TWRC_XFERDONE) << next.condition;
    EXPECT_DOUBLE_EQ(nextStartedAt, startedAt) << "the next scan starts on the glass where the first did";
    EXPECT_EQ(scantest::CarriageAtRest(*scanner).position, 0);
}

} // namespace
