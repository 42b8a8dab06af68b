// The chip API of the GL843: the GL_ functions the chip operation set forwards to, and the
// state they share. They work on the one chip object ScanObj through the driver core. A
// failed chip access sets Uapi_Ret to 0, and most functions do nothing while it is 0; only
// finding or binding the scanner sets it back to 1.
#pragma once

#include "devicemodule/chip/UniScanParam.h"
#include "platform/core/MacTypes.h"

#include <cstddef>
#include <cstdint>

// The chip property record GL_GetAsicProperty fills (28 bytes).
#pragma pack(push, 1)
struct SAsicProperty {
    char name[10];  // "VozEdiz"
    UInt16 vendorId;
    UInt16 productId;
    UInt8 connection;  // 1 USB 1.1, 2 USB 2.0
    UInt8 constant;    // 137
    UInt32 constants[2];  // 149796 each
    UInt32 capabilities;  // 0xFFE00000
};
#pragma pack(pop)
static_assert(sizeof(SAsicProperty) == 28);
static_assert(offsetof(SAsicProperty, vendorId) == 10);
static_assert(offsetof(SAsicProperty, productId) == 12);
static_assert(offsetof(SAsicProperty, connection) == 14);
static_assert(offsetof(SAsicProperty, constant) == 15);
static_assert(offsetof(SAsicProperty, constants) == 16);
static_assert(offsetof(SAsicProperty, capabilities) == 24);

// The device property record GL_LogDeviceProperty takes (40 bytes): its first slot, pointer
// sized, holds the transport handle of the opened scanner.
constexpr int kDevicePropertyBytes = 40;
struct SDeviceProperty {
    uintptr_t handle;
    UInt8 rest[kDevicePropertyBytes - sizeof(uintptr_t)];
};
static_assert(sizeof(SDeviceProperty) == kDevicePropertyBytes);
static_assert(offsetof(SDeviceProperty, handle) == 0);

constexpr int kShadingPlanePixels = 28672;  // entries of each plane of a shading download
constexpr UInt32 kLineBufferBytes = 172800;  // room of one raw scan line
constexpr int kGammaTableBytes = 65536;

// State (all 0 at load).
extern SInt32 Uapi_Ret;
extern SInt32 Be_Init;
extern SInt32 inscan;
extern SInt32 ReadEX;
extern UInt8 gDeviceProperty[kDevicePropertyBytes];
extern SInt32 gLampStatus;
extern SInt32 gMotorPosition1, gMotorPosition2;
extern SInt32 BackHome;
extern SInt32 DoWRPack;  // 1: several registers go out as one pack
extern SInt32 beIrScan;
extern sUniScanParam gScanParam;
extern SInt32 gRestScanLines;
extern SInt32 beGoHome;
extern SInt32 g_TrueGray;
extern SInt32 g_LinePixel;
extern double scan_Y_scale;

// Finding, binding and status.
int GL_CheckScannerLinked(char* name);
int GL_LogDeviceProperty(unsigned char* size, void* property);
void GL_CloseScannerLinked();
void GL_GetAsicProperty(unsigned char* size, void* record);
int GL_GetReturnStatus();
int GL_GetDeviceStatus(unsigned char selector);
int GL_GetButtonStatus();
int GL_GetMotorStatus();
int GL_GetCoverStatus();
int GL_GetHomeSensorStatus();
int GL_GetLampStatus(unsigned char lamp);
int GL_GetWatchDogStatus();

// Lamps, power and front end.
void GL_SetLampTimeout(UInt16 timeout);
int GL_SetLampLuminanceEx(UInt16 on);
int GL_SetLampLuminance(UInt8);
int writePWMDur(int on, UInt16 duration);
void separateWord(UInt16 value, UInt8* high, UInt8* low);
void GL_SwitchLampPower(UInt8 lamp, UInt8 on);
void GL_SwitchCCDPower(UInt8 on);
void GL_SetAspOffset(short* offsets);
void GL_SetAspGainCode(UInt8* gains);
void GL_SetAspClamping(UInt8*);
void GL_SwitchAsicPower(UInt8);
void GL_SwitchBulbPower(UInt8, UInt8);

// Motor runs and go-home. Distances in 1/3200 inch; period in milliseconds a step, its sign
// with that of the distance giving the direction.
void GL_AutoRunMotor(double period, int distance);
void GL_StartAutoGoHome(double period);
void AutoRunMotor(double period, int distance);
void AutoRunMotorEx(double period, int distance);
void AutoRunMotorEx2(double period, int distance);
unsigned GL_GetMotorPosition();
void GL_SwitchMotorPower(UInt8 on);
void GL_SwitchMotorPhase(UInt8 on);
int GL_SetMotorPhase(int carriage, int adapter);
int GL_SelectHomeSensor(UInt16 sensor);
void GL_SwitchHomeSensor(UInt8);
void GL_SetMotorSelfTest(UInt8 mode, UInt8 current, UInt8 stepUnit, UInt32 feedSteps);
void GL_SetSlopeData(int selector, int curve, int vref, int unit, int steps);
void GL_SetSlowMoveSlopeData(int direction, int curve, int vref, int unit, int steps, double pps);

// Scan data path.
void GL_SetScanParameter(unsigned char* size, void* block);
void GL_DownLoadShadingData(UInt8 pass, UInt16 pixels, void* data);
void GL_DownLoadGammaTable(void* tables);
int GL_ReadScanData(UInt16 lines, void* buffer, int);
int GL_ReadScanData_Orn(UInt16 lines, void* buffer, int);
int GL_CancelScan();
int CancelScan(int freeLineRing);
int GL_GetLookUpDummyLine(UInt16 resolution, UInt16 kind, int usb20, UInt8* out);

// Bring-up.
void GL_InitiateAsic();
void GL_ClearOffAsic();
