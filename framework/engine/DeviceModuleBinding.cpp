#include "framework/engine/DeviceModuleBinding.h"

#include "devicemodule/api/DrevantPlugInIds.h"
#include "platform/cf/CFPlugInCOM.h"
#include "platform/cf/CFString.h"
#include "platform/cf/CFURL.h"
#include "platform/core/MacErrors.h"

PlugInHeaderInterface* gLLDAPI = nullptr;
CFPlugInRef gPluginRef = nullptr;
UInt8 gLibraryLoaded = 0;

namespace lld {

decltype(PlugInHeaderInterfaceTable::FindScannerEx) FindScannerEx = nullptr;
decltype(PlugInHeaderInterfaceTable::InitializeDriver) InitializeDriver = nullptr;
decltype(PlugInHeaderInterfaceTable::TerminateDriver) TerminateDriver = nullptr;
decltype(PlugInHeaderInterfaceTable::InitializeScanner) InitializeScanner = nullptr;
decltype(PlugInHeaderInterfaceTable::GetADFMode) GetADFMode = nullptr;
decltype(PlugInHeaderInterfaceTable::GetScannerAbilityEx) GetScannerAbilityEx = nullptr;
decltype(PlugInHeaderInterfaceTable::GetTPUMode) GetTPUMode = nullptr;
decltype(PlugInHeaderInterfaceTable::SetTPUMode) SetTPUMode = nullptr;
decltype(PlugInHeaderInterfaceTable::ResetScannerParameter) ResetScannerParameter = nullptr;
decltype(PlugInHeaderInterfaceTable::SetScanParameter) SetScanParameter = nullptr;
decltype(PlugInHeaderInterfaceTable::GetScanParameter) GetScanParameter = nullptr;
decltype(PlugInHeaderInterfaceTable::DoCalibration) DoCalibration = nullptr;
decltype(PlugInHeaderInterfaceTable::StartScan) StartScan = nullptr;
decltype(PlugInHeaderInterfaceTable::ReadScan) ReadScan = nullptr;
decltype(PlugInHeaderInterfaceTable::StopScan) StopScan = nullptr;
decltype(PlugInHeaderInterfaceTable::GetDataStatus) GetDataStatus = nullptr;
decltype(PlugInHeaderInterfaceTable::GetScannerStatus) GetScannerStatus = nullptr;
decltype(PlugInHeaderInterfaceTable::GetCalibrationStatus) GetCalibrationStatus = nullptr;
decltype(PlugInHeaderInterfaceTable::GetShadingData) GetShadingData = nullptr;
decltype(PlugInHeaderInterfaceTable::SetShadingData) SetShadingData = nullptr;
decltype(PlugInHeaderInterfaceTable::SetAGData) SetAGData = nullptr;
decltype(PlugInHeaderInterfaceTable::GetAGData) GetAGData = nullptr;
decltype(PlugInHeaderInterfaceTable::TestScanner) TestScanner = nullptr;
decltype(PlugInHeaderInterfaceTable::SelfCheck) SelfCheck = nullptr;
decltype(PlugInHeaderInterfaceTable::InitialButton) InitialButton = nullptr;
decltype(PlugInHeaderInterfaceTable::ReadPushButton) ReadPushButton = nullptr;
decltype(PlugInHeaderInterfaceTable::SetFirstGamma) SetFirstGamma = nullptr;
decltype(PlugInHeaderInterfaceTable::SetSecondGamma) SetSecondGamma = nullptr;
decltype(PlugInHeaderInterfaceTable::SetMaskingTable) SetMaskingTable = nullptr;

} // namespace lld

namespace {

CFURLRef MakePlugInURL()
{
    CFStringRef path = CFStringCreateWithCString(nullptr, kDrevantPlugInPath, kCFStringEncodingUTF8);
    if (!path)
        return nullptr;
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, true);
    CFRelease(path);
    return url;
}

void Release(CFTypeRef object)
{
    if (object)
        CFRelease(object);
}

// The instance's answer to the interface query, the instance itself released.
bool QueryDeviceInterface(CFUUIDRef factoryID, CFUUIDRef typeID, CFUUIDRef interfaceID)
{
    auto** instance = static_cast<IUnknownVTbl**>(CFPlugInInstanceCreate(nullptr, factoryID, typeID));
    if (!instance)
        return false;
    LPVOID answer = nullptr;
    const HRESULT result = (*instance)->QueryInterface(instance, CFUUIDGetUUIDBytes(interfaceID), &answer);
    (*instance)->Release(instance);
    // An empty answer binds nothing: no slot may be copied from it.
    if (FAILED(result) || !answer)
        return false;
    gLLDAPI = static_cast<PlugInHeaderInterface*>(answer);
    return true;
}

void ClearOperations()
{
    lld::FindScannerEx = nullptr;
    lld::InitializeDriver = nullptr;
    lld::TerminateDriver = nullptr;
    lld::InitializeScanner = nullptr;
    lld::GetADFMode = nullptr;
    lld::GetScannerAbilityEx = nullptr;
    lld::GetTPUMode = nullptr;
    lld::SetTPUMode = nullptr;
    lld::ResetScannerParameter = nullptr;
    lld::SetScanParameter = nullptr;
    lld::GetScanParameter = nullptr;
    lld::DoCalibration = nullptr;
    lld::StartScan = nullptr;
    lld::ReadScan = nullptr;
    lld::StopScan = nullptr;
    lld::GetDataStatus = nullptr;
    lld::GetScannerStatus = nullptr;
    lld::GetCalibrationStatus = nullptr;
    lld::GetShadingData = nullptr;
    lld::SetShadingData = nullptr;
    lld::SetAGData = nullptr;
    lld::GetAGData = nullptr;
    lld::TestScanner = nullptr;
    lld::SelfCheck = nullptr;
    lld::InitialButton = nullptr;
    lld::ReadPushButton = nullptr;
    lld::SetFirstGamma = nullptr;
    lld::SetSecondGamma = nullptr;
    lld::SetMaskingTable = nullptr;
}

} // namespace

SInt32 load_library(unsigned char* /*name*/)
{
    if (gLibraryLoaded)
        return noErr;

    SInt32 result = fnfErr;
    CFURLRef url = MakePlugInURL();
    CFUUIDRef typeID = url ? CreateDrevantUUID(kDrevantTypeIDText) : nullptr;
    CFUUIDRef interfaceID = typeID ? CreateDrevantUUID(kDrevantInterfaceIDText) : nullptr;
    CFUUIDRef factoryID = nullptr;
    if (interfaceID) {
        // A plug-in left by an earlier failed binding would otherwise be lost here.
        Release(gPluginRef);
        gPluginRef = CFPlugInCreate(nullptr, url);
    }
    if (interfaceID && gPluginRef)
        factoryID = CreateDrevantUUID(kDrevantFactoryIDText);
    if (factoryID && QueryDeviceInterface(factoryID, typeID, interfaceID)) {
        gLibraryLoaded = 1;
        result = noErr;
    }
    Release(factoryID);
    Release(interfaceID);
    Release(typeID);
    Release(url);

    if (result == noErr)
        dispatch_function();
    return result;
}

void dispatch_function()
{
    if (!gLLDAPI || !gLLDAPI->table)
        return;
    const PlugInHeaderInterfaceTable& t = *gLLDAPI->table;
    lld::FindScannerEx = t.FindScannerEx;
    lld::InitializeDriver = t.InitializeDriver;
    lld::TerminateDriver = t.TerminateDriver;
    lld::InitializeScanner = t.InitializeScanner;
    lld::GetADFMode = t.GetADFMode;
    lld::GetScannerAbilityEx = t.GetScannerAbilityEx;
    lld::GetTPUMode = t.GetTPUMode;
    lld::SetTPUMode = t.SetTPUMode;
    lld::ResetScannerParameter = t.ResetScannerParameter;
    lld::SetScanParameter = t.SetScanParameter;
    lld::GetScanParameter = t.GetScanParameter;
    lld::DoCalibration = t.DoCalibration;
    lld::StartScan = t.StartScan;
    lld::ReadScan = t.ReadScan;
    lld::StopScan = t.StopScan;
    lld::GetDataStatus = t.GetDataStatus;
    lld::GetScannerStatus = t.GetScannerStatus;
    lld::GetCalibrationStatus = t.GetCalibrationStatus;
    lld::GetShadingData = t.GetShadingData;
    lld::SetShadingData = t.SetShadingData;
    lld::SetAGData = t.SetAGData;
    lld::GetAGData = t.GetAGData;
    lld::TestScanner = t.TestScanner;
    lld::SelfCheck = t.SelfCheck;
    lld::InitialButton = t.InitialButton;
    lld::ReadPushButton = t.ReadPushButton;
    lld::SetFirstGamma = t.SetFirstGamma;
    lld::SetSecondGamma = t.SetSecondGamma;
    lld::SetMaskingTable = t.SetMaskingTable;
}

Boolean unload_library()
{
    if (gLLDAPI) {
        if (gLLDAPI->table && gLLDAPI->table->Release)
            gLLDAPI->table->Release(&gLLDAPI);
        gLLDAPI = nullptr;
    }
    if (gPluginRef) {
        CFRelease(gPluginRef);
        gPluginRef = nullptr;
    }
    gLibraryLoaded = 0;
    // The copied operations point into code that may now be unloaded.
    ClearOperations();
    return true;
}
