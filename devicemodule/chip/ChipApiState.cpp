// The chip API's shared state, finding and binding the scanner, and the status questions.
#include "devicemodule/chip/ChipApi.h"

#include "devicemodule/chip/DriverCore.h"
#include "devicemodule/chip/ScanCtrl.h"

#include <cstring>

// The sticky state of the whole API. It starts at 0, failing operations clear it, and
// GL_CheckScannerLinked or GL_LogDeviceProperty sets it to 1; while it is 0 the status questions
// below do not ask the device.
SInt32 Uapi_Ret;
SInt32 Be_Init;
SInt32 inscan;
// While 1, GL_GetHomeSensorStatus reads through ReadRegisterEx; it falls back to 0 once home is
// seen.
SInt32 ReadEX;
UInt8 gDeviceProperty[kDevicePropertyBytes];
SInt32 gLampStatus;
// One position for each motor, moved on by CancelScan and set to 0 when that motor is found at
// home.
SInt32 gMotorPosition1, gMotorPosition2;
SInt32 BackHome;
SInt32 DoWRPack = 1;
SInt32 beIrScan;
sUniScanParam gScanParam;
SInt32 gRestScanLines;
SInt32 beGoHome;
SInt32 g_TrueGray;
SInt32 g_LinePixel;
double scan_Y_scale;

namespace {

// The motor whose home sensor is selected is at home.
void ZeroSelectedPosition()
{
    if (ScanObj.m_HomeSensor)
        gMotorPosition1 = 0;
    else
        gMotorPosition2 = 0;
}

// The homing functions of the known model: 1 while one runs, 0 when none, -1 on a failed read.
int HomingRunning()
{
    ScanCtrl& c = ScanObj;
    // For other models the callers go on to the status register instead.
    if (!c.m_bKnownModel)
        return 0;
    UInt8 one = 0, two = 0;
    if (!c.CheckOneMotorGoHomeStatus(&one))
        return -1;
    // The second homing function is asked about only when the first is idle; otherwise two stays 0
    // and the first answer decides.
    if (!(one & 0x01) && !c.CheckTwoMotorGoHomeStatus(&two))
        return -1;
    if (!((one | two) & 0x01))
        return 0;
    // A return home that outlasts its own time has stalled.
    return c.MotionOverdue() ? -1 : 1;
}

}  // namespace

// A failed search leaves Uapi_Ret as it was; only a scanner that was found sets it.
int GL_CheckScannerLinked(char* name)
{
    if (!GFindScannerEx(name))
        return 0;
    Uapi_Ret = 1;
    return 1;
}

// With a null property the block logged earlier is bound again. Uapi_Ret becomes 1 whatever the
// binding returned.
int GL_LogDeviceProperty(unsigned char* size, void* property)
{
    if (size)
        *size = kDevicePropertyBytes;
    if (property)
        std::memcpy(gDeviceProperty, property, sizeof gDeviceProperty);
    uintptr_t handle = 0;
    // The block begins with the device handle as a plain pointer value, copied out bytewise
    // because the byte array need not be aligned for it.
    std::memcpy(&handle, gDeviceProperty, sizeof handle);
    ScanObj.BindDevice(reinterpret_cast<char**>(handle));
    const int bound = GInit_BindDevice();
    Uapi_Ret = 1;
    return bound;
}

void GL_CloseScannerLinked()
{
    ScanObj.CloseDevice();
}

// The record is built in a zeroed local and copied out at the end, so the caller's memory needs no
// alignment and fields not set here read as 0.
void GL_GetAsicProperty(unsigned char* size, void* record)
{
    if (!Uapi_Ret || !record)
        return;
    if (size)
        *size = sizeof(SAsicProperty);
    SAsicProperty p{};
    std::memcpy(p.name, "VozEdiz", 7);
    // IDs that cannot be read are both reported as 1, without failing the API.
    if (!ScanObj.GetDeviceID(&p.vendorId, &p.productId))
        p.vendorId = p.productId = 1;
    UInt8 kind = 0;
    GetConnectionType(&kind);
    ScanObj.m_ConnectionType = kind;
    p.connection = kind == 1 ? 1 : 2;
    p.constant = 137;
    p.constants[0] = p.constants[1] = 149796;
    p.capabilities = 0xFFE00000;
    std::memcpy(record, &p, sizeof p);
}

int GL_GetReturnStatus()
{
    return Uapi_Ret != 0 ? 1 : 0;
}

int GL_GetDeviceStatus(unsigned char selector)
{
    ScanCtrl& c = ScanObj;
    if (!Uapi_Ret || selector != 1)
        return 0;
    UInt8 gpio = 0;
    // Bit 7 of register 0x6F is cleared, from the shadow, before bit 7 of 0x6D is read as the
    // answer.
    if (!c.WriteRegister(0x6F, UInt8(c.m_RegShadow[0x6F].value & ~0x80)) || !c.ReadRegister(0x6D, &gpio)) {
        Uapi_Ret = 0;
        return 0;
    }
    c.m_bStatusGpio8 = (gpio & 0x80) ? 1 : 0;
    return int(c.m_bStatusGpio8);
}

// A set bit in the result is a pressed button: a raw low nibble of 0x0D gives 0x02. A failed read
// also gives 0, so Uapi_Ret tells it from no button.
int GL_GetButtonStatus()
{
    if (!Uapi_Ret)
        return 0;
    UInt8 gpio = 0;
    if (!ScanObj.ReadRegisterEx(0x6D, &gpio)) {
        Uapi_Ret = 0;
        return 0;
    }
    // The button inputs are active low.
    return (gpio & 0x0F) ^ 0x0F;
}

// Returns 1 while a motor moves. It returns 0 both at rest and on failure, so a caller that waits
// for 0 must check the return status afterwards.
int GL_GetMotorStatus()
{
    if (!Uapi_Ret)
        return 0;
    const int homing = HomingRunning();
    if (homing != 0) {
        if (homing < 0)
            Uapi_Ret = 0;
        return homing > 0 ? 1 : 0;
    }
    UInt8 status = 0;
    if (!ScanObj.ReadRegister(UsbScan::kRegStatus, &status)) {
        Uapi_Ret = 0;
        return 0;
    }
    if (status & 0x01) {
        // A motor that runs on past its motion's own time has stalled.
        if (ScanObj.MotionOverdue()) {
            Uapi_Ret = 0;
            return 0;
        }
        return 1;
    }
    // Reached only at rest, so a position is zeroed only for a motor that stands on its home
    // sensor.
    if (status & 0x08)
        ZeroSelectedPosition();
    return 0;
}

int GL_GetCoverStatus()
{
    return 0;
}

// Failures answer 1, the same as being at home, so a loop waiting for home ends; Uapi_Ret tells
// the two apart.
int GL_GetHomeSensorStatus()
{
    if (!Uapi_Ret)
        return 1;
    const int homing = HomingRunning();
    if (homing != 0) {
        if (homing < 0)
            Uapi_Ret = 0;
        return homing > 0 ? 0 : 1;
    }
    UInt8 status = 0;
    const int read = ReadEX == 1 ? ScanObj.ReadRegisterEx(UsbScan::kRegStatus, &status)
                                 : ScanObj.ReadRegister(UsbScan::kRegStatus, &status);
    if (!read) {
        Uapi_Ret = 0;
        return 1;
    }
    if ((status & 0x01) && ScanObj.MotionOverdue()) {
        Uapi_Ret = 0;  // still on its way past the motion's own time: stalled
        return 1;
    }
    // The sensor bit counts only once the motor has stopped: status 0x09 is still on its way, 0x08
    // is home.
    if ((status & 0x01) || !(status & 0x08))
        return 0;
    if (ReadEX == 1)
        ReadEX = 0;
    ZeroSelectedPosition();
    return 1;
}

int GL_GetLampStatus(unsigned char lamp)
{
    ScanCtrl& c = ScanObj;
    if (!Uapi_Ret)
        return 0;
    UInt8 r03 = 0;
    if (!c.ReadRegister(0x03, &r03)) {
        Uapi_Ret = 0;
        return 0;
    }
    const bool transparency = (r03 & 0x20) != 0;
    int status = 0;
    bool read = true;
    UInt8 value = 0;
    // Lamps 0 and 1 share one status bit, and bit 5 of register 0x03 says which of them it belongs
    // to. Asking for the other one gives 0 without a further read.
    if ((lamp == 0 && !transparency) || (lamp == 1 && transparency)) {
        read = c.ReadRegister(UsbScan::kRegStatus, &value);
        status = (value & 0x04) ? 1 : 0;
    } else if (lamp == 2) {
        read = c.ReadRegister(0xA6, &value);
        status = value & 0x01;
    }
    if (!read) {
        Uapi_Ret = 0;
        return 0;
    }
    gLampStatus = status;
    return status;
}

// Returns 1 when register contents were lost, whether found here or noted earlier in m_bRegsLost.
// The note is cleared as it is reported, so one loss is told once.
int GL_GetWatchDogStatus()
{
    ScanCtrl& c = ScanObj;
    if (!Uapi_Ret)
        return 0;
    UInt8 status = 0;
    if (!c.ReadRegister(UsbScan::kRegStatus, &status)) {
        Uapi_Ret = 0;
        return 0;
    }
    if (!(status & 0x80)) {
        // The chip lost its register contents: they go out again from the shadow.
        if (!c.ReWriteReg()) {
            Uapi_Ret = 0;
            return 0;
        }
        c.m_bRegsLost = 0;
        return 1;
    }
    if (c.m_bRegsLost) {
        c.m_bRegsLost = 0;
        return 1;
    }
    return 0;
}
