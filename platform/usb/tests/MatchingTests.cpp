// Ports, matching dictionaries, iterators and object names.
#include "platform/usb/tests/IOKitFixture.h"
#include "sim/DeviceEngine.h"
#include "sim/VirtualScanner.h"

#include "sim/tests/ScannerRequests.h"

#include <cstdlib>
#include <fstream>

using namespace iokittest;

namespace {

TEST_F(IOKitTest, MatchingSelectsByVendorAndProductInPlugOrder)
{
    auto a = plug(), b = plug({.vendor = 0x1111, .product = 0x2222}), c = plug();
    EXPECT_EQ(MatchingDevices().size(), 3u);
    EXPECT_EQ(MatchingDevices(0x1111).size(), 1u);
    // Both keys have to agree: vendor 0x1111 is plugged in, but its product is 0x2222, so asking
    // for 0x2223 finds nothing.
    EXPECT_EQ(MatchingDevices(0x1111, 0x2223).size(), 0u);

    const auto velmora = MatchingDevices(sim::kVelmoraVendorId, sim::kVelmoraProductId);
    ASSERT_EQ(velmora.size(), 2u);
    IOUSBDeviceInterface** first = DeviceOf(velmora[0]);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ((*first)->USBDeviceOpen(first), kIOReturnSuccess);
    // The two Velmora scanners have the same ids, so the configuration serves as a mark: setting
    // it through the first service shows which scanner that service stands for.
    ASSERT_EQ((*first)->SetConfiguration(first, 1), kIOReturnSuccess);
    EXPECT_EQ(a->configuration(), 1);  // iterator order is plug order
    EXPECT_EQ(c->configuration(), 0);
    (*first)->Release(first);  // releasing an open client closes it
    for (io_service_t service : velmora)
        EXPECT_EQ(IOObjectRelease(service), kIOReturnSuccess);
}

TEST_F(IOKitTest, MatchingIdsCompareAsUnsigned16BitValues)
{
    plug({.vendor = 0xFFFE, .product = 0x8001});
    // A short CFNumber holding 0xFFFE reads back negative; it still names vendor 0xFFFE.
    CFMutableDictionaryRef matching = IOServiceMatching(kIOUSBDeviceClassName);
    // As signed 16-bit values these are -2 and -32767. Taken modulo 65536 they are 0xFFFE and
    // 0x8001 again, the ids plugged in above.
    SInt16 vendor = SInt16(0xFFFE), product = SInt16(0x8001);
    CFNumberRef v = CFNumberCreate(nullptr, kCFNumberShortType, &vendor);
    CFNumberRef p = CFNumberCreate(nullptr, kCFNumberShortType, &product);
    CFDictionarySetValue(matching, CFSTR("idVendor"), v);
    CFDictionarySetValue(matching, CFSTR("idProduct"), p);
    CFRelease(v);
    CFRelease(p);
    io_iterator_t iterator = IO_OBJECT_NULL;
    ASSERT_EQ(IOServiceGetMatchingServices(kIOMasterPortDefault, matching, &iterator), kIOReturnSuccess);
    const auto found = Drain(iterator);
    EXPECT_EQ(found.size(), 1u);
    for (io_object_t object : found)
        IOObjectRelease(object);
}

TEST_F(IOKitTest, MatchingConsumesTheDictionaryAndRefusesBadArguments)
{
    plug();
    CFMutableDictionaryRef matching = IOServiceMatching(kIOUSBDeviceClassName);
    // The extra reference keeps the dictionary alive past the matching call, so its count can be
    // read: 2 before the call, 1 after it has consumed its own.
    CFRetain(matching);
    io_iterator_t iterator = IO_OBJECT_NULL;
    ASSERT_EQ(IOServiceGetMatchingServices(kIOMasterPortDefault, matching, &iterator), kIOReturnSuccess);
    EXPECT_EQ(CFGetRetainCount(matching), 1);
    CFRelease(matching);
    for (io_object_t object : Drain(iterator))
        IOObjectRelease(object);

    EXPECT_EQ(IOServiceGetMatchingServices(kIOMasterPortDefault, nullptr, &iterator), kIOReturnBadArgument);
    // A port name that was never handed out is refused as a bad argument, as the null dictionary
    // is, instead of giving an empty iterator.
    EXPECT_EQ(IOServiceGetMatchingServices(0xDEAD, IOServiceMatching(kIOUSBDeviceClassName), &iterator),
              kIOReturnBadArgument);
    EXPECT_EQ(IOServiceMatching(nullptr), nullptr);

    // Another class, or a property no USB device has, matches nothing.
    ASSERT_EQ(IOServiceGetMatchingServices(kIOMasterPortDefault, IOServiceMatching("IOMedia"), &iterator),
              kIOReturnSuccess);
    // No match is still a success: the caller gets a valid iterator that ends at once, and Drain
    // releases it as usual.
    EXPECT_TRUE(Drain(iterator).empty());
    CFMutableDictionaryRef odd = IOServiceMatching(kIOUSBDeviceClassName);
    SetNumber(odd, "bcdDevice", 1);
    ASSERT_EQ(IOServiceGetMatchingServices(kIOMasterPortDefault, odd, &iterator), kIOReturnSuccess);
    EXPECT_TRUE(Drain(iterator).empty());
}

TEST_F(IOKitTest, NamesAreReferenceCounted)
{
    plug();
    mach_port_t master = MACH_PORT_NULL;
    ASSERT_EQ(IOMasterPort(MACH_PORT_NULL, &master), KERN_SUCCESS);
    ASSERT_NE(master, MACH_PORT_NULL);
    const auto services = MatchingDevices();
    ASSERT_EQ(services.size(), 1u);
    EXPECT_TRUE(IOObjectConformsTo(services[0], kIOUSBDeviceClassName));
    EXPECT_FALSE(IOObjectConformsTo(services[0], kIOUSBInterfaceClassName));
    // Matching handed over one reference and this adds a second. The next two releases therefore
    // succeed, and the third finds a name that no longer exists.
    EXPECT_EQ(IOObjectRetain(services[0]), kIOReturnSuccess);
    EXPECT_EQ(IOObjectRelease(services[0]), kIOReturnSuccess);
    EXPECT_EQ(IOObjectRelease(services[0]), kIOReturnSuccess);
    EXPECT_EQ(IOObjectRelease(services[0]), kIOReturnBadArgument);  // gone
    EXPECT_EQ(mach_port_deallocate(mach_task_self(), master), KERN_SUCCESS);
    // IOMasterPort gave a single reference to the port, so the first deallocation uses it up and
    // the second is refused.
    EXPECT_EQ(mach_port_deallocate(mach_task_self(), master), KERN_INVALID_ARGUMENT);
}

TEST_F(IOKitTest, UnpluggedAndLibusbOnlyFindNoVirtualDevice)
{
    auto scanner = plug();
    // Unplugging hides the scanner from matching but does not end its registration: plugBack makes
    // it visible again without another plug() call.
    scanner->unplug();
    EXPECT_TRUE(MatchingDevices().empty());
    scanner->plugBack();
    EXPECT_EQ(MatchingDevices().size(), 1u);
    platform::usb::SetEnabledBackends(platform::usb::kLibusbBackend);
    // The scanner is still plugged in at this point; only the backend choice hides it. The
    // fixture's tear-down enables all backends again.
    EXPECT_TRUE(MatchingDevices(sim::kVelmoraVendorId, sim::kVelmoraProductId).empty());
    // Whatever real devices this machine has, the libusb backend lists them without failing.
    for (io_service_t service : MatchingDevices())
        IOObjectRelease(service);
}

TEST_F(IOKitTest, PlugInNeedsTheRightUserClientType)
{
    plug();
    const auto services = MatchingDevices();
    ASSERT_EQ(services.size(), 1u);
    IOCFPlugInInterface** plugIn = nullptr;
    SInt32 score = 0;
    // The service is a device, so the interface client type is refused as unsupported and the
    // plug-in pointer stays null.
    EXPECT_EQ(IOCreatePlugInInterfaceForService(services[0], kIOUSBInterfaceUserClientTypeID, kIOCFPlugInInterfaceID,
                                                &plugIn, &score),
              kIOReturnUnsupported);
    EXPECT_EQ(plugIn, nullptr);
    // An unknown service name gives a different error from a known service asked for the wrong
    // client type, so a caller can tell the two apart.
    EXPECT_EQ(IOCreatePlugInInterfaceForService(0xBAD, kIOUSBDeviceUserClientTypeID, kIOCFPlugInInterfaceID,
                                                &plugIn, &score),
              kIOReturnBadArgument);
    ASSERT_EQ(IOCreatePlugInInterfaceForService(services[0], kIOUSBDeviceUserClientTypeID, kIOCFPlugInInterfaceID,
                                                &plugIn, &score),
              kIOReturnSuccess);
    // Starts as a non-null value so that the check below proves the failed query cleared the
    // output rather than left it alone.
    LPVOID wrong = reinterpret_cast<LPVOID>(1);
    EXPECT_EQ((*plugIn)->QueryInterface(plugIn, CFUUIDGetUUIDBytes(kIOUSBInterfaceInterfaceID), &wrong), E_NOINTERFACE);
    EXPECT_EQ(wrong, nullptr);
    IODestroyPlugInInterface(plugIn);
    IOObjectRelease(services[0]);
}

} // namespace

namespace {

TEST_F(IOKitTest, StagedConfigurationPlugsInOneVelmoraWithFilmAdapter)
{
    const auto preferences = root.root() / "Library/Preferences";
    std::filesystem::create_directories(preferences);
    std::filesystem::copy_file(STAGED_VIRTUAL_USB_PLIST, preferences / "com.velmora.VirtualUSB.plist");
    const auto scanners = platform::usb::ConfiguredVirtualScanners();
    ASSERT_EQ(scanners.size(), 1u);
    const sim::UsbDeviceInfo info = scanners[0]->info();
    EXPECT_EQ(info.vendor, sim::kVelmoraVendorId);
    EXPECT_EQ(info.product, sim::kVelmoraProductId);
    EXPECT_TRUE(info.highSpeed);
    EXPECT_EQ(scanners[0]->readChipRegister(0x6D) & 0x80, 0x00);  // the adapter is attached
    // The test never calls plug(): the scanner found here is the one the property list describes,
    // already visible to matching.
    const auto services = MatchingDevices(sim::kVelmoraVendorId, sim::kVelmoraProductId);
    EXPECT_EQ(services.size(), 1u);
    for (io_service_t service : services)
        IOObjectRelease(service);
    // Asking again compares equal by pointer, so state set on a configured scanner is still there
    // for the next caller.
    EXPECT_EQ(platform::usb::ConfiguredVirtualScanners()[0], scanners[0]);  // the same device each time
}

} // namespace

namespace {

TEST_F(IOKitTest, ConfigurationChoosesWhatLiesOnTheGlass)
{
    const auto preferences = root.root() / "Library/Preferences";
    std::filesystem::create_directories(preferences);
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the scanners are read from it.
    std::ofstream(preferences / "com.velmora.VirtualUSB.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>Devices</key><array>
  <dict><key>Scene</key><string>text</string></dict>
  <dict><key>GlassImage</key><string>photo.png</string><key>GlassImageDpi</key><real>150</real></dict>
  <dict><key>Scene</key><string>moon</string></dict>
  <dict><key>GlassImage</key><string>/x.png</string><key>GlassImageDpi</key><integer>0</integer></dict>
  <dict><key>Scene</key><string>filmholder</string></dict>
</array></dict></plist>
)";
    const auto scanners = platform::usb::ConfiguredVirtualScanners();
    // Of five entries the third (scene "moon") and the fourth (0 dpi) drop out, so results 0, 1
    // and 2 are the first, second and fifth entries.
    ASSERT_EQ(scanners.size(), 3u);  // an unknown scene and an impossible resolution are skipped
    EXPECT_EQ(scanners[0]->scannerConfig().scene, sim::Scene::text);
    EXPECT_EQ(scanners[2]->scannerConfig().scene, sim::Scene::filmHolder);
    EXPECT_TRUE(scanners[0]->glassError().empty());

    const sim::ScannerConfig image = scanners[1]->scannerConfig();
    // A relative image name is resolved against the folder of the property list, not against the
    // working directory.
    EXPECT_EQ(image.glassImage, (preferences / "photo.png").string());  // beside the configuration
    EXPECT_EQ(image.glassImageDpi, 150);
    // The file is missing: the scanner still serves, with the built-in chart and the reason.
    EXPECT_NE(scanners[1]->glassError().find("photo.png"), std::string::npos);
}

TEST_F(IOKitTest, ConfigurationSetsTheSensorNoiseAndTheProductName)
{
    const auto preferences = root.root() / "Library/Preferences";
    std::filesystem::create_directories(preferences);
    std::ofstream(preferences / "com.velmora.VirtualUSB.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>Devices</key><array>
  <dict><key>SensorNoise</key><real>1.5</real><key>ProductName</key><string>Bench scanner</string></dict>
  <dict><key>SensorNoise</key><integer>9</integer></dict>
  <dict><key>SensorNoise</key><real>-1</real></dict>
  <dict><key>Role</key><string>loud</string></dict>
  <dict></dict>
</array></dict></plist>
)";
    const auto scanners = platform::usb::ConfiguredVirtualScanners();
    // The survivors are the first entry, with noise 1.5, and the fifth. The second is above the
    // range with 9, the third below it with -1, and the fourth has the unknown role.
    ASSERT_EQ(scanners.size(), 2u);  // noise out of 0..4 and an unknown role are skipped
    EXPECT_EQ(scanners[0]->scannerConfig().sensorNoise, 1.5);
    EXPECT_EQ(scanners[0]->scannerConfig().productName, "Bench scanner");
    // An empty dictionary is a valid entry: it gives a scanner with no noise and the default
    // product name.
    EXPECT_EQ(scanners[1]->scannerConfig().sensorNoise, 0);
    EXPECT_EQ(scanners[1]->scannerConfig().productName, sim::ScannerConfig{}.productName);
}

// The configuration's unplug file (relative to its folder): the device stays plugged until the
// file appears, then its next transfer finds it gone.
TEST_F(IOKitTest, ConfigurationUnplugFilePullsTheCableWhenItAppears)
{
    const auto preferences = root.root() / "Library/Preferences";
    std::filesystem::create_directories(preferences);
    std::ofstream(preferences / "com.velmora.VirtualUSB.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>Devices</key><array>
  <dict><key>UnplugFile</key><string>pulled</string></dict>
</array></dict></plist>
)";
    const auto scanners = platform::usb::ConfiguredVirtualScanners();
    ASSERT_EQ(scanners.size(), 1u);
    const auto& scanner = scanners[0];
    EXPECT_EQ(scanner->scannerConfig().unplugFile, (preferences / "pulled").string());
    sim::UsbSetup getStatus{0x80, 0x00, 0, 0, 2};  // GET_STATUS of the device
    uint8_t status[2] = {};
    uint32_t done = 0;
    EXPECT_EQ(scanner->control(getStatus, status, done), sim::UsbResult::ok);
    // This call succeeded because the file does not exist yet. Naming an unplug file in the
    // configuration does not by itself disconnect anything.
    EXPECT_TRUE(scanner->connected());
    std::ofstream(preferences / "pulled") << "";
    EXPECT_EQ(scanner->control(getStatus, status, done), sim::UsbResult::noDevice);
    EXPECT_FALSE(scanner->connected());
    scanner->plugBack();  // once: the file still there, the device plugged back stays
    EXPECT_TRUE(scanner->connected());
    // Only noDevice is ruled out here: the point is that the same file does not pull the cable a
    // second time, whatever else the request returns.
    EXPECT_NE(scanner->control(getStatus, status, done), sim::UsbResult::noDevice);
}

// A configured fault: the entry's `Fault` (bad ones skip the entry), or the environment's in
// place of every entry's own; seen at the scanner's face as the requests it answers.
void WriteFaultConfiguration(const std::filesystem::path& root)
{
    const auto preferences = root / "Library/Preferences";
    std::filesystem::create_directories(preferences);
    // Only the first entry, with a fault after one request, and the last, with no fault, are
    // usable; the three between them are malformed in different ways. Both fault tests read this
    // same list.
    std::ofstream(preferences / "com.velmora.VirtualUSB.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>Devices</key><array>
  <dict><key>Fault</key><dict><key>Kind</key><string>unplug</string><key>After</key><integer>1</integer></dict></dict>
  <dict><key>Fault</key><dict><key>Kind</key><string>melt</string></dict></dict>
  <dict><key>Fault</key><string>Kind=unplug</string></dict>
  <dict><key>Fault</key><dict><key>Kind</key><string>unplug</string><key>Row</key><real>-2</real></dict></dict>
  <dict></dict>
</array></dict></plist>
)";
}

// Requests answered until the first refused, of three.
int Answered(sim::VirtualScanner& scanner)
{
    simtest::configure(scanner);
    simtest::Requests device{scanner};
    int n = 0;
    uint8_t value = 0;
    // The cap of 3 lets a scanner without a fault end the loop. With After=1 the first read
    // succeeds and the second is refused, giving 1; without a fault all three succeed, giving 3.
    while (n < 3 && device.in(0x8E, value, 0x00) == sim::UsbResult::ok)
        ++n;
    return n;
}

constexpr const char* kFaultVariable = "VELMORA_VIRTUAL_FAULT";

TEST_F(IOKitTest, ConfigurationSetsTheFault)
{
    WriteFaultConfiguration(root.root());
    // A value inherited from the shell would replace the entries' own faults and change both
    // counts below.
    unsetenv(kFaultVariable);
    const auto scanners = platform::usb::ConfiguredVirtualScanners();
    ASSERT_EQ(scanners.size(), 2u);  // an unknown kind, a fault that is no dictionary, a negative row
    EXPECT_EQ(Answered(*scanners[0]), 1);
    EXPECT_EQ(Answered(*scanners[1]), 3);
}

TEST_F(IOKitTest, TheEnvironmentsFaultReplacesEveryEntrysOwn)
{
    WriteFaultConfiguration(root.root());
    setenv(kFaultVariable, "Kind=unplug,Phase=open,After=2", 1);
    const auto scanners = platform::usb::ConfiguredVirtualScanners();
    // Removed before the assertions, since a failed ASSERT leaves the test at once and would let
    // the variable reach later tests. The scanners keep the fault they were built with.
    unsetenv(kFaultVariable);
    // The override does not rescue malformed entries: the list still gives two scanners, as it
    // does without the variable.
    ASSERT_EQ(scanners.size(), 2u);
    EXPECT_EQ(Answered(*scanners[0]), 2);
    // This entry has no fault of its own, yet it gets the one from the environment: two reads
    // succeed and the third is refused.
    EXPECT_EQ(Answered(*scanners[1]), 2);
}

TEST_F(IOKitTest, ConfigurationLaysOutTheFilm)
{
    const auto preferences = root.root() / "Library/Preferences";
    std::filesystem::create_directories(preferences);
    std::ofstream(preferences / "com.velmora.VirtualUSB.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>Devices</key><array>
  <dict><key>Film</key><string>positive35</string></dict>
  <dict><key>Film</key><dict><key>Kind</key><string>negative120</string><key>FramesPerStrip</key><integer>2</integer>
    <key>GapMm</key><real>0.5</real><key>FrameLengthMm</key><real>69.5</real>
    <key>ExposureStops</key><array><real>-3</real><integer>3</integer></array></dict></dict>
  <dict><key>Film</key><dict><key>FramesPerStrip</key><integer>3</integer></dict></dict>
  <dict><key>Film</key><dict><key>Kind</key><string>negative35</string><key>FramesPerStrip</key><integer>7</integer></dict></dict>
  <dict><key>Film</key><dict><key>Kind</key><string>negative35</string><key>GapMm</key><string>1</string></dict></dict>
  <dict><key>Film</key><dict><key>Kind</key><string>negative35</string><key>ExposureStops</key><array><real>9</real></array></dict></dict>
  <dict><key>Film</key><string>4x5</string></dict>
</array></dict></plist>
)";
    const auto scanners = platform::usb::ConfiguredVirtualScanners();
    // Without a kind, with seven frames a strip, a gap that is no number, 9 stops or an unknown
    // film, an entry is skipped.
    ASSERT_EQ(scanners.size(), 2u);
    EXPECT_EQ(scanners[0]->scannerConfig().film, "positive35");
    // A film given as a plain string names only the kind; the layout field stays 0, where the
    // dictionary form below sets it.
    EXPECT_EQ(scanners[0]->scannerConfig().filmLayout.framesPerStrip, 0);
    const sim::ScannerConfig c = scanners[1]->scannerConfig();
    EXPECT_EQ(c.film, "negative120");
    EXPECT_EQ(c.filmLayout.framesPerStrip, 2);
    EXPECT_EQ(c.filmLayout.gapMm, 0.5);
    EXPECT_EQ(c.filmLayout.frameLengthMm, 69.5);
    // Real and integer array elements can be mixed, and their order is kept.
    EXPECT_EQ(c.filmExposureStops, (std::vector<double>{-3, 3}));
    // The scanner's film adapter holds that strip: two 6 x 7 frames half a millimetre apart.
    scanners[1]->withEngine([](sim::ScanEngine& engine) {
        // The cast to a reference throws std::bad_cast if the scanner runs another kind of engine,
        // so a wrong engine fails the test instead of being read as a film holder.
        const auto& frames = dynamic_cast<sim::DeviceEngine&>(engine).film().holder().frames;
        // Inside a lambda a failed ASSERT returns from the lambda only, which is enough to keep
        // the indexing below within bounds.
        ASSERT_EQ(frames.size(), 2u);
        // Frame edges are in dots, so the configured millimetres are scaled first: the 0.5 mm gap
        // and the 69.5 mm length are each multiplied by kDotsPerMm. The tolerance absorbs
        // floating-point rounding.
        EXPECT_NEAR(frames[1].top - frames[0].bottom, 0.5 * sim::kDotsPerMm, 1e-6);
        EXPECT_NEAR(frames[0].height(), 69.5 * sim::kDotsPerMm, 1e-6);
    });
}

} // namespace
