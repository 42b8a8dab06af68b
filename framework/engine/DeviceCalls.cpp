#include "framework/engine/DeviceCalls.h"

#include "framework/engine/DeviceHandOff.h"
#include "framework/engine/DeviceModuleBinding.h"
#include "platform/core/DeviceWaits.h"
#include "platform/core/MacTime.h"
#include "platform/core/Trace.h"

#include <cmath>

CRefCount sDisableCommandRetry;

namespace {

void SleepTicks(UInt32 ticks) { Delay(ticks, nullptr); }
unsigned TicksToMs(UInt32 ticks) { return unsigned(UInt64(ticks) * 1000 / 60); }

DeviceCallTicks sTicks = TickCount;
DeviceCallSleep sSleep = SleepTicks;

// One call. A non-zero result is success; after a zero result the module's status byte says
// why. The byte may be 0 or stale when the module stored nothing: a failure then answers 155,
// and so does 162, which the callers would take for success.
template <class Operation, class... Args> UInt8 Attempt(Operation operation, Args... args)
{
    if (operation(args...) != 0)
        return kDeviceOK;
    unsigned char status = kDeviceOK;
    if (lld::GetScannerStatus)
        lld::GetScannerStatus(&status);
    if (status == kDeviceOK || status == kDeviceStatusAccepted)
        return kDeviceFailure;
    return status;
}

// The call wrapper rule: unbound answers 155 without calling; a busy answer is asked again
// after the retry interval until the device is no longer busy, retrying is disabled, or the
// limit has passed. A device handed to another thread answers busy at once.
template <class Operation, class... Args> UInt8 Call(Operation operation, Args... args)
{
    if (!gLibraryLoaded || !operation)
        return kDeviceFailure;
    if (!MayCallDevice())
        return kDeviceMotorMoving;
    const UInt32 start = sTicks();
    for (;;) {
        const UInt8 status = Attempt(operation, args...);
        if (status != kDeviceMotorMoving || sDisableCommandRetry.Get() > 0)
            return status;
        const UInt32 nextAttempt = sTicks() + kBusyRetryInterval;
        for (UInt32 now = sTicks(); SInt32(now - nextAttempt) <= 0; now = sTicks()) {
            TraceDeviceWait(TicksToMs(nextAttempt - now + 1), "the busy device's retry");
            sSleep(nextAttempt - now + 1);
        }
        if (sTicks() - start > kBusyRetryLimit)
            return kDeviceMotorMoving;
    }
}

} // namespace

UInt32 DeviceTickCount() { return sTicks(); }

void DeviceDelay(UInt32 ticks, const std::source_location& where)
{
    const double factor = StartDeviceWait(TicksToMs(ticks), where);
    sSleep(factor > 1 ? UInt32(std::ceil(ticks / factor)) : ticks);
}

void SetDeviceCallClockForTests(DeviceCallTicks ticks, DeviceCallSleep sleep)
{
    sTicks = ticks ? ticks : TickCount;
    sSleep = sleep ? sleep : SleepTicks;
}

UInt8 exec_FindScannerEx(char* transportPath) { return Call(lld::FindScannerEx, transportPath); }
UInt8 exec_InitializeDriver() { return Call(lld::InitializeDriver); }
UInt8 exec_TerminateDriver() { return Call(lld::TerminateDriver); }
UInt8 exec_InitializeScanner() { return Call(lld::InitializeScanner); }
UInt8 exec_GetScannerAbilityEx(SCANNERABILITYEX* ability) { return Call(lld::GetScannerAbilityEx, ability); }
UInt8 exec_GetTPUMode(tagTPUParameter* mode) { return Call(lld::GetTPUMode, mode); }
UInt8 exec_SetTPUMode(tagTPUParameter* mode) { return Call(lld::SetTPUMode, mode); }
UInt8 exec_SetScanParameter(tagScanParameter* parameter) { return Call(lld::SetScanParameter, parameter); }
UInt8 exec_DoCalibration(UInt8 a, UInt8 b, UInt16 c) { return Call(lld::DoCalibration, a, b, c); }
UInt8 exec_StartScan() { return Call(lld::StartScan); }
UInt8 exec_ReadScan(unsigned char* flag, unsigned char* buffer, UInt32 length)
{
    return Call(lld::ReadScan, flag, buffer, length);
}
UInt8 exec_StopScan() { return Call(lld::StopScan); }
UInt8 exec_GetDataStatus(tagsDataStatus* status) { return Call(lld::GetDataStatus, status); }
UInt8 exec_GetScannerStatus(unsigned char* status) { return Call(lld::GetScannerStatus, status); }
UInt8 exec_GetCalibrationStatus(unsigned char* status) { return Call(lld::GetCalibrationStatus, status); }
UInt8 exec_SetAGData(tagsAgData* data) { return Call(lld::SetAGData, data); }
UInt8 exec_GetAGData(tagsAgData* data) { return Call(lld::GetAGData, data); }
UInt8 exec_TestScanner(UInt8 test, UInt8 a1, UInt8 a2, UInt8 a3)
{
    return Call(lld::TestScanner, test, a1, a2, a3);
}
UInt8 exec_SetFirstGamma(unsigned char* table, UInt8 kind, UInt32 length)
{
    return Call(lld::SetFirstGamma, table, kind, length);
}
UInt8 exec_SetSecondGamma(unsigned char* table, UInt8 kind, UInt32 length)
{
    return Call(lld::SetSecondGamma, table, kind, length);
}
UInt8 exec_SetMaskingTable(unsigned char* table) { return Call(lld::SetMaskingTable, table); }
