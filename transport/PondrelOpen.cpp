// Finding and opening the scanner: the device, its configuration and its first interface.
#include "transport/PondrelContext.h"

#include "platform/cf/CFPreferences.h"
#include "platform/cf/CFString.h"
#include "platform/core/Trace.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace pondrel {

namespace {

// For a device that is not open, or no longer open. Clearing the pointer keeps later code from
// using or releasing it again.
void ReleaseDevice(SPrivateContext* ctx)
{
    (*ctx->dev)->Release(ctx->dev);
    ctx->dev = nullptr;
}

// Bus and address of a device, as the user finds it (lsusb).
void Where(IOUSBDeviceInterface** dev, unsigned& bus, unsigned& address)
{
    UInt32 location = 0;
    USBDeviceAddress number = 0;
    (*dev)->GetLocationID(dev, &location);
    (*dev)->GetDeviceAddress(dev, &number);
    // The top byte of the location is the bus number: 0x14200000 gives 0x14, bus 20.
    bus = location >> 24;
    address = number;
}

// The device's product string (US English), from its descriptors; empty when it has none.
std::string ProductName(IOUSBDeviceInterface** dev)
{
    // The standard USB device descriptor is 18 bytes long, and byte 15 is the index of the product
    // string, 0 if there is none. A shorter answer is refused because that byte may not have
    // arrived.
    UInt8 device[18] = {};
    IOUSBDevRequestTO request{0x80, 6, 0x0100, 0, sizeof device, device, 0, kControlTimeoutMs, kControlTimeoutMs};
    if ((*dev)->DeviceRequestTO(dev, &request) != kIOReturnSuccess || request.wLenDone < sizeof device ||
        device[15] == 0)
        return {};
    UInt8 text[255] = {};
    // The low byte of the value picks the string: index 2 asks for 0x0302. The answer must carry
    // descriptor type 3, a string.
    request = {0x80, 6, UInt16(0x0300 | device[15]), 0x0409, sizeof text, text, 0, kControlTimeoutMs,
               kControlTimeoutMs};
    if ((*dev)->DeviceRequestTO(dev, &request) != kIOReturnSuccess || request.wLenDone < 2 || text[1] != 3)
        return {};
    std::string name;
    // Trusts neither length alone: it stops at the bytes received or at the descriptor's own
    // length, whichever is smaller. The text is little-endian UTF-16 after a two-byte header, so a
    // length of 10 gives four characters, and an odd last byte is dropped.
    const UInt32 end = std::min<UInt32>(request.wLenDone, text[0]);
    for (UInt32 i = 2; i + 1 < end; i += 2) {
        const unsigned code = text[i] | (text[i + 1] << 8);
        // Anything but printable ASCII becomes '?', and so does a double quote, because the trace
        // line puts the name in quotes.
        name += code >= 0x20 && code < 0x7F && code != '"' ? char(code) : '?';
    }
    return name;
}

} // namespace

// A value out of range is not clamped but ignored: 100 and 600000 are taken as they are, while 99,
// like a missing setting, gives 20000.
uint32_t BulkTimeoutSetting()
{
    Boolean valid = false;
    const CFIndex value = CFPreferencesGetAppIntegerValue(CFSTR("BulkTimeoutMs"), CFSTR("com.velmora.Pondrel"), &valid);
    return valid && value >= 100 && value <= 600000 ? uint32_t(value) : kBulkTimeoutMs;
}

// The device must be open and not null. Afterwards ctx->dev is null, which the close of the handle
// takes as nothing to do.
void CloseAndReleaseDevice(SPrivateContext* ctx)
{
    (*ctx->dev)->USBDeviceClose(ctx->dev);
    ReleaseDevice(ctx);
}

// Undoes the start of a failed open. It does not touch the device or the interface, so those must
// be released first. The context is the first member of the allocated SScannerContext and shares
// its address, so freeing it frees the handle.
void ReleaseBase(SPrivateContext* ctx)
{
    if (ctx->iter)
        IOObjectRelease(ctx->iter);
    if (ctx->masterPort)
        mach_port_deallocate(mach_task_self(), ctx->masterPort);
    std::free(ctx);
}

// On failure ctx->dev is null again, so the caller can go on to the next service with the same
// context.
bool TakeDevice(SPrivateContext* ctx, io_service_t service, const SScannerUSBDesc& desc)
{
    IOCFPlugInInterface** plugIn = nullptr;
    SInt32 score = 0;
    const kern_return_t made = IOCreatePlugInInterfaceForService(service, kIOUSBDeviceUserClientTypeID,
                                                                 kIOCFPlugInInterfaceID, &plugIn, &score);
    // Released before the result is looked at, so that every return below has already given the
    // service back.
    IOObjectRelease(service);
    if (made != kIOReturnSuccess || !plugIn)
        return false;
    // The device interface holds its own reference, so the plug-in is released at once, whether or
    // not the query worked.
    const HRESULT queried = (*plugIn)->QueryInterface(plugIn, CFUUIDGetUUIDBytes(kIOUSBDeviceInterfaceID),
                                                      reinterpret_cast<LPVOID*>(&ctx->dev));
    (*plugIn)->Release(plugIn);
    if (queried != S_OK || !ctx->dev) {
        ctx->dev = nullptr;
        return false;
    }
    UInt16 vendor = 0, product = 0;
    (*ctx->dev)->GetDeviceVendor(ctx->dev, &vendor);
    (*ctx->dev)->GetDeviceProduct(ctx->dev, &product);
    // Checks the ids again on the device itself, as unsigned values, rather than relying on the
    // match alone.
    if (vendor != desc.usbVendor || product != desc.usbProduct) {
        ReleaseDevice(ctx);
        return false;
    }
    if (const IOReturn opened = (*ctx->dev)->USBDeviceOpen(ctx->dev); opened != kIOReturnSuccess) {
        // Held by another client: skipped. Not ours to open: the user must be told how.
        if (opened == kIOReturnNotPrivileged) {
            unsigned bus = 0, address = 0;
            Where(ctx->dev, bus, address);
            TraceProblem("Pondrel: no access to the scanner at bus %u device %u: install the udev rule "
                         "(data/udev/60-velmora-5710k.rules, see the README)",
                         bus, address);
        }
        ReleaseDevice(ctx);
        return false;
    }
    // Stays 0 if the query fails, which then counts as a device without a configuration.
    UInt8 configurations = 0;
    (*ctx->dev)->GetNumberOfConfigurations(ctx->dev, &configurations);
    // A device that does not come back from its reset is not taken; one that comes back under
    // a new address is the same device (the USB layer finds it again).
    if (configurations >= 1 && (*ctx->dev)->ResetDevice(ctx->dev) == kIOReturnSuccess) {
        // Descriptor 0 is the first configuration, but SetConfiguration wants the value stored in
        // it, not the index; that value is often 1.
        IOUSBConfigurationDescriptorPtr config = nullptr;
        if ((*ctx->dev)->GetConfigurationDescriptorPtr(ctx->dev, 0, &config) == kIOReturnSuccess && config &&
            (*ctx->dev)->SetConfiguration(ctx->dev, config->bConfigurationValue) == kIOReturnSuccess)
            return true;
    }
    // The device was opened above, so from here on it must be closed as well as released.
    CloseAndReleaseDevice(ctx);
    return false;
}

// Needs a configured device. The outcome noInterface leaves the handle usable for device requests,
// while failed makes the caller give up the whole open. In both cases ctx->intf is null on return.
InterfaceOutcome OpenInterface(SPrivateContext* ctx)
{
    IOUSBFindInterfaceRequest request;
    request.bInterfaceClass = kIOUSBFindInterfaceDontCare;
    request.bInterfaceSubClass = kIOUSBFindInterfaceDontCare;
    request.bInterfaceProtocol = kIOUSBFindInterfaceDontCare;
    request.bAlternateSetting = kIOUSBFindInterfaceDontCare;
    io_iterator_t interfaces = IO_OBJECT_NULL;
    if ((*ctx->dev)->CreateInterfaceIterator(ctx->dev, &request, &interfaces) != kIOReturnSuccess)
        return InterfaceOutcome::failed;
    // Only the first interface is used, so the iterator can go right away.
    const io_service_t service = IOIteratorNext(interfaces);
    IOObjectRelease(interfaces);
    if (!service)
        return InterfaceOutcome::noInterface;

    IOCFPlugInInterface** plugIn = nullptr;
    SInt32 score = 0;
    const kern_return_t made = IOCreatePlugInInterfaceForService(service, kIOUSBInterfaceUserClientTypeID,
                                                                 kIOCFPlugInInterfaceID, &plugIn, &score);
    if (IOObjectRelease(service) != kIOReturnSuccess) {
        if (plugIn)
            (*plugIn)->Release(plugIn);
        return InterfaceOutcome::failed;
    }
    if (made != kIOReturnSuccess || !plugIn)
        return InterfaceOutcome::noInterface;
    const HRESULT queried = (*plugIn)->QueryInterface(plugIn, CFUUIDGetUUIDBytes(kIOUSBInterfaceInterfaceID),
                                                      reinterpret_cast<LPVOID*>(&ctx->intf));
    (*plugIn)->Release(plugIn);
    if (queried != S_OK || !ctx->intf) {
        ctx->intf = nullptr;
        return InterfaceOutcome::noInterface;
    }

    UInt8 interfaceClass = 0, interfaceSubClass = 0;  // read, not required to be anything
    (*ctx->intf)->GetInterfaceClass(ctx->intf, &interfaceClass);
    (*ctx->intf)->GetInterfaceSubClass(ctx->intf, &interfaceSubClass);
    // An interface that did not open is released without a close, and the pointer is cleared so
    // that nothing closes it later.
    if ((*ctx->intf)->USBInterfaceOpen(ctx->intf) != kIOReturnSuccess) {
        (*ctx->intf)->Release(ctx->intf);
        ctx->intf = nullptr;
        return InterfaceOutcome::failed;
    }
    // The count leaves out the control pipe 0, so the bulk pipes are found among the numbers 1 to
    // endpoints.
    UInt8 endpoints = 0;
    if ((*ctx->intf)->GetNumEndpoints(ctx->intf, &endpoints) != kIOReturnSuccess) {
        (*ctx->intf)->USBInterfaceClose(ctx->intf);
        (*ctx->intf)->Release(ctx->intf);
        ctx->intf = nullptr;
        return InterfaceOutcome::failed;
    }
    // Pipes that are not bulk, or do not answer, are skipped. With bulk-in at 1 and bulk-out at 2,
    // inPipeRef becomes 1 and outPipeRef 2; a direction that is not found keeps its 0, and if
    // there are several the last one wins. The counter is wider than UInt8 so that it cannot wrap
    // at 255 endpoints.
    for (unsigned pipeRef = 1; pipeRef <= endpoints; ++pipeRef) {
        UInt8 direction = 0, number = 0, transferType = 0, interval = 0;
        UInt16 maxPacket = 0;
        if ((*ctx->intf)->GetPipeProperties(ctx->intf, UInt8(pipeRef), &direction, &number, &transferType, &maxPacket,
                                            &interval) != kIOReturnSuccess)
            continue;
        if (transferType != kUSBBulk)
            continue;
        if (direction == kUSBOut)
            ctx->outPipeRef = UInt8(pipeRef);
        else if (direction == kUSBIn)
            ctx->inPipeRef = UInt8(pipeRef);
    }
    return InterfaceOutcome::ready;
}

// Needs an open device, since reading the name sends up to two control requests. If they fail, the
// line says "USB device" instead and the open still succeeds.
void TraceOpened(SPrivateContext* ctx)
{
    UInt16 vendor = 0, product = 0;
    (*ctx->dev)->GetDeviceVendor(ctx->dev, &vendor);
    (*ctx->dev)->GetDeviceProduct(ctx->dev, &product);
    unsigned bus = 0, address = 0;
    Where(ctx->dev, bus, address);
    const std::string name = ProductName(ctx->dev);
    TraceLine("Pondrel: opened \"%s\" %04x:%04x at bus %u device %u", name.empty() ? "USB device" : name.c_str(),
              vendor, product, bus, address);
}

} // namespace pondrel
