// Preparing a preview or final scan on the device and starting it.
#include "framework/engine/CLV102.h"

#include "framework/engine/DeviceCalls.h"
#include "framework/engine/DeviceStatusRule.h"
#include "framework/engine/ShowMessage.h"
#include "framework/ui/toolkit/ShowDlog.h"
#include "platform/core/MacErrors.h"
#include "platform/powerplant/LException.h"
#include "platform/powerplant/LWindow.h"
#include "platform/ui/Windows.h"

#include <new>

namespace {

constexpr SInt16 kNoFilmUnit = -20024;
constexpr SInt16 kDriverWindowKind = 19999;

// The front window when it is a modal one of the driver's own.
LWindow* FrontModalDriverWindow()
{
    WindowRef front = FrontWindow();
    WindowClass windowClass = 0;
    // Alert and modal window classes number below kFloatingWindowClass, so the comparison turns
    // away floating windows, documents and the rest.
    if (!front || GetWindowClass(front, &windowClass) != noErr || windowClass >= kFloatingWindowClass)
        return nullptr;
    if (GetWindowKind(front) != kDriverWindowKind)
        return nullptr;
    return LWindow::FetchWindowObject(front);
}

bool DialogAborted(void* dialog) { return static_cast<CAbortDialog*>(dialog)->IsAbort(); }

} // namespace

SInt16 CLV102::WaitForLampWithDialog(tagTPUParameter& light, SInt16 status, UInt32 firstTick)
{
    // The infrared pass of the dust removal runs inside its own progress.
    if (m_scanInfo.multiFlag)
        return WaitForLamp(light, status, firstTick, true);
    // The driver's own modal window is deactivated first, because the abort dialog is about to
    // come up in front of it.
    if (LWindow* modal = FrontModalDriverWindow()) {
        modal->Deactivate();
        modal->UpdatePort();
    }
    {
        // The block ends the dialog's life before the front window is looked up again below.
        SInt16 err = noErr;
        CAbortDialog dialog(kLampWaitDialog, &err, true, kLampWaitCancel, false);
        if (err != noErr)
            throw LException(err);
        // DialogAborted gets the dialog's address as a plain pointer, which is valid just until
        // this block ends.
        status = WaitForLamp(light, status, firstTick, true, DialogAborted, &dialog);
    }
    if (LWindow* modal = FrontModalDriverWindow())
        modal->UpdatePort();
    return status;
}

SInt16 CLV102::PrepareScan(bool preScan)
{
    // An LException or bad_alloc from any step skips all the later ones, so StartOnDataStatus is
    // reached only when everything before it has returned normally.
    try {
        CScanner::PrepareScan(preScan);
        tagTPUParameter light{};
        AcceptDeviceStatus(exec_GetTPUMode(&light));
        Report(kPrepareLightRead);
        // The check uses the state just read from the device, so it must come before MakeTPUParam
        // works on the same structure.
        if (m_scanInfo.filmUnit && light.unitAttached == 0)
            throw LException(kNoFilmUnit);

        MakeTPUParam(light);
        SInt16 status = exec_SetTPUMode(&light);
        // Taken straight after the first set command, so the lamp wait gets the tick at which
        // warming up was first reported.
        const UInt32 firstTick = DeviceTickCount();
        if (status == kDeviceWarmingUp)
            status = WaitForLampWithDialog(light, status, firstTick);
        // Judges either the direct answer of the set command or, after a warm-up, the last status
        // of the wait.
        AcceptWaitStatus(status);
        Report(kPrepareLightSet);

        const bool multi = m_scanInfo.multiFlag != 0;
        // Gradation data goes out for a final film scan alone: a preview, a scan without the film
        // unit and the infrared pass all skip it.
        if (m_scanInfo.filmUnit && !preScan && !multi) {
            tagsAgData gradation = DownloadAGDataToSend();
            AcceptDeviceStatus(exec_SetAGData(&gradation));
            Report(kPrepareGradation);
        }

        // The infrared pass of the dust removal scans with linear curves.
        if (m_scanInfo.multiFlag)
            SendSecondGamma(nullptr, nullptr, nullptr);
        else
            SendSecondGamma(m_download2ndGamma[0], m_download2ndGamma[1], m_download2ndGamma[2]);
        Report(kPrepareGamma);

        SCANPARAMETER request;
        MakeScanParam(request);
        AcceptDeviceStatus(exec_SetScanParameter(&request));
        Report(kPrepareRequest);

        // A final film scan without the infrared pass calibrates inside the device.
        if (preScan || m_scanInfo.filmUnit != 1 || multi) {
            unsigned char calibration = 0;
            AcceptDeviceStatus(exec_GetCalibrationStatus(&calibration));
            Report(kPrepareCalibrationStatus);
            // The setting forces a calibration except in the infrared pass, while a nonzero device
            // status forces one there too. With m_calibrateEveryScan 1, multi set and status 0,
            // nothing is calibrated.
            if ((m_calibrateEveryScan == 1 && !multi) || calibration != 0) {
                unsigned short source = 0, kind = 0, value = 0;
                GetDoCalibPram(kCalibModePrepare, &source, &kind, &value, SInt32(m_requestedXRes));
                AcceptDeviceStatus(exec_DoCalibration(UInt8(source), UInt8(kind), value));
                Report(kPrepareCalibrated);
            }
        }

        StartOnDataStatus();
    } catch (const LException& e) {
        const SInt16 code = SInt16(e.GetErrorCode());
        FinishScan();
        ShowMessage(code, nullptr, false, true);
        // Recorded after FinishScan and the message, so the return below reads this code whatever
        // those two calls did to the scan error.
        SetScanError(code);
    } catch (const std::bad_alloc&) {
        FinishScan();
        ShowMessage(memFullErr, nullptr, false, true);
        SetScanError(memFullErr);
    }
    return GetScanError();
}
