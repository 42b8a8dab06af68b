// The exported calls and the module's controller.

#include "devicemodule/api/ExportedCalls.h"

#include "devicemodule/api/APIController.h"
#include "devicemodule/chip/ChipApi.h"
#include "devicemodule/chip/TransportBinding.h"

CAPIController& API()
{
    // Made at the first call, after the chip driver's own objects, so that it is destroyed (its
    // procedure terminated) before them when the module is unloaded.
    static CAPIController gAPI;
    return gAPI;
}

SInt32 FindScannerEx(char* transportPath) { return API().FindScannerEx(transportPath); }
SInt32 InitializeDriver() { return API().InitializeDriver(); }
SInt32 TerminateDriver() { return API().TerminateDriver(); }
SInt32 InitializeScanner() { return API().InitializeScanner(); }
SInt32 GetADFMode(tagADFParameter* p) { return API().GetADFMode(p); }
SInt32 GetScannerAbilityEx(SCANNERABILITYEX* p) { return API().GetScannerAbilityEx(p); }
SInt32 GetTPUMode(tagTPUParameter* p) { return API().GetTPUMode(p); }
SInt32 SetTPUMode(tagTPUParameter* p) { return API().SetTPUMode(p); }
SInt32 ResetScannerParameter(tagScanParameter* p) { return API().ResetScannerParameter(p); }
SInt32 SetScanParameter(tagScanParameter* p) { return API().SetScanParameter(p); }
SInt32 GetScanParameter(tagScanParameter* p) { return API().GetScanParameter(p); }
SInt32 DoCalibration(UInt8 a, UInt8 b, UInt16 c) { return API().DoCalibration(a, b, c); }
SInt32 StartScan() { return API().StartScan(); }
SInt32 ReadScan(unsigned char* flag, unsigned char* buffer, UInt32 bytes) { return API().ReadScan(flag, buffer, bytes); }
SInt32 StopScan() { return API().StopScan(); }
SInt32 GetDataStatus(tagsDataStatus* p) { return API().GetDataStatus(p); }
SInt32 GetScannerStatus(unsigned char* status) { return API().GetScannerStatus(status); }
SInt32 GetCalibrationStatus(unsigned char* status) { return API().GetCalibrationStatus(status); }

SInt32 GetShadingData(unsigned short* data, UInt8 a, UInt8 b, UInt16 c, UInt16 d, UInt8 e)
{
    return API().GetShadingData(data, a, b, c, d, e);
}

SInt32 SetShadingData(unsigned short* data, UInt8 a, UInt8 b, UInt16 c, UInt16 d, UInt8 e)
{
    return API().SetShadingData(data, a, b, c, d, e);
}

SInt32 SetAGData(tagsAgData* p) { return API().SetAGData(p); }
SInt32 GetAGData(tagsAgData* p) { return API().GetAGData(p); }
SInt32 TestScanner(UInt8 test, UInt8 a1, UInt8 a2, UInt8 a3) { return API().TestScanner(test, a1, a2, a3); }
SInt32 SelfCheck() { return API().SelfCheck(); }
SInt32 InitialButton(tagsButtonInfo* p) { return API().InitialButton(p); }
SInt32 ReadPushButton(tagsReadButtonIndex* p) { return API().ReadPushButton(p); }
SInt32 SetFirstGamma(unsigned char* table, UInt8 kind, UInt32 length) { return API().SetFirstGamma(table, kind, length); }
SInt32 SetSecondGamma(unsigned char* table, UInt8 kind, UInt32 length) { return API().SetSecondGamma(table, kind, length); }
SInt32 SetMaskingTable(unsigned char* table) { return API().SetMaskingTable(table); }
SInt32 GetCarriagePosition(tagDirectionControl* p) { return API().GetCarriagePosition(p); }
SInt32 StartScanEx(tagDirectionControl* p) { return API().StartScanEx(p); }
SInt32 StopScanEx(tagDirectionControl* p) { return API().StopScanEx(p); }
SInt32 SetGammaTable(unsigned char* table, UInt8 kind, UInt32 length) { return API().SetGammaTable(table, kind, length); }

SInt32 SetScannerHandle(UInt32 handle)
{
    // A 32-bit handle cannot carry the transport's context pointer on this host: it is taken as
    // naming the context that is open, and any other value binds nothing (a made-up pointer
    // would reach the transport).
    const auto open = reinterpret_cast<uintptr_t>(gScannerHandle);
    if (!open || UInt32(open) != handle)
        return 0;
    // The device-property record carries the context in its first slot; the rest stays zero.
    SDeviceProperty property{};
    property.handle = open;
    UInt8 size = 0;
    GL_LogDeviceProperty(&size, &property);
    GL_InitiateAsic();
    return 1;
}
