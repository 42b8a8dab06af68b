/*
 * Stores each status before judging it, so the value is kept even when an exception follows.
 */
#include "framework/engine/DeviceStatusRule.h"

#include "platform/powerplant/LException.h"

SInt16 gLastDeviceStatus = 0;

void AcceptDeviceStatus(UInt8 status)
{
    gLastDeviceStatus = status;
    if (!IsAcceptedDeviceStatus(status))
        throw LException(ExceptionCode(status));
}

void AcceptWaitStatus(SInt16 status)
{
    // Narrowing would distort other values: -128 would become 128.
    if (status >= 0 && status <= 255) {
        AcceptDeviceStatus(UInt8(status));
        return;
    }
    gLastDeviceStatus = status;
    throw LException(status);
}
