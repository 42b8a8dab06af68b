/*
 * Opens a USB scanner and moves commands and data to and from it through a handle that wraps one
 * SPrivateContext. The open fills that context step by step: the master port, an iterator over
 * matching devices, the first device that can be taken, then its interface and bulk pipes.
 * Commands go through the device, while reads and writes need the interface and ask the pipe's
 * properties before each transfer. The handle owns all of these until CloseUSBScannerDriver
 * releases them and frees it.
 */
#include "transport/Pondrel.h"

#include "transport/PondrelContext.h"

#include "platform/cf/CFNumber.h"
#include "platform/cf/CFString.h"

#include <cstdlib>

// The names are looked up at run time, so they must stay unmangled and be visible even in a build
// that hides symbols by default.
#define PONDREL_EXPORT extern "C" __attribute__((visibility("default")))

using namespace pondrel;

namespace {

SPrivateContext* context(SScannerHandle handle) { return &handle->priv; }

// The id is stored as a signed 16-bit number with the same bits, so 0x8001 goes in as -32767. The
// dictionary keeps its own references, which is why both local ones are released here.
void addNumber(CFMutableDictionaryRef dict, const char* key, uint16_t value)
{
    SInt16 shortValue = SInt16(value);
    CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberShortType, &shortValue);
    CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, key, kCFStringEncodingUTF8);
    CFDictionarySetValue(dict, name, number);
    CFRelease(name);
    CFRelease(number);
}

// Asks the properties of a pipe, as every transfer does first.
IOReturn pipeProperties(SPrivateContext* ctx, UInt8 pipeRef)
{
    UInt8 direction = 0, number = 0, transferType = 0, interval = 0;
    UInt16 maxPacket = 0;
    return (*ctx->intf)->GetPipeProperties(ctx->intf, pipeRef, &direction, &number, &transferType, &maxPacket,
                                           &interval);
}

// A pipe that halted is cleared, so that the next transfer on it can go; the failure stands.
IOReturn afterTransfer(SPrivateContext* ctx, UInt8 pipeRef, IOReturn result)
{
    if (result == kIOUSBPipeStalled)
        (*ctx->intf)->ClearPipeStall(ctx->intf, pipeRef);
    return result;
}

} // namespace

// Returns null on any failure, with everything acquired so far given back. ReleaseBase frees the
// context and with it the handle, so nothing may touch either after that call.
PONDREL_EXPORT SScannerHandle OpenUSBScannerDriver(SScannerUSBDesc* descP, int /*config*/)
{
    if (!descP)
        return nullptr;
    // Zeroed memory matters: the null members and zero pipe numbers mean "not there" to the
    // cleanup and to the transfers.
    auto* handle = static_cast<SScannerContext*>(std::calloc(1, sizeof(SScannerContext)));
    if (!handle)
        return nullptr;
    SPrivateContext* ctx = context(handle);
    // Read once per open, so a changed setting takes effect with the next open.
    ctx->bulkTimeoutMs = BulkTimeoutSetting();
    if (IOMasterPort(MACH_PORT_NULL, &ctx->masterPort) != kIOReturnSuccess || !ctx->masterPort) {
        ctx->masterPort = MACH_PORT_NULL;
        ReleaseBase(ctx);
        return nullptr;
    }

    CFMutableDictionaryRef matching = IOServiceMatching(kIOUSBDeviceClassName);
    if (!matching) {
        ReleaseBase(ctx);
        return nullptr;
    }
    addNumber(matching, kUSBVendorID, descP->usbVendor);
    addNumber(matching, kUSBProductID, descP->usbProduct);
    // This call consumes the reference to the matching dictionary, even when it fails, so it is
    // not released here.
    if (IOServiceGetMatchingServices(ctx->masterPort, matching, &ctx->iter) != kIOReturnSuccess) {
        ctx->iter = IO_OBJECT_NULL;
        ReleaseBase(ctx);
        return nullptr;
    }

    // Tries the matches in turn until one can be opened and configured; one that is busy or fails
    // its setup does not stop the search.
    bool taken = false;
    while (!taken) {
        const io_service_t service = IOIteratorNext(ctx->iter);
        if (!service)
            break;
        taken = TakeDevice(ctx, service, *descP);
    }
    if (!taken) {
        ReleaseBase(ctx);
        return nullptr;
    }

    switch (OpenInterface(ctx)) {
    case InterfaceOutcome::ready:
    case InterfaceOutcome::noInterface:  // only device requests can work; reads and writes refuse
        TraceOpened(ctx);
        return handle;
    case InterfaceOutcome::failed:
        // OpenInterface has already released the interface on this path, so only the device and
        // the base are left to undo.
        CloseAndReleaseDevice(ctx);
        ReleaseBase(ctx);
        return nullptr;
    }
    return nullptr;
}

// Each member is tested because a handle opened without an interface is valid too. The handle is
// freed at the end, so no other call may be using it or use it later.
PONDREL_EXPORT void CloseUSBScannerDriver(SScannerHandle inScannerHandle)
{
    if (!inScannerHandle)
        return;
    SPrivateContext* ctx = context(inScannerHandle);
    if (ctx->dev)
        CloseAndReleaseDevice(ctx);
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

// Needs no check of the device, because the open returns a handle only once a device is taken. The
// time limit is the fixed 5 seconds for control requests, not the bulk setting.
PONDREL_EXPORT ErrStat SendCommand(SScannerHandle inScannerHandle, CommandBlockPtr pCmd)
{
    if (!inScannerHandle || !pCmd)
        return ErrStat(kIOReturnBadArgument);
    SPrivateContext* ctx = context(inScannerHandle);
    IOUSBDevRequestTO request;
    request.bmRequestType = pCmd->header.bmRequestType;
    request.bRequest = pCmd->header.bRequest;
    request.wValue = pCmd->header.wValue;
    request.wIndex = pCmd->header.wIndex;
    request.wLength = pCmd->header.wLength;
    request.pData = pCmd->data;
    request.wLenDone = 0;
    request.noDataTimeout = kControlTimeoutMs;
    request.completionTimeout = kControlTimeoutMs;
    return ErrStat((*ctx->dev)->DeviceRequestTO(ctx->dev, &request));
}

PONDREL_EXPORT ErrStat SendRead(SScannerHandle inScannerHandle, uint8_t* inBuff, uint32_t* ioCount)
{
    if (!inScannerHandle || !ioCount)
        return ErrStat(kIOReturnBadArgument);
    // The count is zeroed before anything can fail, so past the argument check a failed read
    // reports 0 bytes, even if some had arrived.
    const uint32_t wanted = *ioCount;
    *ioCount = 0;
    SPrivateContext* ctx = context(inScannerHandle);
    if (!ctx->intf)
        return ErrStat(kIOReturnNotOpen);  // the scanner has no open interface
    if (const IOReturn result = pipeProperties(ctx, ctx->inPipeRef); result != kIOReturnSuccess)
        return ErrStat(result);
    // Goes in as the size asked for and comes out as the bytes received, which may be fewer.
    UInt32 count = wanted;
    const IOReturn result = (*ctx->intf)->ReadPipeTO(ctx->intf, ctx->inPipeRef, inBuff, &count, ctx->bulkTimeoutMs,
                                                     ctx->bulkTimeoutMs);
    if (result != kIOReturnSuccess)
        return ErrStat(afterTransfer(ctx, ctx->inPipeRef, result));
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
    const IOReturn result =
        (*ctx->intf)->WritePipeTO(ctx->intf, ctx->outPipeRef, outBuff, ioCount, ctx->bulkTimeoutMs, ctx->bulkTimeoutMs);
    return ErrStat(afterTransfer(ctx, ctx->outPipeRef, result));
}

PONDREL_EXPORT void ResetConfig(SScannerHandle inScannerHandle)
{
    if (!inScannerHandle)
        return;
    SPrivateContext* ctx = context(inScannerHandle);
    (*ctx->dev)->SetConfiguration(ctx->dev, 0);
}

// Meant to be called while another thread waits in SendRead. Pipe 0 means that no bulk-in pipe was
// found, and in USB it is the control pipe, so it is not aborted.
PONDREL_EXPORT void AbortRead(SScannerHandle inScannerHandle)
{
    if (!inScannerHandle)
        return;
    SPrivateContext* ctx = context(inScannerHandle);
    if (ctx->intf && ctx->inPipeRef)
        (*ctx->intf)->AbortPipe(ctx->intf, ctx->inPipeRef);
}
