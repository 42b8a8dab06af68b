/*
 * Carries out the chip operations by passing them to the GL_ functions behind one connection flag,
 * m_bConnected. CheckScannerLinked sets the flag; the Guarded helpers skip a call while it is 0
 * and clear it when the chip reports a failure. After one failure the guarded operations therefore
 * do nothing, or answer a fallback, until a scanner is linked again. Callers may issue a run of
 * void operations and ask GetAPIReturn once at the end. The waiting operations poll the chip clock
 * and give up after a limit in seconds.
 */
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

// The last button bits seen, shared by all objects of the class, so a press reported through one
// is not reported again through another.
UInt16 CGenesys843::button_state = 0;

namespace {

constexpr UInt32 kTicksPerSecond = 60;
constexpr int kDeviceStatusRetryMs = 300;

// Whole seconds since start on the monotonic chip clock.
UInt32 ElapsedSeconds(UInt32 start)
{
    // The division drops the fraction: 119 ticks count as 1 second. A test for more than n seconds
    // thus first holds at n + 1 full seconds.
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
    // The leading colon makes this a partial path, resolved from the Preferences directory given
    // by dirID.
    CopyCStringToPascal((std::string(":") + folder).c_str(), path);
    FSSpec folderSpec;
    OSErr err = FSMakeFSSpec(vRef, dirID, path, &folderSpec);
    // fnfErr still fills in the spec, so the missing folder can be created from it.
    if (err == fnfErr) {
        SInt32 created = 0;
        err = FSpDirCreate(&folderSpec, smSystemScript, &created);
    }
    if (err != noErr)
        return false;
    CopyCStringToPascal((std::string(":") + folder + ":" + name).c_str(), path);
    err = FSMakeFSSpec(vRef, dirID, path, file);
    // A missing file counts as success, because the spec is usable all the same. Callers must not
    // take true to mean that the file exists.
    return err == noErr || err == fnfErr;
}

}  // namespace

// A return status of 0 is a failure and clears the flag. Success never sets it, so a later good
// call cannot hide an earlier error.
bool CGenesys843::Checked()
{
    if (GetReturnStatus())
        return true;
    m_bConnected = 0;
    return false;
}

template <class Call>
void CGenesys843::Guarded(Call call)
{
    if (!m_bConnected)
        return;
    call();
    Checked();
}

// The result of a failed call is thrown away for the fallback. Each caller picks one that its own
// callers can live with, such as "still" for the motor or "at home" for the sensor, so that
// polling loops end when the link is lost.
template <class R, class Call>
R CGenesys843::Guarded(R fallback, Call call)
{
    if (!m_bConnected)
        return fallback;
    const R result = call();
    return Checked() ? result : fallback;
}

int CGenesys843::CheckScannerLinked(char* deviceName)
{
    // Not guarded, since this is the call that raises the flag.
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
    Guarded([&] { GL_GetAsicProperty(size, record); });
}

void CGenesys843::LogDeviceProperty(unsigned char* size, void* record)
{
    Guarded([&] { GL_LogDeviceProperty(size, record); });
}

unsigned char CGenesys843::GetDeviceStatus(unsigned char selector)
{
    auto ask = [&] { return UInt8(GL_GetDeviceStatus(selector)); };
    const UInt8 first = Guarded<UInt8>(1, ask);
    // 1 is also the fallback, so the flag is tested too: a lost link returns at once, without the
    // pause and the second question.
    if (!m_bConnected || first != 1)
        return first;
    // The adapter may still be settling: ask once more after a pause.
    delay_mini_second(kDeviceStatusRetryMs);
    return Guarded<UInt8>(1, ask);
}

unsigned short CGenesys843::GetButtonStatus()
{
    const UInt16 bits = Guarded<UInt16>(0, [] { return UInt16(GL_GetButtonStatus()); });
    // Only changes are reported. Readings of 0, 4, 4, 0, 4 answer 0, 4, 0, 0, 4: the release is
    // stored though it answers 0, which lets the same button report again.
    if (!m_bConnected || bits == button_state)
        return 0;
    button_state = bits;
    return bits;
}

int CGenesys843::GetMotorStatus()
{
    return Guarded(0, [] { return GL_GetMotorStatus(); });
}

int CGenesys843::GetCoverStatus()
{
    return Guarded(0, [] {
        // The cover value is dropped and the answer is 0, but a failure of the call still clears
        // the flag.
        GL_GetCoverStatus();
        return 0;
    });
}

int CGenesys843::GetHomeSensorStatus()
{
    // The fallback 1 reads as home and ends the wait in CheckHomeSensorState when the link fails.
    return Guarded(1, [] { return GL_GetHomeSensorStatus(); });
}

int CGenesys843::GetLampStatus(unsigned char lamp)
{
    return Guarded(0, [&] { return GL_GetLampStatus(lamp); });
}

void CGenesys843::SetLampTimeout(unsigned short timeout)
{
    Guarded([&] { GL_SetLampTimeout(timeout); });
}

void CGenesys843::SetLampLuminance(unsigned char level)
{
    Guarded([&] { GL_SetLampLuminance(level); });
}

void CGenesys843::SetAspClamping(unsigned char* clamping)
{
    Guarded([&] { GL_SetAspClamping(clamping); });
}

void CGenesys843::SetAspOffset(short* offsets)
{
    Guarded([&] { GL_SetAspOffset(offsets); });
}

void CGenesys843::SetAspGainCode(unsigned char* gains)
{
    Guarded([&] { GL_SetAspGainCode(gains); });
}

void CGenesys843::SwitchAsicPower(unsigned char on)
{
    Guarded([&] { GL_SwitchAsicPower(on); });
}

void CGenesys843::SwitchBulbPower(unsigned char bulb, unsigned char on)
{
    Guarded([&] { GL_SwitchBulbPower(bulb, on); });
}

void CGenesys843::SwitchLampPower(unsigned char lamp, unsigned char on)
{
    Guarded([&] { GL_SwitchLampPower(lamp, on); });
}

void CGenesys843::SwitchMotorPower(unsigned char on)
{
    Guarded([&] { GL_SwitchMotorPower(on); });
}

void CGenesys843::SwitchHomeSensor(unsigned char on)
{
    Guarded([&] { GL_SwitchHomeSensor(on); });
}

void CGenesys843::StartAutoGoHome(double period)
{
    // Remembers that a return home is under way, for CheckHomeSensorState to wait on; a period of
    // 0.0 clears it.
    m_bGoHomePending = period != 0.0 ? 1 : 0;
    Guarded([&] { GL_StartAutoGoHome(period); });
}

void CGenesys843::AutoRunMotor(double period, int distance)
{
    Guarded([&] { GL_AutoRunMotor(period, distance); });
    // Blocks until the motor is still or the limit has passed, then the motor power is cut in
    // either case. After a chip failure the wait ends at once.
    WaitForMotorStill(kRunWaitSeconds);
    SwitchMotorPower(0);
}

void CGenesys843::ReadDataCache(unsigned char* out)
{
    Guarded([&] { GL_ReadDataCache(out); });
}

void CGenesys843::SaveDataCache(unsigned char* in)
{
    Guarded([&] { GL_SaveDataCache(in); });
}

void CGenesys843::ReadNvram(unsigned char a, unsigned char b, void* data)
{
    Guarded([&] { GL_ReadNvram(a, b, data); });
}

void CGenesys843::WriteNvram(unsigned char a, unsigned char b, void* data)
{
    Guarded([&] { GL_WriteNvram(a, b, data); });
}

void CGenesys843::DownLoadShadingData(unsigned char pass, unsigned short pixels, void* planes)
{
    Guarded([&] { GL_DownLoadShadingData(pass, pixels, planes); });
}

void CGenesys843::DownLoadGammaTable(void* tables)
{
    Guarded([&] { GL_DownLoadGammaTable(tables); });
}

void CGenesys843::SendScanParameter(unsigned char* size, void* param)
{
    Guarded([&] { GL_SetScanParameter(size, param); });
}

unsigned char CGenesys843::ReadScanData(unsigned short lines, void* buffer, int flag)
{
    return Guarded<UInt8>(0, [&] { return UInt8(GL_ReadScanData(lines, buffer, flag)); });
}

void CGenesys843::CancelScan()
{
    Guarded([] { GL_CancelScan(); });
}

void CGenesys843::SetSlopeData(int selector, int curve, int vref, int unit, int steps)
{
    Guarded([&] { GL_SetSlopeData(selector, curve, vref, unit, steps); });
}

void CGenesys843::SwitchMotorPhase(unsigned char on)
{
    Guarded([&] { GL_SwitchMotorPhase(on); });
}

void CGenesys843::SwitchCCDPower(unsigned char on)
{
    // Returning before m_bCCDOff is touched keeps a switch-off that never reached the chip from
    // being recorded as done.
    if (!m_bConnected)
        return;
    if (on) {
        m_bCCDOff = 0;
        Guarded([&] { GL_SwitchCCDPower(on); });
        return;
    }
    // One switch-off reaches the chip until a switch-on comes between.
    if (!m_bCCDOff)
        Guarded([] { GL_SwitchCCDPower(0); });
    m_bCCDOff = 1;
}

void CGenesys843::SetMotorSelfTest(unsigned char mode, unsigned char current, unsigned char stepUnit,
                                   UInt32 feedSteps)
{
    Guarded([&] { GL_SetMotorSelfTest(mode, current, stepUnit, feedSteps); });
}

int CGenesys843::GetReturnStatus()
{
    return GL_GetReturnStatus();
}

int CGenesys843::CheckHomeSensorState()
{
    // With no return home pending there is nothing to wait for. After a timeout the mark stays
    // set, so the next call waits again. A link lost during the wait also gives 1; m_bConnected
    // tells the two apart.
    if (m_bGoHomePending != 1)
        return 1;
    const UInt32 start = ChipTicks();
    while (GetHomeSensorStatus() != 1) {
        if (ElapsedSeconds(start) > UInt32(kHomeWaitSeconds))
            return 0;
        ChipPause();
    }
    StartAutoGoHome(0.0);
    return 1;
}

unsigned short CGenesys843::GetMotorPosition()
{
    // The position is read only after the motor has stopped or the wait has run out.
    WaitForMotorStill(kPositionWaitSeconds);
    return Guarded<UInt16>(0, [] { return UInt16(GL_GetMotorPosition() & 0xFFFF); });
}

// A lost link makes GetMotorStatus answer 0, just like a stopped motor, so the flag is returned
// instead of a plain 1.
int CGenesys843::WaitForMotorStill(int seconds)
{
    const UInt32 start = ChipTicks();
    for (;;) {
        // A motor that ran on past its motion's own time failed the chip: not "still".
        if (GetMotorStatus() == 0)
            return m_bConnected;
        // The signed 64-bit comparison keeps a negative limit negative; as an unsigned value it
        // would become an almost endless wait.
        if (SInt64(ElapsedSeconds(start)) > seconds)
            return 0;
        ChipPause();
    }
}

int CGenesys843::SelectHomeSensor(unsigned short sensor)
{
    // Its own result is not used: the return status tells.
    return Guarded(0, [&] {
        GL_SelectHomeSensor(sensor);
        return 1;
    });
}

int CGenesys843::SetMotorPhase(int carriage, int adapter)
{
    return Guarded(0, [&] {
        GL_SetMotorPhase(carriage, adapter);
        return 1;
    });
}

void CGenesys843::SetLampLuminanceEx(unsigned short on)
{
    Guarded([&] { GL_SetLampLuminanceEx(on); });
}

int CGenesys843::SetDefaultGainOffset()
{
    short offsets[3] = {128, 128, 128};
    // 75 is the code GetGainCode gives for a gain of 1.0, so the front end starts without
    // amplification.
    unsigned char gains[3] = {75, 75, 75};
    SetAspOffset(offsets);
    SetAspGainCode(gains);
    // One flag answers for both steps: if the offsets fail, the gains are not sent and the result
    // is 0.
    return m_bConnected;
}

int CGenesys843::CalculateDummyLine(unsigned short resolution, unsigned short kind, int usb20,
                                    unsigned char* count)
{
    return Guarded(0, [&] { return GL_GetLookUpDummyLine(resolution, kind, usb20, count); });
}

int CGenesys843::ReadDRam(unsigned short address, UInt32 length, unsigned char* out)
{
    return Guarded(0, [&] { return GL_ReadDRam(address, length, out); });
}

int CGenesys843::WriteDRam(unsigned short address, UInt32 length, unsigned char* data)
{
    return Guarded(0, [&] { return GL_WriteDRam(address, length, data); });
}

int CGenesys843::ReadRegister(unsigned char reg, unsigned char* value)
{
    return Guarded(0, [&] { return GL_ReadRegister(reg, value); });
}

int CGenesys843::WriteRegister(unsigned char reg, unsigned char value)
{
    return Guarded(0, [&] { return GL_WriteRegister(reg, value); });
}

int CGenesys843::SetSlowMoveSlopeData(int direction, int curve, int vref, int unit, int steps, double pps)
{
    // Runs without the guard and leaves m_bConnected alone, so a failure shows only in this
    // result.
    GL_SetSlowMoveSlopeData(direction, curve, vref, unit, steps, pps);
    return GetReturnStatus() != 0 ? 1 : 0;
}

int CGenesys843::GetAPIReturn()
{
    FSSpec file;
    // The path is worked out first, so the Preferences subfolder is made even while connected. The
    // state file is deleted only once the connection is lost, and it may be missing already, so
    // the result of the deletion is not used.
    if (ScanStateFile(kScanStateFolder, kScanStateFile, &file) && !m_bConnected)
        FSpDelete(&file);
    return m_bConnected;
}

int CGenesys843::GetWatchDogStatus()
{
    // The fallback 0 reads as a watchdog that has not fired, so a lost link does not send
    // SetTPUMode into relighting the lamp.
    return Guarded(0, [] { return GL_GetWatchDogStatus(); });
}
