#include "framework/engine/DeviceStatusRule.h"

#include "platform/powerplant/LException.h"

SInt16 gLastDeviceStatus = 0;

void AcceptDeviceStatus(UInt8 status)
{
    gLastDeviceStatus = status;
    if (!IsAcceptedDeviceStatus(status))
        throw LException(ExceptionCode(status));
}
