// The motor block of the chip object: slope tables in the motor memory with their step-count
// registers, feed, Z1/Z2, motor power, direction, home sensor, reference currents, the USB
// controller's homing, and the wait for the motors to stop.
#pragma once

#include "devicemodule/chip/UsbScan.h"

class IMotor : public virtual UsbScan {
public:
    static constexpr UInt32 kMotorWaitMs = 60000;
    static constexpr int kCurveTableLength = 252;

    virtual ~IMotor() = default;
    virtual int WriteFastSlopeTable(UInt16* table, int count, int withDecel);
    virtual int WriteScanSlopeTable(UInt16* table, int count, int useCurve, int full);
    virtual int SetSlopeTable(UInt16 addr, UInt16* table, int count, UInt32* out);
    virtual int SetZ1Z2Value();
    virtual int SetZ1Z2Sum(UInt16* table, int count);
    virtual int SetFeedSteps(UInt32 n) { return WriteTriRegister(0x3D, n & 0xFFFFF); }
    virtual int SetMotorDirect(int forward) { return WriteRegisterBit(0x02, 0x04, !forward); }
    virtual int SetMotorOnOff(int) { return WriteRegister(0x0F, 0xFF); }

    int SetMotorPowerBit(int on);
    int Set_Start_Stop(int value);
    int EnableFastMoveSlope(int on) { return WriteRegisterBit(0x02, 0x08, on); }
    int EnableAutoGoHome(int on) { return WriteRegisterBit(0x02, 0x20, on); }
    int EnableLongCurve(int on) { return WriteRegisterBit(0x02, 0x01, on); }
    int SetDummyLine(UInt8 n) { return WriteRegisterBits(0x1E, 0x0F, n); }
    int SetTable1Steps(UInt8 n);
    int SetTable2Steps(UInt8 n);
    int SwitchHomeSensor(UInt16 sel);
    int SetFauMotorPowerBit(int on);
    int SetFauMotorUnit(UInt8 n);
    int SetMotorVref(int a, int b, int c, int d);
    int StartOneMotorGoHome(UInt32 steps);
    int StopOneMotorGoHome();
    int CheckOneMotorGoHomeStatus(UInt8* status);
    int StartTwoMotorGoHome(UInt32 steps);
    int StopTwoMotorGoHome();
    int CheckTwoMotorGoHomeStatus(UInt8* status);
    // Waits for the homing functions (the known model) and the motor to be still, each up to
    // 60 s.
    int WaitMotorStop();

    // Step period in timer counts of a speed in steps a second, at step multiplier unit.
    UInt16 StepPeriod(double speed, int unit) const;

    SInt32 m_ScanStepUnit = 1;
    SInt32 m_FastStepUnit = 1;
    SInt32 m_FastCurveCount = 0;
    double* m_pFastCurve = nullptr;
    SInt32 m_ScanCurveCount = 0;
    double* m_pScanCurve = nullptr;
    double m_ScanTopSpeed = 0;
    SInt32 m_Table3Count = 0;
    SInt32 m_ScanCurveSteps = 0;
    double m_FastBaseSpeed = 0;
    double m_ScanLimitSpeed = 0;  // kept from the settings; nothing reads it
    SInt32 m_GoHomeSteps = 0;     // kept from the settings; nothing reads it
    bool m_bFauMotorPower = false;
    bool m_bMotorPower = false;
    SInt32 m_HomeSensor = 1;
    bool m_bFauMotorRun = false;
    bool m_bHoldPower = false;
    UInt32 m_SlopeSum = 0;
    UInt16 m_SlopeLast = 0;
    UInt8 m_BackStepCode = 0;
    bool m_bSwapVref = false;
    SInt32 m_GoHomeOffset = -50;
    SInt32 m_OneMotorVref = 3;
    SInt32 m_OneMotorUnit = 4;
    SInt32 m_OneMotorOffset = 30;
    SInt32 m_Gpio19Level = 0;

private:
    int WriteUsbRegisterBytes(UInt8 reg, const UInt8* bytes, UInt8 count);
    int ReadUsbRegister(UInt8 reg, UInt8* value);
};
