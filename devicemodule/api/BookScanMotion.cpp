// The flatbed scan road (start, line reads, stop), the internal simple scan the warm-up and
// calibration take their measurements with, the motor tables and the carriage moves.

#include "devicemodule/api/BookScan.h"

#include "devicemodule/chip/ChipClock.h"
#include "devicemodule/chip/OSLayer.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

constexpr UInt8 kScanOperation = 0x54;
constexpr UInt32 kClearedJobFlags = 0xFFE00000;  // bits 31 down to 21
constexpr UInt16 kJobChipSetting = 128;
constexpr UInt32 kHomeWaitTicks = 15 * 60;  // a pass of the wait for home, and the go-home bound
constexpr int kHomePollMs = 200;
constexpr int kContinuedRunUp = 1000;  // steps a continued film frame starts before its top

// One slope record: target (a y resolution, 1 fast move, -1 go home, -2 after the film
// adapter unit), curve, curve settings A and B, count.
struct MotorControl {
    SInt32 target, curve, a, b, count;
};

constexpr MotorControl kFastMove[] = {{1, 1, 0, 1, 820}};
constexpr MotorControl kGoHome[] = {{1, 1, 0, 1, 820}, {-2, 4, 1, 2, 72}, {-1, 1, 0, 1, 820}};
constexpr MotorControl kQuietFastMove[] = {{1, 4, 1, 4, 512}};
constexpr MotorControl kQuietGoHome[] = {{1, 4, 1, 2, 512}, {-1, 4, 1, 4, 512}};
constexpr MotorControl kShadingGoHome[] = {{1, 4, 1, 4, 512}, {-1, 4, 1, 4, 512}};
constexpr MotorControl kScanRecords[] = {{66, 1, 0, 1, 818},  {133, 3, 0, 2, 436}, {200, 3, 0, 2, 116},
                                         {400, 4, 0, 2, 135}, {800, 5, 0, 2, 37},  {1600, 6, 3, 4, 512},
                                         {3200, 7, 3, 4, 9}};

// The scan curve by final line rate, highest rates first; the lower bounds are inclusive.
struct CurveRow {
    double minimumRate;
    SInt32 curve, a, b, count;
};
constexpr CurveRow kCurves[] = {{6950, 1, 0, 1, 820}, {4500, 2, 0, 2, 840}, {2090, 3, 1, 2, 512},
                                {1400, 4, 1, 2, 840}, {380, 5, 0, 4, 512},  {52, 6, 0, 4, 512},
                                {-1e300, 7, 1, 4, 512}};

UInt32 Elapsed(UInt32 start) { return ChipTicks() - start; }

// A line none of whose samples reaches this, before the gamma, is dark: what a scan reads once
// its lamp is out (the shaded dark level, near 0), and no page's line all across.
constexpr UInt32 kDarkLineLevel = 16 * 257;

// What the scan's gamma makes of the dark levels, over every channel: a negative film's table
// turns them bright, a lifting curve brings them up.
template <typename Sample>
std::pair<Sample, Sample> DarkOutputs(const Sample* table)
{
    Sample low = std::numeric_limits<Sample>::max(), high = 0;
    for (UInt32 c = 0; c < 3; ++c)
        for (UInt32 i = 0; i <= kDarkLineLevel; ++i) {
            low = std::min(low, table[c * 65536 + i]);
            high = std::max(high, table[c * 65536 + i]);
        }
    return {low, high};
}

template <typename Sample>
bool AllWithin(const Sample* samples, size_t count, std::pair<Sample, Sample> range)
{
    return std::all_of(samples, samples + count, [&](Sample v) { return v >= range.first && v <= range.second; });
}

} // namespace

template <size_t N>
static void WriteTable(CChip* chip, const MotorControl (&table)[N])
{
    for (const MotorControl& m : table)
        chip->SetSlopeData(m.target, m.curve, m.a, m.b, m.count);
}

int CBookScan::SetFastMotorTable()
{
    WriteTable(m_pChip, kFastMove);
    return 1;
}

int CBookScan::SetGoHomeMotorTable()
{
    if (m_Quiet)
        return SetSlientGoHomeMotorTable();
    WriteTable(m_pChip, kGoHome);
    return 1;
}

int CBookScan::SetShadingCalGoHomeMotorTable()
{
    WriteTable(m_pChip, kShadingGoHome);
    return 1;
}

int CBookScan::SetSlientFastMotorTable()
{
    WriteTable(m_pChip, kQuietFastMove);
    return 1;
}

int CBookScan::SetSlientGoHomeMotorTable()
{
    WriteTable(m_pChip, kQuietGoHome);
    return 1;
}

int CBookScan::InitializeMotorTable()
{
    SetFastMotorTable();
    SetGoHomeMotorTable();
    WriteTable(m_pChip, kScanRecords);
    m_pChip->SetSlowMoveSlopeData(1, 4, 1, 4, 5000, 1000.0);
    m_pChip->SetSlowMoveSlopeData(0, 4, 1, 4, 5000, 1000.0);
    return 1;
}

UInt8 CBookScan::CalculateDummyLine(sUniScanParam& p, int)
{
    p.dummyLines = 0;
    unsigned short type = 1;
    if (m_LampSelector == 1)
        type = 2;
    else if (m_LampSelector == 2)
        type = 3;
    else if (m_Quiet)
        type = 4;
    unsigned char count = 0;
    if (!m_pChip->CalculateDummyLine(p.xResolution, type, m_PortType == 2 ? 1 : 0, &count)) {
        m_Status = kDeviceBadParameter;
        return 0;
    }
    p.dummyLines = count;
    return count;
}

double CBookScan::calculateFinalPPS(sUniScanParam* p)
{
    return (1000.0 / p->linePeriodMs) * (1600.0 / p->yResolution) / (p->dummyLines + 1);
}

int CBookScan::writeScanCurve(const SInt32* control)
{
    m_pChip->SetSlopeData(control[0], control[1], control[2], control[3], control[4]);
    return m_pChip->GetReturnStatus();
}

int CBookScan::CalculateAndSetMotorTable(sUniScanParam* p)
{
    const double rate = calculateFinalPPS(p);
    const CurveRow* row = kCurves;
    while (!(rate >= row->minimumRate))
        ++row;
    const SInt32 control[5] = {p->yResolution, row->curve, row->a, row->b, row->count};
    writeScanCurve(control);
    return 1;
}

UInt8 CBookScan::InitSimpleScanJob(UInt16 left, UInt16 top, UInt16 width, UInt16 lines, UInt16 xResolution,
                                   UInt16 yResolution, sUniScanParam& p)
{
    p.flags &= ~kClearedJobFlags;
    p.flags |= kScanFlagForward;
    SetArea(p, left, width, top, lines, xResolution, yResolution);
    p.channel = 3;
    p.reserved2 = 0;
    SetDefaultExpoTime(xResolution, &p);
    p.reserved3 = kJobChipSetting;
    return CalculateDummyLine(p, 0);
}

int CBookScan::Scan(sUniScanParam* p)
{
    SetLampPWM(p);
    if (!m_Scanning && m_Continued) {
        // A film scan continued from the previous one, from wherever the carriage stands. Its
        // top counts from the adapter's calibration position, the carriage's position from home.
        // A carriage past the top, or less than the run-up before it, goes back to 1000 steps
        // before it (backwards: a forward move would overshoot and wrap the feed).
        const int origin = m_FilmFlag ? int(m_ViewTop) + kFilmCalibrationSteps : 0;
        const int target = int(p->top) + origin;
        const int d = target - int(m_pChip->GetMotorPosition());
        if (d <= kContinuedRunUp)
            GoPos(d - kContinuedRunUp);
        p->top = UInt16(target - int(m_pChip->GetMotorPosition()));
    }
    if (!(p->flags & kScanFlagStationary)) {
        if (m_LampSelector == 0) {
            m_pChip->SelectHomeSensor(0);
            m_pChip->SetMotorPhase(1, 0);
        } else {
            m_pChip->SelectHomeSensor(1);
            m_pChip->SetMotorPhase(1, 1);
        }
    } else {
        m_pChip->SetMotorPhase(0, 0);
    }
    UInt8 code = kScanOperation;
    m_pChip->SendScanParameter(&code, p);
    return 1;
}

int CBookScan::SimpleScan(void* buffer, sUniScanParam* p)
{
    Scan(p);
    m_pChip->ReadScanData(UInt16(p->lines), buffer, 0);
    m_pChip->CancelScan();
    return 1;
}

int CBookScan::StartScan()
{
    if (m_pChip->GetMotorStatus() && m_pChip->GetHomeSensorStatus() != 1)
        WaitUntilAtHome();
    m_pChip->SwitchCCDPower(0);
    if (!m_pChip->GetLampStatus(m_LampSelector))
        m_pChip->SwitchLampPower(m_LampSelector, 1);
    SetDefaultExpoTime(m_ScanParam.xResolution, &m_ScanParam);
    if (m_ScanRequest.loadCalibration == 1)
        LoadCalibrationData(m_ScanParam.speed);
    SetShadingData(m_ScanParam.speed);
    const UInt16 limit = m_PortType == 2 ? 1600 : 799;
    if (m_ScanParam.yResolution > limit)
        m_ScanParam.flags |= kScanFlagNoStartStop;
    else
        m_ScanParam.flags &= ~kScanFlagNoStartStop;
    m_pChip->SetAspOffset(m_AfeOffset);
    m_pChip->SetAspGainCode(m_GainCode);
    if (m_GammaTable)
        m_pChip->DownLoadGammaTable(m_GammaTable);
    m_FirstRead = 1;
    m_ScanParam.flags |= kScanFlagGoHome;
    SetGoHomeMotorTable();
    return CheckChipResult();
}

int CBookScan::ReadScan(UInt8* flag, UInt8* buffer, UInt32 bytes)
{
    if (m_FirstRead == 1) {
        TRACE("ReadScan() - dummy line = %d\n", m_ScanParam.dummyLines);
        CalculateAndSetMotorTable(&m_ScanParam);
        Scan(&m_ScanParam);
        m_FirstRead = 0;
    }
    const UInt32 channels = m_ScanParam.colorMode == 1 ? 1 : 3;
    const UInt32 bytesPerLine = UInt32(m_ScanParam.width) * m_ScanParam.bitsPerSample * channels / 8;
    const UInt32 lines = bytesPerLine ? bytes / bytesPerLine : 0;
    if (lines == 0) {
        m_Status = kDeviceFailure;
        *flag = 0;
        return 0;
    }
    // The chip counts lines in 16 bits; a larger buffer gets that many and no more.
    const UInt32 taken = std::min<UInt32>(lines, 0xFFFF);
    ++m_LinesRead;
    if (!m_pChip->ReadScanData(UInt16(taken), buffer, 0)) {
        m_Status = kDeviceFailure;
        *flag = 0;
        return 0;
    }
    if (m_ScanParam.bitsPerSample == 16 && !(m_ScanParam.flags & kScanFlagGamma)) {
        UInt16* samples = reinterpret_cast<UInt16*>(buffer);
        if (channels == 1)
            TransGamma16Mono(UInt32(m_ScanParam.width) * taken, samples);
        else
            TransGamma16(UInt32(m_ScanParam.width) * taken, samples);
    }
    m_EndedDark = LastLineIsDark(buffer + size_t(taken - 1) * bytesPerLine, bytesPerLine);
    *flag = 1;
    return 1;
}

bool CBookScan::LastLineIsDark(const UInt8* line, UInt32 bytes) const
{
    if (m_ScanParam.bitsPerSample == 16) {
        const auto* samples = reinterpret_cast<const UInt16*>(line);
        const auto range = m_Gamma16Table ? DarkOutputs(m_Gamma16Table) : std::pair<UInt16, UInt16>(0, UInt16(kDarkLineLevel));
        return AllWithin(samples, bytes / 2, range);
    }
    const auto range = m_GammaTable && (m_ScanParam.flags & kScanFlagGamma) ? DarkOutputs(m_GammaTable)
                                                                            : std::pair<UInt8, UInt8>(0, UInt8(kDarkLineLevel >> 8));
    return AllWithin(line, bytes, range);
}

int CBookScan::StopScan()
{
    m_pChip->CancelScan();
    m_Scanning = 0;
    m_pChip->SwitchCCDPower(1);
    for (UInt8 reg : {0x75, 0x76, 0x70, 0x71, 0x72, 0x73})
        m_pChip->WriteRegister(reg, 0);
    if (m_ScanRequest.keepCarriage == 0)
        m_Continued = 0;
    if (m_ScanRequest.keepCarriage == 0 && m_Continued == 0 && m_WarmupState != kWarmedUp &&
        m_LinesRead != m_ScanParam.lines) {
        TRACE("calcBackEndDistance() - current carriage position = %d\n", m_pChip->GetMotorPosition());
        m_pChip->SetMotorPhase(1, 0);
        m_pChip->SelectHomeSensor(0);
        m_pChip->StartAutoGoHome(0.01);
        m_pChip->WaitForMotorStill(40);
        m_pChip->SetMotorPhase(0, 0);
        m_WarmupState = 0;
    }
    if (m_LampSelector == 1 && m_LinesRead != m_ScanParam.lines && !m_pChip->GetMotorStatus()) {
        m_pChip->SelectHomeSensor(1);
        if (m_pChip->GetHomeSensorStatus() == 1) {
            m_pChip->SelectHomeSensor(0);
            m_pChip->SetMotorPhase(1, 0);
            m_pChip->StartAutoGoHome(0.01);
        }
    }
    if (!CheckChipResult())
        return 0;
    // A scan that ended dark all across is looked at once more: the chip cannot tell a lamp that
    // went out on the way (its lines just come dark), but the lamp test tells that from a dark
    // page or a dense frame.
    const bool endedDark = m_EndedDark;
    m_EndedDark = false;
    if (m_LampSelector <= 1 && m_LinesRead > 0 && endedDark && !LampLitAfterScan()) {
        m_LinesRead = 0;
        m_bIsWarmup = 0;
        if (CheckChipResult())  // a test that failed on the chip is the chip's failure
            m_Status = kDeviceNoLight;
        return 0;
    }
    m_CalibrationState = 0;
    m_LinesRead = 0;
    TRACE("StopScan() - Exit\n");
    return 1;
}

int CBookScan::StartScanEx(tagDirectionControl*) { return StartScan(); }

int CBookScan::StopScanEx(tagDirectionControl*) { return StopScan(); }

int CBookScan::GetCarriagePosition(tagDirectionControl* d)
{
    if (m_pChip->GetMotorStatus())
        m_pChip->WaitForMotorStill(10);
    TRACE("Motor Status = %d, where 0 is Still\n", m_pChip->GetMotorStatus());
    const int home = m_pChip->GetHomeSensorStatus();
    TRACE("Home Status = %d, where 0 is NOT_AT_HOME\n", home);
    if (home) {
        d->awayFromHome = 0;
    } else {
        d->awayFromHome = 1;
        m_pChip->SwitchMotorPhase(0);
    }
    return m_pChip->GetReturnStatus();
}

int CBookScan::StartGoHome()
{
    m_pChip->SelectHomeSensor(0);
    m_pChip->SetMotorPhase(1, 0);
    m_pChip->StartAutoGoHome(0.02);
    // The sensor is polled for as long as a pass of WaitUntilAtHome lasts; a carriage that
    // never arrives (stuck, or the device gone) gives 176 rather than a wait without end.
    const UInt32 start = ChipTicks();
    int result = 1;
    while (m_pChip->GetHomeSensorStatus() != 1) {
        if (Elapsed(start) > kHomeWaitTicks) {
            m_Status = kDeviceNotAtHome;
            result = 0;
            break;
        }
        delay_mini_second(kHomePollMs);
    }
    m_CalibrationState = 0;
    return result;
}

int CBookScan::GoPos(int steps)
{
    m_pChip->SetMotorPhase(1, 0);
    m_pChip->AutoRunMotor(0.2, steps);
    return 1;
}

int CBookScan::GoTOCalPos()
{
    StartGoHome();
    m_CalibrationState = 1;
    return 1;
}

int CBookScan::WaitUntilAtHome()
{
    for (int pass = 0; pass < 2; ++pass) {
        const UInt32 start = ChipTicks();
        while (m_pChip->GetHomeSensorStatus() != 1) {
            if (Elapsed(start) > kHomeWaitTicks)
                return 0;
            ChipPause();
        }
        delay_mini_second(kHomePollMs);
    }
    return 1;
}
