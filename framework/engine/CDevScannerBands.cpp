// A running scan, band by band: reading from the device, the band filter of high-resolution
// final scans, and finishing.
#include "framework/engine/CDevScanner.h"

#include "framework/engine/CFilter.h"
#include "framework/engine/DeviceCalls.h"
#include "framework/engine/DeviceStatusRule.h"
#include "framework/engine/ShowMessage.h"
#include "platform/core/MacErrors.h"

#include <cstring>
#include <limits>
#include <new>

SInt16 CDevScanner::ReadScan(SInt32 lines, unsigned char* buffer)
{
    if (lines < 0)
        return paramErr;
    const UInt64 bytes = UInt64(UInt32(lines)) * m_scanInfo.bytesPerLine;
    if (bytes > std::numeric_limits<UInt32>::max())
        return paramErr;
    unsigned char flag = 0;
    const UInt8 status = exec_ReadScan(&flag, buffer, UInt32(bytes));
    m_deviceLines += UInt32(lines);
    if (status == 0 || status == 162 || status == kDeviceWarmingUp)
        return noErr;
    ShowMessage(status, nullptr, false, true);
    return status;
}

SInt16 CDevScanner::ContinueScan(SInt32 lines, unsigned char* buffer)
{
    if (m_scanError != 0)
        return m_scanError;
    if (lines < 0)
        return paramErr;
    SInt32 n = lines;
    if (double(m_deviceLines) + lines > m_scanInfo.height) {
        const double left = m_scanInfo.height - m_deviceLines;
        n = left > 0 ? SInt32(geometry::Edge<UInt32>(left)) : 0;
    }
    if (n > 0)
        if (const SInt16 err = ReadScan(n, buffer))
            return err;
    return DoFilterApply(n, buffer, lines);
}

void CDevScanner::FinishScan()
{
    if (m_scanMode && !m_multiScan) {
        // The device's end of a scan can still find it spoilt (its lamp went out on the way,
        // the scanner went away): a scan that had no error yet takes that one, so that its
        // picture is not handed over as a good one.
        const UInt8 stopped = exec_StopScan();
        if (!IsAcceptedDeviceStatus(stopped) && GetScanError() == noErr) {
            ShowMessage(stopped, nullptr, false, true);
            SetScanError(stopped);
        }
        if (m_scanInfo.filmUnit && m_preScan)
            exec_GetAGData(&m_uploadAGData);
    }
    DoFilterClose();
    CScanner::FinishScan();
}

SInt16 CDevScanner::ResetImageInfo(UInt32 bytesPerLine, UInt32 height)
{
    const SInt16 err = CScanner::ResetImageInfo(bytesPerLine, height);
    if (err != noErr || m_preScan || m_scanInfo.multiFlag)
        return err;
    return DoFilterOpen();
}

UInt32 CDevScanner::GetBandPixel(bool large)
{
    if (!large)
        return CScanner::GetBandPixel(false);
    return m_scanInfo.bytesPerLine ? 65536 / m_scanInfo.bytesPerLine : 0;
}

SInt16 CDevScanner::DoFilterOpen()
{
    DoFilterClose();
    UInt32 kind = kBandFilterFlatbed;
    if (m_scanInfo.filmUnit)
        kind = m_scanInfo.filmType == 1 || m_scanInfo.filmType == 3 ? kBandFilterFilm13 : kBandFilterFilm02;
    const SFilterParamRow* row = FindBandFilter(kind, m_scanInfo.xResolution, m_scanInfo.yResolution);
    if (!row || m_scanInfo.scanPixelType == kScanPixelBlackWhite)
        return noErr;

    const UInt32 channels = m_scanInfo.scanPixelType == kScanPixelGray ? 1 : 3;
    const UInt32 bytesPerSample = (m_scanInfo.scanBitDepth / channels) / 8;
    const UInt32 bytesPerPixel = channels * (bytesPerSample == 2 ? 2 : 1);
    m_bandFilter = new (std::nothrow) CFilter;
    if (!m_bandFilter)
        return memFullErr;
    const SFilterImageInfo info = {m_scanInfo.bytesPerLine, geometry::Edge<UInt32>(m_scanInfo.width),
                                   geometry::Edge<UInt32>(m_scanInfo.height), bytesPerPixel, &row->kernel};
    return m_bandFilter->Initialize(info);
}

void CDevScanner::DoFilterClose()
{
    delete m_bandFilter;
    m_bandFilter = nullptr;
}

SInt16 CDevScanner::DoFilterApply(SInt32 read, unsigned char* buffer, SInt32 wanted)
{
    if (!m_bandFilter)
        return noErr;
    const size_t lineBytes = m_scanInfo.bytesPerLine;
    unsigned char* out = buffer;
    SInt32 produced = 0;
    SInt16 status = noErr;
    for (SInt32 i = 0; i < read; ++i) {
        unsigned char* line = buffer + size_t(i) * lineBytes;
        UInt32 count = 1;
        status = m_bandFilter->DoExecuteFilter(line, &count);
        if (status != noErr)
            return status;
        if (count == 1) {
            if (out != line)
                std::memmove(out, line, lineBytes);
            out += lineBytes;
            ++produced;
        }
    }
    // The filter holds back the lines below the kernel's middle: read ahead from the device, and
    // once it has no line left, take what the last line released.
    while (produced < wanted) {
        if (m_bandFilter->GetReady() == 0) {
            if (double(m_deviceLines) >= m_scanInfo.height)
                return kFilterStepFailed;
            if (const SInt16 err = ReadScan(1, out))
                return err;
        }
        UInt32 count = 1;
        status = m_bandFilter->DoExecuteFilter(out, &count);
        if (status != noErr)
            return status;
        if (count == 1) {
            out += lineBytes;
            ++produced;
        }
    }
    return status;
}
