// The scanner classes' rule for a device status: every step stores the wrapper's status byte as
// the last device status and takes 0 and 162 for success; anything else is thrown as an
// LException whose code is the status.
#pragma once

#include "platform/core/MacTypes.h"

// The status of the last device step of any scanner object.
extern SInt16 gLastDeviceStatus;

inline bool IsAcceptedDeviceStatus(UInt8 status) { return status == 0 || status == 162; }

// Stores the status; throws it unless it is accepted.
void AcceptDeviceStatus(UInt8 status);
