/*
 * Routes scanner calls to the one current procedure object and swaps that object when the light
 * source changes. A swap starts in SetTPUMode, which works out the wanted mode and, if it differs
 * from m_Mode, rebuilds the procedure before passing the call on. The mark position and found flag
 * are CBookScan statics; InitializeScanner copies them and the port type into the controller, and
 * a swap writes them back. Apart from these and the device handle, the old object's state, such as
 * its scan request and gamma tables, is lost, so scan settings belong after SetTPUMode.
 */
#include "devicemodule/api/APIController.h"

#include "devicemodule/api/FAUScan.h"
#include "devicemodule/chip/TransportBinding.h"

CAPIController::CAPIController() : m_Procedure(new CBookScan) {}

CAPIController::~CAPIController()
{
    // The link is closed first, because TerminateScanner works through the chip object that the
    // delete destroys.
    m_Procedure->TerminateScanner();
    delete m_Procedure;
}

// film decides first and infrared counts only with film 1: film 0 with infrared 1 still gives
// kFlatbed.
CAPIController::EMode CAPIController::WantedMode(const tagTPUParameter* p)
{
    if (p->film != 1)
        return kFlatbed;
    return p->infrared == 1 ? kInfrared : kFilm;
}

void CAPIController::SwitchProcedure(EMode wanted)
{
    // Taken before the delete, because the handle is reached through the old procedure's chip
    // object, which goes with it.
    char** handle = m_Procedure->GetHandle();
    delete m_Procedure;
    switch (wanted) {
    case kFlatbed:
        m_Procedure = new CBookScan;
        break;
    case kFilm:
        m_Procedure = new CFAUScan;
        break;
    case kInfrared:
        m_Procedure = new CIRScan;
        break;
    }
    m_Procedure->SetHandle(handle);
    m_Mode = wanted;
    m_Procedure->SetPortType(m_PortType);
    // Written after construction, so the controller's copies win over whatever a constructor left
    // in these statics.
    CBookScan::m_ViewLeft = m_ViewLeft;
    CBookScan::m_ViewTop = m_ViewTop;
    CBookScan::b_IsFindScanner = m_MarkFound;
}

SInt32 CAPIController::FindScannerEx(char* path)
{
    const SInt32 result = m_Procedure->FindScannerEx(path);
    m_MarkFound = CBookScan::b_IsFindScanner;
    return result;
}

SInt32 CAPIController::InitializeDriver() { return m_Procedure->InitializeDriver(); }

SInt32 CAPIController::TerminateDriver()
{
    // Must run before the handle is closed, since it still commands the chip. Its result is
    // dropped: the caller gets 1 even when the chip has failed.
    m_Procedure->TerminateDriver();
    // The context is gone once closed: no later call may reach it.
    if (gScannerHandle) {
        CloseUSBScannerDriver(gScannerHandle);
        // With the handle null, a second call skips the close and the unload.
        gScannerHandle = nullptr;
        unload_driver();
    }
    return 1;
}

SInt32 CAPIController::InitializeScanner()
{
    const SInt32 result = m_Procedure->InitializeScanner();
    // Copied even when result is 0, so a swap after a failed start passes on the values reached so
    // far.
    m_PortType = m_Procedure->PortType();
    m_ViewLeft = CBookScan::m_ViewLeft;
    m_ViewTop = CBookScan::m_ViewTop;
    m_MarkFound = CBookScan::b_IsFindScanner;
    return result;
}

SInt32 CAPIController::GetADFMode(tagADFParameter* p) { return m_Procedure->GetADFMode(p); }
SInt32 CAPIController::GetScannerAbilityEx(SCANNERABILITYEX* p) { return m_Procedure->GetScannerAbilityEx(p); }
SInt32 CAPIController::GetTPUMode(tagTPUParameter* p) { return m_Procedure->GetTPUMode(p); }

SInt32 CAPIController::SetTPUMode(tagTPUParameter* p)
{
    const EMode wanted = WantedMode(p);
    // Callers repeat this call while the lamp warms up. An unchanged mode must keep its object, as
    // a new one would begin with m_WarmupState 0.
    if (wanted != m_Mode)
        SwitchProcedure(wanted);
    return m_Procedure->SetTPUMode(p);
}

SInt32 CAPIController::ResetScannerParameter(tagScanParameter* p) { return m_Procedure->ResetScannerParameter(p); }
// Virtual, as are DoCalibration, StartScan, ReadScan and StopScan, so the film classes can answer
// in their own way; GetScanParameter is not and runs the CBookScan code in each mode.
SInt32 CAPIController::SetScanParameter(tagScanParameter* p) { return m_Procedure->SetScanParameter(p); }
SInt32 CAPIController::GetScanParameter(tagScanParameter* p) { return m_Procedure->GetScanParameter(p); }
SInt32 CAPIController::DoCalibration(UInt8 a, UInt8 b, UInt16 c) { return m_Procedure->DoCalibration(a, b, c); }
SInt32 CAPIController::StartScan() { return m_Procedure->StartScan(); }

SInt32 CAPIController::ReadScan(unsigned char* flag, unsigned char* buffer, UInt32 bytes)
{
    return m_Procedure->ReadScan(flag, buffer, bytes);
}

SInt32 CAPIController::StopScan() { return m_Procedure->StopScan(); }
SInt32 CAPIController::GetDataStatus(tagsDataStatus* p) { return m_Procedure->GetDataStatus(p); }

SInt32 CAPIController::GetScannerStatus(unsigned char* status)
{
    // The procedure's result is dropped; the status byte alone carries the answer.
    m_Procedure->GetScannerStatus(status);
    return 1;
}

SInt32 CAPIController::GetCalibrationStatus(unsigned char* status)
{
    return m_Procedure->GetCalibrationStatus(status);
}

SInt32 CAPIController::GetShadingData(unsigned short* data, UInt8 a, UInt8 b, UInt16 c, UInt16 d, UInt8 e)
{
    return m_Procedure->GetShadingData(data, a, b, c, d, e);
}

SInt32 CAPIController::SetShadingData(unsigned short* data, UInt8 a, UInt8 b, UInt16 c, UInt16 d, UInt8 e)
{
    // The six arguments pick the plain overload, not the virtual SetShadingData(int) that
    // downloads shading to the chip.
    return m_Procedure->SetShadingData(data, a, b, c, d, e);
}

SInt32 CAPIController::SetAGData(tagsAgData* p) { return m_Procedure->SetAGData(p); }
SInt32 CAPIController::GetAGData(tagsAgData* p) { return m_Procedure->GetAGData(p); }

SInt32 CAPIController::TestScanner(UInt8 test, UInt8 a1, UInt8 a2, UInt8 a3)
{
    return m_Procedure->TestScanner(test, a1, a2, a3);
}

SInt32 CAPIController::SelfCheck() { return m_Procedure->SelfCheck(); }
SInt32 CAPIController::InitialButton(tagsButtonInfo* p) { return m_Procedure->InitialButton(p); }
SInt32 CAPIController::ReadPushButton(tagsReadButtonIndex* p) { return m_Procedure->ReadPushButton(p); }

SInt32 CAPIController::SetFirstGamma(unsigned char* table, UInt8 kind, UInt32 length)
{
    return m_Procedure->SetFirstGamma(table, kind, length);
}

SInt32 CAPIController::SetSecondGamma(unsigned char* table, UInt8 kind, UInt32 length)
{
    return m_Procedure->SetSecondGamma(table, kind, length);
}

SInt32 CAPIController::SetMaskingTable(unsigned char* table) { return m_Procedure->SetMaskingTable(table); }

SInt32 CAPIController::SetGammaTable(unsigned char* table, UInt8 kind, UInt32 length)
{
    return m_Procedure->SetGammaTable(table, kind, length);
}

SInt32 CAPIController::GetCarriagePosition(tagDirectionControl* p) { return m_Procedure->GetCarriagePosition(p); }
SInt32 CAPIController::StartScanEx(tagDirectionControl* p) { return m_Procedure->StartScanEx(p); }
SInt32 CAPIController::StopScanEx(tagDirectionControl* p) { return m_Procedure->StopScanEx(p); }
