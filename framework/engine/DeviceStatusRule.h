// The scanner classes' rule for a device status: every step stores the wrapper's status byte as
// the last device status and takes 0 and 162 for success; anything else is thrown as an
// LException whose code is the status.
#pragma once

#include "framework/engine/ShowMessage.h"
#include "platform/core/MacErrors.h"
#include "platform/core/MacTypes.h"
#include "platform/powerplant/LException.h"

// The status of the last device step of any scanner object.
extern SInt16 gLastDeviceStatus;

inline bool IsAcceptedDeviceStatus(UInt8 status) { return status == 0 || status == 162; }

// Stores the status; throws it unless it is accepted.
void AcceptDeviceStatus(UInt8 status);
// The result of a wait on the device: a device status goes through the rule; anything else (a
// cancel) is stored and thrown as it is.
void AcceptWaitStatus(SInt16 status);

// Runs body and answers its result; an LException is shown (ShowMessage) and its code answered,
// any other failure shown and answered as -108.
template <class Body> SInt16 ShowingFailure(Body body)
{
    try {
        return body();
    } catch (const LException& e) {
        const SInt16 code = SInt16(e.GetErrorCode());
        ShowMessage(code, nullptr, false, true);
        return code;
    } catch (...) {
        ShowMessage(memFullErr, nullptr, false, true);
        return memFullErr;
    }
}
