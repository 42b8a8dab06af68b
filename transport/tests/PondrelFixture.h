// Pondrel loaded as the device module loads it (a bundle by path, entry points by name), and
// virtual scanners plugged into the USB stand-in for one test.
#pragma once

#include "platform/cf/CFBundle.h"
#include "platform/cf/CFString.h"
#include "platform/cf/CFURL.h"
#include "platform/usb/IOReturn.h"
#include "platform/usb/UsbTestAPI.h"
#include "testsupport/TempRoot.h"
#include "transport/Pondrel.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace pondreltest {

struct Pondrel {
    OpenUSBScannerDriverProc open = nullptr;
    CloseUSBScannerDriverProc close = nullptr;
    SendCommandProc command = nullptr;
    SendReadProc read = nullptr;
    SendWriteProc write = nullptr;
    ResetConfigProc resetConfig = nullptr;
    AbortReadProc abortRead = nullptr;
};

// Bound again at every call: the device module, when a test runs it too, unloads the bundle as
// it closes the scanner (the same bundle object, as CFBundleCreate gives one a URL).
inline Pondrel LoadPondrel()
{
    // Runs once per process; if the bundle can't be made, the null is kept and later calls return
    // an empty table.
    static CFBundleRef bundle = [] {
        CFStringRef path = CFStringCreateWithCString(nullptr, PONDREL_BUNDLE, kCFStringEncodingUTF8);
        CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, true);
        CFBundleRef made = CFBundleCreate(nullptr, url);  // kept for the process
        CFRelease(url);
        CFRelease(path);
        return made;
    }();
    // Starts with null pointers throughout, so a failed load is returned as an empty table that
    // SetUp's assertion catches.
    Pondrel p;
    if (!bundle || !CFBundleLoadExecutable(bundle))
        return p;
    auto bind = [](const char* name) {
        CFStringRef symbol = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
        // Gives null for a name the bundle doesn't export, which SetUp also catches.
        void* function = CFBundleGetFunctionPointerForName(bundle, symbol);
        CFRelease(symbol);
        return function;
    };
    // The casts are unchecked: each type must match the exported function's real signature, or the
    // call itself goes wrong.
    p.open = reinterpret_cast<OpenUSBScannerDriverProc>(bind("OpenUSBScannerDriver"));
    p.close = reinterpret_cast<CloseUSBScannerDriverProc>(bind("CloseUSBScannerDriver"));
    p.command = reinterpret_cast<SendCommandProc>(bind("SendCommand"));
    p.read = reinterpret_cast<SendReadProc>(bind("SendRead"));
    p.write = reinterpret_cast<SendWriteProc>(bind("SendWrite"));
    p.resetConfig = reinterpret_cast<ResetConfigProc>(bind("ResetConfig"));
    p.abortRead = reinterpret_cast<AbortReadProc>(bind("AbortRead"));
    return p;
}

inline SScannerUSBDesc Velmora(uint16_t vendor = sim::kVelmoraVendorId, uint16_t product = sim::kVelmoraProductId)
{
    return SScannerUSBDesc{0, 0, 0, 0, vendor, product};
}

// A test with its own empty root (no configured devices) and the devices it plugs in.
class PondrelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        p = LoadPondrel();
        ASSERT_TRUE(p.open && p.close && p.command && p.read && p.write && p.resetConfig && p.abortRead);
        // Keeps the tests away from any scanner attached to the machine they run on.
        platform::usb::SetEnabledBackends(platform::usb::kVirtualBackend);
    }
    void TearDown() override
    {
        // Calls the entry point directly, because close() would erase from m_open while this loop
        // walks it.
        for (SScannerHandle handle : m_open)
            p.close(handle);
        platform::usb::UnplugAllVirtualDevices();
        platform::usb::SetEnabledBackends(platform::usb::kAllBackends);
    }

    std::shared_ptr<sim::VirtualScanner> plugScanner(sim::ScannerConfig config = {},
                                                     platform::usb::DeviceRole role = platform::usb::DeviceRole::fallback,
                                                     uint32_t holdLimitMs = 1000)
    {
        // The argument replaces whatever limit the caller put in config, so a different limit must
        // be passed as holdLimitMs.
        config.holdLimitMs = holdLimitMs;
        auto scanner = std::make_shared<sim::VirtualScanner>(config);
        platform::usb::PlugInVirtualDevice(scanner, role);
        return scanner;
    }
    SScannerHandle open(SScannerUSBDesc desc = Velmora(), int config = 0)
    {
        SScannerHandle handle = p.open(&desc, config);
        // A failed open leaves nothing to close, so null is not recorded.
        if (handle)
            m_open.push_back(handle);
        return handle;
    }
    void close(SScannerHandle handle)
    {
        // Forgotten first, so that TearDown doesn't close the handle a second time.
        std::erase(m_open, handle);
        p.close(handle);
    }

    // Vendor requests as the chip driver builds them.
    ErrStat out(SScannerHandle h, uint16_t code, std::vector<uint8_t> data, uint16_t index = 0)
    {
        // 0x40 marks a vendor request from host to device. The code travels in wValue, and the
        // length is cut to 16 bits, so data must stay below 65536 bytes.
        CommandBlock block{{0x40, 0, code, index, uint16_t(data.size())}, data.data()};
        return p.command(h, &block);
    }
    ErrStat in(SScannerHandle h, uint16_t code, uint8_t& value, uint16_t index = 0)
    {
        // 0xC0 is the same request type with the direction bit set for device to host; the data
        // stage is the single byte behind value.
        CommandBlock block{{0xC0, 0, code, index, 1}, &value};
        return p.command(h, &block);
    }
    // Takes two requests: one selects the register, the next reads it. The 0xEE start value makes
    // a read that delivered nothing stand out from a register that holds 0.
    uint8_t readRegister(SScannerHandle h, uint8_t reg)
    {
        uint8_t value = 0xEE;
        EXPECT_EQ(out(h, 0x83, {reg}), 0u);
        EXPECT_EQ(in(h, 0x84, value), 0u);
        return value;
    }
    // Needs one request only, as the register number travels in wIndex.
    uint8_t readUsbRegister(SScannerHandle h, uint8_t reg)
    {
        uint8_t value = 0xEE;
        EXPECT_EQ(in(h, 0x8E, value, reg), 0u);
        return value;
    }
    // Announces the bulk transfer that follows; the tests pass direction 0 before a read and 1
    // before a write. The length goes last, least significant byte first: 1026 (0x402) becomes 02
    // 04 00 00.
    ErrStat header(SScannerHandle h, uint8_t direction, uint32_t length)
    {
        return out(h, 0x82, {direction, 0, 0x82, 0, uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16),
                             uint8_t(length >> 24)});
    }

    testsupport::TempRoot root;
    Pondrel p;

private:
    // Handles from open() that have not been closed yet.
    std::vector<SScannerHandle> m_open;
};

} // namespace pondreltest
