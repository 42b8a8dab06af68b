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
    // Waits for the homing functions (the known model) and the motor to be still, together no
    // longer than the motion now running may take (MotionWaitMs).
    int WaitMotorStop();

    // How long the motion now running takes by its own tables, so that every wait for the motor
    // is bounded by the motion itself: a motor still running well past that time has stalled.
    // A run of `microsteps` on the fast table (up, on at its last period, down again); with
    // `creep`, a homing, which then creeps on at table 1's speed for up to an inch.
    void NoteRun(double microsteps, bool creep);
    // A scan started: its feed of `feedMicrosteps` (on the fast table with `fastFeed`, else on
    // table 1), then table 1's run-up and the first lines, which take `firstLinesMs`.
    void NoteScanStart(double feedMicrosteps, bool fastFeed, double firstLinesMs);
    // A scan's lines, or the motor's self test: they last as long as they last (the 60 s bound).
    void NoteUntimedMotion();
    // A scan stopped: table 3's slow-down and the return home across `bedMicrosteps` at most.
    void NoteScanEnd(double bedMicrosteps);
    // What a wait for the motor may still take: three times the motion's time and two seconds,
    // less what has passed since it began (0 once that is over); 60 s while nothing bounds it.
    UInt32 MotionWaitMs() const;
    bool MotionOverdue() const { return MotionWaitMs() == 0; }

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
    void NoteMotion(double ms);
    // Each slope table's time through its entries and its last entry's time, in milliseconds.
    double m_TableMs[5] = {};
    double m_TableLastMs[5] = {};
    UInt32 m_MotionStart = 0;
    double m_MotionMs = -1;  // below 0: nothing bounds the motion now running
    int WriteUsbRegisterBytes(UInt8 reg, const UInt8* bytes, UInt8 count);
    int ReadUsbRegister(UInt8 reg, UInt8* value);
};
