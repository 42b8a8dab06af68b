// Bringing the chip into its working state after binding, with both motors returned home,
// and taking it down again.
#include "devicemodule/chip/ChipApi.h"

#include "devicemodule/chip/ChipClock.h"
#include "devicemodule/chip/DriverCore.h"
#include "devicemodule/chip/ScanCtrl.h"

#include <cstring>

namespace {

constexpr double kGoHomeWaitMs = 60000;

// Polls answer() until it gives want; false once 60 s passed or the chip API failed.
template <class Answer>
bool WaitFor(Answer answer, int want)
{
    const UInt32 start = ChipTicks();
    for (;;) {
        const int value = answer();
        if (!Uapi_Ret)
            return false;
        if (value == want)
            return true;
        if (ChipElapsedMs(start) >= kGoHomeWaitMs)
            return false;
        ChipPause();
    }
}

// Returns one motor home on the fast-backward record set for the run, the record restored.
bool ReturnHome(int carriage, int adapter)
{
    GL_SetMotorPhase(carriage, adapter);
    int curve = 0, steps = 0;
    GetSlopeData(-1, &curve, &steps);
    SetSlopeData(-1, 4, 1, 2, 500);
    GL_AutoRunMotor(1.0, -160000);
    const bool stopped = WaitFor(GL_GetMotorStatus, 0);
    SetSlopeData(-1, curve, 1, 1, steps);
    if (!stopped)
        Uapi_Ret = 0;
    return stopped;
}

// Selects the motor's home sensor (0 carriage, 1 adapter) and returns it home when it is not
// there; false when the chip API failed.
bool HomeMotor(UInt16 sensor)
{
    GL_SelectHomeSensor(sensor);
    if (!Uapi_Ret)
        return false;
    if (GL_GetHomeSensorStatus() == 0 && !ReturnHome(sensor == 0, sensor == 1))
        return false;
    return Uapi_Ret != 0;
}

bool Write(ScanCtrl& c, UInt8 reg, UInt8 value)
{
    if (c.WriteRegister(reg, value))
        return true;
    Uapi_Ret = 0;
    return false;
}

bool Step(int ok)
{
    if (!ok)
        Uapi_Ret = 0;
    return ok != 0;
}

}  // namespace

void GL_InitiateAsic()
{
    ScanCtrl& c = ScanObj;
    if (!Uapi_Ret || Be_Init)
        return;
    Be_Init = 1;

    UInt8 r06 = 0;
    c.ReadRegister(0x06, &r06);
    if (!(r06 & 0x10) && !Write(c, 0x06, UInt8(r06 | 0x10)))
        return;

    if (c.m_bKnownModel) {
        UInt8 homing = 0, status = 0;
        if (!Step(c.CheckTwoMotorGoHomeStatus(&homing)) || !Step(c.ReadRegister(UsbScan::kRegStatus, &status)))
            return;
        if (!(homing & 0x10) && !(status & 0x01)) {
            if (!Step(c.StopTwoMotorGoHome()))
                return;
        } else if ((homing & 0x01) && !WaitFor(GL_GetHomeSensorStatus, 1)) {
            // A go-home left running by an earlier use never reached home.
            Uapi_Ret = 0;
            return;
        }
    }

    inscan = 0;
    if (!Step(c.WaitMotorStop()) || !Step(GInitializeDriver()) || !Step(GInitializeScanner()) ||
        !Step(c.SetTable2Steps(UInt8(GetRes_Unit(0)))) || !Step(GetConnectionType(&c.m_ConnectionType)) ||
        !Step(c.SetDefaultShadding()) || !Step(c.SetDefaultGamma()) || !Step(c.EnableAverage(0)) ||
        !Step(c.SetASICWatchTime(300)) || !Step(c.EnableASICWatchDog(0)))
        return;
    std::memset(c.m_DarkR, 0, sizeof c.m_DarkR);
    std::memset(c.m_DarkG, 0, sizeof c.m_DarkG);
    std::memset(c.m_DarkB, 0, sizeof c.m_DarkB);
    if (!Write(c, 0x01, 0x00) || !Write(c, 0x0B, 0x61) || !Write(c, 0xA2, 0x0F) || !Write(c, 0x0B, 0x6A) ||
        !Write(c, 0x06, 0x10))
        return;
    c.m_BackStepCode = c.m_RegShadow[0x22].value;

    c.m_bStatusGpio8 = UInt32(GL_GetDeviceStatus(1));
    if (!Uapi_Ret || !Step(ReadGPIO19(&c.m_Gpio19Level)))
        return;

    // With the film adapter attached its motor goes home first, then the carriage.
    if ((!c.m_bStatusGpio8 && !HomeMotor(1)) || !HomeMotor(0))
        return;
    GL_SetMotorPhase(0, 0);
    GL_SetMotorPhase(1, 1);
}

void GL_ClearOffAsic()
{
    if (!Be_Init)
        return;
    Be_Init = 0;
    GTerminateDriver();
}
