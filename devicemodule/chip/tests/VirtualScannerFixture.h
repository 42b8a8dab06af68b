// The chip driver bound to the real transport bundle Pondrel, installed at its Mac path in a
// temporary root, with one virtual Velmora 5710K plugged into the USB stand-in.
#pragma once

#include "devicemodule/chip/IDevice.h"
#include "devicemodule/chip/TransportBinding.h"
#include "devicemodule/chip/UsbRequests.h"
#include "platform/usb/UsbTestAPI.h"
#include "sim/VirtualScanner.h"
#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace chiptest {

// The path as the driver sees it, not the place on the host. InstallPondrel puts the bundle at the
// same path below the temporary root.
inline const std::string kPondrelMacPath =
    "/Library/Image Capture/TWAIN Data Sources/Sollary.ds/Contents/Plugins/Pondrel.bundle";

inline std::string InstallPondrel(const testsupport::TempRoot& root)
{
    namespace fs = std::filesystem;
    // The leading slash has to go: joining a path with an absolute one would drop the root and
    // name the host's own /Library.
    fs::path target = root.root() / kPondrelMacPath.substr(1);
    fs::create_directories(target.parent_path());
    // A bundle is a folder, so the copy has to be recursive. It does not overwrite, so install
    // once for each root.
    fs::copy(fs::path(PONDREL_BUNDLE), target, fs::copy_options::recursive);
    return kPondrelMacPath;
}

class SimChip : public IDevice {};

// SetUp installs the bundle but plugs nothing in; a test calls open, or plug and OpenDevice, with
// the configuration it needs. The helpers that read the request log or the memories use m_scanner,
// which open sets and plug alone does not.
class VirtualScannerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::usb::SetEnabledBackends(platform::usb::kVirtualBackend);
        m_path = InstallPondrel(m_root);
    }
    void TearDown() override
    {
        // Closed first, while the device is still there. The backends are a global setting and are
        // put back for the tests that follow.
        USBIF_CloseScanner();
        platform::usb::UnplugAllVirtualDevices();
        platform::usb::SetEnabledBackends(platform::usb::kAllBackends);
    }

    std::shared_ptr<sim::VirtualScanner> plug(sim::ScannerConfig config = {})
    {
        // Replaces whatever limit the test gave. The device holds a read it has nothing for until
        // this time is over, so a test of a failing read stays short.
        config.holdLimitMs = 300;
        auto scanner = std::make_shared<sim::VirtualScanner>(config);
        platform::usb::PlugInVirtualDevice(scanner);
        return scanner;
    }
    // Plugs a scanner in and opens it through the device block.
    void open(sim::ScannerConfig config = {})
    {
        m_scanner = plug(config);
        ASSERT_EQ(m_chip.OpenDevice(m_path.c_str()), 1);
        // Forgets the requests made by opening, so that tests count only their own.
        m_scanner->clearRequestLog();
    }

    std::vector<sim::LoggedRequest> writes(uint16_t code) const
    {
        std::vector<sim::LoggedRequest> found;
        // 0x40 marks a vendor request to the device, and the request code travels in wValue.
        for (const auto& r : m_scanner->requestLog())
            if (r.kind == sim::LoggedRequest::Kind::control && r.setup.bmRequestType == 0x40 &&
                r.setup.wValue == code)
                found.push_back(r);
        return found;
    }
    size_t writeChecks() const
    {
        size_t count = 0;
        // Counts the reads that confirm a USB 2.0 write.
        for (const auto& r : m_scanner->requestLog())
            count += r.kind == sim::LoggedRequest::Kind::control && r.setup.bmRequestType == 0xC0 &&
                     r.setup.wValue == 0x8E && r.setup.wIndex == 0x20;
        return count;
    }
    std::vector<uint32_t> bulkLengths(sim::LoggedRequest::Kind kind) const
    {
        std::vector<uint32_t> lengths;
        for (const auto& r : m_scanner->requestLog())
            if (r.kind == kind)
                lengths.push_back(r.length);
        return lengths;
    }

    // Words (least significant byte first) of the motor/gamma memory and of the chip memory.
    std::vector<uint16_t> sramWords(uint32_t wordAddress, uint32_t count) const
    {
        // Word address 0x4800 is byte 0x9000, and two bytes are fetched for each word.
        return Words(m_scanner->sram(2 * wordAddress, 2 * count));
    }
    std::vector<uint16_t> dramWords(uint32_t wordAddress, uint32_t count) const
    {
        return Words(m_scanner->dram(2 * wordAddress, 2 * count));
    }
    // Bytes 0x34, 0x12 become 0x1234; an odd byte at the end is dropped.
    static std::vector<uint16_t> Words(const std::vector<uint8_t>& bytes)
    {
        std::vector<uint16_t> words(bytes.size() / 2);
        for (size_t i = 0; i < words.size(); ++i)
            words[i] = uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
        return words;
    }

    testsupport::TempRoot m_root;
    std::string m_path;
    SimChip m_chip;
    std::shared_ptr<sim::VirtualScanner> m_scanner;
};

} // namespace chiptest
