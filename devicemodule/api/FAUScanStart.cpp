// The film start of scan: the film calibration loaded, the channel gains balanced or kept (a
// preview) or applied from the framework's gradation data (a final scan), the front-end
// offsets and the shading for the scan's class, and the continuation of a kept-carriage run.

#include "devicemodule/api/FAUScan.h"

#include "devicemodule/api/CalibrationFileNames.h"
#include "devicemodule/chip/OSLayer.h"

#include <algorithm>
#include <initializer_list>

namespace {

constexpr double kUnitGain = 4096.0;
constexpr double kGainDivisorLimit = 2.0;
constexpr int kCarriageSettleMs = 500;

} // namespace

int CFAUScan::AdjustTG(int xResolution, sUniScanParam& p)
{
    if (p.linePeriodMs == p.channelTimesMs[0] && p.linePeriodMs == p.channelTimesMs[1] &&
        p.linePeriodMs == p.channelTimesMs[2])
        return 0;
    p.linePeriodMs += (xResolution == 1600 || xResolution == 3200) ? double(10.8f) : double(5.4f);
    return 1;
}

bool CFAUScan::ContinuedFrame() const
{
    return !(m_Scanning == 1 || (m_ScanRequest.keepCarriage == 0 && m_Continued == 0));
}

UInt16 CFAUScan::GradationWord(int word) const
{
    if (m_AgSet.words[word])
        return m_AgSet.words[word];
    if (m_AgUsed.words[word])
        return m_AgUsed.words[word];
    return UInt16(kUnitGain);
}

void CFAUScan::BalanceGains(bool balance)
{
    double level[3];
    for (int c = 0; c < 3; ++c)
        GetGainLevel(m_GainCode[c], level[c]);
    double divisor = 1.0;
    if (balance) {
        double smallest = 10000.0;
        for (double l : level)
            smallest = std::min(smallest, l);
        divisor = std::min(smallest, kGainDivisorLimit);
        m_ScanParam.linePeriodMs = m_ScanParam.channelTimesMs[0];
    }
    for (int w : {kAgExposureGainR, kAgExposureGainG, kAgExposureGainB, kAgLargestGain})
        m_AgSet.words[w] = UInt16(kUnitGain);
    for (int c = 0; c < 3; ++c) {
        const double scaled = level[c] / divisor;
        if (balance)
            GetGainCode(scaled, m_GainCode[c]);
        m_AgSet.words[kAgAnalogGainR + c] = UInt16(scaled * kUnitGain);
    }
    m_AgUsed = m_AgSet;
    m_pChip->SetAspGainCode(m_GainCode);
}

void CFAUScan::ApplyGradation()
{
    // The framework's record may carry no gains (all zero): a scan at zero exposure would be
    // black, so the measured record's gains, or unit gains, stand in.
    // The record is packed: its exposures are read and written by value.
    double t[3];
    UInt16 gain[3];
    for (int c = 0; c < 3; ++c) {
        gain[c] = GradationWord(kAgExposureGainR + c);
        t[c] = m_ScanParam.channelTimesMs[c] * (gain[c] / kUnitGain);
        m_ScanParam.channelTimesMs[c] = t[c];
    }
    TRACE("Final Scan() - R Gain = %d, G Gain = %d, B Gain = %d\n", gain[0] >> 12, gain[1] >> 12, gain[2] >> 12);
    m_ScanParam.linePeriodMs = Max(t[0], t[1], t[2]);
    AdjustTG(m_ScanRequest.xResolution, m_ScanParam);
    TRACE("Final Scan() - Exposure = %f, R Shutter = %f, G Shutter = %f, B Shutter = %f\n",
          m_ScanParam.linePeriodMs, t[0], t[1], t[2]);
    UInt8 codes[3];
    for (int c = 0; c < 3; ++c)
        GetGainCode(GradationWord(kAgAnalogGainR + c) / kUnitGain, codes[c]);
    m_pChip->SetAspGainCode(codes);
}

int CFAUScan::StartScan()
{
    if (m_pChip->GetMotorStatus() && m_pChip->GetHomeSensorStatus() != 1) {
        WaitUntilAtHome();
        delay_mini_second(kCarriageSettleMs);
    }
    m_pChip->SwitchCCDPower(0);
    LoadCalibrationData();
    const int cls = drevant::ResolutionClassOf(m_ScanParam.xResolution);
    SetDefaultExpoTime(m_ScanRequest.xResolution, &m_ScanParam);
    if (m_ScanRequest.useGradation == 0) {
        const UInt8 kind = m_LightSource.filmKind;
        if (kind == 1 || kind == 5 || kind == 0 || kind == 4)
            BalanceGains(kind == 1 || kind == 5);
    } else if (m_ScanRequest.useGradation == 1) {
        ApplyGradation();
    }
    if (m_ScanRequest.keepCarriage == 1 && m_Scanning == 1)
        m_Continued = 1;
    // A continued frame keeps the offsets of the first.
    if (!ContinuedFrame())
        AFEOffsetCalibration(cls, m_AfeOffset, 1);
    SetShadingData(cls);
    if (!m_pChip->GetLampStatus(m_LampSelector)) {
        m_pChip->SwitchLampPower(m_LampSelector, 1);
        m_pChip->SetLampLuminanceEx(kFullLuminance);
    }
    if (m_CalibrationState == 0)
        GoTOCalPos();
    if (m_GammaTable)
        m_pChip->DownLoadGammaTable(m_GammaTable);
    CalculateDummyLine(m_ScanParam, 0);
    m_FirstRead = 1;
    m_ScanParam.flags |= kScanFlagGoHome;
    SetGoHomeMotorTable();
    return CheckChipResult();
}
