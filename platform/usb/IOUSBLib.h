// The IOKit USB family's user-client interfaces: the device interface (open, configure,
// control requests, interface iterator) and the interface interface (open, pipes, bulk
// reads and writes), with the records they pass. Interfaces are COM-style: a pointer to a
// pointer to a function table whose first argument is the interface itself.
#pragma once

#include "platform/usb/IOCFPlugIn.h"

#include <cstddef>

using CFRunLoopSourceRef = struct __CFRunLoopSource*;
using IOAsyncCallback1 = void (*)(void* refcon, IOReturn result, void* arg0);
using USBDeviceAddress = UInt16;

// 9DC7B780-9EC0-11D4-A54F-000A27052861
#define kIOUSBDeviceUserClientTypeID                                                                     \
    CFUUIDGetConstantUUIDWithBytes(nullptr, 0x9D, 0xC7, 0xB7, 0x80, 0x9E, 0xC0, 0x11, 0xD4, 0xA5, 0x4F, \
                                   0x00, 0x0A, 0x27, 0x05, 0x28, 0x61)
// 2D9786C6-9EF3-11D4-AD51-000A27052861
#define kIOUSBInterfaceUserClientTypeID                                                                  \
    CFUUIDGetConstantUUIDWithBytes(nullptr, 0x2D, 0x97, 0x86, 0xC6, 0x9E, 0xF3, 0x11, 0xD4, 0xAD, 0x51, \
                                   0x00, 0x0A, 0x27, 0x05, 0x28, 0x61)
// 5C8187D0-9EF3-11D4-8B45-000A27052861
#define kIOUSBDeviceInterfaceID                                                                          \
    CFUUIDGetConstantUUIDWithBytes(nullptr, 0x5C, 0x81, 0x87, 0xD0, 0x9E, 0xF3, 0x11, 0xD4, 0x8B, 0x45, \
                                   0x00, 0x0A, 0x27, 0x05, 0x28, 0x61)
// 73C97AE8-9EF3-11D4-B1D0-000A27052861
#define kIOUSBInterfaceInterfaceID                                                                       \
    CFUUIDGetConstantUUIDWithBytes(nullptr, 0x73, 0xC9, 0x7A, 0xE8, 0x9E, 0xF3, 0x11, 0xD4, 0xB1, 0xD0, \
                                   0x00, 0x0A, 0x27, 0x05, 0x28, 0x61)

// The first four values equal the low two bits of an endpoint's attributes, so getPipeProperties
// can store `attributes & 0x03` with no table: 0x02 gives kUSBBulk. kUSBAnyType lies outside those
// two bits, so an endpoint can't yield it.
enum : UInt8 { kUSBControl = 0, kUSBIsoc = 1, kUSBBulk = 2, kUSBInterrupt = 3, kUSBAnyType = 0xFF };
// Out and in follow bit 7 of an endpoint address: 0x02 is out, 0x81 is in. Pipe 0 is reported as
// kUSBAnyDirn because control requests move data either way.
enum : UInt8 { kUSBOut = 0, kUSBIn = 1, kUSBNone = 2, kUSBAnyDirn = 3 };
enum : UInt8 { kUSBDeviceSpeedLow = 0, kUSBDeviceSpeedFull = 1, kUSBDeviceSpeedHigh = 2 };
// Class, subclass, protocol and alternate setting are single bytes in a USB descriptor, so 0xFFFF
// can't collide with a real one. That is why the request fields that take it are 16 bits wide.
constexpr UInt16 kIOUSBFindInterfaceDontCare = 0xFFFF;

// A control request. The 16-bit fields are in host order; they go on the wire little-endian.
struct IOUSBDevRequest {
    // Bit 7 gives the direction of the data stage, bits 6-5 the request type and bits 4-0 the
    // recipient. 0xC0, for example, is a vendor request to the device that reads data back.
    UInt8 bmRequestType;
    UInt8 bRequest;
    UInt16 wValue;
    UInt16 wIndex;
    UInt16 wLength;
    // Must have room for wLength bytes in either direction; it may be null only when wLength is 0
    // and there is no data stage.
    void* pData;
    UInt32 wLenDone;  // bytes moved in the data stage
};
// The record crosses a binary interface, so its layout is pinned. The small fields fill 1+1+2+2+2
// = 8 bytes, an 8-byte pointer follows, wLenDone lands at 16, and four bytes of tail padding make
// 24. A build with 4-byte pointers stops here.
static_assert(offsetof(IOUSBDevRequest, wValue) == 2 && offsetof(IOUSBDevRequest, wLength) == 6);
static_assert(offsetof(IOUSBDevRequest, pData) == 8 && offsetof(IOUSBDevRequest, wLenDone) == 16);
static_assert(sizeof(IOUSBDevRequest) == 24);
using IOUSBDevRequestPtr = IOUSBDevRequest*;

// The same with time limits in milliseconds (0 = none).
struct IOUSBDevRequestTO {
    UInt8 bmRequestType;
    UInt8 bRequest;
    UInt16 wValue;
    UInt16 wIndex;
    UInt16 wLength;
    void* pData;
    UInt32 wLenDone;
    UInt32 noDataTimeout;
    UInt32 completionTimeout;
};
// The limits follow wLenDone at 20 and 24; the end at 28 is padded to 32 for the pointer's
// alignment.
static_assert(offsetof(IOUSBDevRequestTO, noDataTimeout) == 20 && sizeof(IOUSBDevRequestTO) == 32);

#pragma pack(push, 1)
// The standard configuration descriptor as the device sent it (wTotalLength little-endian).
struct IOUSBConfigurationDescriptor {
    UInt8 bLength;
    UInt8 bDescriptorType;
    // Counts this descriptor and the interface, endpoint and other descriptors that follow it, so
    // the struct is only the head of a longer block. A big-endian host must swap it before use.
    UInt16 wTotalLength;
    UInt8 bNumInterfaces;
    // The number SetConfiguration takes. It is not the index GetConfigurationDescriptorPtr takes:
    // index 0 often holds value 1.
    UInt8 bConfigurationValue;
    UInt8 iConfiguration;
    UInt8 bmAttributes;
    UInt8 MaxPower;
};
#pragma pack(pop)
// The fields add up to nine bytes. Without the packing, the 16-bit member would round the size up
// to ten, and stepping past the header by sizeof would miss the next descriptor by one.
static_assert(sizeof(IOUSBConfigurationDescriptor) == 9);
static_assert(offsetof(IOUSBConfigurationDescriptor, bConfigurationValue) == 5);
using IOUSBConfigurationDescriptorPtr = IOUSBConfigurationDescriptor*;

// Each field is a value to match or kIOUSBFindInterfaceDontCare. Zero is a real value, not a
// wildcard, so a zeroed request doesn't mean any interface. Class 0xFF with the other three at
// don't-care finds the vendor-specific interfaces.
struct IOUSBFindInterfaceRequest {
    UInt16 bInterfaceClass;
    UInt16 bInterfaceSubClass;
    UInt16 bInterfaceProtocol;
    UInt16 bAlternateSetting;
};
static_assert(sizeof(IOUSBFindInterfaceRequest) == 8);

// Callers reach a function by its position in the table, so the order of members is part of the
// binary interface. Inserting, removing or moving one makes code built against the old order call
// the wrong function.
struct IOUSBDeviceInterface {
    IUNKNOWN_C_GUTS;
    IOReturn (*CreateDeviceAsyncEventSource)(void* self, CFRunLoopSourceRef* source);
    CFRunLoopSourceRef (*GetDeviceAsyncEventSource)(void* self);
    IOReturn (*CreateDeviceAsyncPort)(void* self, mach_port_t* port);
    mach_port_t (*GetDeviceAsyncPort)(void* self);
    IOReturn (*USBDeviceOpen)(void* self);  // exclusive: kIOReturnExclusiveAccess when held
    IOReturn (*USBDeviceClose)(void* self);
    IOReturn (*GetDeviceClass)(void* self, UInt8* devClass);
    IOReturn (*GetDeviceSubClass)(void* self, UInt8* devSubClass);
    IOReturn (*GetDeviceProtocol)(void* self, UInt8* devProtocol);
    IOReturn (*GetDeviceVendor)(void* self, UInt16* devVendor);
    IOReturn (*GetDeviceProduct)(void* self, UInt16* devProduct);
    IOReturn (*GetDeviceReleaseNumber)(void* self, UInt16* devRelNum);
    IOReturn (*GetDeviceAddress)(void* self, USBDeviceAddress* addr);
    IOReturn (*GetDeviceBusPowerAvailable)(void* self, UInt32* powerAvailable);
    IOReturn (*GetDeviceSpeed)(void* self, UInt8* devSpeed);
    IOReturn (*GetNumberOfConfigurations)(void* self, UInt8* numConfig);
    IOReturn (*GetLocationID)(void* self, UInt32* locationID);
    // configIndex counts from 0 up to GetNumberOfConfigurations minus one. The descriptor stays
    // the interface's property; the caller must not free it.
    IOReturn (*GetConfigurationDescriptorPtr)(void* self, UInt8 configIndex, IOUSBConfigurationDescriptorPtr* desc);
    IOReturn (*GetConfiguration)(void* self, UInt8* configNum);
    // Takes a bConfigurationValue, with 0 leaving the device unconfigured. Interface objects made
    // under another configuration stop working: their calls that check it answer
    // kIOReturnNotAttached.
    IOReturn (*SetConfiguration)(void* self, UInt8 configNum);
    IOReturn (*GetBusFrameNumber)(void* self, UInt64* frame, AbsoluteTime* atTime);
    IOReturn (*ResetDevice)(void* self);
    IOReturn (*DeviceRequest)(void* self, IOUSBDevRequest* req);
    IOReturn (*DeviceRequestAsync)(void* self, IOUSBDevRequest* req, IOAsyncCallback1 callback, void* refCon);
    // The caller owns the iterator and must release it, as well as each service taken from it.
    IOReturn (*CreateInterfaceIterator)(void* self, IOUSBFindInterfaceRequest* req, io_iterator_t* iter);
    // Where USBDeviceOpen gives up at once, this first asks the present holder to let go of the
    // device.
    IOReturn (*USBDeviceOpenSeize)(void* self);
    IOReturn (*DeviceRequestTO)(void* self, IOUSBDevRequestTO* req);
    IOReturn (*DeviceRequestAsyncTO)(void* self, IOUSBDevRequestTO* req, IOAsyncCallback1 callback, void* refCon);
    IOReturn (*USBDeviceSuspend)(void* self, Boolean suspend);
    IOReturn (*USBDeviceAbortPipeZero)(void* self);
};

// The same rule of fixed positions holds here. Implementations fill the table by position, so
// swapping two members of one signature, such as ResetPipe and ClearPipeStall, still compiles.
struct IOUSBInterfaceInterface {
    IUNKNOWN_C_GUTS;
    IOReturn (*CreateInterfaceAsyncEventSource)(void* self, CFRunLoopSourceRef* source);
    CFRunLoopSourceRef (*GetInterfaceAsyncEventSource)(void* self);
    IOReturn (*CreateInterfaceAsyncPort)(void* self, mach_port_t* port);
    mach_port_t (*GetInterfaceAsyncPort)(void* self);
    IOReturn (*USBInterfaceOpen)(void* self);  // exclusive, and the device must be configured
    IOReturn (*USBInterfaceClose)(void* self);
    IOReturn (*GetInterfaceClass)(void* self, UInt8* intfClass);
    IOReturn (*GetInterfaceSubClass)(void* self, UInt8* intfSubClass);
    IOReturn (*GetInterfaceProtocol)(void* self, UInt8* intfProtocol);
    IOReturn (*GetDeviceVendor)(void* self, UInt16* devVendor);
    IOReturn (*GetDeviceProduct)(void* self, UInt16* devProduct);
    IOReturn (*GetDeviceReleaseNumber)(void* self, UInt16* devRelNum);
    IOReturn (*GetConfigurationValue)(void* self, UInt8* configVal);
    IOReturn (*GetInterfaceNumber)(void* self, UInt8* intfNumber);
    IOReturn (*GetAlternateSetting)(void* self, UInt8* intfAltSetting);
    IOReturn (*GetNumEndpoints)(void* self, UInt8* intfNumEndpoints);
    IOReturn (*GetLocationID)(void* self, UInt32* locationID);
    IOReturn (*GetDevice)(void* self, io_service_t* device);
    IOReturn (*SetAlternateInterface)(void* self, UInt8 alternateSetting);
    IOReturn (*GetBusFrameNumber)(void* self, UInt64* frame, AbsoluteTime* atTime);
    IOReturn (*ControlRequest)(void* self, UInt8 pipeRef, IOUSBDevRequest* req);
    IOReturn (*ControlRequestAsync)(void* self, UInt8 pipeRef, IOUSBDevRequest* req, IOAsyncCallback1 callback,
                                    void* refCon);
    // Pipe 0 is the default control pipe; 1..GetNumEndpoints the interface's endpoints.
    IOReturn (*GetPipeProperties)(void* self, UInt8 pipeRef, UInt8* direction, UInt8* number,
                                  UInt8* transferType, UInt16* maxPacketSize, UInt8* interval);
    IOReturn (*GetPipeStatus)(void* self, UInt8 pipeRef);
    // Ends the transfers in flight on the pipe, which then return kIOReturnAborted. As ReadPipe
    // and WritePipe block, it has to come from another thread.
    IOReturn (*AbortPipe)(void* self, UInt8 pipeRef);
    IOReturn (*ResetPipe)(void* self, UInt8 pipeRef);
    IOReturn (*ClearPipeStall)(void* self, UInt8 pipeRef);
    // *size: in the bytes wanted, out the bytes received (a short packet ends the read).
    IOReturn (*ReadPipe)(void* self, UInt8 pipeRef, void* buf, UInt32* size);
    // The size goes in by value, so a caller learns of a short write only through the result, not
    // through a count.
    IOReturn (*WritePipe)(void* self, UInt8 pipeRef, void* buf, UInt32 size);
    // The buffer must stay valid until the callback has run, not merely until this call returns.
    IOReturn (*ReadPipeAsync)(void* self, UInt8 pipeRef, void* buf, UInt32 size, IOAsyncCallback1 callback,
                              void* refcon);
    IOReturn (*WritePipeAsync)(void* self, UInt8 pipeRef, void* buf, UInt32 size, IOAsyncCallback1 callback,
                               void* refcon);
    IOReturn (*ReadIsochPipeAsync)(void* self, UInt8 pipeRef, void* buf, UInt64 frameStart, UInt32 numFrames,
                                   void* frameList, IOAsyncCallback1 callback, void* refcon);
    IOReturn (*WriteIsochPipeAsync)(void* self, UInt8 pipeRef, void* buf, UInt64 frameStart, UInt32 numFrames,
                                    void* frameList, IOAsyncCallback1 callback, void* refcon);
    IOReturn (*ControlRequestTO)(void* self, UInt8 pipeRef, IOUSBDevRequestTO* req);
    IOReturn (*ControlRequestAsyncTO)(void* self, UInt8 pipeRef, IOUSBDevRequestTO* req,
                                      IOAsyncCallback1 callback, void* refCon);
    // Time limits in milliseconds: with nothing moving, and for the whole transfer (0 = none).
    IOReturn (*ReadPipeTO)(void* self, UInt8 pipeRef, void* buf, UInt32* size, UInt32 noDataTimeout,
                           UInt32 completionTimeout);
    IOReturn (*WritePipeTO)(void* self, UInt8 pipeRef, void* buf, UInt32 size, UInt32 noDataTimeout,
                            UInt32 completionTimeout);
};
