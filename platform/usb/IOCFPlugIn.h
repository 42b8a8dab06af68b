// The CF plug-in through which user clients of IOKit services are reached: it is created for a
// service and a user-client type, and answers QueryInterface for the family's interfaces.
#pragma once

#include "platform/cf/CFPlugInCOM.h"
#include "platform/usb/IOKitLib.h"

// C244E858-109C-11D4-91D4-0050E4C6426F
#define kIOCFPlugInInterfaceID                                                                           \
    CFUUIDGetConstantUUIDWithBytes(nullptr, 0xC2, 0x44, 0xE8, 0x58, 0x10, 0x9C, 0x11, 0xD4, 0x91, 0xD4, \
                                   0x00, 0x50, 0xE4, 0xC6, 0x42, 0x6F)

struct IOCFPlugInInterface {
    IUNKNOWN_C_GUTS;
    UInt32 version;
    UInt32 revision;
    IOReturn (*Probe)(void* thisPointer, CFDictionaryRef propertyTable, io_service_t service, SInt32* order);
    IOReturn (*Start)(void* thisPointer, CFDictionaryRef propertyTable, io_service_t service);
    IOReturn (*Stop)(void* thisPointer);
};

extern "C" {

// A plug-in for the service, of the user-client type pluginType, with the interface
// interfaceType (kIOCFPlugInInterfaceID); *theInterface holds one reference.
kern_return_t IOCreatePlugInInterfaceForService(io_service_t service, CFUUIDRef pluginType,
                                                CFUUIDRef interfaceType, IOCFPlugInInterface*** theInterface,
                                                SInt32* theScore);
kern_return_t IODestroyPlugInInterface(IOCFPlugInInterface** interface);

} // extern "C"
