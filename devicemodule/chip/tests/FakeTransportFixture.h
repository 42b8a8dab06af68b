// A temporary root with the fake transport bundle installed where a Mac path names it, bound
// and opened through the device block, and the fake device behind it at hand.
#pragma once

#include "devicemodule/chip/IDevice.h"
#include "devicemodule/chip/TransportBinding.h"
#include "devicemodule/chip/UsbRequests.h"
#include "devicemodule/chip/tests/FakeDevice.h"
#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace chiptest {

inline const std::string kTransportFolder = "/Library/Application Support/Velmora";

// Copies a built bundle into the root; answers its Mac path.
inline std::string InstallBundle(const testsupport::TempRoot& root, const std::string& name,
                                 const std::string& as = "Pondrel.bundle")
{
    namespace fs = std::filesystem;
    fs::path target = root.root() / kTransportFolder.substr(1) / as;
    fs::create_directories(target.parent_path());
    fs::copy(fs::path(DREVANT_TEST_BUNDLES) / (name + ".bundle"), target, fs::copy_options::recursive);
    return kTransportFolder + "/" + as;
}

inline fake::Device* BoundFakeDevice()
{
    using Getter = fake::Device* (*)();
    auto get = reinterpret_cast<Getter>(
        gBundleRef ? CFBundleGetFunctionPointerForName(gBundleRef, CFSTR("FakePondrel_Device")) : nullptr);
    return get ? get() : nullptr;
}

class Chip : public IDevice {};

class FakeTransportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = InstallBundle(m_root, "FakePondrel");
        ASSERT_EQ(m_chip.OpenDevice(m_path.c_str()), 1);
        m_device = BoundFakeDevice();
        ASSERT_NE(m_device, nullptr);
        m_device->clearLog();
    }
    void TearDown() override { USBIF_CloseScanner(); }

    // Switches the fake to a full-speed connection and lets the chip learn it.
    void UseUsb11()
    {
        m_device->usb11 = true;
        m_chip.GetDeviceFeatures();
        m_device->clearLog();
    }

    testsupport::TempRoot m_root;
    std::string m_path;
    Chip m_chip;
    fake::Device* m_device = nullptr;
};

} // namespace chiptest
