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
// Only the wrappers call them; eight of them have no wrapper and are copied only.
namespace lld {

extern decltype(PlugInHeaderInterfaceTable::FindScannerEx) FindScannerEx;
extern decltype(PlugInHeaderInterfaceTable::InitializeDriver) InitializeDriver;
extern decltype(PlugInHeaderInterfaceTable::TerminateDriver) TerminateDriver;
extern decltype(PlugInHeaderInterfaceTable::InitializeScanner) InitializeScanner;
extern decltype(PlugInHeaderInterfaceTable::GetADFMode) GetADFMode;
extern decltype(PlugInHeaderInterfaceTable::GetScannerAbilityEx) GetScannerAbilityEx;
extern decltype(PlugInHeaderInterfaceTable::GetTPUMode) GetTPUMode;
extern decltype(PlugInHeaderInterfaceTable::SetTPUMode) SetTPUMode;
extern decltype(PlugInHeaderInterfaceTable::ResetScannerParameter) ResetScannerParameter;
extern decltype(PlugInHeaderInterfaceTable::SetScanParameter) SetScanParameter;
extern decltype(PlugInHeaderInterfaceTable::GetScanParameter) GetScanParameter;
extern decltype(PlugInHeaderInterfaceTable::DoCalibration) DoCalibration;
extern decltype(PlugInHeaderInterfaceTable::StartScan) StartScan;
extern decltype(PlugInHeaderInterfaceTable::ReadScan) ReadScan;
extern decltype(PlugInHeaderInterfaceTable::StopScan) StopScan;
extern decltype(PlugInHeaderInterfaceTable::GetDataStatus) GetDataStatus;
extern decltype(PlugInHeaderInterfaceTable::GetScannerStatus) GetScannerStatus;
extern decltype(PlugInHeaderInterfaceTable::GetCalibrationStatus) GetCalibrationStatus;
extern decltype(PlugInHeaderInterfaceTable::GetShadingData) GetShadingData;
extern decltype(PlugInHeaderInterfaceTable::SetShadingData) SetShadingData;
extern decltype(PlugInHeaderInterfaceTable::SetAGData) SetAGData;
extern decltype(PlugInHeaderInterfaceTable::GetAGData) GetAGData;
extern decltype(PlugInHeaderInterfaceTable::TestScanner) TestScanner;
extern decltype(PlugInHeaderInterfaceTable::SelfCheck) SelfCheck;
extern decltype(PlugInHeaderInterfaceTable::InitialButton) InitialButton;
extern decltype(PlugInHeaderInterfaceTable::ReadPushButton) ReadPushButton;
extern decltype(PlugInHeaderInterfaceTable::SetFirstGamma) SetFirstGamma;
extern decltype(PlugInHeaderInterfaceTable::SetSecondGamma) SetSecondGamma;
extern decltype(PlugInHeaderInterfaceTable::SetMaskingTable) SetMaskingTable;

} // namespace lld
