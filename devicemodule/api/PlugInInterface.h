// The plug-in's side of the binding: the factory function the Info.plist registers, the
// COM-style object it returns, and the interface object with its fixed table of 35 operations.
// The framework calls the operations by slot number, so the order of the table is fixed.
#pragma once

#include "devicemodule/api/DeviceRecords.h"
#include "devicemodule/api/ExportedCalls.h"
#include "platform/cf/CFPlugIn.h"
#include "platform/cf/CFPlugInCOM.h"

#include <cstddef>
#include <cstdint>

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
static_assert(offsetof(PlugInHeaderInterfaceTable, FindScannerEx) == 3 * sizeof(void*));
static_assert(offsetof(PlugInHeaderInterfaceTable, GetScannerStatus) == 19 * sizeof(void*));
static_assert(offsetof(PlugInHeaderInterfaceTable, SetMaskingTable) == 31 * sizeof(void*));
static_assert(offsetof(PlugInHeaderInterfaceTable, StopScanEx) == 34 * sizeof(void*));

// What the framework holds: a pointer to the table.
struct PlugInHeaderInterface {
    const PlugInHeaderInterfaceTable* table;
};

// The interface object as allocated: its table pointer, the table, the reference count.
struct InterfaceImpl {
    PlugInHeaderInterface header;  // points at functions below
    PlugInHeaderInterfaceTable functions;
    UInt32 refCount;
};
static_assert(offsetof(InterfaceImpl, functions) == sizeof(void*));
static_assert(offsetof(InterfaceImpl, refCount) == sizeof(void*) + sizeof(PlugInHeaderInterfaceTable));

// The factory's IUnknown instance: its table pointer, the IUnknown table, the count.
struct FactoryObject {
    IUnknownVTbl* table;  // points at functions below
    IUnknownVTbl functions;
    UInt32 refCount;
};
static_assert(offsetof(FactoryObject, functions) == sizeof(void*));
static_assert(offsetof(FactoryObject, refCount) == sizeof(void*) + sizeof(IUnknownVTbl));

// Registered in the Info.plist for the factory id and the type id.
DREVANT_EXPORT void* MyFactoryFunction(CFAllocatorRef allocator, CFUUIDRef type);

HRESULT QueryInterface(void* self, REFIID iid, LPVOID* out);
ULONG IUnknownAddRef(void* self);
ULONG IUnknownRelease(void* self);
// 0 with a new interface object in *out; non-zero when no memory could be had.
int CreateInterface(InterfaceImpl** out);

UInt32 Retain(PlugInHeaderInterface* self);
UInt32 Release(PlugInHeaderInterface** self);
UInt32 GetAPIVersion(PlugInHeaderInterface* self, PlugInAPIVersion* version);
