// IOUSBInterfaceInterface over one interface of a backend device. Pipe n (1..endpoints) is
// the interface's n-th endpoint; pipe 0 the default control pipe.
#include "platform/usb/UserClientCommon.h"

#include <algorithm>
#include <atomic>

namespace platform::usb {

namespace {

// Carries a client's calls on one USB interface to the device behind it. An object starts closed
// with one reference; open takes the interface for this object and then claims it on the device,
// and close undoes both in reverse. Reads and writes pass through one path that finds the endpoint
// of a pipe, checks its type and direction, and blocks in the device until the transfer ends.
// Control requests skip the endpoint lookup and go to pipe 0. The open flag gates the transfers,
// while the service entry stays as it was at creation.
struct InterfaceObject {
    // Must stay the first member: clients hold the object's address as a pointer to a table
    // pointer, and self() casts that same address back.
    const IOUSBInterfaceInterface* vtbl;
    std::atomic<ULONG> refs;
    ServiceEntry service;
    std::atomic<bool> open;
};

InterfaceObject* self(void* p) { return static_cast<InterfaceObject*>(p); }
const DevicePtr& device(void* p) { return self(p)->service.device; }
const sim::UsbInterface& described(void* p) { return self(p)->service.interface; }

IOReturn close(void* p)
{
    InterfaceObject* i = self(p);
    // The exchange lets one caller through when two threads close together; the other gets
    // kIOReturnNotOpen and can't release twice.
    if (!i->open.exchange(false))
        return kIOReturnNotOpen;
    // The claim goes before the ownership. The other way round, a second object could acquire the
    // interface while this claim still stands, and then lose its own to this unclaim.
    device(p)->unclaimInterface(described(p).number);
    device(p)->releaseInterface(described(p).number, i);
    return kIOReturnSuccess;
}

// The ID comes from a run-time call, so it can't be a template argument itself; Lifetime takes
// this function instead.
CFUUIDRef ownInterface() { return kIOUSBInterfaceInterfaceID; }
using Lifetime = UserClientLifetime<InterfaceObject, close, ownInterface>;

// The interface is usable while its device is present and still in its configuration.
IOReturn usable(void* p)
{
    // Presence is asked first because a libusb device that has gone reports configuration 0, which
    // would look like kIOReturnNotAttached below.
    if (!device(p)->present())
        return kIOReturnNoDevice;
    // An interface found under configuration 1 is refused once the device is set to 2. A libusb
    // device without an open session reports 0, so it is refused here too.
    if (device(p)->configuration() != self(p)->service.configurationValue)
        return kIOReturnNotAttached;
    return kIOReturnSuccess;
}

IOReturn open(void* p)
{
    InterfaceObject* i = self(p);
    if (const IOReturn state = usable(p); state != kIOReturnSuccess)
        return state;
    // Opening again takes nothing more, so a single close is enough however often open succeeded.
    if (i->open)
        return kIOReturnSuccess;
    const UInt8 number = described(p).number;
    if (!device(p)->acquireInterface(number, i))
        return kIOReturnExclusiveAccess;
    const IOReturn result = device(p)->claimInterface(number);
    if (result != kIOReturnSuccess) {
        // Without this the interface would stay held by an object that isn't open, and close would
        // return kIOReturnNotOpen before releasing it.
        device(p)->releaseInterface(number, i);
        return result;
    }
    i->open = true;
    return kIOReturnSuccess;
}

IOReturn getClass(void* p, UInt8* out) { return Answer(out, described(p).interfaceClass); }
IOReturn getSubClass(void* p, UInt8* out) { return Answer(out, described(p).subClass); }
IOReturn getProtocol(void* p, UInt8* out) { return Answer(out, described(p).protocol); }
IOReturn getVendor(void* p, UInt16* out) { return Answer(out, device(p)->info().vendor); }
IOReturn getProduct(void* p, UInt16* out) { return Answer(out, device(p)->info().product); }
IOReturn getRelease(void* p, UInt16* out) { return Answer(out, device(p)->info().deviceRelease); }
IOReturn getConfigurationValue(void* p, UInt8* out) { return Answer(out, self(p)->service.configurationValue); }
IOReturn getNumber(void* p, UInt8* out) { return Answer(out, described(p).number); }
IOReturn getAlternate(void* p, UInt8* out) { return Answer(out, described(p).alternate); }
// Also the highest valid pipe number: two endpoints mean pipes 1 and 2.
IOReturn getEndpointCount(void* p, UInt8* out) { return Answer(out, UInt8(described(p).endpoints.size())); }
IOReturn getLocation(void* p, UInt32* out) { return Answer(out, device(p)->locationID()); }

IOReturn getDevice(void* p, io_service_t* out)
{
    if (!out)
        return kIOReturnBadArgument;
    *out = NewObject(ServiceEntry{device(p), false, {}, 0});
    return kIOReturnSuccess;
}

IOReturn setAlternate(void* p, UInt8 alternate)
{
    if (!self(p)->open)
        return kIOReturnNotOpen;
    // No request goes to the device. Only the alternate this object describes is accepted, which
    // keeps the pipe numbers in step with its endpoint list.
    return alternate == described(p).alternate ? kIOReturnSuccess : kIOReturnUnsupported;
}

IOReturn getFrame(void*, UInt64*, AbsoluteTime*) { return kIOReturnUnsupported; }

// The endpoint behind a pipe of an open interface.
IOReturn pipe(void* p, UInt8 pipeRef, sim::UsbEndpoint& endpoint)
{
    if (!self(p)->open)
        return kIOReturnNotOpen;
    // Checked on every lookup, since the device can leave or change configuration after open
    // succeeded.
    if (const IOReturn state = usable(p); state != kIOReturnSuccess)
        return state;
    const auto& endpoints = described(p).endpoints;
    // Pipes count from 1 and the list from 0. With two endpoints, pipe 2 is endpoints[1] and pipe
    // 3 is refused; pipe 0 has no entry in the list.
    if (pipeRef == 0 || pipeRef > endpoints.size())
        return kIOUSBUnknownPipeErr;
    endpoint = endpoints[pipeRef - 1];
    return kIOReturnSuccess;
}

IOReturn control(void* p, UInt8 pipeRef, UInt8 type, UInt8 code, UInt16 value, UInt16 index, UInt16 length,
                 void* data, UInt32& done, UInt32 timeoutMs)
{
    // Cleared before the checks, so a refused request reports no bytes moved.
    done = 0;
    if (!self(p)->open)
        return kIOReturnNotOpen;
    if (pipeRef != 0)
        return kIOReturnBadArgument;  // only the default control pipe carries requests
    if (length && !data)
        return kIOReturnBadArgument;
    return device(p)->control(Setup{type, code, value, index, length}, data, done, timeoutMs);
}

IOReturn controlRequest(void* p, UInt8 pipeRef, IOUSBDevRequest* req)
{
    if (!req)
        return kIOReturnBadArgument;
    // wLenDone is passed by reference, so the count lands in the caller's record. This record has
    // no time limit of its own, hence the default one.
    return control(p, pipeRef, req->bmRequestType, req->bRequest, req->wValue, req->wIndex, req->wLength, req->pData,
                   req->wLenDone, kDefaultControlTimeoutMs);
}

IOReturn controlRequestTO(void* p, UInt8 pipeRef, IOUSBDevRequestTO* req)
{
    if (!req)
        return kIOReturnBadArgument;
    return control(p, pipeRef, req->bmRequestType, req->bRequest, req->wValue, req->wIndex, req->wLength, req->pData,
                   req->wLenDone, req->completionTimeout);
}

IOReturn controlAsync(void*, UInt8, IOUSBDevRequest*, IOAsyncCallback1, void*) { return kIOReturnUnsupported; }
IOReturn controlAsyncTO(void*, UInt8, IOUSBDevRequestTO*, IOAsyncCallback1, void*) { return kIOReturnUnsupported; }

IOReturn getPipeProperties(void* p, UInt8 pipeRef, UInt8* direction, UInt8* number, UInt8* transferType,
                           UInt16* maxPacketSize, UInt8* interval)
{
    // All five outputs are required, even by a caller that wants one. Every failure returns before
    // the first write, so the outputs are then untouched.
    if (!direction || !number || !transferType || !maxPacketSize || !interval)
        return kIOReturnBadArgument;
    if (pipeRef == 0) {
        if (!self(p)->open)
            return kIOReturnNotOpen;
        *direction = kUSBAnyDirn;
        *number = 0;
        *transferType = kUSBControl;
        *maxPacketSize = device(p)->info().maxPacket0;
        *interval = 0;
        return kIOReturnSuccess;
    }
    sim::UsbEndpoint endpoint;
    // Address 0x81, attributes 0x02 and maxPacket 0x0200 give in, number 1, bulk and 512. The
    // 0x7FF mask drops the bits above the packet size, where high-speed endpoints keep their extra
    // transactions: 0x1400 gives 1024.
    if (const IOReturn result = pipe(p, pipeRef, endpoint); result != kIOReturnSuccess)
        return result;
    *direction = (endpoint.address & 0x80) ? kUSBIn : kUSBOut;
    *number = endpoint.address & 0x0F;
    *transferType = endpoint.attributes & 0x03;
    *maxPacketSize = endpoint.maxPacket & 0x7FF;
    *interval = endpoint.interval;
    return kIOReturnSuccess;
}

IOReturn getPipeStatus(void* p, UInt8 pipeRef)
{
    sim::UsbEndpoint endpoint;
    // Success means the pipe exists on an open, usable interface; the endpoint itself isn't asked
    // whether it is halted.
    return pipe(p, pipeRef, endpoint);
}

IOReturn abortPipe(void* p, UInt8 pipeRef)
{
    sim::UsbEndpoint endpoint;
    if (const IOReturn result = pipe(p, pipeRef, endpoint); result != kIOReturnSuccess)
        return result;
    device(p)->abort(endpoint.address);
    return kIOReturnSuccess;
}

IOReturn clearStall(void* p, UInt8 pipeRef)
{
    sim::UsbEndpoint endpoint;
    if (const IOReturn result = pipe(p, pipeRef, endpoint); result != kIOReturnSuccess)
        return result;
    return device(p)->clearStall(endpoint.address);
}

// A transfer on a bulk or interrupt pipe in the pipe's own direction.
IOReturn transfer(void* p, UInt8 pipeRef, bool in, void* buf, UInt32 length, UInt32& done, UInt32 timeoutMs)
{
    done = 0;
    sim::UsbEndpoint endpoint;
    if (const IOReturn result = pipe(p, pipeRef, endpoint); result != kIOReturnSuccess)
        return result;
    const UInt8 type = endpoint.attributes & 0x03;
    // Bit 7 of the address must agree with the caller: a read on endpoint 0x02 is refused, as is
    // any transfer on a control or isochronous endpoint.
    if ((type != kUSBBulk && type != kUSBInterrupt) || ((endpoint.address & 0x80) != 0) != in)
        return kIOReturnBadArgument;
    if (length && !buf)
        return kIOReturnBadArgument;
    return device(p)->bulk(endpoint.address, buf, length, done, timeoutMs);
}

// The device takes one limit, so two are folded into the stricter one. Zero means none, so a plain
// minimum would lose a limit: (0, 5000) must give 5000, while (2000, 5000) gives 2000 and (0, 0)
// stays unlimited.
UInt32 limit(UInt32 noDataTimeout, UInt32 completionTimeout)
{
    if (!noDataTimeout || !completionTimeout)
        return std::max(noDataTimeout, completionTimeout);
    return std::min(noDataTimeout, completionTimeout);
}

IOReturn readPipeTO(void* p, UInt8 pipeRef, void* buf, UInt32* size, UInt32 noDataTimeout, UInt32 completionTimeout)
{
    if (!size)
        return kIOReturnBadArgument;
    UInt32 done = 0;
    // The count is handed back on failure too, so bytes that came before a timeout or abort aren't
    // lost. A caller that retries must set *size again.
    const IOReturn result = transfer(p, pipeRef, true, buf, *size, done, limit(noDataTimeout, completionTimeout));
    *size = done;
    return result;
}

IOReturn readPipe(void* p, UInt8 pipeRef, void* buf, UInt32* size) { return readPipeTO(p, pipeRef, buf, size, 0, 0); }

IOReturn writePipeTO(void* p, UInt8 pipeRef, void* buf, UInt32 size, UInt32 noDataTimeout, UInt32 completionTimeout)
{
    UInt32 done = 0;
    const IOReturn result = transfer(p, pipeRef, false, buf, size, done, limit(noDataTimeout, completionTimeout));
    // A success that moved 512 of 4096 bytes becomes an underrun, as the caller gets no count;
    // other failures keep their own code.
    if (result == kIOReturnSuccess && done != size)
        return kIOReturnUnderrun;
    return result;
}

IOReturn writePipe(void* p, UInt8 pipeRef, void* buf, UInt32 size) { return writePipeTO(p, pipeRef, buf, size, 0, 0); }

// Refuses without calling the callback, so a caller must not wait for one.
IOReturn pipeAsync(void*, UInt8, void*, UInt32, IOAsyncCallback1, void*) { return kIOReturnUnsupported; }
IOReturn isochAsync(void*, UInt8, void*, UInt64, UInt32, void*, IOAsyncCallback1, void*) { return kIOReturnUnsupported; }

// Filled by position, so the order must follow the struct exactly. The leading null is the
// reserved slot ahead of QueryInterface.
const IOUSBInterfaceInterface kInterfaceTable = {
    nullptr, Lifetime::QueryInterface, Lifetime::AddRef, Lifetime::Release,
    UnsupportedSource, NoSource, UnsupportedPort, NoPort,
    open, close,
    getClass, getSubClass, getProtocol, getVendor, getProduct, getRelease, getConfigurationValue, getNumber,
    getAlternate, getEndpointCount, getLocation, getDevice, setAlternate, getFrame,
    controlRequest, controlAsync,
    getPipeProperties, getPipeStatus, abortPipe, clearStall /* ResetPipe */, clearStall,
    readPipe, writePipe, pipeAsync, pipeAsync, isochAsync, isochAsync,
    controlRequestTO, controlAsyncTO, readPipeTO, writePipeTO,
};

} // namespace

IOUSBInterfaceInterface** NewInterfaceInterface(const ServiceEntry& service)
{
    // The first reference belongs to the caller, who gives it up with Release. The copied entry
    // holds a DevicePtr, which keeps the device object alive as long as this one.
    auto* object = new InterfaceObject{&kInterfaceTable, {1}, service, {false}};
    return reinterpret_cast<IOUSBInterfaceInterface**>(object);
}

} // namespace platform::usb
