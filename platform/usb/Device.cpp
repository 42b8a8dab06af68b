/*
 * Gathers USB devices from the enabled backends into one role-ordered list, translates simulator
 * results into IOKit codes, and keeps the state user clients share on a device. That state is the
 * owner of the whole device, the owner of each interface and the configuration descriptor bytes,
 * and one mutex guards it all. Owners are opaque pointers compared only for identity.
 */
#include "platform/usb/UsbDevice.h"
#include "platform/usb/UsbTestAPI.h"

#include <algorithm>
#include <atomic>

namespace platform::usb {

namespace {
std::atomic<unsigned> gBackends{kAllBackends};
} // namespace

// Bits outside kAllBackends are dropped, so the stored mask names known backends only.
void SetEnabledBackends(unsigned backends) { gBackends = backends & kAllBackends; }
unsigned EnabledBackends() { return gBackends; }

std::vector<DevicePtr> EnumerateDevices()
{
    std::vector<DevicePtr> all;
    if (gBackends & kVirtualBackend)
        all = EnumerateVirtualDevices();
    if (gBackends & kLibusbBackend) {
        std::vector<DevicePtr> real = EnumerateLibusbDevices();
        all.insert(all.end(), real.begin(), real.end());
    }
    // The sort must be stable: among devices of equal role, virtual ones stay ahead of libusb
    // ones, each in its backend's order.
    std::stable_sort(all.begin(), all.end(),
                     [](const DevicePtr& a, const DevicePtr& b) { return a->role() < b->role(); });
    return all;
}

IOReturn ResultFromSim(sim::UsbResult result)
{
    switch (result) {
    case sim::UsbResult::ok:
        return kIOReturnSuccess;
    case sim::UsbResult::stall:
        return kIOUSBPipeStalled;
    case sim::UsbResult::noDevice:
        return kIOReturnNoDevice;
    case sim::UsbResult::aborted:
        return kIOReturnAborted;
    case sim::UsbResult::timeout:
        return kIOUSBTransactionTimeout;
    case sim::UsbResult::ioError:
        return kIOReturnNotResponding;
    }
    // The switch has no default, so a value outside the enumerators ends here as the general
    // error.
    return kIOReturnError;
}

// Asking again with the same owner succeeds but is not counted, so a single release gives the
// device up.
bool Device::acquire(const void* owner)
{
    std::lock_guard lock(m_ownerMutex);
    if (m_owner && m_owner != owner)
        return false;
    m_owner = owner;
    return true;
}

void Device::release(const void* owner)
{
    std::lock_guard lock(m_ownerMutex);
    // A release by anyone but the current owner changes nothing.
    if (m_owner == owner)
        m_owner = nullptr;
}

bool Device::ownedBy(const void* owner) const
{
    std::lock_guard lock(m_ownerMutex);
    return m_owner == owner;
}

// Interface ownership is separate from device ownership: m_owner is not consulted here.
bool Device::acquireInterface(UInt8 number, const void* owner)
{
    std::lock_guard lock(m_ownerMutex);
    if (m_interfaceOwners[number] && m_interfaceOwners[number] != owner)
        return false;
    m_interfaceOwners[number] = owner;
    return true;
}

void Device::releaseInterface(UInt8 number, const void* owner)
{
    std::lock_guard lock(m_ownerMutex);
    if (m_interfaceOwners[number] == owner)
        m_interfaceOwners[number] = nullptr;
}

void Device::setConfigurationBytes(const DeviceInfo& info)
{
    std::lock_guard lock(m_ownerMutex);
    std::vector<std::shared_ptr<const std::vector<UInt8>>> fresh;
    for (const sim::UsbConfiguration& configuration : info.configurations)
        fresh.push_back(std::make_shared<const std::vector<UInt8>>(sim::ConfigurationDescriptorBytes(configuration)));
    bool same = fresh.size() == m_configBytes.size();
    // The size comparison seeds the flag, so unequal lists never reach the indexing.
    for (size_t i = 0; same && i < fresh.size(); ++i)
        same = *fresh[i] == *m_configBytes[i];
    if (same)
        return;
    // Callers may still hold pointers into the old descriptors.
    m_retiredConfigBytes.insert(m_retiredConfigBytes.end(), m_configBytes.begin(), m_configBytes.end());
    m_configBytes = std::move(fresh);
}

// The raw pointer outlives the lock because replaced descriptors are retired, not freed.
const std::vector<UInt8>* Device::configurationBytes(size_t index) const
{
    std::lock_guard lock(m_ownerMutex);
    return index < m_configBytes.size() ? m_configBytes[index].get() : nullptr;
}

} // namespace platform::usb
