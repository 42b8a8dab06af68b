// Motor runs with position tracking, the four ways home, motor power, phase and home sensor.
#include "devicemodule/chip/ChipApi.h"

#include "devicemodule/chip/DriverCore.h"
#include "devicemodule/chip/OSLayer.h"
#include "devicemodule/chip/ScanCtrl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

namespace {

constexpr UInt32 kHomingStepLimit = 0xFFFFFF;
constexpr UInt32 kShortHomeExtraSteps = 160000;  // a short run home goes on until the sensor stops it

// Ends a run: the chip API failed, and an open register pack is dropped.
void Fail()
{
    Uapi_Ret = 0;
    ScanObj.m_bDeferred = 0;
}

// Several registers collected into one pack when DoWRPack is on.
bool OpenPack()
{
    ScanCtrl& c = ScanObj;
    c.m_bDeferred = UInt32(DoWRPack);
    if (c.m_bDeferred && !c.DumpRegister(0)) {
        Fail();
        return false;
    }
    return true;
}

bool SendPack()
{
    ScanCtrl& c = ScanObj;
    if (c.m_bDeferred && !c.DumpRegister(1)) {
        Fail();
        return false;
    }
    c.m_bDeferred = 0;
    return true;
}

// A step count from a computation that may come out negative or past 32 bits.
UInt32 ToCount(double steps)
{
    if (!(steps > 0))
        return 0;
    return steps >= 4294967295.0 ? 0xFFFFFFFFu : UInt32(steps);
}

UInt32 FeedSteps(UInt32 distance, UInt16 tableSteps)
{
    const ScanCtrl& c = ScanObj;
    const double gear = c.m_YGear ? 3200.0 / c.m_YGear : 2.0;
    return ToCount(distance / gear * c.m_FastStepUnit - 2.0 * tableSteps);
}

// Feed past a long run's table: the go-home offset corrects the end (not below 0).
UInt32 LongHomeFeed(UInt32 f)
{
    const SInt64 v = SInt64(f) - 16 + std::abs(ScanObj.m_GoHomeOffset);
    return v > 0 ? UInt32(v) : 0;
}

// One run: backward when the period or the distance is negative; n steps at period v.
struct Run {
    bool backward;
    UInt32 n;
    double v;
    double signedPeriod() const { return backward ? -v : v; }
};

// The start common to the runs: pack, clock and lamp period. false when it failed.
bool BeginRun(double period, int distance, Run& run)
{
    ScanCtrl& c = ScanObj;
    run = {period < 0 || distance < 0, UInt32(std::abs(distance)), std::fabs(period)};
    if (!Uapi_Ret || !OpenPack())
        return false;
    c.m_bFauMotorRun = false;
    if (!c.SetScannerClock(286, 48) || !c.SetPeriodTime(1)) {
        Fail();
        return false;
    }
    return true;
}

// The fast table of a run and its step count (0: not built): past the slow-move record's
// steps the long one (halved with a positive go-home offset when halve), else the short one.
UInt16 RunTable(const Run& run, bool longRun, int longCurve, bool halve, int shortDirection)
{
    UInt16 a = longRun ? SetFastTable(run.signedPeriod(), longCurve) : SetShortFastTable(shortDirection);
    if (a && longRun && halve && ScanObj.m_GoHomeOffset > 0)
        a = UInt16((a + 252) / 2);
    return a;
}

void AddToPoweredMotors(SInt32 delta)
{
    if (ScanObj.m_bMotorPower)
        gMotorPosition1 += delta;
    if (ScanObj.m_bFauMotorPower)
        gMotorPosition2 += delta;
}

// Returns the motor phase off after a return home that held it.
void ReleaseHoldPower(bool switchPhase)
{
    ScanCtrl& c = ScanObj;
    if (!c.m_bHoldPower)
        return;
    if (!switchPhase) {
        c.m_bHoldPower = false;
        return;
    }
    GL_SwitchMotorPhase(0);
    if (Uapi_Ret == 1)
        c.m_bHoldPower = false;
}

}  // namespace

void AutoRunMotor(double period, int distance)
{
    ScanCtrl& c = ScanObj;
    Run run;
    if (!BeginRun(period, distance, run))
        return;
    const bool longRun = run.n > UInt16((run.backward ? api_SD_B_Rec : api_SD_F_Rec).steps);
    const int L = longRun && BackHome && c.m_GoHomeOffset >= 1 ? 1 : 0;
    const UInt16 a = RunTable(run, longRun, L, BackHome != 0, run.backward ? 0 : 1);
    if (a == 0)
        return Fail();
    UInt32 f = FeedSteps(run.n, a);
    // A run home goes on past its distance until the sensor stops it: it is timed by the
    // distance, with a creep for what the position did not know.
    const UInt32 toHome = f;
    if (BackHome)
        f = longRun ? LongHomeFeed(f) : f + kShortHomeExtraSteps;
    if (!c.EnableLongCurve(L) || !c.SetFeedSteps(f) || !c.SetMotorDirect(run.backward ? 0 : 1) ||
        !c.EnableAutoGoHome(0) || !c.EnableFastMoveSlope(1))
        return Fail();
    if (!SendPack())
        return;
    if (!c.SetMotorOnOff(1))
        return Fail();
    // A run backwards ends at the home sensor: never longer than the whole travel.
    const double timed = BackHome ? toHome : run.backward ? std::min<double>(f, c.BedMicrosteps()) : f;
    c.NoteRun(timed, BackHome != 0);
    BackHome = 0;
}

void AutoRunMotorEx(double period, int distance)
{
    ScanCtrl& c = ScanObj;
    Run run;
    if (!BeginRun(period, distance, run))
        return;
    const bool longRun = run.n > UInt16(api_SD_B_Rec.steps);
    const UInt16 a = RunTable(run, longRun, c.m_GoHomeOffset > 0 ? 1 : 0, true, 0);
    if (a == 0)
        return Fail();
    UInt32 f = FeedSteps(run.n, a);
    if (!SetFastAfterFAUTable(run.signedPeriod(), 1) || !c.WriteTriRegister(0x63, 0))
        return Fail();
    f = longRun ? LongHomeFeed(f) : f + kShortHomeExtraSteps;
    if (!c.EnableLongCurve(0) || !c.SetFeedSteps(f) || !c.SetMotorDirect(0) || !c.EnableAutoGoHome(0) ||
        !c.StopTwoMotorGoHome() || !GL_SelectHomeSensor(1) || !GL_SetMotorPhase(1, 1) || !c.EnableScan(0) ||
        !c.EnableFastMoveSlope(1))
        return Fail();
    if (!SendPack())
        return;
    if (!c.StartTwoMotorGoHome(kHomingStepLimit))
        return Fail();
    c.NoteRun(f, true);
    BackHome = 0;
}

void AutoRunMotorEx2(double period, int distance)
{
    ScanCtrl& c = ScanObj;
    Run run;
    if (!BeginRun(period, distance, run))
        return;
    const UInt16 a = SetFastTable(run.signedPeriod(), 0);
    if (a == 0)
        return Fail();
    const UInt32 f = ToCount(double(FeedSteps(run.n, a)) - c.m_OneMotorOffset);

    // Slope table 1 from the go-home curve, padded to a multiple of 4 with its last entry.
    const int k = c.m_FastCurveCount;
    if (k <= 0 || !c.m_pFastCurve || c.m_OneMotorUnit <= 0)
        return Fail();
    std::unique_ptr<UInt16[]> table(new (std::nothrow) UInt16[size_t(k) + 4]());
    if (!table)
        return Fail();
    for (int i = 0; i < k; ++i)
        table[i] = c.StepPeriod(c.m_pFastCurve[i], c.m_OneMotorUnit);
    int length = k;
    for (int j = 0; j < 4; ++j) {
        if ((k + j) % 4 == 0) {
            length = k + j;
            break;
        }
        table[k + j] = table[k - 1];
    }
    UInt32 out = 0;
    if (!c.SetSlopeTable(c.m_SlopeAddr[0], table.get(), length, &out) ||
        !c.WriteRegister(0x21, UInt8(length / 4)) || !c.SetTable1Steps(UInt8(c.m_OneMotorUnit)) ||
        !c.SetMotorVref(-1, -1, c.m_OneMotorVref, c.m_OneMotorVref))
        return Fail();
    table.reset();
    if (!c.WriteTriRegister(0x63, 0) || !c.EnableLongCurve(0) || !c.SetFeedSteps(f) || !c.SetMotorDirect(0) ||
        !c.EnableAutoGoHome(0) || !c.StopOneMotorGoHome() || !c.EnableScan(0) || !c.EnableFastMoveSlope(1))
        return Fail();
    if (!SendPack())
        return;
    if (!c.StartOneMotorGoHome(kHomingStepLimit))
        return Fail();
    c.NoteRun(f, true);
    BackHome = 0;
}

void GL_AutoRunMotor(double period, int distance)
{
    ScanCtrl& c = ScanObj;
    if (!Uapi_Ret)
        return;
    if (!c.WaitMotorStop())
        return Fail();
    if (distance < 0 && period > 0) {
        UInt8 status = 0;
        if (!c.ReadRegister(UsbScan::kRegStatus, &status))
            return Fail();
        if (status & 0x08) {
            // Already home: nothing to run.
            if (c.m_bMotorPower)
                gMotorPosition1 = 0;
            if (c.m_bFauMotorPower)
                gMotorPosition2 = 0;
            return;
        }
    }
    BackHome = 0;
    if (period < 0 && distance < 0) {
        // Coded forward with the scan direction reversed; the positions stay as they are.
        if (!c.SetScanForward(0))
            return Fail();
        AutoRunMotor(-period, -distance);
        if (Uapi_Ret == 1 && (!c.WaitMotorStop() || !c.SetScanForward(1)))
            Fail();
        return;
    }
    AutoRunMotor(period, distance);
    const SInt32 d = std::abs(distance);
    AddToPoweredMotors(period < 0 || distance < 0 ? -d : d);
}

void GL_StartAutoGoHome(double period)
{
    ScanCtrl& c = ScanObj;
    if (!Uapi_Ret)
        return;
    if (period == 0.0) {
        if ((c.m_bFauMotorPower && !c.SetFauMotorPowerBit(0)) || (c.m_bMotorPower && !c.SetMotorPowerBit(0)))
            Fail();
        BackHome = 0;
        return;
    }
    UInt8 status = 0;
    if (!c.WaitMotorStop() || !c.ReadRegister(UsbScan::kRegStatus, &status))
        return Fail();
    if (status & 0x08)
        return;
    BackHome = 1;
    const double s = -std::fabs(period);
    if (!c.SetPeriodTime(1))
        return Fail();

    if (c.m_bFauMotorPower && c.m_bMotorPower && c.m_bKnownModel) {
        // The chip returns both motors home by itself.
        AutoRunMotorEx(s, gMotorPosition2);
        gMotorPosition1 = gMotorPosition2 = 0;
        ReleaseHoldPower(false);
    } else if (c.m_bFauMotorPower && c.m_bMotorPower) {
        // The adapter first, then the carriage on the after-adapter slope.
        if (!GL_SelectHomeSensor(1) || !GL_SetMotorPhase(1, 1))
            return Fail();
        AutoRunMotor(s, gMotorPosition2 + 100);
        if (!Uapi_Ret)
            return;
        gMotorPosition1 = gMotorPosition1 - gMotorPosition2 - 16;
        gMotorPosition2 = 0;
        if (!c.WaitMotorStop())
            return Fail();
        int curve1 = 0, steps1 = 0, curve2 = 0, steps2 = 0;
        GetSlopeData(-1, &curve1, &steps1);
        GetSlopeData(-2, &curve2, &steps2);
        SetSlopeData(-1, curve2, 1, 1, steps2);
        if (!GL_SelectHomeSensor(0) || !GL_SetMotorPhase(1, 0)) {
            SetSlopeData(-1, curve1, 1, 1, steps1);
            return Fail();
        }
        BackHome = 1;
        AutoRunMotor(s, gMotorPosition1 + 100);
        gMotorPosition1 = 0;
        SetSlopeData(-1, curve1, 1, 1, steps1);
        ReleaseHoldPower(true);
    } else {
        SInt32& p = c.m_bMotorPower ? gMotorPosition1 : gMotorPosition2;
        if (c.m_bKnownModel && p > api_SD_B_Rec.steps) {
            // The chip's one-motor return home.
            AutoRunMotorEx2(s, p);
            p = 0;
            ReleaseHoldPower(false);
        } else {
            AutoRunMotor(s, p);
            p = 0;
            ReleaseHoldPower(true);
        }
    }
}

unsigned GL_GetMotorPosition()
{
    return UInt32(gMotorPosition1) & 0xFFFF;
}

void GL_SwitchMotorPower(UInt8 on)
{
    ScanCtrl& c = ScanObj;
    if (!Uapi_Ret || on != 0)
        return;
    if ((c.m_bFauMotorPower && !c.SetFauMotorPowerBit(0)) || (c.m_bMotorPower && !c.SetMotorPowerBit(0)))
        Uapi_Ret = 0;
}

void GL_SwitchMotorPhase(UInt8 on)
{
    ScanCtrl& c = ScanObj;
    if (!Uapi_Ret || !OpenPack())
        return;
    if (!c.WriteRegisterBit(0x6B, 0x80, on == 1) || !c.EnableASICWatchDog(on == 1))
        return Fail();
    SendPack();
}

int GL_SetMotorPhase(int carriage, int adapter)
{
    ScanCtrl& c = ScanObj;
    return c.WaitMotorStop() && c.SetMotorPowerBit(carriage) && c.SetFauMotorPowerBit(adapter) ? 1 : 0;
}

int GL_SelectHomeSensor(UInt16 sensor)
{
    ScanCtrl& c = ScanObj;
    return c.WaitMotorStop() && c.SwitchHomeSensor(sensor) ? 1 : 0;
}

void GL_SwitchHomeSensor(UInt8) {}

void GL_SetMotorSelfTest(UInt8 mode, UInt8 current, UInt8 stepUnit, UInt32 feedSteps)
{
    ScanCtrl& c = ScanObj;
    if (!Uapi_Ret)
        return;
    if (!c.SetTable1Steps(stepUnit) || !c.SetTable2Steps(stepUnit) || !c.SetFeedSteps(feedSteps) ||
        !c.SetMotorVref(current, current, current, current) || !c.WriteRegister(0x06, 0x16)) {
        Uapi_Ret = 0;
        return;
    }
    c.NoteUntimedMotion();
    if (mode != 0)
        return;
    ReadEX = 1;
    delay_mini_second(100);
    if (!c.WriteRegister(0x06, 0x10))
        Uapi_Ret = 0;
}

void GL_SetSlopeData(int selector, int curve, int vref, int unit, int steps)
{
    SetSlopeData(selector, curve, vref, unit, steps);
}

void GL_SetSlowMoveSlopeData(int direction, int curve, int vref, int unit, int steps, double pps)
{
    SetSlowMoveSlopeData(direction, curve, vref, unit, steps, pps);
}
