// One USB device as the IOKit layer sees it, whatever backend carries it (a real device
// through libusb, or a virtual device of this process). The backend keeps one object per
// device, so the exclusive opens recorded here hold across enumerations.
#pragma once

#include "platform/usb/IOReturn.h"
#include "platform/usb/UsbTestAPI.h"
#include "sim/VirtualUsbDevice.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::usb {

using DeviceInfo = sim::UsbDeviceInfo;
using Setup = sim::UsbSetup;

class Device {
public:
    virtual ~Device() = default;

    virtual DeviceInfo info() const = 0;
    virtual UInt32 locationID() const = 0;
    virtual UInt8 address() const = 0;  // on its bus
    virtual DeviceRole role() const = 0;
    virtual bool present() const = 0;

    // Host-side session (a libusb handle); opened by the first exclusive owner.
    virtual IOReturn openSession() = 0;
    virtual void closeSession() = 0;
    // A device that comes back under a new address after the reset is found again; a device
    // that does not come back answers kIOReturnNoDevice.
    virtual IOReturn reset() = 0;
    virtual IOReturn setConfiguration(UInt8 value) = 0;
    virtual UInt8 configuration() = 0;
    virtual IOReturn claimInterface(UInt8 number) = 0;
    virtual void unclaimInterface(UInt8 number) = 0;
    // timeoutMs 0: as long as the device takes.
    virtual IOReturn control(const Setup& setup, void* data, UInt32& done, UInt32 timeoutMs) = 0;
    // The direction is the endpoint address's bit 7.
    virtual IOReturn bulk(UInt8 endpoint, void* data, UInt32 length, UInt32& done, UInt32 timeoutMs) = 0;
    virtual void abort(UInt8 endpoint) = 0;
    virtual IOReturn clearStall(UInt8 endpoint) = 0;

    // The raw configuration descriptor (null past the last); the bytes stay valid for the life
    // of the object, even after the device described itself anew.
    const std::vector<UInt8>* configurationBytes(size_t index) const;

    // Exclusive ownership of the device and of its interfaces by one client object.
    bool acquire(const void* owner);
    void release(const void* owner);
    bool ownedBy(const void* owner) const;
    bool acquireInterface(UInt8 number, const void* owner);
    void releaseInterface(UInt8 number, const void* owner);

protected:
    void setConfigurationBytes(const DeviceInfo& info);

private:
    mutable std::mutex m_ownerMutex;
    const void* m_owner = nullptr;
    std::array<const void*, 256> m_interfaceOwners{};
    std::vector<std::shared_ptr<const std::vector<UInt8>>> m_configBytes;
    std::vector<std::shared_ptr<const std::vector<UInt8>>> m_retiredConfigBytes;
};

using DevicePtr = std::shared_ptr<Device>;

// Every device of the enabled backends, by role (preferred, attached, fallback).
std::vector<DevicePtr> EnumerateDevices();
std::vector<DevicePtr> EnumerateVirtualDevices();
std::vector<DevicePtr> EnumerateLibusbDevices();

IOReturn ResultFromSim(sim::UsbResult result);

} // namespace platform::usb
