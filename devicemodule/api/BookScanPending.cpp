// Operations of the flatbed procedure whose bodies come with the scan road (motor tables,
// carriage moves, scans), the warm-up, mark detection and exposure, the calibration and the
// maintenance tests. Until then each answers the failure its caller handles: a scan step 155,
// the dummy-line lookup 161, the warm-up 178 (no light), the mark search 177 (not found), the
// carriage-lock test "locked".

#include "devicemodule/api/BookScan.h"

int CBookScan::GoTOCalPos() { return 0; }
int CBookScan::SetGoHomeMotorTable() { return 0; }

UInt8 CBookScan::InitSimpleScanJob(UInt16, UInt16, UInt16, UInt16, UInt16, UInt16, sUniScanParam& p)
{
    return CalculateDummyLine(p, 0);
}

int CBookScan::SetDefaultExpoTime(int, sUniScanParam*) { return 0; }
int CBookScan::SimpleScan(void*, sUniScanParam*) { return 0; }
int CBookScan::Scan(sUniScanParam*) { return 0; }
int CBookScan::CalculateAndSetMotorTable(sUniScanParam*) { return 0; }
int CBookScan::Lamp_PWM_adjust() { return 0; }
int CBookScan::SetLampPWM(sUniScanParam*) { return 0; }

int CBookScan::GetCarriagePosition(tagDirectionControl*)
{
    m_Status = kDeviceFailure;
    return 0;
}

int CBookScan::StartScanEx(tagDirectionControl*)
{
    m_Status = kDeviceFailure;
    return 0;
}

int CBookScan::StopScanEx(tagDirectionControl*)
{
    m_Status = kDeviceFailure;
    return 0;
}

int CBookScan::SetShadingCalGoHomeMotorTable() { return 0; }
int CBookScan::SetSlientFastMotorTable() { return 0; }
int CBookScan::SetSlientGoHomeMotorTable() { return 0; }
int CBookScan::LoadCalibrationData(int) { return 0; }
int CBookScan::SaveCalibrationData(int) { return 0; }
int CBookScan::SetShadingData(int) { return 0; }
int CBookScan::GerCurrectExpoTime(int, int, double&, double&, double&, double&) { return 0; }

int CBookScan::DoCalibration(UInt8, UInt8, UInt16)
{
    m_Status = kDeviceFailure;
    return 0;
}

int CBookScan::StartScan()
{
    m_Status = kDeviceFailure;
    return 0;
}

int CBookScan::ReadScan(UInt8* flag, UInt8*, UInt32)
{
    *flag = 0;
    m_Status = kDeviceFailure;
    return 0;
}

int CBookScan::StopScan()
{
    m_Status = kDeviceFailure;
    return 0;
}

int CBookScan::GetCalibrationStatus(UInt8*)
{
    m_Status = kDeviceFailure;
    return 0;
}

int CBookScan::TestScanner(UInt8, UInt8, UInt8, UInt8)
{
    m_Status = kDeviceFailure;
    return 0;
}

int CBookScan::InitializeMotorTable() { return 0; }

UInt8 CBookScan::CalculateDummyLine(sUniScanParam& p, int)
{
    p.dummyLines = 0;
    m_Status = kDeviceBadParameter;
    return 0;
}

int CBookScan::WarmUp()
{
    m_Status = kDeviceNoLight;
    return 0;
}

int CBookScan::MarkDetect()
{
    m_Status = kDeviceNoMark;
    return 0;
}

int CBookScan::CheckCarriageLock() { return 0; }
