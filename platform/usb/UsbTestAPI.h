// For tests and tools: which backends the IOKit USB layer asks, and virtual devices plugged in
// directly (beside those the root's Library/Preferences/com.velmora.VirtualUSB.plist names).
#pragma once

#include "sim/VirtualScanner.h"

#include <memory>
#include <vector>

namespace platform::usb {

enum Backends : unsigned { kLibusbBackend = 1, kVirtualBackend = 2, kAllBackends = 3 };

void SetEnabledBackends(unsigned backends);
unsigned EnabledBackends();

// How a device is offered, in this order: a virtual device its configuration puts first, then
// the devices on the bus (and virtual ones that stand for such a device, for tests of the
// device choice), then virtual devices, which a match leaves out once a device of the first two
// kinds matches too: a real scanner, when one is attached, is the one found.
enum class DeviceRole { preferred, attached, fallback };

// Plugs a device in until UnplugVirtualDevice (or the end of the process).
void PlugInVirtualDevice(const std::shared_ptr<sim::VirtualUsbDevice>& device,
                         DeviceRole role = DeviceRole::fallback);
void UnplugVirtualDevice(const std::shared_ptr<sim::VirtualUsbDevice>& device);
// The host refuses to open a plugged device, as Linux does a device node without the access a
// udev rule gives: its open answers kIOReturnNotPrivileged.
void DenyVirtualDeviceAccess(const std::shared_ptr<sim::VirtualUsbDevice>& device, bool denied);
void UnplugAllVirtualDevices();

// The scanners the current root's configuration plugs in (made on first use, then kept).
std::vector<std::shared_ptr<sim::VirtualScanner>> ConfiguredVirtualScanners();

} // namespace platform::usb
