// The GL843 implementation of the chip operation set. Each operation calls the chip API
// function of its name while the connected flag is set, then reads the chip API's return
// status; a failure clears the flag, and every guarded operation after it does nothing and
// answers its default, so a failing sequence is reported once, by GetAPIReturn.
#pragma once

#include "devicemodule/chip/CChip.h"

class CGenesys843 : public CChip {
public:
    // The scan-state file GetAPIReturn deletes once the connection was lost: in this folder of
    // the Preferences folder of the system disk.
    static constexpr const char* kScanStateFolder = "Sollary";
    static constexpr const char* kScanStateFile = "RHV5417S.dat";
    // Bounds of the waits for the motor, in seconds.
    static constexpr int kRunWaitSeconds = 10;
    static constexpr int kHomeWaitSeconds = 10;
    static constexpr int kPositionWaitSeconds = 15;

    CGenesys843() = default;
    ~CGenesys843() override = default;

    int CheckScannerLinked(char* deviceName) override;
    void SetHandle(char** handle) override { m_Handle = handle; }
    char** GetHandle() override { return m_Handle; }
    void CloseScannerLinked() override;
    void InitiateAsic() override;
    void ClearOffAsic() override;
    void GetAsicProperty(unsigned char* size, void* record) override;
    void LogDeviceProperty(unsigned char* size, void* record) override;
    unsigned char GetDeviceStatus(unsigned char selector) override;
    unsigned short GetButtonStatus() override;
    int GetMotorStatus() override;
    int GetCoverStatus() override;
    int GetHomeSensorStatus() override;
    int GetLampStatus(unsigned char lamp) override;
    void SetLampTimeout(unsigned short timeout) override;
    void SetLampLuminance(unsigned char level) override;
    void SetAspClamping(unsigned char* clamping) override;
    void SetAspOffset(short* offsets) override;
    void SetAspGainCode(unsigned char* gains) override;
    void SwitchAsicPower(unsigned char on) override;
    void SwitchBulbPower(unsigned char bulb, unsigned char on) override;
    void SwitchLampPower(unsigned char lamp, unsigned char on) override;
    void SwitchMotorPower(unsigned char on) override;
    void SwitchHomeSensor(unsigned char on) override;
    void StartAutoGoHome(double period) override;
    void AutoRunMotor(double period, int distance) override;
    void ReadDataCache(unsigned char* out) override;
    void SaveDataCache(unsigned char* in) override;
    void ReadNvram(unsigned char, unsigned char, void*) override;
    void WriteNvram(unsigned char, unsigned char, void*) override;
    void DownLoadShadingData(unsigned char pass, unsigned short pixels, void* planes) override;
    void DownLoadGammaTable(void* tables) override;
    void SendScanParameter(unsigned char* size, void* param) override;
    unsigned char ReadScanData(unsigned short lines, void* buffer, int) override;
    void CancelScan() override;
    void SetSlopeData(int selector, int curve, int vref, int unit, int steps) override;
    void SwitchMotorPhase(unsigned char on) override;
    void SwitchCCDPower(unsigned char on) override;
    void SetMotorSelfTest(unsigned char mode, unsigned char current, unsigned char stepUnit,
                          UInt32 feedSteps) override;
    int GetReturnStatus() override;
    int CheckHomeSensorState() override;
    unsigned short GetMotorPosition() override;
    int WaitForMotorStill(int seconds) override;
    int SelectHomeSensor(unsigned short sensor) override;
    int SetMotorPhase(int carriage, int adapter) override;
    void SetLampLuminanceEx(unsigned short on) override;
    int SetDefaultGainOffset() override;
    int CalculateDummyLine(unsigned short resolution, unsigned short kind, int usb20,
                           unsigned char* count) override;
    int ReadDRam(unsigned short address, UInt32 length, unsigned char* out) override;
    int WriteDRam(unsigned short address, UInt32 length, unsigned char* data) override;
    int ReadRegister(unsigned char reg, unsigned char* value) override;
    int WriteRegister(unsigned char reg, unsigned char value) override;
    int SetSlowMoveSlopeData(int direction, int curve, int vref, int unit, int steps,
                             double pps) override;
    int GetAPIReturn() override;
    int GetWatchDogStatus() override;

    // The button bits GetButtonStatus last reported.
    static UInt16 button_state;

    int Connected() const { return m_bConnected; }

private:
    // After a chip API call: clears the connected flag when the call failed; true while connected.
    bool Checked();
    // A guarded operation: nothing while not connected; else the call, then the return status.
    template <class Call>
    void Guarded(Call call);
    // The same with a result: fallback while not connected or when the call failed.
    template <class R, class Call>
    R Guarded(R fallback, Call call);

    char** m_Handle = nullptr;
    SInt32 m_bCCDOff = 0;
    SInt32 m_bGoHomePending = 0;
    SInt32 m_bConnected = 1;
};
