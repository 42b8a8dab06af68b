// Virtual scanners plugged into the IOKit USB layer, and the steps a client takes to reach
// their device and interface interfaces.
#pragma once

#include "platform/cf/CFNumber.h"
#include "platform/cf/CFString.h"
#include "platform/usb/IOUSBLib.h"
#include "platform/usb/UsbTestAPI.h"
#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>

#include <vector>

namespace iokittest {

// Builds matching dictionaries, drains the iterators they yield and turns a matched service into a
// device or interface pointer. The usual path runs from MatchingDevices to DeviceOf, then, once
// the device is configured and has handed out an interface service, to InterfaceOf. Services and
// interface pointers belong to the caller, who releases both. The fixture narrows the global
// backend choice to virtual devices before a test; afterwards it unplugs them and enables all
// backends again, so no scanner carries over into the next test.
inline void SetNumber(CFMutableDictionaryRef dict, const char* key, SInt32 value)
{
    CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt32Type, &value);
    CFStringRef name = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    CFDictionarySetValue(dict, name, number);
    CFRelease(name);
    CFRelease(number);
}

// Every object an iterator gives, released with it.
inline std::vector<io_object_t> Drain(io_iterator_t iterator)
{
    std::vector<io_object_t> objects;
    while (io_object_t object = IOIteratorNext(iterator))
        objects.push_back(object);
    IOObjectRelease(iterator);
    return objects;
}

// A negative id leaves its key out of the dictionary, so the defaults match every USB device; 0
// would still filter.
inline std::vector<io_service_t> MatchingDevices(int vendor = -1, int product = -1)
{
    CFMutableDictionaryRef matching = IOServiceMatching(kIOUSBDeviceClassName);
    if (vendor >= 0)
        SetNumber(matching, kUSBVendorID, vendor);
    if (product >= 0)
        SetNumber(matching, kUSBProductID, product);
    io_iterator_t iterator = IO_OBJECT_NULL;
    // The call consumes the dictionary's reference, on which account there is no CFRelease here.
    EXPECT_EQ(IOServiceGetMatchingServices(kIOMasterPortDefault, matching, &iterator), kIOReturnSuccess);
    return Drain(iterator);
}

template <typename Interface>
Interface** Query(io_service_t service, CFUUIDRef clientType, CFUUIDRef interfaceID)
{
    IOCFPlugInInterface** plugIn = nullptr;
    SInt32 score = 0;
    if (IOCreatePlugInInterfaceForService(service, clientType, kIOCFPlugInInterfaceID, &plugIn, &score) !=
        kIOReturnSuccess)
        return nullptr;
    Interface** result = nullptr;
    (*plugIn)->QueryInterface(plugIn, CFUUIDGetUUIDBytes(interfaceID), reinterpret_cast<LPVOID*>(&result));
    // The queried interface holds its own reference, so it outlives the plug-in it came from.
    IODestroyPlugInInterface(plugIn);
    return result;
}

inline IOUSBDeviceInterface** DeviceOf(io_service_t service)
{
    return Query<IOUSBDeviceInterface>(service, kIOUSBDeviceUserClientTypeID, kIOUSBDeviceInterfaceID);
}

inline IOUSBInterfaceInterface** InterfaceOf(io_service_t service)
{
    return Query<IOUSBInterfaceInterface>(service, kIOUSBInterfaceUserClientTypeID, kIOUSBInterfaceInterfaceID);
}

class IOKitTest : public ::testing::Test {
protected:
    void SetUp() override { platform::usb::SetEnabledBackends(platform::usb::kVirtualBackend); }
    void TearDown() override
    {
        platform::usb::UnplugAllVirtualDevices();
        platform::usb::SetEnabledBackends(platform::usb::kAllBackends);
    }
    std::shared_ptr<sim::VirtualScanner> plug(sim::ScannerConfig config = {})
    {
        // Replaces whatever limit the caller's config carried.
        config.holdLimitMs = 2000;
        auto scanner = std::make_shared<sim::VirtualScanner>(config);
        platform::usb::PlugInVirtualDevice(scanner);
        return scanner;
    }

    // Configuration tests create Library/Preferences under this folder and write their property
    // list there.
    testsupport::TempRoot root;
};

} // namespace iokittest
