// The device module's exported calls. Each hands its arguments to the process-wide controller
// and answers 1 for success, 0 for failure; after 0 the caller reads the status byte with
// GetScannerStatus. All but the last two also fill the plug-in's interface table.
#pragma once

#include "devicemodule/api/DeviceRecords.h"
#include "platform/core/MacTypes.h"

// These are the unmangled C entry points of the module, so a loader can look each one up by its
// plain name. C linkage leaves parameter types out of the symbol: a signature changed here but not
// in a separately built caller still links, and then passes wrong arguments. Parameter records go
// by pointer.
#define DREVANT_EXPORT extern "C" __attribute__((visibility("default")))

// From here to StopScanEx the declarations stand in the order of interface table slots 3 to 34;
// slots 0 to 2 hold Retain, Release and GetAPIVersion.
DREVANT_EXPORT SInt32 FindScannerEx(char* transportPath);
DREVANT_EXPORT SInt32 InitializeDriver();
DREVANT_EXPORT SInt32 TerminateDriver();
DREVANT_EXPORT SInt32 InitializeScanner();
DREVANT_EXPORT SInt32 GetADFMode(tagADFParameter* p);
DREVANT_EXPORT SInt32 GetScannerAbilityEx(SCANNERABILITYEX* p);
DREVANT_EXPORT SInt32 GetTPUMode(tagTPUParameter* p);
DREVANT_EXPORT SInt32 SetTPUMode(tagTPUParameter* p);
DREVANT_EXPORT SInt32 ResetScannerParameter(tagScanParameter* p);
DREVANT_EXPORT SInt32 SetScanParameter(tagScanParameter* p);
DREVANT_EXPORT SInt32 GetScanParameter(tagScanParameter* p);
DREVANT_EXPORT SInt32 DoCalibration(UInt8 a, UInt8 b, UInt16 c);
DREVANT_EXPORT SInt32 StartScan();
DREVANT_EXPORT SInt32 ReadScan(unsigned char* flag, unsigned char* buffer, UInt32 bytes);
DREVANT_EXPORT SInt32 StopScan();
DREVANT_EXPORT SInt32 GetDataStatus(tagsDataStatus* p);
DREVANT_EXPORT SInt32 GetScannerStatus(unsigned char* status);
DREVANT_EXPORT SInt32 GetCalibrationStatus(unsigned char* status);
DREVANT_EXPORT SInt32 GetShadingData(unsigned short* data, UInt8 a, UInt8 b, UInt16 c, UInt16 d, UInt8 e);
DREVANT_EXPORT SInt32 SetShadingData(unsigned short* data, UInt8 a, UInt8 b, UInt16 c, UInt16 d, UInt8 e);
DREVANT_EXPORT SInt32 SetAGData(tagsAgData* p);
DREVANT_EXPORT SInt32 GetAGData(tagsAgData* p);
DREVANT_EXPORT SInt32 TestScanner(UInt8 test, UInt8 a1, UInt8 a2, UInt8 a3);
DREVANT_EXPORT SInt32 SelfCheck();
DREVANT_EXPORT SInt32 InitialButton(tagsButtonInfo* p);
DREVANT_EXPORT SInt32 ReadPushButton(tagsReadButtonIndex* p);
DREVANT_EXPORT SInt32 SetFirstGamma(unsigned char* table, UInt8 kind, UInt32 length);
DREVANT_EXPORT SInt32 SetSecondGamma(unsigned char* table, UInt8 kind, UInt32 length);
DREVANT_EXPORT SInt32 SetMaskingTable(unsigned char* table);
DREVANT_EXPORT SInt32 GetCarriagePosition(tagDirectionControl* p);
DREVANT_EXPORT SInt32 StartScanEx(tagDirectionControl* p);
DREVANT_EXPORT SInt32 StopScanEx(tagDirectionControl* p);
// Exported, not in the interface table.
DREVANT_EXPORT SInt32 SetGammaTable(unsigned char* table, UInt8 kind, UInt32 length);
// Bypasses the controller. The handle must equal the low 32 bits of the context already open: with
// a context at 0x100204080, only 0x00204080 is accepted. With no open context or another value it
// answers 0 and leaves the chip untouched; on a match it starts the chip again and answers 1.
DREVANT_EXPORT SInt32 SetScannerHandle(UInt32 handle);
