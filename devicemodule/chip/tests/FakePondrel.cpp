// A transport bundle with Pondrel's exports over one scripted fake device. Built twice: whole,
// and without SendWrite (FAKE_WITHOUT_SENDWRITE) to see a binding refuse it.
#include "devicemodule/chip/tests/FakeDevice.h"

#include <cstdint>

namespace {

// The handle the exports pass around. It borrows the device, so deleting a Context leaves the
// device and its log in place.
struct Context {
    fake::Device* device;
};

// Built on first use and shared by the exports here, so what a test scripts before an open is
// still there after a close.
fake::Device& TheDevice()
{
    static fake::Device device;
    return device;
}

struct Desc {
    uint8_t usbClass, usbSubClass, usbProtocol, pad;
    uint16_t usbVendor, usbProduct;
};

struct Block {
    uint8_t bmRequestType, bRequest;
    uint16_t wValue, wIndex, wLength;
    void* data;
};

}  // namespace

#define EXPORT extern "C" __attribute__((visibility("default")))

// Found by name through the loaded bundle; it needs no open handle, so a test can reach the device
// at any time.
EXPORT fake::Device* FakePondrel_Device()
{
    return &TheDevice();
}

EXPORT void* OpenUSBScannerDriver(Desc* desc, int)
{
    fake::Device& device = TheDevice();
    // A refused open changes nothing: a null descriptor, a second open before the close and a
    // foreign vendor or product id leave the open count as it was.
    if (!desc || device.open || !device.matches(desc->usbVendor, desc->usbProduct))
        return nullptr;
    device.open = true;
    ++device.opens;
    return new Context{&device};
}

EXPORT void CloseUSBScannerDriver(void* handle)
{
    auto* context = static_cast<Context*>(handle);
    if (!context)
        return;
    // Clearing the flag is what lets the next open succeed.
    context->device->open = false;
    delete context;
}

EXPORT uint32_t SendCommand(void* handle, Block* block)
{
    auto* context = static_cast<Context*>(handle);
    return context->device->command(block->bmRequestType, block->bRequest, block->wValue,
                                    block->wIndex, block->wLength, static_cast<uint8_t*>(block->data));
}

EXPORT uint32_t SendRead(void* handle, uint8_t* buffer, uint32_t* count)
{
    return static_cast<Context*>(handle)->device->bulkIn(buffer, count);
}

EXPORT void AbortRead(void* handle)
{
    static_cast<Context*>(handle)->device->abortReads();
}

#ifndef FAKE_WITHOUT_SENDWRITE
EXPORT uint32_t SendWrite(void* handle, uint8_t* buffer, uint32_t count)
{
    return static_cast<Context*>(handle)->device->bulkOut(buffer, count);
}
#endif

EXPORT void ResetConfig(void*) {}
