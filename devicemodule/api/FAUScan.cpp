#include "devicemodule/api/FAUScan.h"

#include <cstring>

CFAUScan::CFAUScan()
{
    m_LampSelector = 1;
    for (UInt32& target : m_WhiteTarget)
        target = 240;
    m_GainTarget = 210;
    m_LampPWM = 400;
    m_ShadingBegin = 9500;
    m_ShadingEnd = 19500;
    m_WarmupLevel = 0.02;
    m_FilmFlag = 1;
}

int CFAUScan::SetTPUMode(tagTPUParameter* p)
{
    if (m_pChip->GetDeviceStatus(1) == 1) {
        m_Status = kDeviceNoFilmUnit;
        return 0;
    }
    return CBookScan::SetTPUMode(p);
}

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
