// The COM-style user-client objects: the plug-in made for a service, and the device and
// interface interfaces it answers. Each object starts with its function table pointer, so the
// interface handed out (a pointer to that pointer) is the object itself.
#pragma once

#include "platform/usb/IOObjects.h"
#include "platform/usb/IOUSBLib.h"

namespace platform::usb {

// Milliseconds a control request may take when the caller gives no limit.
constexpr UInt32 kDefaultControlTimeoutMs = 5000;

bool SameUUID(REFIID iid, CFUUIDRef uuid);
IOCFPlugInInterface** NewPlugIn(const ServiceEntry& service);
IOUSBDeviceInterface** NewDeviceInterface(const DevicePtr& device);
IOUSBInterfaceInterface** NewInterfaceInterface(const ServiceEntry& service);

} // namespace platform::usb
