// Steps every preparation of a device scan shares: telling the scan callback what was done, the
// second gamma of each channel, and the start on the device's data status.
#include "framework/engine/CDevScanner.h"

#include "framework/engine/DeviceCalls.h"
#include "framework/engine/DeviceStatusRule.h"
#include "framework/engine/MemoryBlocks.h"
#include "platform/core/MacErrors.h"
#include "platform/core/MacMemory.h"
#include "platform/powerplant/LException.h"

#include <memory>

namespace {

constexpr UInt32 kCurveEntries = 65536;
constexpr UInt32 kCurveBytes = 2 * kCurveEntries;

struct CurveBlock {
    void operator()(char* p) const { kDisposePtr(p); }
};
using Curve = std::unique_ptr<char, CurveBlock>;

Curve NewCurve()
{
    Curve curve(kNewPtr(SInt32(kCurveBytes)));
    if (!curve) {
        const OSErr why = MemError();
        throw LException(why != noErr ? why : OSErr(memFullErr));
    }
    return curve;
}

// The device reads the curve's 16-bit entries little-endian; a missing table is the linear
// curve, so a scan never inherits the curve the device kept from the one before.
void FillCurve(unsigned char* curve, const UInt16* table)
{
    for (UInt32 i = 0; i < kCurveEntries; ++i) {
        const UInt16 v = table ? table[i] : UInt16(i);
        curve[2 * i] = UInt8(v);
        curve[2 * i + 1] = UInt8(v >> 8);
    }
}

} // namespace

void CDevScanner::Report(short step)
{
    if (!m_scanCallback)
        return;
    unsigned char abort = 0;
    m_scanCallback(step, m_scanCallbackData, &abort);
    if (abort)
        throw LException(userCanceledErr);
}

void CDevScanner::SendSecondGamma(const UInt16* r, const UInt16* g, const UInt16* b)
{
    Curve curve = NewCurve();
    auto* bytes = reinterpret_cast<unsigned char*>(curve.get());
    auto* entries = reinterpret_cast<unsigned short*>(curve.get());
    auto send = [&](const UInt16* table, UInt8 channel) {
        FillCurve(bytes, table);
        MakeDownloadToneCurve(entries, nullptr, nullptr, kCurveBytes);
        AcceptDeviceStatus(exec_SetSecondGamma(bytes, channel, kCurveBytes));
    };
    if (m_scanInfo.scanPixelType == kScanPixelBlackWhite) {
        send(g, 0);
        return;
    }
    send(r, 1);
    send(g, 2);
    send(b, 3);
}

void CDevScanner::StartOnDataStatus()
{
    tagsDataStatus data{};
    AcceptDeviceStatus(exec_GetDataStatus(&data));
    Report(kPrepareDataStatus);
    AcceptDeviceStatus(exec_StartScan());
    Report(kPrepareStarted);
    if (const SInt16 err = ResetImageInfo(data.bytesPerLine, data.lines))
        throw LException(err);
}
