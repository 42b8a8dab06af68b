// The framework's calls into the device module, one wrapper per operation it uses. Each answers
// the device status byte: 0 success, 150 busy, 155 failure or module not bound, or another
// status the module reports (DeviceStatus.h). A busy device (150) is asked again, at least 31
// ticks after the end of the previous attempt, for about a minute; after that the wrapper gives
// up and answers 150. While a StDisableCommandRetry lives anywhere in the process every wrapper
// makes one attempt only. While the device is handed to another thread (DeviceHandOff.h) a
// wrapper answers 150 at once without calling the module.
//
// Between attempts the wrapper sleeps (it never yields: another cooperative thread could then
// reach the device, and the wrappers also run on the calibration's own thread).
#pragma once

#include "devicemodule/api/DeviceRecords.h"
#include "devicemodule/api/DeviceStatus.h"
#include "framework/engine/CRefCount.h"
#include "platform/core/MacTypes.h"

#include <source_location>

// The scanner classes take this status for success, as they take 0; a failed call never
// answers it.
inline constexpr UInt8 kDeviceStatusAccepted = 162;

// Ticks from the end of one busy attempt after which the next one may start (it starts at the
// first tick count strictly above that).
inline constexpr UInt32 kBusyRetryInterval = 30;
// Ticks from the start of the first attempt after which a device still busy is given up on.
inline constexpr UInt32 kBusyRetryLimit = 60 * 60;

// Above 0 while any StDisableCommandRetry lives.
extern CRefCount sDisableCommandRetry;

class StDisableCommandRetry : public StDisableOpr {
public:
    StDisableCommandRetry() : StDisableOpr(&sDisableCommandRetry) {}
};

UInt8 exec_FindScannerEx(char* transportPath);
UInt8 exec_InitializeDriver();
UInt8 exec_TerminateDriver();
UInt8 exec_InitializeScanner();
UInt8 exec_GetScannerAbilityEx(SCANNERABILITYEX* ability);
UInt8 exec_GetTPUMode(tagTPUParameter* mode);
UInt8 exec_SetTPUMode(tagTPUParameter* mode);
UInt8 exec_SetScanParameter(tagScanParameter* parameter);
UInt8 exec_DoCalibration(UInt8 a, UInt8 b, UInt16 c);
UInt8 exec_StartScan();
// flag: a one-byte field the module may write; buffer receives length bytes.
UInt8 exec_ReadScan(unsigned char* flag, unsigned char* buffer, UInt32 length);
UInt8 exec_StopScan();
UInt8 exec_GetDataStatus(tagsDataStatus* status);
UInt8 exec_GetScannerStatus(unsigned char* status);
UInt8 exec_GetCalibrationStatus(unsigned char* status);
UInt8 exec_SetAGData(tagsAgData* data);
UInt8 exec_GetAGData(tagsAgData* data);
UInt8 exec_TestScanner(UInt8 test, UInt8 a1, UInt8 a2, UInt8 a3);
UInt8 exec_SetFirstGamma(unsigned char* table, UInt8 kind, UInt32 length);
UInt8 exec_SetSecondGamma(unsigned char* table, UInt8 kind, UInt32 length);
UInt8 exec_SetMaskingTable(unsigned char* table);

// The clock of the device waits (the busy retry, the lamp warm-up): the tick count, and a sleep
// of that many ticks, traced with the function that waits.
UInt32 DeviceTickCount();
void DeviceDelay(UInt32 ticks, const std::source_location& where = std::source_location::current());
// Swaps that clock. Null restores TickCount and Delay.
using DeviceCallTicks = UInt32 (*)();
using DeviceCallSleep = void (*)(UInt32 ticks);
void SetDeviceCallClockForTests(DeviceCallTicks ticks, DeviceCallSleep sleep);
