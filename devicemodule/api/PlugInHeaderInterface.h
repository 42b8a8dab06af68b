// The device module's interface as both sides of the binding see it: the interface object the
// framework holds, and its fixed table of 35 operations. The framework calls the operations by
// slot number, so the order of the table is fixed.
#pragma once

#include "devicemodule/api/DeviceRecords.h"
#include "platform/core/MacTypes.h"

#include <cstddef>

struct PlugInHeaderInterface;

// Four 32-bit words: 1, 0, 1, 0.
struct PlugInAPIVersion {
    UInt32 words[4];
};
static_assert(sizeof(PlugInAPIVersion) == 16);

// Slots 0 to 34.
struct PlugInHeaderInterfaceTable {
    UInt32 (*Retain)(PlugInHeaderInterface*);
    UInt32 (*Release)(PlugInHeaderInterface**);
    UInt32 (*GetAPIVersion)(PlugInHeaderInterface*, PlugInAPIVersion*);
    SInt32 (*FindScannerEx)(char*);
    SInt32 (*InitializeDriver)();
    SInt32 (*TerminateDriver)();
    SInt32 (*InitializeScanner)();
    SInt32 (*GetADFMode)(tagADFParameter*);
    SInt32 (*GetScannerAbilityEx)(SCANNERABILITYEX*);
    SInt32 (*GetTPUMode)(tagTPUParameter*);
    SInt32 (*SetTPUMode)(tagTPUParameter*);
    SInt32 (*ResetScannerParameter)(tagScanParameter*);
    SInt32 (*SetScanParameter)(tagScanParameter*);
    SInt32 (*GetScanParameter)(tagScanParameter*);
    SInt32 (*DoCalibration)(UInt8, UInt8, UInt16);
    SInt32 (*StartScan)();
    SInt32 (*ReadScan)(unsigned char*, unsigned char*, UInt32);
    SInt32 (*StopScan)();
    SInt32 (*GetDataStatus)(tagsDataStatus*);
    SInt32 (*GetScannerStatus)(unsigned char*);
    SInt32 (*GetCalibrationStatus)(unsigned char*);
    SInt32 (*GetShadingData)(unsigned short*, UInt8, UInt8, UInt16, UInt16, UInt8);
    SInt32 (*SetShadingData)(unsigned short*, UInt8, UInt8, UInt16, UInt16, UInt8);
    SInt32 (*SetAGData)(tagsAgData*);
    SInt32 (*GetAGData)(tagsAgData*);
    SInt32 (*TestScanner)(UInt8, UInt8, UInt8, UInt8);
    SInt32 (*SelfCheck)();
    SInt32 (*InitialButton)(tagsButtonInfo*);
    SInt32 (*ReadPushButton)(tagsReadButtonIndex*);
    SInt32 (*SetFirstGamma)(unsigned char*, UInt8, UInt32);
    SInt32 (*SetSecondGamma)(unsigned char*, UInt8, UInt32);
    SInt32 (*SetMaskingTable)(unsigned char*);
    SInt32 (*GetCarriagePosition)(tagDirectionControl*);
    SInt32 (*StartScanEx)(tagDirectionControl*);
    SInt32 (*StopScanEx)(tagDirectionControl*);
};
constexpr int kInterfaceSlots = 35;
static_assert(sizeof(PlugInHeaderInterfaceTable) == kInterfaceSlots * sizeof(void*));
static_assert(offsetof(PlugInHeaderInterfaceTable, Release) == 1 * sizeof(void*));
static_assert(offsetof(PlugInHeaderInterfaceTable, FindScannerEx) == 3 * sizeof(void*));
static_assert(offsetof(PlugInHeaderInterfaceTable, GetScannerStatus) == 19 * sizeof(void*));
static_assert(offsetof(PlugInHeaderInterfaceTable, SetMaskingTable) == 31 * sizeof(void*));
static_assert(offsetof(PlugInHeaderInterfaceTable, StopScanEx) == 34 * sizeof(void*));

// What the framework holds: a pointer to the table.
struct PlugInHeaderInterface {
    const PlugInHeaderInterfaceTable* table;
};
