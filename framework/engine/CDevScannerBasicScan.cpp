// The basic scan: a small image taken without a scan thread and without the client. The device
// is prepared step by step (each step reported to the scan callback, which may cancel), the
// image is read in one band and the scan finished.
#include "framework/engine/CDevScanner.h"

#include "framework/engine/CScanFlow.h"
#include "framework/engine/CThread.h"
#include "framework/engine/DeviceCalls.h"
#include "framework/engine/DeviceStatusRule.h"
#include "framework/engine/MemoryBlocks.h"
#include "framework/image/UImage.h"
#include "platform/core/MacErrors.h"
#include "platform/core/MacMemory.h"
#include "platform/powerplant/LException.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr size_t kMaskingEntries = 27;

struct FreeBand {
    void operator()(char* p) const { kDisposePtr(p); }
};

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

        StartOnDataStatus();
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

    // The device's lines need not be the area's: at 67 dpi it truncates both the width and the
    // lines of the area it is asked for. They are read at their own length and fitted to the
    // buffer's lines, so the buffer is never overrun and every row starts where the caller
    // looks for it.
    const SInt16 err = buffer ? ReadFitted(buffer, area.Width() * (grey ? 1 : 3), area.Height()) : SInt16(paramErr);
    // A failed read stops the device too: it would be left scanning with its carriage out.
    FinishScan();
    return err;
}

SInt16 CDevScanner::ReadFitted(unsigned char* buffer, UInt32 lineBytes, UInt32 lines)
{
    const UInt32 deviceBytes = m_scanInfo.bytesPerLine;
    const UInt32 deviceLines = std::min<UInt32>(lines, geometry::Edge<UInt32>(m_scanInfo.height));
    if (lineBytes == 0 || lines == 0)
        return noErr;
    if (deviceBytes == 0 || deviceLines == 0 || UInt64(deviceBytes) * deviceLines > 0x7FFFFFFF)
        return paramErr;
    std::unique_ptr<char, FreeBand> band(kNewPtr(SInt32(deviceBytes * deviceLines)));
    if (!band) {
        const OSErr why = MemError();
        return why != noErr ? why : SInt16(memFullErr);
    }
    if (const SInt16 err = ContinueScan(SInt32(deviceLines), reinterpret_cast<unsigned char*>(band.get())))
        return err;
    // A line shorter than the buffer's ends in copies of its last pixel, lines missing at the
    // bottom are copies of the last one.
    const UInt32 pixelBytes = m_scanInfo.scanPixelType == kScanPixelRGB ? 3 : 1;
    const UInt32 copied = std::min(deviceBytes, lineBytes) / pixelBytes * pixelBytes;
    for (UInt32 row = 0; row < lines; ++row) {
        unsigned char* line = buffer + size_t(row) * lineBytes;
        if (row >= deviceLines) {
            std::memcpy(line, line - lineBytes, lineBytes);
            continue;
        }
        std::memcpy(line, band.get() + size_t(row) * deviceBytes, copied);
        for (UInt32 x = copied; x < lineBytes; ++x)
            line[x] = copied >= pixelBytes ? line[x - pixelBytes] : 0;
    }
    return noErr;
}
