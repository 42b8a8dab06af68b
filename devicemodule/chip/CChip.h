// The chip operation set: everything a scan procedure may ask of the scanner controller, as one
// abstract class. Callers are built against the order of the virtual slots; keep it.
#pragma once

#include "platform/core/MacTypes.h"

class CChip {
public:
    CChip() = default;
    virtual ~CChip() = default;
    CChip(const CChip&) = delete;
    CChip& operator=(const CChip&) = delete;

    virtual int CheckScannerLinked(char* deviceName) = 0;
    virtual void SetHandle(char** handle) = 0;
    virtual char** GetHandle() = 0;
    virtual void CloseScannerLinked() = 0;
    virtual void InitiateAsic() = 0;
    virtual void ClearOffAsic() = 0;
    virtual void GetAsicProperty(unsigned char* size, void* record) = 0;
    virtual void LogDeviceProperty(unsigned char* size, void* record) = 0;
    virtual unsigned char GetDeviceStatus(unsigned char selector) = 0;
    virtual unsigned short GetButtonStatus() = 0;
    virtual int GetMotorStatus() = 0;
    virtual int GetCoverStatus() = 0;
    virtual int GetHomeSensorStatus() = 0;
    virtual int GetLampStatus(unsigned char lamp) = 0;
    virtual void SetLampTimeout(unsigned short timeout) = 0;
    virtual void SetLampLuminance(unsigned char level) = 0;
    virtual void SetAspClamping(unsigned char* clamping) = 0;
    virtual void SetAspOffset(short* offsets) = 0;
    virtual void SetAspGainCode(unsigned char* gains) = 0;
    virtual void SwitchAsicPower(unsigned char on) = 0;
    virtual void SwitchBulbPower(unsigned char bulb, unsigned char on) = 0;
    virtual void SwitchLampPower(unsigned char lamp, unsigned char on) = 0;
    virtual void SwitchMotorPower(unsigned char on) = 0;
    virtual void SwitchHomeSensor(unsigned char on) = 0;
    // period: milliseconds a step; 0.0 ends a return home.
    virtual void StartAutoGoHome(double period) = 0;
    // distance in 1/3200 inch, negative toward home; waits for the motor, at most 10 s.
    virtual void AutoRunMotor(double period, int distance) = 0;
    virtual void ReadDataCache(unsigned char* out) = 0;
    virtual void SaveDataCache(unsigned char* in) = 0;
    virtual void ReadNvram(unsigned char, unsigned char, void*) = 0;
    virtual void WriteNvram(unsigned char, unsigned char, void*) = 0;
    // pass 0 dark, else white; planes: three of 28672 16-bit values.
    virtual void DownLoadShadingData(unsigned char pass, unsigned short pixels, void* planes) = 0;
    // Three consecutive 65536-byte tables, red, green, blue.
    virtual void DownLoadGammaTable(void* tables) = 0;
    // size: holds 84 on entry and on return; param: an sUniScanParam.
    virtual void SendScanParameter(unsigned char* size, void* param) = 0;
    virtual unsigned char ReadScanData(unsigned short lines, void* buffer, int) = 0;
    virtual void CancelScan() = 0;
    virtual void SetSlopeData(int selector, int curve, int vref, int unit, int steps) = 0;
    virtual void SwitchMotorPhase(unsigned char on) = 0;
    virtual void SwitchCCDPower(unsigned char on) = 0;
    virtual void SetMotorSelfTest(unsigned char mode, unsigned char current, unsigned char stepUnit,
                                  UInt32 feedSteps) = 0;
    virtual int GetReturnStatus() = 0;
    virtual int CheckHomeSensorState() = 0;
    virtual unsigned short GetMotorPosition() = 0;
    virtual int WaitForMotorStill(int seconds) = 0;
    virtual int SelectHomeSensor(unsigned short sensor) = 0;
    virtual int SetMotorPhase(int carriage, int adapter) = 0;
    virtual void SetLampLuminanceEx(unsigned short on) = 0;
    virtual int SetDefaultGainOffset() = 0;
    virtual int CalculateDummyLine(unsigned short resolution, unsigned short kind, int usb20,
                                   unsigned char* count) = 0;
    virtual int ReadDRam(unsigned short address, UInt32 length, unsigned char* out) = 0;
    virtual int WriteDRam(unsigned short address, UInt32 length, unsigned char* data) = 0;
    virtual int ReadRegister(unsigned char reg, unsigned char* value) = 0;
    virtual int WriteRegister(unsigned char reg, unsigned char value) = 0;
    virtual int SetSlowMoveSlopeData(int direction, int curve, int vref, int unit, int steps,
                                     double pps) = 0;
    virtual int GetAPIReturn() = 0;
    virtual int GetWatchDogStatus() = 0;
};
