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

// Plugs a device in until UnplugVirtualDevice (or the end of the process).
void PlugInVirtualDevice(const std::shared_ptr<sim::VirtualUsbDevice>& device);
void UnplugVirtualDevice(const std::shared_ptr<sim::VirtualUsbDevice>& device);
void UnplugAllVirtualDevices();

// The scanners the current root's configuration plugs in (made on first use, then kept).
std::vector<std::shared_ptr<sim::VirtualScanner>> ConfiguredVirtualScanners();

} // namespace platform::usb
