// CAPIController: the one process-wide owner of the current scan procedure. Every exported call
// reaches the procedure through it; the light-source switch replaces the procedure by one of
// another class and hands it the opened device and what the first one learned of the scanner.
#pragma once

#include "devicemodule/api/BookScan.h"

class CAPIController {
public:
    // Which class the procedure is.
    enum EMode : UInt32 { kFlatbed = 0, kFilm = 1, kInfrared = 2 };

    CAPIController();
    virtual ~CAPIController();
    CAPIController(const CAPIController&) = delete;
    CAPIController& operator=(const CAPIController&) = delete;

    SInt32 FindScannerEx(char* path);
    SInt32 InitializeDriver();
    SInt32 TerminateDriver();
    SInt32 InitializeScanner();
    SInt32 GetADFMode(tagADFParameter* p);
    SInt32 GetScannerAbilityEx(SCANNERABILITYEX* p);
    SInt32 GetTPUMode(tagTPUParameter* p);
    SInt32 SetTPUMode(tagTPUParameter* p);
    SInt32 ResetScannerParameter(tagScanParameter* p);
    SInt32 SetScanParameter(tagScanParameter* p);
    SInt32 GetScanParameter(tagScanParameter* p);
    SInt32 DoCalibration(UInt8 a, UInt8 b, UInt16 c);
    SInt32 StartScan();
    SInt32 ReadScan(unsigned char* flag, unsigned char* buffer, UInt32 bytes);
    SInt32 StopScan();
    SInt32 GetDataStatus(tagsDataStatus* p);
    SInt32 GetScannerStatus(unsigned char* status);
    SInt32 GetCalibrationStatus(unsigned char* status);
    SInt32 GetShadingData(unsigned short* data, UInt8 a, UInt8 b, UInt16 c, UInt16 d, UInt8 e);
    SInt32 SetShadingData(unsigned short* data, UInt8 a, UInt8 b, UInt16 c, UInt16 d, UInt8 e);
    SInt32 SetAGData(tagsAgData* p);
    SInt32 GetAGData(tagsAgData* p);
    SInt32 TestScanner(UInt8 test, UInt8 a1, UInt8 a2, UInt8 a3);
    SInt32 SelfCheck();
    SInt32 InitialButton(tagsButtonInfo* p);
    SInt32 ReadPushButton(tagsReadButtonIndex* p);
    SInt32 SetFirstGamma(unsigned char* table, UInt8 kind, UInt32 length);
    SInt32 SetSecondGamma(unsigned char* table, UInt8 kind, UInt32 length);
    SInt32 SetMaskingTable(unsigned char* table);
    SInt32 SetGammaTable(unsigned char* table, UInt8 kind, UInt32 length);
    SInt32 GetCarriagePosition(tagDirectionControl* p);
    SInt32 StartScanEx(tagDirectionControl* p);
    SInt32 StopScanEx(tagDirectionControl* p);

    CBookScan* Procedure() const { return m_Procedure; }
    EMode Mode() const { return m_Mode; }

private:
    static EMode WantedMode(const tagTPUParameter* p);
    void SwitchProcedure(EMode wanted);

    CBookScan* m_Procedure;
    EMode m_Mode = kFlatbed;
    UInt16 m_ViewLeft = 681;
    UInt16 m_ViewTop = 1447;
    UInt32 m_PortType = 1;
    UInt32 m_MarkFound = 0;
};

// The controller of the loaded module, which every exported call reaches.
CAPIController& API();
