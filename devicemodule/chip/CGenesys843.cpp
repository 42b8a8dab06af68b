#include "devicemodule/chip/CGenesys843.h"

#include "devicemodule/chip/ChipApi.h"
#include "devicemodule/chip/ChipClock.h"
#include "devicemodule/chip/ChipMemoryOps.h"
#include "devicemodule/chip/OSLayer.h"

#include "platform/core/IntlResources.h"
#include "platform/core/MacErrors.h"
#include "platform/core/PascalStrings.h"
#include "platform/files/Folders.h"
#include "platform/files/MacFiles.h"

#include <string>

UInt16 CGenesys843::button_state = 0;

namespace {

constexpr UInt32 kTicksPerSecond = 60;
constexpr int kDeviceStatusRetryMs = 300;

// Whole seconds since start on the monotonic chip clock.
UInt32 ElapsedSeconds(UInt32 start)
{
    return (ChipTicks() - start) / kTicksPerSecond;
}

// The file name in folder of the Preferences folder on the system disk, the folder made when
// missing; false when the folder cannot be found or made.
bool ScanStateFile(const char* folder, const char* name, FSSpec* file)
{
    SInt16 vRef = 0;
    SInt32 dirID = 0;
    if (FindFolder(kOnSystemDisk, kPreferencesFolderType, kCreateFolder, &vRef, &dirID) != noErr)
        return false;
    Str255 path;
    CopyCStringToPascal((std::string(":") + folder).c_str(), path);
    FSSpec folderSpec;
    OSErr err = FSMakeFSSpec(vRef, dirID, path, &folderSpec);
    if (err == fnfErr) {
        SInt32 created = 0;
        err = FSpDirCreate(&folderSpec, smSystemScript, &created);
    }
    if (err != noErr)
        return false;
    CopyCStringToPascal((std::string(":") + folder + ":" + name).c_str(), path);
    err = FSMakeFSSpec(vRef, dirID, path, file);
    return err == noErr || err == fnfErr;
}

}  // namespace

bool CGenesys843::Checked()
{
    if (GetReturnStatus())
        return true;
    m_bConnected = 0;
    return false;
}

int CGenesys843::CheckScannerLinked(char* deviceName)
{
    const int found = GL_CheckScannerLinked(deviceName);
    m_bConnected = found ? 1 : 0;
    return found;
}

void CGenesys843::CloseScannerLinked()
{
    GL_CloseScannerLinked();
}

void CGenesys843::InitiateAsic()
{
    GL_InitiateAsic();
    if (!GetReturnStatus())
        m_bConnected = 0;
}

void CGenesys843::ClearOffAsic()
{
    GL_ClearOffAsic();
}

void CGenesys843::GetAsicProperty(unsigned char* size, void* record)
{
    if (!m_bConnected)
        return;
    GL_GetAsicProperty(size, record);
    Checked();
}

void CGenesys843::LogDeviceProperty(unsigned char* size, void* record)
{
    if (!m_bConnected)
        return;
    GL_LogDeviceProperty(size, record);
    Checked();
}

unsigned char CGenesys843::GetDeviceStatus(unsigned char selector)
{
    if (!m_bConnected)
        return 1;
    int answer = GL_GetDeviceStatus(selector);
    if (!Checked())
        return 1;
    if (UInt8(answer) == 1) {
        // The adapter may still be settling: ask once more after a pause.
        delay_mini_second(kDeviceStatusRetryMs);
        answer = GL_GetDeviceStatus(selector);
        if (!Checked())
            return 1;
    }
    return UInt8(answer);
}

unsigned short CGenesys843::GetButtonStatus()
{
    if (!m_bConnected)
        return 0;
    const UInt16 bits = UInt16(GL_GetButtonStatus());
    if (!Checked() || bits == button_state)
        return 0;
    button_state = bits;
    return bits;
}

int CGenesys843::GetMotorStatus()
{
    if (!m_bConnected)
        return 0;
    const int running = GL_GetMotorStatus();
    return Checked() ? running : 0;
}

int CGenesys843::GetCoverStatus()
{
    if (!m_bConnected)
        return 0;
    GL_GetCoverStatus();
    Checked();
    return 0;
}

int CGenesys843::GetHomeSensorStatus()
{
    if (!m_bConnected)
        return 1;
    const int home = GL_GetHomeSensorStatus();
    return Checked() ? home : 1;
}

int CGenesys843::GetLampStatus(unsigned char lamp)
{
    if (!m_bConnected)
        return 0;
    const int on = GL_GetLampStatus(lamp);
    return Checked() ? on : 0;
}

void CGenesys843::SetLampTimeout(unsigned short timeout)
{
    if (!m_bConnected)
        return;
    GL_SetLampTimeout(timeout);
    Checked();
}

void CGenesys843::SetLampLuminance(unsigned char level)
{
    if (!m_bConnected)
        return;
    GL_SetLampLuminance(level);
    Checked();
}

void CGenesys843::SetAspClamping(unsigned char* clamping)
{
    if (!m_bConnected)
        return;
    GL_SetAspClamping(clamping);
    Checked();
}

void CGenesys843::SetAspOffset(short* offsets)
{
    if (!m_bConnected)
        return;
    GL_SetAspOffset(offsets);
    Checked();
}

void CGenesys843::SetAspGainCode(unsigned char* gains)
{
    if (!m_bConnected)
        return;
    GL_SetAspGainCode(gains);
    Checked();
}

void CGenesys843::SwitchAsicPower(unsigned char on)
{
    if (!m_bConnected)
        return;
    GL_SwitchAsicPower(on);
    Checked();
}

void CGenesys843::SwitchBulbPower(unsigned char bulb, unsigned char on)
{
    if (!m_bConnected)
        return;
    GL_SwitchBulbPower(bulb, on);
    Checked();
}

void CGenesys843::SwitchLampPower(unsigned char lamp, unsigned char on)
{
    if (!m_bConnected)
        return;
    GL_SwitchLampPower(lamp, on);
    Checked();
}

void CGenesys843::SwitchMotorPower(unsigned char on)
{
    if (!m_bConnected)
        return;
    GL_SwitchMotorPower(on);
    Checked();
}

void CGenesys843::SwitchHomeSensor(unsigned char on)
{
    if (!m_bConnected)
        return;
    GL_SwitchHomeSensor(on);
    Checked();
}

void CGenesys843::StartAutoGoHome(double period)
{
    m_bGoHomePending = period != 0.0 ? 1 : 0;
    if (!m_bConnected)
        return;
    GL_StartAutoGoHome(period);
    Checked();
}

void CGenesys843::AutoRunMotor(double period, int distance)
{
    if (m_bConnected) {
        GL_AutoRunMotor(period, distance);
        Checked();
    }
    WaitForMotorStill(kRunWaitSeconds);
    SwitchMotorPower(0);
}

void CGenesys843::ReadDataCache(unsigned char* out)
{
    if (!m_bConnected)
        return;
    GL_ReadDataCache(out);
    Checked();
}

void CGenesys843::SaveDataCache(unsigned char* in)
{
    if (!m_bConnected)
        return;
    GL_SaveDataCache(in);
    Checked();
}

void CGenesys843::ReadNvram(unsigned char a, unsigned char b, void* data)
{
    if (!m_bConnected)
        return;
    GL_ReadNvram(a, b, data);
    Checked();
}

void CGenesys843::WriteNvram(unsigned char a, unsigned char b, void* data)
{
    if (!m_bConnected)
        return;
    GL_WriteNvram(a, b, data);
    Checked();
}

void CGenesys843::DownLoadShadingData(unsigned char pass, unsigned short pixels, void* planes)
{
    if (!m_bConnected)
        return;
    GL_DownLoadShadingData(pass, pixels, planes);
    Checked();
}

void CGenesys843::DownLoadGammaTable(void* tables)
{
    if (!m_bConnected)
        return;
    GL_DownLoadGammaTable(tables);
    Checked();
}

void CGenesys843::SendScanParameter(unsigned char* size, void* param)
{
    if (!m_bConnected)
        return;
    GL_SetScanParameter(size, param);
    Checked();
}

unsigned char CGenesys843::ReadScanData(unsigned short lines, void* buffer, int flag)
{
    if (!m_bConnected)
        return 0;
    const int read = GL_ReadScanData(lines, buffer, flag);
    return Checked() ? UInt8(read) : 0;
}

void CGenesys843::CancelScan()
{
    if (!m_bConnected)
        return;
    GL_CancelScan();
    Checked();
}

void CGenesys843::SetSlopeData(int selector, int curve, int vref, int unit, int steps)
{
    if (!m_bConnected)
        return;
    GL_SetSlopeData(selector, curve, vref, unit, steps);
    Checked();
}

void CGenesys843::SwitchMotorPhase(unsigned char on)
{
    if (!m_bConnected)
        return;
    GL_SwitchMotorPhase(on);
    Checked();
}

void CGenesys843::SwitchCCDPower(unsigned char on)
{
    if (!m_bConnected)
        return;
    if (on) {
        m_bCCDOff = 0;
        GL_SwitchCCDPower(on);
        Checked();
        return;
    }
    // One switch-off reaches the chip until a switch-on comes between.
    if (!m_bCCDOff) {
        GL_SwitchCCDPower(0);
        Checked();
    }
    m_bCCDOff = 1;
}

void CGenesys843::SetMotorSelfTest(unsigned char mode, unsigned char current, unsigned char stepUnit,
                                   UInt32 feedSteps)
{
    if (!m_bConnected)
        return;
    GL_SetMotorSelfTest(mode, current, stepUnit, feedSteps);
    Checked();
}

int CGenesys843::GetReturnStatus()
{
    return GL_GetReturnStatus();
}

int CGenesys843::CheckHomeSensorState()
{
    if (m_bGoHomePending != 1)
        return 1;
    const UInt32 start = ChipTicks();
    while (GetHomeSensorStatus() != 1)
        if (ElapsedSeconds(start) > UInt32(kHomeWaitSeconds))
            return 0;
    StartAutoGoHome(0.0);
    return 1;
}

unsigned short CGenesys843::GetMotorPosition()
{
    WaitForMotorStill(kPositionWaitSeconds);
    if (!m_bConnected)
        return 0;
    const unsigned position = GL_GetMotorPosition() & 0xFFFF;
    return Checked() ? UInt16(position) : 0;
}

int CGenesys843::WaitForMotorStill(int seconds)
{
    const UInt32 start = ChipTicks();
    for (;;) {
        if (GetMotorStatus() == 0)
            return 1;
        if (SInt64(ElapsedSeconds(start)) > seconds)
            return 0;
    }
}

int CGenesys843::SelectHomeSensor(unsigned short sensor)
{
    if (!m_bConnected)
        return 0;
    GL_SelectHomeSensor(sensor);
    return Checked() ? 1 : 0;
}

int CGenesys843::SetMotorPhase(int carriage, int adapter)
{
    if (!m_bConnected)
        return 0;
    GL_SetMotorPhase(carriage, adapter);
    return Checked() ? 1 : 0;
}

void CGenesys843::SetLampLuminanceEx(unsigned short on)
{
    if (!m_bConnected)
        return;
    GL_SetLampLuminanceEx(on);
    Checked();
}

int CGenesys843::SetDefaultGainOffset()
{
    short offsets[3] = {128, 128, 128};
    unsigned char gains[3] = {75, 75, 75};
    SetAspOffset(offsets);
    SetAspGainCode(gains);
    return m_bConnected;
}

int CGenesys843::CalculateDummyLine(unsigned short resolution, unsigned short kind, int usb20,
                                    unsigned char* count)
{
    if (!m_bConnected)
        return 0;
    const int found = GL_GetLookUpDummyLine(resolution, kind, usb20, count);
    return Checked() ? found : 0;
}

int CGenesys843::ReadDRam(unsigned short address, UInt32 length, unsigned char* out)
{
    if (!m_bConnected)
        return 0;
    const int read = GL_ReadDRam(address, length, out);
    return Checked() ? read : 0;
}

int CGenesys843::WriteDRam(unsigned short address, UInt32 length, unsigned char* data)
{
    if (!m_bConnected)
        return 0;
    const int written = GL_WriteDRam(address, length, data);
    return Checked() ? written : 0;
}

int CGenesys843::ReadRegister(unsigned char reg, unsigned char* value)
{
    if (!m_bConnected)
        return 0;
    const int read = GL_ReadRegister(reg, value);
    return Checked() ? read : 0;
}

int CGenesys843::WriteRegister(unsigned char reg, unsigned char value)
{
    if (!m_bConnected)
        return 0;
    const int written = GL_WriteRegister(reg, value);
    return Checked() ? written : 0;
}

int CGenesys843::SetSlowMoveSlopeData(int direction, int curve, int vref, int unit, int steps, double pps)
{
    GL_SetSlowMoveSlopeData(direction, curve, vref, unit, steps, pps);
    return GetReturnStatus() != 0 ? 1 : 0;
}

int CGenesys843::GetAPIReturn()
{
    FSSpec file;
    if (ScanStateFile(kScanStateFolder, kScanStateFile, &file) && !m_bConnected)
        FSpDelete(&file);
    return m_bConnected;
}

int CGenesys843::GetWatchDogStatus()
{
    if (!m_bConnected)
        return 0;
    const int lost = GL_GetWatchDogStatus();
    return Checked() ? lost : 0;
}
