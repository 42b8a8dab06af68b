// IOKit result codes: 0 for success, otherwise a 32-bit code in the IOKit system's range.
#pragma once

#include "platform/core/MacTypes.h"

using kern_return_t = int;
using IOReturn = kern_return_t;

// Mach results are small positive numbers and IOKit errors are negative as int, so test for
// failure with != 0 and not by sign.
constexpr kern_return_t KERN_SUCCESS = 0;
constexpr kern_return_t KERN_INVALID_ARGUMENT = 4;

// The common IOKit codes (system 0x38, subsystem 0).
#define IOKIT_COMMON_ERR(code) IOReturn(0xE0000000u | (code))
// Equal to KERN_SUCCESS, so calls that may return either family can share one success test.
constexpr IOReturn kIOReturnSuccess = 0;
// The macro sets the bits as unsigned and then converts: 0x2BC gives 0xE00002BC, which is
// -536870212 as an int.
constexpr IOReturn kIOReturnError = IOKIT_COMMON_ERR(0x2BC);
constexpr IOReturn kIOReturnNoMemory = IOKIT_COMMON_ERR(0x2BD);
constexpr IOReturn kIOReturnNoResources = IOKIT_COMMON_ERR(0x2BE);
constexpr IOReturn kIOReturnIPCError = IOKIT_COMMON_ERR(0x2BF);
constexpr IOReturn kIOReturnNoDevice = IOKIT_COMMON_ERR(0x2C0);
constexpr IOReturn kIOReturnNotPrivileged = IOKIT_COMMON_ERR(0x2C1);
constexpr IOReturn kIOReturnBadArgument = IOKIT_COMMON_ERR(0x2C2);
// What opening a device returns while another client owns it.
constexpr IOReturn kIOReturnExclusiveAccess = IOKIT_COMMON_ERR(0x2C5);
constexpr IOReturn kIOReturnUnsupported = IOKIT_COMMON_ERR(0x2C7);
constexpr IOReturn kIOReturnInternalError = IOKIT_COMMON_ERR(0x2C9);
constexpr IOReturn kIOReturnIOError = IOKIT_COMMON_ERR(0x2CA);
constexpr IOReturn kIOReturnNotOpen = IOKIT_COMMON_ERR(0x2CD);
constexpr IOReturn kIOReturnNotReadable = IOKIT_COMMON_ERR(0x2CE);
constexpr IOReturn kIOReturnNotWritable = IOKIT_COMMON_ERR(0x2CF);
constexpr IOReturn kIOReturnStillOpen = IOKIT_COMMON_ERR(0x2D2);
constexpr IOReturn kIOReturnBusy = IOKIT_COMMON_ERR(0x2D5);
constexpr IOReturn kIOReturnTimeout = IOKIT_COMMON_ERR(0x2D6);
constexpr IOReturn kIOReturnNotReady = IOKIT_COMMON_ERR(0x2D8);
constexpr IOReturn kIOReturnNotAttached = IOKIT_COMMON_ERR(0x2D9);
constexpr IOReturn kIOReturnNotPermitted = IOKIT_COMMON_ERR(0x2E2);
constexpr IOReturn kIOReturnUnderrun = IOKIT_COMMON_ERR(0x2E7);
constexpr IOReturn kIOReturnOverrun = IOKIT_COMMON_ERR(0x2E8);
constexpr IOReturn kIOReturnDeviceError = IOKIT_COMMON_ERR(0x2E9);
constexpr IOReturn kIOReturnAborted = IOKIT_COMMON_ERR(0x2EB);
// The simulator's ioError maps to this code, not to kIOReturnIOError.
constexpr IOReturn kIOReturnNotResponding = IOKIT_COMMON_ERR(0x2ED);
constexpr IOReturn kIOReturnNotFound = IOKIT_COMMON_ERR(0x2F0);

// The USB family's own codes (subsystem 1).
#define IOKIT_USB_ERR(code) IOReturn(0xE0004000u | (code))
// Subsystem 1 sits at bit 14, which gives the 0x4000 in the base: 0x61 becomes 0xE0004061.
constexpr IOReturn kIOUSBUnknownPipeErr = IOKIT_USB_ERR(0x61);
constexpr IOReturn kIOUSBTooManyPipesErr = IOKIT_USB_ERR(0x60);
// Distinct from kIOReturnTimeout; a simulated transfer that times out reports this one.
constexpr IOReturn kIOUSBTransactionTimeout = IOKIT_USB_ERR(0x51);
constexpr IOReturn kIOUSBPipeStalled = IOKIT_USB_ERR(0x4F);
// Returned for a configuration index past the end, or for a descriptor too short to hold its
// header.
constexpr IOReturn kIOUSBConfigNotFound = IOKIT_USB_ERR(0x57);
