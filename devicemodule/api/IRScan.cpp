// The infrared procedure: the film procedure under the adapter's infrared lamp, with its own
// targets, doubled exposure, calibration files D, E and F, start of scan and stop.

#include "devicemodule/api/FAUScan.h"

#include "devicemodule/api/CalibrationFileNames.h"

#include <cstring>
#include <initializer_list>

namespace {

constexpr UInt16 kInfraredGradationGain = 8192;

} // namespace

CIRScan::CIRScan()
{
    m_LampSelector = 2;
    for (UInt32& target : m_WhiteTarget)
        target = 190;
    m_GainTarget = 120;
}

int CIRScan::SetTPUMode(tagTPUParameter* p)
{
    std::memcpy(&m_LightSource, p, sizeof(tagTPUParameter));
    m_Scanning = 1;
    if (m_pChip->GetMotorStatus() && m_pChip->GetHomeSensorStatus() == 0) {
        m_Status = kDeviceMotorMoving;
        return 0;
    }
    m_pChip->SwitchCCDPower(0);
    if (m_pChip->GetDeviceStatus(1) != 0) {
        m_Status = kDeviceNoFilmUnit;
        return 0;
    }
    m_LightSource.unitAttached = 1;
    if (!m_pChip->GetLampStatus(2)) {
        m_pChip->SwitchLampPower(2, 1);
        m_pChip->SetLampLuminanceEx(kFullLuminance);
    }
    return 1;
}

int CIRScan::SetDefaultExpoTime(int resolution, sUniScanParam* p)
{
    double exposure = 2.0 * double(5.4f);
    UInt8 lump = LUMP_PIXELS_800;
    if (resolution == 1600 || resolution == 3200) {
        exposure = 2.0 * double(10.8f);
        lump = resolution == 1600 ? LUMP_PIXELS_1600 : LUMP_PIXELS_3200;
    }
    p->linePeriodMs = exposure;
    for (int c = 0; c < 3; ++c)
        p->channelTimesMs[c] = exposure;
    p->speed = lump;
    return 1;
}

int CIRScan::SaveCalibrationData(int resolution)
{
    return WriteCalibrationFile(drevant::InfraredClassFile(resolution)) ? 1 : 0;
}

int CIRScan::LoadCalibrationData()
{
    if (!ReadCalibrationFile(drevant::InfraredCalibrationFile(m_ScanRequest.xResolution), true))
        return 0;
    m_WhiteShading.m_iShadingNum = CShadingData::SHADING_28K;
    m_DarkShading.m_iShadingNum = CShadingData::SHADING_28K;
    m_DarkShading.m_iShadingNumDownloadData = CShadingData::SHADING_28K;
    m_HoldsCalibration = true;
    return 1;
}

int CIRScan::SetShadingData(int resolutionClass)
{
    if (m_ScanRequest.keepCarriage != 0 && m_Scanning == 0)
        return 1;
    return CBookScan::SetShadingData(resolutionClass);
}

bool CIRScan::CalibrateClass(UInt16 resolutionClass)
{
    if (!ChannelCalibration(resolutionClass))
        return false;
    DarkShadingCalibration(resolutionClass, 0);
    WhiteShadingCalibration(resolutionClass);
    SaveCalibrationData(resolutionClass);
    m_HoldsCalibration = true;
    return true;
}

int CIRScan::DoCalibration(UInt8, UInt8 kind, UInt16 value)
{
    m_pChip->SwitchCCDPower(0);
    if (m_ScanRequest.keepCarriage != 0 && m_Scanning == 0) {
        m_pChip->SwitchCCDPower(1);
        return 1;  // a continued frame keeps the first frame's calibration
    }
    if (m_CalibrationState == 0)
        GoTOCalPos();
    if (kind == 2) {
        if (!CalibrateClass(1600))
            return NoLightCalibration();
        m_pChip->SwitchCCDPower(1);
        m_pChip->SwitchCCDPower(0);
        if (m_CalibrationState == 0)
            GoTOCalPos();
        if (!CalibrateClass(800))
            return NoLightCalibration();
    } else {
        if (kind == 3)
            value = m_ScanParam.xResolution;
        if (!CalibrateClass(UInt16(drevant::ResolutionClassOf(value))))
            return NoLightCalibration();
    }
    m_pChip->SwitchCCDPower(1);
    return 1;
}

int CIRScan::StartScan()
{
    if (m_pChip->GetMotorStatus() && m_pChip->GetHomeSensorStatus() != 1)
        WaitUntilAtHome();
    m_pChip->SwitchCCDPower(0);
    const int cls = drevant::ResolutionClassOf(m_ScanParam.xResolution);
    if (!m_pChip->GetLampStatus(2)) {
        m_pChip->SwitchLampPower(2, 1);
        m_pChip->SetLampLuminanceEx(kFullLuminance);
    }
    SetDefaultExpoTime(m_ScanRequest.xResolution, &m_ScanParam);
    m_ScanParam.linePeriodMs = m_ScanParam.channelTimesMs[0];
    for (int w : {kAgExposureGainR, kAgExposureGainG, kAgExposureGainB})
        m_AgSet.words[w] = kInfraredGradationGain;
    if (m_ScanRequest.loadCalibration == 1)
        LoadCalibrationData();
    // A new procedure holds no shading at all: downloading its zeros would blank the scan, so
    // it loads the stored calibration of the scan's resolution, or calibrates for it.
    const bool continued = m_ScanRequest.keepCarriage != 0 && m_Scanning == 0;
    if (!m_HoldsCalibration && !continued && !LoadCalibrationData())
        DoCalibration(m_LightSource.film, 3, 0);
    if (m_CalibrationState == 0)
        GoTOCalPos();
    SetShadingData(cls);
    m_pChip->SetAspOffset(m_AfeOffset);
    m_pChip->SetAspGainCode(m_GainCode);
    if (m_GammaTable)
        m_pChip->DownLoadGammaTable(m_GammaTable);
    if (m_Scanning == 1)
        m_Continued = 0;
    m_ScanParam.flags |= kScanFlagGoHome;
    CalculateDummyLine(m_ScanParam, 1);
    m_FirstRead = 1;
    SetGoHomeMotorTable();
    return 1;
}

int CIRScan::StopScan()
{
    // The lamps go back to the visible one even when the scan's end found a fault, which the
    // caller still hears of (a scanner gone after its last line must not end the pass as a good
    // one).
    const int stopped = CBookScan::StopScan();
    m_pChip->SwitchLampPower(m_LampSelector, 0);
    m_pChip->SwitchLampPower(1, 1);
    return stopped;
}
