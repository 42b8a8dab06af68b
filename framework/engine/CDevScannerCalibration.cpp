// Calibration (on demand, forced, or as a step of a scan flow on a thread of its own), the
// light-source switch with its lamp wait, the lamp's switch-off time and the device's test.
#include "framework/engine/CDevScanner.h"

#include "framework/engine/DeviceCalls.h"
#include "framework/engine/DeviceHandOff.h"
#include "framework/engine/DeviceModuleBinding.h"
#include "framework/engine/DeviceStatusRule.h"
#include "framework/engine/ShowMessage.h"
#include "framework/ui/toolkit/CLVWindow.h"
#include "platform/core/MacErrors.h"
#include "platform/powerplant/LException.h"

#include <thread>

namespace {

constexpr SInt16 kCalibrationThreadFailed = -20005;
constexpr SInt16 kNoFilmUnit = -20024;
constexpr UInt32 kLampRetryTicks = 30;
constexpr UInt32 kLampWaitLimit = 36000;  // ten minutes
constexpr UInt32 kCalibrationHeadStart = 30;

} // namespace

// Source code 2 is for film unit 1 with multiFlag 1, 1 for another film setting and 0 for no film.
// kind is written just for the two modes tested, so a caller using another mode must preset it. A
// given of -1 means no value and is sent as 0.
void CDevScanner::GetDoCalibPram(ECalibMode mode, unsigned short* light, unsigned short* kind, unsigned short* value,
                                 SInt32 given)
{
    const UInt8 film = m_scanInfo.filmUnit;
    *light = film == 1 && m_scanInfo.multiFlag == 1 ? 2 : film != 0 ? 1 : 0;
    if (mode == kCalibModeScanFlow)
        *kind = 2;
    else if (mode == kCalibModePrepare)
        *kind = 3;
    *value = given == -1 ? 0 : UInt16(given);
}

// Sends the same light setting again every 30 ticks until the status is no longer a waiting one.
// At the limit the last status is handed back as it is, so the caller still has to judge it. The
// signed difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is 32 ticks.
SInt16 CDevScanner::WaitForLamp(tagTPUParameter& light, SInt16 status, UInt32 firstTick, bool busyToo,
                                bool (*aborted)(void*), void* abortData)
{
    while (status == kDeviceWarmingUp || (busyToo && status == kDeviceMotorMoving)) {
        DeviceDelay(kLampRetryTicks);
        status = exec_SetTPUMode(&light);
        if (SInt32(DeviceTickCount() - firstTick) >= SInt32(kLampWaitLimit))
            break;
        // The cancel code replaces whatever the device answered, even success, and as it is no
        // waiting status it ends the loop.
        if (aborted && aborted(abortData))
            status = userCanceledErr;
    }
    return status;
}

SInt16 CDevScanner::DoCalibration()
{
    try {
        tagTPUParameter light{};
        // The query has to come first: MakeTPUParam fills in the rest of the record but leaves
        // byte 0 as the device answered it.
        AcceptDeviceStatus(exec_GetTPUMode(&light));
        MakeTPUParam(light);
        SInt16 status = exec_SetTPUMode(&light);
        status = WaitForLamp(light, status, DeviceTickCount(), false);
        AcceptDeviceStatus(UInt8(status));
        unsigned short source = 0, kind = 0, value = 0;
        GetDoCalibPram(kCalibModeScanFlow, &source, &kind, &value, -1);
        AcceptDeviceStatus(exec_DoCalibration(UInt8(source), UInt8(kind), value));
    } catch (const LException& e) {
        return SInt16(e.GetErrorCode());
    }
    return noErr;
}

SInt16 CDevScanner::DoForcedCalibration()
{
    return InQueryCycle(false, [this] { DoCalibration(); });
}

// The thread and the mutex live in this call until the thread has been joined, and the
// calibration counts as running until the thread holds the mutex, so the wait can neither end
// before the calibration ran nor outlive the record. While it waits, the device belongs to the
// calibration thread alone.
SInt16 CDevScanner::DoCalibrationForScanFlow(SExeCalibParam& param)
{
    // The record is filled before the thread exists, since the thread reads it at once. Resetting
    // the phase also lets a record be used for a second run.
    param.scanner = this;
    param.phase = kCalibrationStarting;
    param.result = noErr;
    SInt16 error = noErr;
    StDeviceHandOff handOff;
    pthread_mutex_t mutex;
    const bool mutexMade = pthread_mutex_init(&mutex, nullptr) == 0;
    pthread_t thread{};
    bool threadMade = false;
    if (mutexMade) {
        param.mutex = &mutex;
        threadMade = pthread_create(&thread, nullptr, &CDevScanner::ExecuteCalibration, &param) == 0;
    }
    if (!threadMade) {
        error = kCalibrationThreadFailed;
    } else {
        DeviceDelay(kCalibrationHeadStart);
        // The thread reads the scan error before it takes the device: no event is handled
        // until then.
        while (param.phase.load() == kCalibrationStarting)
            std::this_thread::yield();
        // Polling with trylock, rather than blocking, keeps events handled during the calibration.
        // The phase has already left kCalibrationStarting, so getting the mutex here means the
        // thread has released it or failed before taking it.
        while (pthread_mutex_trylock(&mutex) != 0)
            CLVWindow::ProcessEvent();
        pthread_mutex_unlock(&mutex);
        // The thread stores its result after releasing the mutex, so param.result may be read only
        // once the join has returned.
        pthread_join(thread, nullptr);
        error = param.result;
    }
    if (mutexMade)
        pthread_mutex_destroy(&mutex);
    param.mutex = nullptr;
    // Success does not clear the scan error, so one that was already set is still what the call
    // answers.
    if (error != noErr)
        SetScanError(error);
    return GetScanError();
}

// Thread entry. A scan error already pending becomes the result and the device is left alone. Each
// path with a record ends by storing the result and moving the phase on, otherwise the waiting
// caller would yield forever.
void* CDevScanner::ExecuteCalibration(void* record)
{
    auto* param = static_cast<SExeCalibParam*>(record);
    if (!param)
        return nullptr;
    SInt16 result = noErr;
    if (!param->scanner || !param->mutex) {
        result = kCalibrationThreadFailed;
    } else if (const SInt16 pending = param->scanner->GetScanError()) {
        result = pending;
    } else if (pthread_mutex_lock(param->mutex) != 0) {
        result = kCalibrationThreadFailed;
    } else {
        // Set only with the mutex held: this releases the caller's yield loop, and its trylock
        // must then fail until the calibration is over.
        param->phase = kCalibrationHoldsDevice;
        {
            // The inner scope ends this thread's ownership of the device before the mutex is
            // unlocked and the caller can go on.
            StDeviceOwnerThread owner;
            result = exec_DoCalibration(UInt8(param->light), UInt8(param->kind), param->value);
        }
        pthread_mutex_unlock(param->mutex);
    }
    param->result = result;
    if (param->phase.load() == kCalibrationStarting)
        param->phase = kCalibrationHoldsDevice;
    param->phase = kCalibrationEnded;
    return nullptr;
}

// With checkOnly set, only the query and the film unit test run, and settings and lamp stay as
// they were. Asking for film with no unit attached gives -20024. Each exception caught here also
// finishes the scan before its code is returned.
SInt16 CDevScanner::ChangeTheLamp(bool film, UInt32 filmType, unsigned char checkOnly)
{
    StDisableCommandRetry noRetry;
    try {
        tagTPUParameter light{};
        AcceptDeviceStatus(exec_GetTPUMode(&light));
        if (light.unitAttached == 0 && film)
            throw LException(kNoFilmUnit);
        if (!checkOnly) {
            // MakeTPUParam reads these settings, so they are stored first; multiFlag 0 keeps the
            // infrared source off.
            m_scanInfo.filmUnit = film ? 1 : 0;
            m_scanInfo.multiFlag = 0;
            m_scanInfo.filmType = SInt32(filmType);
            MakeTPUParam(light);
            exec_SetTPUMode(&light);
        }
    } catch (const LException& e) {
        FinishScan();
        return SInt16(e.GetErrorCode());
    }
    return noErr;
}

// The count travels as one byte, so only 0 to 255 arrives unchanged. A status for which
// ShowMessage answers 0 counts as success.
SInt16 CDevScanner::SetLampOffCount(SInt32 count)
{
    const UInt8 status = exec_TestScanner(32, 0, 1, UInt8(count));
    if (status == 0 || ShowMessage(status, nullptr, false, true) == 0)
        return noErr;
    return status;
}

SInt16 CDevScanner::DoTestScanner() { return exec_TestScanner(4, 0, 0, 0); }
