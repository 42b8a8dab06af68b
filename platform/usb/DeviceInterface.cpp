// IOUSBDeviceInterface over a backend device.
#include "platform/usb/UserClientCommon.h"

#include <atomic>

namespace platform::usb {

namespace {

// One user client of a device. Its address is handed out as an IOUSBDeviceInterface**, so vtbl
// must stay the first member: callers dereference the object to find the function table.
struct DeviceObject {
    const IOUSBDeviceInterface* vtbl;
    std::atomic<ULONG> refs;
    DevicePtr device;
    // True only between a successful open and the matching close; calls that change the device or
    // send requests check it first.
    std::atomic<bool> open;
};

DeviceObject* self(void* p) { return static_cast<DeviceObject*>(p); }

IOReturn close(void* p)
{
    DeviceObject* d = self(p);
    // The exchange lets just one of several concurrent closers go on; the others get
    // kIOReturnNotOpen.
    if (!d->open.exchange(false))
        return kIOReturnNotOpen;
    // The session ends before ownership is given up, so another client cannot acquire the device
    // while this session is still running.
    d->device->closeSession();
    d->device->release(d);
    return kIOReturnSuccess;
}

CFUUIDRef ownInterface() { return kIOUSBDeviceInterfaceID; }
using Lifetime = UserClientLifetime<DeviceObject, close, ownInterface>;

// The DeviceObject's own address serves as the owner token, so two clients of the same device
// exclude each other. Opening an object that is already open succeeds without starting a second
// session.
IOReturn open(void* p)
{
    DeviceObject* d = self(p);
    if (!d->device->present())
        return kIOReturnNoDevice;
    if (d->open)
        return kIOReturnSuccess;
    if (!d->device->acquire(d))
        return kIOReturnExclusiveAccess;
    const IOReturn result = d->device->openSession();
    if (result != kIOReturnSuccess) {
        // Without this release a failed open would leave the device owned by a client that counts
        // as closed, and close would refuse to free it.
        d->device->release(d);
        return result;
    }
    d->open = true;
    return kIOReturnSuccess;
}

// The descriptor getters read the device's info and do not need the client to be open.
IOReturn getClass(void* p, UInt8* out) { return Answer(out, self(p)->device->info().deviceClass); }
IOReturn getSubClass(void* p, UInt8* out) { return Answer(out, self(p)->device->info().subClass); }
IOReturn getProtocol(void* p, UInt8* out) { return Answer(out, self(p)->device->info().protocol); }
IOReturn getVendor(void* p, UInt16* out) { return Answer(out, self(p)->device->info().vendor); }
IOReturn getProduct(void* p, UInt16* out) { return Answer(out, self(p)->device->info().product); }
IOReturn getRelease(void* p, UInt16* out) { return Answer(out, self(p)->device->info().deviceRelease); }
IOReturn getAddress(void* p, USBDeviceAddress* out) { return Answer(out, USBDeviceAddress(self(p)->device->address())); }
// A fixed figure for each device, not read from its descriptors: 250 units make 500 mA.
IOReturn getBusPower(void*, UInt32* out) { return Answer(out, UInt32(250)); }  // units of 2 mA
IOReturn getSpeed(void* p, UInt8* out)
{
    // Only two speeds are told apart; whatever is not high speed is reported as full speed.
    return Answer(out, UInt8(self(p)->device->info().highSpeed ? kUSBDeviceSpeedHigh : kUSBDeviceSpeedFull));
}
IOReturn getConfigurationCount(void* p, UInt8* out)
{
    return Answer(out, UInt8(self(p)->device->info().configurations.size()));
}
IOReturn getLocation(void* p, UInt32* out) { return Answer(out, self(p)->device->locationID()); }

// The index is a zero-based position in the configuration list, not a configuration value. The
// caller gets a pointer into the device's storage: it must not free it or write through it,
// although the type is not const.
IOReturn getConfigurationDescriptor(void* p, UInt8 index, IOUSBConfigurationDescriptorPtr* desc)
{
    if (!desc)
        return kIOReturnBadArgument;
    *desc = nullptr;
    const std::vector<UInt8>* bytes = self(p)->device->configurationBytes(index);
    // Bytes shorter than the fixed header count as not found, since the caller will read the whole
    // record through the pointer.
    if (!bytes || bytes->size() < sizeof(IOUSBConfigurationDescriptor))
        return kIOUSBConfigNotFound;
    // The descriptor record is byte-packed: it lies over the device's own bytes, as IOKit's does.
    *desc = reinterpret_cast<IOUSBConfigurationDescriptorPtr>(const_cast<UInt8*>(bytes->data()));
    return kIOReturnSuccess;
}

IOReturn getConfiguration(void* p, UInt8* out)
{
    if (!self(p)->device->present())
        return kIOReturnNoDevice;
    return Answer(out, self(p)->device->configuration());
}

IOReturn setConfiguration(void* p, UInt8 value)
{
    DeviceObject* d = self(p);
    // Changing the configuration needs an open client, while reading it only needs the device to
    // be present.
    if (!d->open)
        return kIOReturnNotOpen;
    return d->device->setConfiguration(value);
}

IOReturn getFrame(void*, UInt64*, AbsoluteTime*) { return kIOReturnUnsupported; }

IOReturn resetDevice(void* p)
{
    DeviceObject* d = self(p);
    if (!d->open)
        return kIOReturnNotOpen;
    return d->device->reset();
}

// Shared path of both control request calls; only the source of the timeout differs.
IOReturn request(DeviceObject* d, UInt8 type, UInt8 code, UInt16 value, UInt16 index, UInt16 length, void* data,
                 UInt32& done, UInt32 timeoutMs)
{
    // Cleared before the checks, so a refused request reports zero bytes transferred and not a
    // stale count.
    done = 0;
    if (!d->open)
        return kIOReturnNotOpen;
    // A null buffer is fine for a request without a data stage, where length is 0.
    if (length && !data)
        return kIOReturnBadArgument;
    return d->device->control(Setup{type, code, value, index, length}, data, done, timeoutMs);
}

IOReturn deviceRequest(void* p, IOUSBDevRequest* req)
{
    if (!req)
        return kIOReturnBadArgument;
    return request(self(p), req->bmRequestType, req->bRequest, req->wValue, req->wIndex, req->wLength, req->pData,
                   req->wLenDone, kDefaultControlTimeoutMs);
}

IOReturn deviceRequestTO(void* p, IOUSBDevRequestTO* req)
{
    if (!req)
        return kIOReturnBadArgument;
    return request(self(p), req->bmRequestType, req->bRequest, req->wValue, req->wIndex, req->wLength, req->pData,
                   req->wLenDone, req->completionTimeout);
}

// The asynchronous forms are refused at once, and the callback is not called.
IOReturn requestAsync(void*, IOUSBDevRequest*, IOAsyncCallback1, void*) { return kIOReturnUnsupported; }
IOReturn requestAsyncTO(void*, IOUSBDevRequestTO*, IOAsyncCallback1, void*) { return kIOReturnUnsupported; }

// The wanted value is 16 bits wide so that the wildcard can lie outside the 8-bit range of real
// descriptor values. A wanted class of 3 matches only 3.
bool fits(UInt16 wanted, UInt8 actual) { return wanted == kIOUSBFindInterfaceDontCare || wanted == actual; }

// The iterator is a snapshot of the matching interfaces, handed out as a name with one reference
// that the caller releases. No match still succeeds, with an empty iterator.
IOReturn createInterfaceIterator(void* p, IOUSBFindInterfaceRequest* req, io_iterator_t* iter)
{
    if (!req || !iter)
        return kIOReturnBadArgument;
    *iter = IO_OBJECT_NULL;
    DeviceObject* d = self(p);
    if (!d->device->present())
        return kIOReturnNoDevice;
    IteratorEntry iterator;
    // Interfaces exist only in the configuration the device is set to.
    const UInt8 value = d->device->configuration();
    for (const sim::UsbConfiguration& config : d->device->info().configurations) {
        // A value of 0 means not configured, so each configuration is skipped. With value 2, only
        // the configuration whose own value is 2 contributes interfaces.
        if (!value || config.value != value)
            continue;
        for (const sim::UsbInterface& interface : config.interfaces)
            if (fits(req->bInterfaceClass, interface.interfaceClass) && fits(req->bInterfaceSubClass, interface.subClass) &&
                fits(req->bInterfaceProtocol, interface.protocol) && fits(req->bAlternateSetting, interface.alternate))
                iterator.services.push_back({d->device, true, interface, value});
    }
    *iter = NewObject(std::move(iterator));
    return kIOReturnSuccess;
}

IOReturn suspend(void*, Boolean) { return kIOReturnUnsupported; }
IOReturn abortPipeZero(void*) { return kIOReturnUnsupported; }

// The entries are positional and must follow the order of the members of IOUSBDeviceInterface.
// Neighbours such as getClass and getSubClass share a signature, so the compiler would not notice
// them being swapped.
const IOUSBDeviceInterface kDeviceTable = {
    nullptr, Lifetime::QueryInterface, Lifetime::AddRef, Lifetime::Release,
    UnsupportedSource, NoSource, UnsupportedPort, NoPort,
    open, close,
    getClass, getSubClass, getProtocol, getVendor, getProduct, getRelease, getAddress, getBusPower, getSpeed,
    getConfigurationCount, getLocation, getConfigurationDescriptor, getConfiguration, setConfiguration,
    getFrame, resetDevice, deviceRequest, requestAsync, createInterfaceIterator,
    open,  // USBDeviceOpenSeize: nobody else is asked to give the device up
    deviceRequestTO, requestAsyncTO, suspend, abortPipeZero,
};

} // namespace

IOUSBDeviceInterface** NewDeviceInterface(const DevicePtr& device)
{
    // The object starts closed, with the one reference that belongs to the caller.
    auto* object = new DeviceObject{&kDeviceTable, {1}, device, {false}};
    return reinterpret_cast<IOUSBDeviceInterface**>(object);
}

} // namespace platform::usb
