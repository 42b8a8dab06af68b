// The film calibration: one class a run, kept in file M, and the shading download that takes
// the calibration's dark levels off the white ones, resamples them to the scan's class and adds
// a dark level measured just before the scan with the scan's exposure.

#include "devicemodule/api/FAUScan.h"

#include "devicemodule/api/CalibrationFileNames.h"

int CFAUScan::DoCalibration(UInt8, UInt8, UInt16 value)
{
    m_pChip->SwitchCCDPower(0);
    if (m_CalibrationState == 0)
        GoTOCalPos();
    m_WhiteShading.m_bEnabled = 1;
    // A frame continued from the previous one calibrates the caller's class, as the chip can
    // take: the class that value falls in.
    const UInt16 cls = ContinuedFrame() ? UInt16(drevant::ResolutionClassOf(value)) : UInt16(3200);
    if (!ChannelCalibration(cls))
        return NoLightCalibration();
    DarkShadingCalibration(cls, 0);
    WhiteShadingCalibration(cls);
    m_WhiteLessDark = false;
    SaveCalibrationData(cls);
    m_pChip->SwitchCCDPower(1);
    return CheckChipResult();
}

int CFAUScan::SaveCalibrationData(int) { return WriteCalibrationFile(drevant::kFilmCalibrationFile) ? 1 : 0; }

int CFAUScan::LoadCalibrationData()
{
    if (!ReadCalibrationFile(drevant::kFilmCalibrationFile, true))
        return 0;
    m_WhiteLessDark = false;
    m_DarkShading.m_iShadingNumDownloadData = 28600;
    return 1;
}

int CFAUScan::SetShadingData(int resolutionClass)
{
    if (ContinuedFrame())
        return 1;  // the chip keeps the previous frame's shading
    // Taken off once per calibration: a second subtraction (no file to load again) would eat
    // into the white levels.
    if (!m_WhiteLessDark)
        m_WhiteShading.Sub3200ShadingData(m_DarkShading, 0);
    m_WhiteLessDark = true;
    DarkShadingCalibration(UInt16(resolutionClass), 1);
    m_WhiteShading.MakeDownloadData(resolutionClass);
    m_WhiteShading.AddDarkShadingData(m_DarkShading, 0);
    m_pChip->DownLoadShadingData(0, UInt16(m_DarkShading.m_iShadingNumDownloadData), m_DarkShading.m_ShadingData);
    m_pChip->DownLoadShadingData(1, UInt16(m_WhiteShading.m_iShadingNumDownloadData),
                                 m_WhiteShading.m_DownloadData);
    return 1;
}
