// The IOKit user-space calls the USB transport makes: ports, objects, matching dictionaries,
// service iterators. Objects are 32-bit names, as Mach ports are; every name handed out is a
// reference the caller releases with IOObjectRelease.
#pragma once

#include "platform/cf/CFDictionary.h"
#include "platform/usb/IOReturn.h"

using mach_port_t = UInt32;
using io_object_t = mach_port_t;
using io_service_t = io_object_t;
using io_iterator_t = io_object_t;

constexpr mach_port_t MACH_PORT_NULL = 0;
constexpr mach_port_t kIOMasterPortDefault = MACH_PORT_NULL;
constexpr io_object_t IO_OBJECT_NULL = 0;

constexpr const char* kIOUSBDeviceClassName = "IOUSBDevice";
constexpr const char* kIOUSBInterfaceClassName = "IOUSBInterface";
constexpr const char* kIOProviderClassKey = "IOProviderClass";
constexpr const char* kUSBVendorID = "idVendor";
constexpr const char* kUSBProductID = "idProduct";

extern "C" {

mach_port_t mach_task_self();
// Gives up one right to a port name (the master port).
kern_return_t mach_port_deallocate(mach_port_t task, mach_port_t name);

kern_return_t IOMasterPort(mach_port_t bootstrapPort, mach_port_t* masterPort);

// A mutable dictionary {IOProviderClass: name}, owned by the caller; null for a null name.
CFMutableDictionaryRef IOServiceMatching(const char* name);
// The services matching the dictionary (IOProviderClass plus "idVendor"/"idProduct" numbers);
// consumes one reference to the dictionary whatever the result.
kern_return_t IOServiceGetMatchingServices(mach_port_t masterPort, CFDictionaryRef matching,
                                           io_iterator_t* existing);
// The next object (a new reference), or IO_OBJECT_NULL at the end.
io_object_t IOIteratorNext(io_iterator_t iterator);
void IOIteratorReset(io_iterator_t iterator);
Boolean IOIteratorIsValid(io_iterator_t iterator);

kern_return_t IOObjectRetain(io_object_t object);
kern_return_t IOObjectRelease(io_object_t object);
Boolean IOObjectConformsTo(io_object_t object, const char* className);

} // extern "C"
