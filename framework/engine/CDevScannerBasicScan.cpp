// The basic scan: a small image taken without a scan thread and without the client. The device
// is prepared step by step (each step reported to the scan callback, which may cancel), the
// image is read in one band and the scan finished.
#include "framework/engine/CDevScanner.h"

#include "framework/engine/CScanFlow.h"
#include "framework/engine/CThread.h"
#include "framework/engine/DeviceCalls.h"
#include "framework/engine/DeviceStatusRule.h"
#include "framework/image/UImage.h"
#include "platform/core/MacErrors.h"
#include "platform/powerplant/LException.h"

#include <algorithm>
#include <new>

namespace {

constexpr size_t kMaskingEntries = 27;

} // namespace

bool CDevScanner::LampRetryReported(void* scanner)
{
    auto* self = static_cast<CDevScanner*>(scanner);
    unsigned char abort = 0;
    if (self->m_scanCallback)
        self->m_scanCallback(kPrepareLightSet, self->m_scanCallbackData, &abort);
    return abort != 0;
}

void CDevScanner::SendBasicMasking(unsigned char corrected)
{
    UInt16 masking[kMaskingEntries];
    UImage::MakeLinearMasking(masking);
    if (corrected) {
        const SInt32 film = m_scanInfo.filmUnit ? 1 : 0;
        const UInt8 filmKey = m_scanInfo.filmType == 1 || m_scanInfo.filmType == 3 ? 0 : 1;
        UImage::GetDownloadMaskingData(film, filmKey, m_scanInfo.scanPixelType, 0, masking);
    }
    UInt16 device[kMaskingEntries];
    SetDownloadMasking(masking);
    MakeMaskParam(device);
    SetDownloadMasking(nullptr);
    AcceptDeviceStatus(exec_SetMaskingTable(reinterpret_cast<unsigned char*>(device)));
}

SInt16 CDevScanner::BasicScan(unsigned char corrected)
{
    SInt16 code = noErr;
    try {
        const CScanFlow* flows = CScanFlow::GetScanFlow();
        const SScanFlow* row = flows ? flows->Get({kFlowOrdinary, 0, kFlowColor}) : nullptr;
        CScanner::PrepareScan(true);

        tagTPUParameter light{};
        AcceptDeviceStatus(exec_GetTPUMode(&light));
        Report(kPrepareLightRead);

        MakeTPUParam(light);
        SInt16 status = exec_SetTPUMode(&light);
        const UInt32 firstTick = DeviceTickCount();
        status = WaitForLamp(light, status, firstTick, false, LampRetryReported, this);
        AcceptWaitStatus(status);
        Report(kPrepareLightSet);

        if (row && row->downloadMasking != 0) {
            SendBasicMasking(corrected);
            Report(kPrepareMasking);
        }

        SendSecondGamma(nullptr, nullptr, nullptr);
        Report(kPrepareGamma);

        SCANPARAMETER request;
        MakeScanParam(request);
        AcceptDeviceStatus(exec_SetScanParameter(&request));
        Report(kPrepareRequest);

        unsigned char calibration = 0;
        AcceptDeviceStatus(exec_GetCalibrationStatus(&calibration));
        Report(kPrepareCalibrationStatus);
        if (corrected || m_calibrateEveryScan || calibration) {
            SExeCalibParam param;
            GetDoCalibPram(kCalibModePrepare, &param.light, &param.kind, &param.value, SInt32(m_requestedXRes));
            AcceptWaitStatus(DoCalibrationForScanFlow(param));
            Report(kPrepareCalibrated);
        }

        tagsDataStatus data{};
        AcceptDeviceStatus(exec_GetDataStatus(&data));
        Report(kPrepareDataStatus);
        AcceptDeviceStatus(exec_StartScan());
        Report(kPrepareStarted);
        if (const SInt16 err = ResetImageInfo(data.bytesPerLine, data.lines))
            throw LException(err);
        return GetScanError();
    } catch (const LException& e) {
        code = SInt16(e.GetErrorCode());
    } catch (const std::bad_alloc&) {
        code = memFullErr;
    }
    FinishScan();
    SetScanError(code);
    return GetScanError();
}

SInt16 CDevScanner::GetBasicImage(unsigned char* buffer, const TRect<UInt32>& area, SInt32 resolution,
                                  unsigned char corrected, EColorMode mode)
{
    StStopMainThread stopMain(CThread::GetMainThreadID());
    const bool grey = IsGrayMode(mode);
    SScanParam request;
    request.xResolution = request.yResolution = float(resolution);
    request.area.SetRect(area.left, area.top, area.right, area.bottom);
    request.scanPixelType = request.outputPixelType = grey ? kScanPixelGray : kScanPixelRGB;
    request.scanBitDepth = request.outputBitDepth = grey ? 8 : 24;
    request.dustRemoval = kVoraOff;
    request.threshold = 128;
    request.calibrateEveryScan = corrected ? 1 : 0;
    if (const SInt16 err = SetScanParam(&request, true, 0, 0))
        return err;
    if (const SInt16 err = BasicScan(corrected))
        return err;

    // The buffer holds the area's lines: a device that would deliver lines of another length
    // would write past it.
    SInt16 err = noErr;
    if (!buffer || m_scanInfo.bytesPerLine != UInt64(area.Width()) * (grey ? 1 : 3))
        err = paramErr;
    else
        err = ContinueScan(SInt32(std::min<UInt32>(area.Height(), 0x7FFFFFFF)), buffer);
    // A failed read stops the device too: it would be left scanning with its carriage out.
    FinishScan();
    return err;
}
