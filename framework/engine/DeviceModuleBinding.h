// The framework's binding of the device module Drevant. The framework never links against the
// module: it creates the plug-in from its fixed path through CFPlugIn, keeps the one interface
// object the plug-in hands out and copies slots 3 to 31 of its table into the function pointers
// below. The device is reached only through the wrappers of DeviceCalls.h. All of this is
// process-wide state, changed only by load_library and unload_library, and not locked.
#pragma once

#include "devicemodule/api/PlugInHeaderInterface.h"
#include "platform/cf/CFPlugIn.h"
#include "platform/core/MacTypes.h"

// The interface object of the bound module; null while unbound.
extern PlugInHeaderInterface* gLLDAPI;
// The plug-in made from the bundle path; released by unload_library. A failed binding may
// leave it set.
extern CFPlugInRef gPluginRef;
// 1 once the binding succeeded; 0 at start and after unload_library.
extern UInt8 gLibraryLoaded;

// Binds the module: 0 when it is bound (or was bound already), fnfErr (-43) on every failure,
// with nothing bound. The name does not influence the binding.
SInt32 load_library(unsigned char* name);
// Copies slots 3 to 31 of the bound interface's table into the pointers below.
void dispatch_function();
// Releases the interface and the plug-in and clears the loaded flag; always true.
Boolean unload_library();

// The module's operations, each named as the operation it reaches (slots 3 to 31, in order).
// Only the wrappers call them; eight of them have no wrapper and are copied only. The one list
// below serves their declaration, their definition, their copy from the table and their clearing.
#define KORVEX_DEVICE_OPERATIONS(X) \
    X(FindScannerEx) \
    X(InitializeDriver) \
    X(TerminateDriver) \
    X(InitializeScanner) \
    X(GetADFMode) \
    X(GetScannerAbilityEx) \
    X(GetTPUMode) \
    X(SetTPUMode) \
    X(ResetScannerParameter) \
    X(SetScanParameter) \
    X(GetScanParameter) \
    X(DoCalibration) \
    X(StartScan) \
    X(ReadScan) \
    X(StopScan) \
    X(GetDataStatus) \
    X(GetScannerStatus) \
    X(GetCalibrationStatus) \
    X(GetShadingData) \
    X(SetShadingData) \
    X(SetAGData) \
    X(GetAGData) \
    X(TestScanner) \
    X(SelfCheck) \
    X(InitialButton) \
    X(ReadPushButton) \
    X(SetFirstGamma) \
    X(SetSecondGamma) \
    X(SetMaskingTable)

namespace lld {

#define KORVEX_DECLARE_DEVICE_OPERATION(name) extern decltype(PlugInHeaderInterfaceTable::name) name;
KORVEX_DEVICE_OPERATIONS(KORVEX_DECLARE_DEVICE_OPERATION)
#undef KORVEX_DECLARE_DEVICE_OPERATION

} // namespace lld
