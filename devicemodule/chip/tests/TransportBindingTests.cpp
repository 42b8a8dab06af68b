/*
 * Checks that the driver binds to a transport bundle, releases it and falls back to an unbound
 * state, with a fake bundle as the transport. The tests install it under a temporary root, call
 * load_driver or USBIF_FindScanner with its Mac path and then look at the global pointers, with
 * ExpectUnbound as the common check for the released state. Those globals outlive a test, so a
 * plain TEST that binds has to unload or close again before it ends. The last test starts from the
 * fixture's opened chip instead.
 */
#include "devicemodule/chip/tests/FakeTransportFixture.h"

#include "devicemodule/chip/ScannerUsbId.h"
#include "devicemodule/chip/UsbScan.h"

#include <fstream>

namespace {

using namespace chiptest;
using ChipDeviceBlock = FakeTransportTest;

// Looks at the entry points as well as the bundle and the handle: a pointer left behind after the
// bundle is unloaded would lead into code that is gone.
void ExpectUnbound()
{
    EXPECT_EQ(gBundleRef, nullptr);
    EXPECT_EQ(gBundleURL, nullptr);
    EXPECT_EQ(gScannerHandle, nullptr);
    EXPECT_EQ(mPfnOpenUSBScannerDriver, nullptr);
    EXPECT_EQ(mPfnCloseUSBScannerDriver, nullptr);
    EXPECT_EQ(mPfnSendCommand, nullptr);
    EXPECT_EQ(mPfnSendRead, nullptr);
    EXPECT_EQ(mPfnSendWrite, nullptr);
}

// The body holds only key and value elements; the dict around them is added here. Call it before
// the ids are read.
void WritePreferences(const testsupport::TempRoot& root, const std::string& body)
{
    std::filesystem::path file = root.home() / "Library/Preferences" /
                                 (std::string(kScannerPreferencesID) + ".plist");
    // An ofstream creates no folders, so they have to exist first.
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary: it is flushed and closed at the end of this statement, so a
    // reader afterwards sees the whole file.
    std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                        << body << "</dict>\n</plist>\n";
}

TEST(ChipTransportBinding, LoadsTheBundleByItsMacPathAndBindsAllFive)
{
    testsupport::TempRoot root;
    std::string path = InstallBundle(root, "FakePondrel");
    ASSERT_EQ(load_driver(path.c_str()), 1);
    EXPECT_NE(mPfnOpenUSBScannerDriver, nullptr);
    EXPECT_NE(mPfnCloseUSBScannerDriver, nullptr);
    EXPECT_NE(mPfnSendCommand, nullptr);
    EXPECT_NE(mPfnSendRead, nullptr);
    EXPECT_NE(mPfnSendWrite, nullptr);
    // The bundle came from under the root, not from the host's /Library.
    CFURLRef url = CFBundleCopyBundleURL(gBundleRef);
    CFStringRef text = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
    char host[1024];
    ASSERT_TRUE(CFStringGetCString(text, host, sizeof host, kCFStringEncodingUTF8));
    CFRelease(text);
    CFRelease(url);
    // rfind with position 0 can only match at the start, which makes this a "begins with" test.
    EXPECT_EQ(std::string(host).rfind(root.root().string(), 0), 0u) << host;

    unload_driver();
    ExpectUnbound();
    unload_driver();  // a second call does nothing
    ExpectUnbound();
}

TEST(ChipTransportBinding, ABundleWithoutSendWriteIsRefusedAndNothingStaysLoaded)
{
    testsupport::TempRoot root;
    std::string path = InstallBundle(root, "FakePondrelNoWrite");
    // Binding is all or nothing: the entry points that were found have to be null again too.
    EXPECT_EQ(load_driver(path.c_str()), 0);
    ExpectUnbound();
    EXPECT_EQ(USBIF_FindScanner(path.c_str()), 0);
    ExpectUnbound();
}

TEST(ChipTransportBinding, MissingBundlesAndPathsFailCleanly)
{
    testsupport::TempRoot root;
    for (const char* path : {"/Library/Application Support/Velmora/None.bundle", "", "relative/x"}) {
        EXPECT_EQ(load_driver(path), 0) << path;
        ExpectUnbound();
    }
    EXPECT_EQ(load_driver(nullptr), 0);
    // A folder that is no bundle.
    std::filesystem::create_directories(root.root() / "Library/Empty.bundle");
    // The path is passed without the root, although the folder was made under it; the loader maps
    // it there.
    EXPECT_EQ(load_driver("/Library/Empty.bundle"), 0);
    ExpectUnbound();

    Chip chip;
    EXPECT_EQ(chip.OpenDevice("/Library/Application Support/Velmora/None.bundle"), 0);
    EXPECT_EQ(chip.m_bKnownModel, 0u);
    EXPECT_EQ(chip.m_ConnectionType, 0);
}

TEST(ChipTransportBinding, FindsTheScannerAndStartsAgainFromUnboundAfterAFailure)
{
    testsupport::TempRoot root;
    // Nothing is installed yet, so this search fails, and the one after it has to work from what
    // the failure left.
    EXPECT_EQ(USBIF_FindScanner("/Library/Application Support/Velmora/Pondrel.bundle"), 0);
    ExpectUnbound();
    std::string path = InstallBundle(root, "FakePondrel");
    ASSERT_EQ(USBIF_FindScanner(path.c_str()), 1);
    EXPECT_NE(gScannerHandle, nullptr);
    fake::Device* device = BoundFakeDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->open);
    // Finding again closes the first context before opening anew (the device is exclusive).
    ASSERT_EQ(USBIF_FindScanner(path.c_str()), 1);
    // Looked up again, because the earlier pointer belongs to the context that was closed.
    device = BoundFakeDevice();
    EXPECT_TRUE(device->open);
    USBIF_CloseScanner();
    ExpectUnbound();
}

TEST(ChipTransportBinding, VendorAndProductIdComeFromTheModuleSetting)
{
    testsupport::TempRoot root;
    std::string path = InstallBundle(root, "FakePondrel");
    EXPECT_EQ(kScannerVendorID, 0x3A5C);
    EXPECT_EQ(kScannerProductID, 0x5710);

    // Another product id: the fake (the 5710K's ids) is not opened.
    WritePreferences(root, "<key>idProduct</key><integer>22289</integer>\n");
    // The file names only a product id (22289 is 0x5711, one above the default), so the vendor id
    // stays the built-in one.
    EXPECT_EQ(ScannerVendorID(), kScannerVendorID);
    EXPECT_EQ(ScannerProductID(), 22289);
    EXPECT_EQ(USBIF_FindScanner(path.c_str()), 0);
    ExpectUnbound();
}

TEST(ChipTransportBinding, SettingsOutOfRangeAreIgnored)
{
    testsupport::TempRoot root;
    // 70000 does not fit a 16-bit id and would become 4464 if it were cut; the second value has
    // the wrong type. Both fall back to the defaults.
    WritePreferences(root, "<key>idVendor</key><integer>70000</integer>\n"
                           "<key>idProduct</key><string>none</string>\n");
    EXPECT_EQ(ScannerVendorID(), kScannerVendorID);
    EXPECT_EQ(ScannerProductID(), kScannerProductID);
    std::string path = InstallBundle(root, "FakePondrel");
    EXPECT_EQ(USBIF_FindScanner(path.c_str()), 1);
    USBIF_CloseScanner();
}

TEST(ChipTransportBinding, EveryRequestFailsWith155WithoutAScanner)
{
    UInt8 byte = 0;
    EXPECT_EQ(_UsbControl(0x83, 0, 1, &byte), kNoTransportStatus);
    EXPECT_EQ(_UsbStatus(0x84, 0, 1, &byte), kNoTransportStatus);
    // The count goes in as the room and comes back as the bytes received, so a failed read has to
    // set it to 0.
    UInt32 count = 10;
    EXPECT_EQ(SendRead(nullptr, &byte, &count), kNoTransportStatus);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(OpenUSBScannerDriver(nullptr), nullptr);
    Chip chip;
    EXPECT_EQ(chip.WriteRegister(0x01, 1), 0);
    EXPECT_EQ(chip.m_RegShadow[0x01].value, 1) << "the shadow keeps what was written";
    EXPECT_EQ(chip.ReadRegister(0x01, &byte), 0);
    EXPECT_EQ(chip.SetupBulkRead(100), 0);
}

TEST_F(ChipDeviceBlock, OpenDeviceLearnsTheConnection)
{
    EXPECT_EQ(m_chip.m_bKnownModel, 1u);
    EXPECT_EQ(m_chip.m_ConnectionType, 2);
    EXPECT_EQ(m_chip.m_MaxPacket, 512u);
    EXPECT_EQ(USB_Version, 2);
    UseUsb11();
    EXPECT_EQ(m_chip.m_ConnectionType, 1);
    EXPECT_EQ(m_chip.m_MaxPacket, 64u);
    EXPECT_EQ(USB_Version, 1);

    Chip other;
    // Only the address of this local is used, as a handle to compare. Binding to it still learns
    // the packet size of the USB 1.1 connection set above.
    char* slot = nullptr;
    EXPECT_EQ(other.BindDevice(&slot), 1);
    EXPECT_EQ(other.m_hDevice, &slot);
    EXPECT_EQ(other.m_bKnownModel, 1u);
    EXPECT_EQ(other.m_MaxPacket, 64u);
}

} // namespace
