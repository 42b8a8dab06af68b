// Which scanner the device module opens through the transport when several answer to its ids,
// as the root's virtual USB configuration plugs them in, and what the trace says of it; and a
// cancelled bulk read that ends at once.
#include "devicemodule/chip/tests/VirtualScannerFixture.h"

#include "testsupport/CaughtTrace.h"

#include <gmock/gmock.h>

#include <chrono>
#include <fstream>
#include <future>

namespace {

using namespace chiptest;

class DeviceChoice : public VirtualScannerTest {
protected:
    void SetUp() override
    {
        VirtualScannerTest::SetUp();
        testsupport::StartCatchingTrace();
    }
    void TearDown() override
    {
        testsupport::StopCatchingTrace();
        VirtualScannerTest::TearDown();
    }
    // The root's configuration: one entry of keys and values a device.
    void configure(const std::vector<std::string>& entries)
    {
        std::filesystem::create_directories(m_root.root() / "Library/Preferences");
        std::ofstream plist(m_root.root() / "Library/Preferences/com.velmora.VirtualUSB.plist");
        plist << "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>Devices</key><array>\n";
        for (const std::string& entry : entries)
            plist << "<dict><key>Model</key><string>Velmora 5710K</string>" << entry << "</dict>\n";
        plist << "</array></dict></plist>\n";
    }
    static std::vector<std::string> Opened()
    {
        std::vector<std::string> lines;
        for (const std::string& line : testsupport::CaughtTraceLines())
            if (line.rfind("Pondrel: opened", 0) == 0)
                lines.push_back(line);
        return lines;
    }
};

TEST_F(DeviceChoice, AnAttachedScannerIsOpenedBeforeTheVirtualOneAndTheTraceSaysSo)
{
    configure({"", "<key>Role</key><string>attached</string><key>ProductName</key><string>Velmora 5710K</string>"});
    ASSERT_EQ(m_chip.OpenDevice(m_path.c_str()), 1);
    const auto scanners = platform::usb::ConfiguredVirtualScanners();
    ASSERT_EQ(scanners.size(), 2u);
    EXPECT_EQ(scanners[0]->configuration(), 0) << "the virtual one stays untouched";
    EXPECT_EQ(scanners[1]->configuration(), 1);
    EXPECT_FALSE(scanners[1]->requestLog().empty());
    EXPECT_EQ(Opened(), (std::vector<std::string>{"Pondrel: opened \"Velmora 5710K\" 3a5c:5710 at bus 1 device 1"}));
}

TEST_F(DeviceChoice, TheVirtualScannerServesWhenNoneIsAttachedOrWhenItIsPutFirst)
{
    configure({""});
    ASSERT_EQ(m_chip.OpenDevice(m_path.c_str()), 1);
    // (Its address on the virtual bus depends on the devices plugged before it in the process.)
    EXPECT_THAT(Opened().back(), ::testing::MatchesRegex(
                                     "Pondrel: opened \"Velmora 5710K \\(virtual\\)\" 3a5c:5710 at bus 250 device [0-9]+"));
    USBIF_CloseScanner();

    configure({"<key>Role</key><string>attached</string>", "<key>Role</key><string>preferred</string>"});
    const auto scanners = platform::usb::ConfiguredVirtualScanners();
    ASSERT_EQ(scanners.size(), 2u);
    // (The first entry's device is the one opened above, its state kept: what it is asked now
    // shows whether it is taken again.)
    const size_t asked = scanners[0]->requestLog().size();
    ASSERT_EQ(m_chip.OpenDevice(m_path.c_str()), 1);
    EXPECT_EQ(scanners[0]->requestLog().size(), asked);
    EXPECT_EQ(scanners[1]->configuration(), 1);
    EXPECT_THAT(Opened().back(), ::testing::HasSubstr("at bus 250"));
}

TEST_F(DeviceChoice, AnEntryWithAnUnknownRoleIsSkipped)
{
    configure({"<key>Role</key><string>spare</string>"});
    EXPECT_TRUE(platform::usb::ConfiguredVirtualScanners().empty());
    EXPECT_EQ(m_chip.OpenDevice(m_path.c_str()), 0);
}

TEST_F(DeviceChoice, CancellingABulkReadEndsTheReadThatWaits)
{
    sim::ScannerConfig config;
    m_scanner = plug(config);
    ASSERT_EQ(m_chip.OpenDevice(m_path.c_str()), 1);
    EXPECT_NE(mPfnAbortRead, nullptr);
    // A scan running whose data stop coming: the device holds the read as long as the host lets
    // it (the transport's 20 s).
    for (auto [reg, value] : {std::pair<UInt8, UInt8>{0x25, 0}, {0x26, 0}, {0x27, 100}, {0x01, 0x01}, {0x0F, 0xFF}})
        ASSERT_EQ(m_chip.WriteRegister(reg, value), 1);
    m_scanner->setDataStall(true);
    ASSERT_EQ(m_chip.SetRegisterAddress(0x45), 1);
    ASSERT_EQ(m_chip.SetupBulkRead(512), 1);
    auto read = std::async(std::launch::async, [this] {
        std::vector<UInt8> data(512);
        return m_chip.BulkRead(data.data(), 512);
    });
    ASSERT_EQ(read.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(m_chip.CancelBulkRead(), 1);
    ASSERT_EQ(read.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(read.get(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
}

} // namespace
