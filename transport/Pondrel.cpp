#include "transport/Pondrel.h"

#include "platform/cf/CFNumber.h"
#include "platform/cf/CFString.h"
#include "platform/usb/IOUSBLib.h"

#include <cstdlib>

#define PONDREL_EXPORT extern "C" __attribute__((visibility("default")))

// The context behind an SScannerHandle.
typedef struct tagSPrivateContext {
    mach_port_t masterPort;
    io_iterator_t iter;
    IOUSBDeviceInterface** dev;
    IOUSBInterfaceInterface** intf;
    uint8_t outPipeRef;  // 0 = no bulk-out pipe
    uint8_t inPipeRef;   // 0 = no bulk-in pipe
} SPrivateContext;

struct SScannerContext {
    SPrivateContext priv;
};

namespace {

SPrivateContext* context(SScannerHandle handle) { return &handle->priv; }

void addNumber(CFMutableDictionaryRef dict, const char* key, uint16_t value)
{
    SInt16 shortValue = SInt16(value);
    CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberShortType, &shortValue);
    CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, key, kCFStringEncodingUTF8);
    CFDictionarySetValue(dict, name, number);
    CFRelease(name);
    CFRelease(number);
}

void releaseDevice(SPrivateContext* ctx)
{
    (*ctx->dev)->Release(ctx->dev);
    ctx->dev = nullptr;
}

void closeAndReleaseDevice(SPrivateContext* ctx)
{
    (*ctx->dev)->USBDeviceClose(ctx->dev);
    releaseDevice(ctx);
}

void releaseBase(SPrivateContext* ctx)
{
    if (ctx->iter)
        IOObjectRelease(ctx->iter);
    if (ctx->masterPort)
        mach_port_deallocate(mach_task_self(), ctx->masterPort);
    std::free(ctx);
}

// Steps 3.1 to 3.5 for one service: true when the device is opened and configured.
bool takeDevice(SPrivateContext* ctx, io_service_t service, const SScannerUSBDesc& desc)
{
    IOCFPlugInInterface** plugIn = nullptr;
    SInt32 score = 0;
    const kern_return_t made = IOCreatePlugInInterfaceForService(service, kIOUSBDeviceUserClientTypeID,
                                                                 kIOCFPlugInInterfaceID, &plugIn, &score);
    IOObjectRelease(service);
    if (made != kIOReturnSuccess || !plugIn)
        return false;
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
    if (vendor != desc.usbVendor || product != desc.usbProduct) {
        releaseDevice(ctx);
        return false;
    }
    if ((*ctx->dev)->USBDeviceOpen(ctx->dev) != kIOReturnSuccess) {
        releaseDevice(ctx);  // held by another client
        return false;
    }
    UInt8 configurations = 0;
    (*ctx->dev)->GetNumberOfConfigurations(ctx->dev, &configurations);
    if (configurations >= 1) {
        (*ctx->dev)->ResetDevice(ctx->dev);
        IOUSBConfigurationDescriptorPtr config = nullptr;
        if ((*ctx->dev)->GetConfigurationDescriptorPtr(ctx->dev, 0, &config) == kIOReturnSuccess && config &&
            (*ctx->dev)->SetConfiguration(ctx->dev, config->bConfigurationValue) == kIOReturnSuccess)
            return true;
    }
    closeAndReleaseDevice(ctx);
    return false;
}

enum class InterfaceOutcome { ready, noInterface, failed };

// Steps 5 and 6: the first interface, opened, with its bulk pipes located.
InterfaceOutcome openInterface(SPrivateContext* ctx)
{
    IOUSBFindInterfaceRequest request;
    request.bInterfaceClass = kIOUSBFindInterfaceDontCare;
    request.bInterfaceSubClass = kIOUSBFindInterfaceDontCare;
    request.bInterfaceProtocol = kIOUSBFindInterfaceDontCare;
    request.bAlternateSetting = kIOUSBFindInterfaceDontCare;
    io_iterator_t interfaces = IO_OBJECT_NULL;
    if ((*ctx->dev)->CreateInterfaceIterator(ctx->dev, &request, &interfaces) != kIOReturnSuccess)
        return InterfaceOutcome::failed;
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
    if ((*ctx->intf)->USBInterfaceOpen(ctx->intf) != kIOReturnSuccess) {
        (*ctx->intf)->Release(ctx->intf);
        ctx->intf = nullptr;
        return InterfaceOutcome::failed;
    }
    UInt8 endpoints = 0;
    if ((*ctx->intf)->GetNumEndpoints(ctx->intf, &endpoints) != kIOReturnSuccess) {
        (*ctx->intf)->USBInterfaceClose(ctx->intf);
        (*ctx->intf)->Release(ctx->intf);
        ctx->intf = nullptr;
        return InterfaceOutcome::failed;
    }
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

// Asks the properties of a pipe, as every transfer does first.
IOReturn pipeProperties(SPrivateContext* ctx, UInt8 pipeRef)
{
    UInt8 direction = 0, number = 0, transferType = 0, interval = 0;
    UInt16 maxPacket = 0;
    return (*ctx->intf)->GetPipeProperties(ctx->intf, pipeRef, &direction, &number, &transferType, &maxPacket,
                                           &interval);
}

} // namespace

PONDREL_EXPORT SScannerHandle OpenUSBScannerDriver(SScannerUSBDesc* descP, int /*config*/)
{
    if (!descP)
        return nullptr;
    auto* handle = static_cast<SScannerContext*>(std::calloc(1, sizeof(SScannerContext)));
    if (!handle)
        return nullptr;
    SPrivateContext* ctx = context(handle);
    if (IOMasterPort(MACH_PORT_NULL, &ctx->masterPort) != kIOReturnSuccess || !ctx->masterPort) {
        ctx->masterPort = MACH_PORT_NULL;
        releaseBase(ctx);
        return nullptr;
    }

    CFMutableDictionaryRef matching = IOServiceMatching(kIOUSBDeviceClassName);
    if (!matching) {
        releaseBase(ctx);
        return nullptr;
    }
    addNumber(matching, kUSBVendorID, descP->usbVendor);
    addNumber(matching, kUSBProductID, descP->usbProduct);
    if (IOServiceGetMatchingServices(ctx->masterPort, matching, &ctx->iter) != kIOReturnSuccess) {
        ctx->iter = IO_OBJECT_NULL;
        releaseBase(ctx);
        return nullptr;
    }

    bool taken = false;
    while (!taken) {
        const io_service_t service = IOIteratorNext(ctx->iter);
        if (!service)
            break;
        taken = takeDevice(ctx, service, *descP);
    }
    if (!taken) {
        releaseBase(ctx);
        return nullptr;
    }

    switch (openInterface(ctx)) {
    case InterfaceOutcome::ready:
    case InterfaceOutcome::noInterface:  // only device requests can work; reads and writes refuse
        return handle;
    case InterfaceOutcome::failed:
        closeAndReleaseDevice(ctx);
        releaseBase(ctx);
        return nullptr;
    }
    return nullptr;
}

PONDREL_EXPORT void CloseUSBScannerDriver(SScannerHandle inScannerHandle)
{
    if (!inScannerHandle)
        return;
    SPrivateContext* ctx = context(inScannerHandle);
    if (ctx->dev)
        closeAndReleaseDevice(ctx);
    if (ctx->intf) {
        (*ctx->intf)->USBInterfaceClose(ctx->intf);
        (*ctx->intf)->Release(ctx->intf);
        ctx->intf = nullptr;
    }
    if (ctx->iter) {
        IOObjectRelease(ctx->iter);
        ctx->iter = IO_OBJECT_NULL;
    }
    if (ctx->masterPort) {
        mach_port_deallocate(mach_task_self(), ctx->masterPort);
        ctx->masterPort = MACH_PORT_NULL;
    }
    std::free(inScannerHandle);
}

PONDREL_EXPORT ErrStat SendCommand(SScannerHandle inScannerHandle, CommandBlockPtr pCmd)
{
    if (!inScannerHandle || !pCmd)
        return ErrStat(kIOReturnBadArgument);
    SPrivateContext* ctx = context(inScannerHandle);
    IOUSBDevRequest request;
    request.bmRequestType = pCmd->header.bmRequestType;
    request.bRequest = pCmd->header.bRequest;
    request.wValue = pCmd->header.wValue;
    request.wIndex = pCmd->header.wIndex;
    request.wLength = pCmd->header.wLength;
    request.pData = pCmd->data;
    request.wLenDone = 0;
    return ErrStat((*ctx->dev)->DeviceRequest(ctx->dev, &request));
}

PONDREL_EXPORT ErrStat SendRead(SScannerHandle inScannerHandle, uint8_t* inBuff, uint32_t* ioCount)
{
    if (!inScannerHandle || !ioCount)
        return ErrStat(kIOReturnBadArgument);
    const uint32_t wanted = *ioCount;
    *ioCount = 0;
    SPrivateContext* ctx = context(inScannerHandle);
    if (!ctx->intf)
        return ErrStat(kIOReturnNotOpen);  // the scanner has no open interface
    if (const IOReturn result = pipeProperties(ctx, ctx->inPipeRef); result != kIOReturnSuccess)
        return ErrStat(result);
    UInt32 count = wanted;
    if (const IOReturn result = (*ctx->intf)->ReadPipe(ctx->intf, ctx->inPipeRef, inBuff, &count);
        result != kIOReturnSuccess)
        return ErrStat(result);
    *ioCount = count;
    return 0;
}

PONDREL_EXPORT ErrStat SendWrite(SScannerHandle inScannerHandle, uint8_t* outBuff, uint32_t ioCount)
{
    if (!inScannerHandle)
        return ErrStat(kIOReturnBadArgument);
    SPrivateContext* ctx = context(inScannerHandle);
    if (!ctx->intf)
        return ErrStat(kIOReturnNotOpen);
    if (const IOReturn result = pipeProperties(ctx, ctx->outPipeRef); result != kIOReturnSuccess)
        return ErrStat(result);
    return ErrStat((*ctx->intf)->WritePipe(ctx->intf, ctx->outPipeRef, outBuff, ioCount));
}

PONDREL_EXPORT void ResetConfig(SScannerHandle inScannerHandle)
{
    if (!inScannerHandle)
        return;
    SPrivateContext* ctx = context(inScannerHandle);
    (*ctx->dev)->SetConfiguration(ctx->dev, 0);
}
