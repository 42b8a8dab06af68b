// The table behind io_object_t names: services (a USB device, or one interface of it),
// iterators over services, and master ports. Names are reference counted.
#pragma once

#include "platform/usb/IOKitLib.h"
#include "platform/usb/UsbDevice.h"

#include <memory>
#include <variant>
#include <vector>

namespace platform::usb {

struct ServiceEntry {
    DevicePtr device;
    bool isInterface = false;
    sim::UsbInterface interface;  // the interface as its configuration describes it
    UInt8 configurationValue = 0;
};

struct IteratorEntry {
    std::vector<ServiceEntry> services;
    size_t next = 0;
};

struct PortEntry {};

using ObjectEntry = std::variant<ServiceEntry, IteratorEntry, PortEntry>;

// A new name with one reference.
io_object_t NewObject(ObjectEntry entry);
// A copy of the service behind a name; false for any other name.
bool LookupService(io_object_t name, ServiceEntry& service);
bool IsPort(mach_port_t name);

} // namespace platform::usb
