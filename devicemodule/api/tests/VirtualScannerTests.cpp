// The plug-in on the virtual scanner, through the real transport bundle: finding the scanner,
// initialising it, describing it and letting it go.

#include "devicemodule/api/tests/PlugInFixture.h"
#include "platform/usb/UsbTestAPI.h"

#include <memory>

namespace apitest {
namespace {

// Runs the plug-in against simulated scanners only. A test plugs one in, finds it by path and then
// calls the plug-in; TearDown clears the bus for the next test.
class DrevantOnScannerTest : public PlugInTest {
protected:
    void SetUp() override
    {
        // Chosen before the base set-up, so that whatever it starts meets the virtual bus and no
        // real device.
        platform::usb::SetEnabledBackends(platform::usb::kVirtualBackend);
        PlugInTest::SetUp();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the base fixture finishes while the virtual devices and their
        // backend are still there.
        PlugInTest::TearDown();
        platform::usb::UnplugAllVirtualDevices();
        platform::usb::SetEnabledBackends(platform::usb::kAllBackends);
    }
    std::shared_ptr<sim::VirtualScanner> plug(sim::ScannerConfig config = {})
    {
        // Set on the local copy of the configuration, so it replaces whatever hold limit the
        // caller gave.
        config.holdLimitMs = 300;
        auto scanner = std::make_shared<sim::VirtualScanner>(config);
        platform::usb::PlugInVirtualDevice(scanner);
        return scanner;
    }
    SInt32 find()
    {
        // FindScannerEx takes a writable char pointer, hence the local copy of the path.
        std::string path = kPondrelPath;
        return calls().FindScannerEx(path.data());
    }
};

TEST_F(DrevantOnScannerTest, FindsTheScannerAndTerminatesTheDriverCleanly)
{
    auto scanner = plug();
    ASSERT_EQ(find(), 1);
    EXPECT_TRUE(PondrelLoaded());
    EXPECT_EQ(calls().InitializeDriver(), 1);
    EXPECT_EQ(calls().TerminateDriver(), 1);
    EXPECT_FALSE(PondrelLoaded());  // the transport is closed and its bundle unloaded
    // Once terminated nothing reaches the closed transport; the scanner is found again.
    tagTPUParameter light{};
    EXPECT_EQ(calls().GetTPUMode(&light), 0);
    EXPECT_EQ(status(), kDeviceFailure);
    ASSERT_EQ(find(), 1);
    EXPECT_EQ(calls().TerminateDriver(), 1);
    // Terminating is repeatable: a second call answers 1 as well.
    EXPECT_EQ(calls().TerminateDriver(), 1);  // nothing left to close
    EXPECT_FALSE(PondrelLoaded());
}

TEST_F(DrevantOnScannerTest, NoScannerOnTheBusIsStatusOne)
{
    EXPECT_EQ(find(), 0);
    EXPECT_EQ(status(), kDeviceNotFound);
    // A failed search must not keep the transport bundle loaded, nor stop a scanner plugged in
    // later from being found.
    EXPECT_FALSE(PondrelLoaded());
    auto scanner = plug();
    EXPECT_EQ(find(), 1);
    EXPECT_EQ(calls().TerminateDriver(), 1);
}

TEST_F(DrevantOnScannerTest, InitialisedScannerDescribesItsConnection)
{
    for (bool usb11 : {false, true}) {
        sim::ScannerConfig config;
        config.usb11 = usb11;
        config.filmAdapter = true;
        auto scanner = plug(config);
        // With a stored mark position InitializeScanner needs no mark search.
        writeMarkFile();
        ASSERT_EQ(find(), 1);
        ASSERT_EQ(calls().InitializeScanner(), 1) << int(status());
        SCANNERABILITYEX ability{};
        EXPECT_EQ(calls().GetScannerAbilityEx(&ability), 1);
        EXPECT_STREQ(ability.portType, usb11 ? "USB1.1" : "USB2.0");
        EXPECT_STREQ(ability.modelName, "QZ-71045K");
        tagTPUParameter light{};
        EXPECT_EQ(calls().GetTPUMode(&light), 1);
        EXPECT_EQ(light.unitAttached, 1);
        EXPECT_EQ(calls().TerminateDriver(), 1);
        // The next round plugs in a scanner of the other speed; the old one has to go first, or
        // find() could meet either.
        platform::usb::UnplugAllVirtualDevices();
    }
}

TEST_F(DrevantOnScannerTest, FilmWithoutTheAdapterIsRefusedAndTheFlatbedComesBack)
{
    auto scanner = plug();
    writeMarkFile();
    ASSERT_EQ(find(), 1);
    ASSERT_EQ(calls().InitializeScanner(), 1) << int(status());
    tagTPUParameter light{};
    EXPECT_EQ(calls().GetTPUMode(&light), 1);
    // The default configuration has no film adapter, which the record reports before film is asked
    // for.
    EXPECT_EQ(light.unitAttached, 0);
    light.film = 1;
    EXPECT_EQ(calls().SetTPUMode(&light), 0);
    EXPECT_EQ(status(), kDeviceNoFilmUnit);
    // The new procedure reaches the same opened device.
    light.film = 0;
    EXPECT_EQ(calls().GetTPUMode(&light), 1);
    EXPECT_EQ(calls().TerminateDriver(), 1);
}

} // namespace
} // namespace apitest
