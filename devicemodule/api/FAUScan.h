// The film-unit procedure (CFAUScan) and the infrared procedure built on it (CIRScan): the
// flatbed procedure with the film adapter unit's lamp, home sensor, calibration position,
// motor curves, exposures, calibration files and starts of scan. A film start of scan balances
// or applies the channel gains and can continue from one frame to the next without sending the
// carriage home.
#pragma once

#include "devicemodule/api/BookScan.h"

class CFAUScan : public CBookScan {
public:
    CFAUScan();

    // The virtual operations this procedure changes, in the flatbed order.
    int GoTOCalPos() override;
    int SetGoHomeMotorTable() override;
    int SetDefaultExpoTime(int resolution, sUniScanParam* p) override;
    int CalculateAndSetMotorTable(sUniScanParam* p) override;
    int SetLampPWM(sUniScanParam* p) override;
    int GetCarriagePosition(tagDirectionControl* d) override;
    int SetShadingCalGoHomeMotorTable() override;
    int SetSlientFastMotorTable() override;
    int SetSlientGoHomeMotorTable() override;
    int SaveCalibrationData(int resolution) override;
    int SetShadingData(int resolutionClass) override;
    ~CFAUScan() override = default;
    // 107 while the film adapter unit is not attached; otherwise the flatbed selection.
    int SetTPUMode(tagTPUParameter* p) override;
    int DoCalibration(UInt8 light, UInt8 kind, UInt16 value) override;
    int StartScan() override;
    // Film and infrared load their calibration by the kept request, not by a class.
    virtual int LoadCalibrationData();
    using CBookScan::LoadCalibrationData;

    // Lengthens the maximum exposure when the channels' exposures differ: 10.8 at 1600 and
    // 3200 dpi, 5.4 otherwise; 0 and nothing changed when they are all equal.
    static int AdjustTG(int xResolution, sUniScanParam& p);

protected:
    // A frame of a kept-carriage run after the first: no offset calibration, no shading
    // download, the chip keeps what the first frame set.
    bool ContinuedFrame() const;
    // Scaled gradation gains: the set record's words, or where the framework sent none (0),
    // the measured record's, or else unit gains.
    UInt16 GradationWord(int word) const;
    // The white levels have had the calibration's dark levels taken off since the last
    // calibration or load.
    bool m_WhiteLessDark = false;

private:
    void BalanceGains(bool balance);
    void ApplyGradation();
};

class CIRScan : public CFAUScan {
public:
    CIRScan();

    int SetDefaultExpoTime(int resolution, sUniScanParam* p) override;
    int SaveCalibrationData(int resolution) override;
    int SetShadingData(int resolutionClass) override;
    ~CIRScan() override = default;
    // The infrared lamp is used as soon as it is on: no warm-up, no mark search.
    int SetTPUMode(tagTPUParameter* p) override;
    int DoCalibration(UInt8 light, UInt8 kind, UInt16 value) override;
    int StartScan() override;
    int StopScan() override;
    int LoadCalibrationData() override;
    using CBookScan::LoadCalibrationData;

private:
    // One class's front end, dark and white shading, kept in its file; false when the front end
    // found no light.
    bool CalibrateClass(UInt16 resolutionClass);
    // The procedure holds a calibration of its own (run or loaded).
    bool m_HoldsCalibration = false;
};
