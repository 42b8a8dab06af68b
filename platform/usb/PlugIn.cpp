/*
 * Makes the plug-in object that stands for an IOKit service and trades it for the device or
 * interface object a client wants. IOCreatePlugInInterfaceForService checks the service and the
 * two type ids, then hands out an object with one reference. The client calls QueryInterface
 * through the shared constant table and gives the plug-in up with Release or
 * IODestroyPlugInInterface. Each object has its own count and its own copy of the service entry.
 */
#include "platform/usb/UserClients.h"

#include <atomic>
#include <cstring>

namespace platform::usb {

namespace {

struct PlugInObject {
    // Must stay the first member: NewPlugIn hands out the object's address as a pointer to this
    // pointer, and self casts it back.
    const IOCFPlugInInterface* vtbl;
    std::atomic<ULONG> refs;
    ServiceEntry service;
};

PlugInObject* self(void* p) { return static_cast<PlugInObject*>(p); }

ULONG addRef(void* p) { return ++self(p)->refs; }

ULONG release(void* p)
{
    // The decrement's own result decides; reading refs again could see another thread's change or
    // a deleted object.
    const ULONG left = --self(p)->refs;
    if (left == 0)
        delete self(p);
    return left;
}

HRESULT queryInterface(void* p, REFIID iid, LPVOID* ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    PlugInObject* plugIn = self(p);
    if (SameUUID(iid, kIUnknownUUID) || SameUUID(iid, kIOCFPlugInInterfaceID)) {
        addRef(p);
        *ppv = p;
        return S_OK;
    }
    // A plug-in answers only for its own kind: asking an interface's plug-in for the device
    // interface falls through to E_NOINTERFACE.
    if (!plugIn->service.isInterface && SameUUID(iid, kIOUSBDeviceInterfaceID)) {
        *ppv = NewDeviceInterface(plugIn->service.device);
        return S_OK;
    }
    if (plugIn->service.isInterface && SameUUID(iid, kIOUSBInterfaceInterfaceID)) {
        *ppv = NewInterfaceInterface(plugIn->service);
        return S_OK;
    }
    return E_NOINTERFACE;
}

IOReturn probe(void*, CFDictionaryRef, io_service_t, SInt32* order)
{
    if (order)
        *order = 0;
    return kIOReturnSuccess;
}
IOReturn start(void*, CFDictionaryRef, io_service_t) { return kIOReturnSuccess; }
IOReturn stop(void*) { return kIOReturnSuccess; }

const IOCFPlugInInterface kPlugInTable = {
    nullptr, queryInterface, addRef, release, 1, 0, probe, start, stop,
};

} // namespace

bool SameUUID(REFIID iid, CFUUIDRef uuid)
{
    const CFUUIDBytes bytes = CFUUIDGetUUIDBytes(uuid);
    return std::memcmp(&iid, &bytes, sizeof bytes) == 0;
}

IOCFPlugInInterface** NewPlugIn(const ServiceEntry& service)
{
    // The count starts at 1, a reference that belongs to the caller.
    auto* object = new PlugInObject{&kPlugInTable, {1}, service};
    return reinterpret_cast<IOCFPlugInInterface**>(object);
}

} // namespace platform::usb

using namespace platform::usb;

extern "C" kern_return_t IOCreatePlugInInterfaceForService(io_service_t service, CFUUIDRef pluginType,
                                                           CFUUIDRef interfaceType,
                                                           IOCFPlugInInterface*** theInterface, SInt32* theScore)
{
    if (!theInterface || !pluginType || !interfaceType)
        return kIOReturnBadArgument;
    *theInterface = nullptr;
    ServiceEntry entry;
    if (!LookupService(service, entry))
        return kIOReturnBadArgument;
    if (!CFEqual(interfaceType, kIOCFPlugInInterfaceID))
        return kIOReturnUnsupported;
    // The plug-in type must fit the kind of service, so the device type is refused for an
    // interface service.
    const CFUUIDRef wanted = entry.isInterface ? kIOUSBInterfaceUserClientTypeID : kIOUSBDeviceUserClientTypeID;
    if (!CFEqual(pluginType, wanted))
        return kIOReturnUnsupported;
    if (!entry.device->present())
        return kIOReturnNoDevice;
    *theInterface = NewPlugIn(entry);
    if (theScore)
        *theScore = 0;
    return kIOReturnSuccess;
}

extern "C" kern_return_t IODestroyPlugInInterface(IOCFPlugInInterface** interface)
{
    if (!interface)
        return kIOReturnBadArgument;
    (*interface)->Release(interface);
    return kIOReturnSuccess;
}
