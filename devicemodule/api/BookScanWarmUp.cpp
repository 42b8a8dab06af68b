// The lamp warm-up, the search for the calibration mark and its file, the carriage-lock test,
// the lamp commands, the default exposures and the front-end gain law.

#include "devicemodule/api/BookScan.h"

#include "devicemodule/api/SollaryFiles.h"
#include "devicemodule/chip/CGenesys843.h"
#include "devicemodule/chip/OSLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// The lamp test: one line of the white strip at 1600 dpi, the mean of each channel's 100
// brightest pixels.
constexpr UInt16 kLampTestLeft = 10500;
constexpr UInt16 kLampTestWidth = 4500;
constexpr UInt16 kLampTestResolution = 1600;
constexpr int kLampTestBrightest = 100;
constexpr UInt32 kDarkPasses = 10;
constexpr UInt8 kDarkAverage = 7;
constexpr int kStillWaitSeconds = 15;
constexpr UInt32 kDimRestartPass = 20;
constexpr UInt32 kLastPass = 29;

// The mark search: 175 pixels by 100 lines at 400 dpi from (64, 64), green samples.
constexpr UInt16 kMarkOrigin = 64;
constexpr UInt16 kMarkWidth = 175;
constexpr UInt16 kMarkLines = 100;
constexpr UInt16 kMarkResolution = 400;
constexpr UInt8 kMarkGainCode = 214;
// No green sample of the search above this: the lamp gave no light (a dark lamp reads a few
// levels, some twenty at the search's gain; the white strip beside the mark reads near the top).
constexpr int kMarkDarkLevel = 64;

// Restarts of the lamp test's pass count while the lamp is dim; 2 at the first pass of each warm-up.
int sDimRestarts = 0;

} // namespace

int CBookScan::WarmUp()
{
    switch (m_WarmupState) {
    default:
        // Asked to warm up while the state says warm (the watchdog's reset, a lamp found dark
        // after a scan): the lamp is not known warm any more, so the warm-up starts again rather
        // than answering "warming up" until the caller's limit.
    case 0:
        WarmUp_0();
        m_WarmupState = 1;
        break;
    case 1:
        WarmUp_1();
        m_WarmupState = 6;
        break;
    case 6:
        if (WarmUp_6())
            m_WarmupState = 7;
        break;
    case 7:
        m_WarmupState = kWarmedUp;
        m_Status = kDeviceOK;
        return 1;
    }
    if (m_Status == kDeviceNoLight) {
        m_WarmupState = 0;
        StartGoHome();
        m_Status = kDeviceNoLight;  // the failed lamp is the news, not the carriage
        m_CalibrationState = 0;
    }
    return 0;
}

int CBookScan::WarmUp_0()
{
    m_pChip->SetLampLuminanceEx(kFullLuminance);
    if (!m_pChip->GetLampStatus(m_LampSelector))
        m_pChip->SwitchLampPower(m_LampSelector, 1);
    std::fill_n(m_PrevWarmupAverage, 3, UInt8(0));
    m_WarmupCount = 0;
    m_Status = kDeviceWarmingUp;
    return 1;
}

int CBookScan::WarmUp_1()
{
    m_pChip->SwitchCCDPower(0);
    m_pChip->SetDefaultGainOffset();
    if (m_CalibrationState == 0)
        GoTOCalPos();
    m_Status = kDeviceWarmingUp;
    return 1;
}

void CBookScan::LampTestLine(UInt8 (&average)[3])
{
    sUniScanParam p = m_ScanParam;
    InitSimpleScanJob(kLampTestLeft, 0, kLampTestWidth, 1, kLampTestResolution, kLampTestResolution, p);
    p.flags |= kScanFlagStationary;
    CalculateAndSetMotorTable(&p);
    std::vector<UInt8> line(size_t(p.width) * 3);
    SimpleScan(line.data(), &p);

    std::vector<UInt8> channel(p.width);
    for (int c = 0; c < 3; ++c) {
        for (size_t i = 0; i < channel.size(); ++i)
            channel[i] = line[3 * i + size_t(c)];
        std::sort(channel.begin(), channel.end());
        UInt32 sum = 0;
        for (size_t i = channel.size() - kLampTestBrightest; i < channel.size(); ++i)
            sum += channel[i];
        average[c] = UInt8(sum / kLampTestBrightest);
    }
}

bool CBookScan::LampLitAfterScan()
{
    // The test stands where the warm-up's does: the flatbed's carriage home (the white strip, where
    // a finished scan takes it), the film unit's at its clear window (from home). Where the
    // carriage cannot be put there, nothing is claimed: a chip failure tells for itself.
    if (!m_pChip->WaitForMotorStill(kStillWaitSeconds))
        return true;
    if (m_LampSelector == 1) {
        if (!StartGoHome())
            return true;
        GoTOCalPos();
        if (!m_pChip->WaitForMotorStill(kStillWaitSeconds))
            return true;
    } else if (m_pChip->GetHomeSensorStatus() != 1) {
        return true;
    }
    m_pChip->SwitchCCDPower(0);
    m_pChip->SetDefaultGainOffset();
    UInt8 average[3];
    LampTestLine(average);
    m_pChip->SwitchCCDPower(1);
    if (m_LampSelector == 1)
        StartGoHome();
    TRACE("LampLitAfterScan() - RAvg = %3d, GAvg = %3d, BAvg = %3d\n", average[0], average[1], average[2]);
    return !(average[0] <= kDarkAverage && average[1] <= kDarkAverage && average[2] <= kDarkAverage);
}

int CBookScan::WarmUp_6()
{
    m_pChip->SwitchCCDPower(0);
    m_Status = kDeviceWarmingUp;

    UInt8 average[3];
    LampTestLine(average);
    TRACE("Warmup_6(start=%d, end=%d) avg max 1000 - RAvg = %3d, GAvg = %3d, BAvg = %3d\n",
          int(kLampTestWidth) - kLampTestBrightest, int(kLampTestWidth), average[0], average[1], average[2]);

    if (average[0] <= kDarkAverage && average[1] <= kDarkAverage && average[2] <= kDarkAverage &&
        m_WarmupCount > kDarkPasses) {
        m_Status = kDeviceNoLight;
        return 1;
    }
    if (m_WarmupCount == 0)
        sDimRestarts = 2;
    TRACE("Warmup_6() - LL flag = %d, warmup times = %d, threshold = %f\n", sDimRestarts, int(m_WarmupCount),
          m_WarmupLevel);
    const bool bright = average[0] > 80 && average[1] > 105 && average[2] > 80;
    if (!(average[0] > 79 && average[1] > 104 && average[2] > 79) && m_WarmupCount == kDimRestartPass &&
        sDimRestarts > 0) {
        m_WarmupCount = 1;
        --sDimRestarts;
    }
    bool steady = true;
    for (int c = 0; c < 3; ++c) {
        // A channel reading 0 has no relative change to speak of: never steady.
        if (average[c] == 0) {
            steady = false;
            continue;
        }
        const float change = std::fabs(float(average[c]) - float(m_PrevWarmupAverage[c])) / float(average[c]);
        steady = steady && change < m_WarmupLevel;
    }
    if (steady && bright)
        return 1;
    std::copy_n(average, 3, m_PrevWarmupAverage);
    if (m_WarmupCount > kLastPass)
        return 1;
    ++m_WarmupCount;
    return 0;
}

int CBookScan::MarkDetect()
{
    short offsets[3] = {128, 128, 128};
    UInt8 gains[3] = {kMarkGainCode, kMarkGainCode, kMarkGainCode};
    StartGoHome();
    m_pChip->WaitForMotorStill(40);
    m_pChip->SwitchCCDPower(0);
    m_pChip->SetAspOffset(offsets);
    m_pChip->SetAspGainCode(gains);

    const size_t rowBytes = size_t(kMarkWidth) * 3;
    UInt8* buffer = static_cast<UInt8*>(std::malloc(rowBytes * kMarkLines));
    if (!buffer) {
        m_Status = kDeviceNoMemory;
        return 0;
    }
    sUniScanParam p = m_ScanParam;
    InitSimpleScanJob(kMarkOrigin, kMarkOrigin, kMarkWidth, kMarkLines, kMarkResolution, kMarkResolution, p);
    p.flags |= kScanFlagGoHome;
    const double exposure = p.linePeriodMs * 1.5;
    p.linePeriodMs = exposure;
    for (int c = 0; c < 3; ++c)
        p.channelTimesMs[c] = exposure;
    p.dummyLines = 0;
    CalculateAndSetMotorTable(&p);
    SimpleScan(buffer, &p);
    m_pChip->SwitchCCDPower(1);

    auto green = [&](int line, int pixel) { return int(buffer[size_t(line) * rowBytes + 3 * size_t(pixel) + 1]); };
    // Without light the search finds an "edge" in the dark's noise and would move the origin of
    // every scan: a search that saw no light is a lamp failure, and the origin stays.
    bool lit = false;
    for (int line = 0; line < kMarkLines && !lit; ++line)
        for (int px = 0; px < kMarkWidth && !lit; ++px)
            lit = green(line, px) > kMarkDarkLevel;
    if (!lit) {
        std::free(buffer);
        m_Status = kDeviceNoLight;
        return 0;
    }
    // One position carries over from row to row and from the horizontal to the vertical search:
    // a row without a rise adds the position of the last row that had one.
    UInt16 position = 0;
    UInt32 sum = 0;
    for (int line = 4; line <= 7; ++line) {
        int largest = 0;
        for (int px = 1; px < kMarkWidth; ++px) {
            const int rise = green(line, px) - green(line, px - 1);
            if (rise > largest) {
                largest = rise;
                position = UInt16(px);
            }
        }
        sum += position;
    }
    const UInt32 x = sum / 4;
    if (x <= 1) {
        std::free(buffer);
        m_Status = kDeviceNoMark;
        return 0;
    }
    sum = 0;
    for (int k = 0; k < 4; ++k) {
        const int column = int(5 * x / 6) - k;
        int largest = 0;
        for (int line = 1; line < kMarkLines; ++line) {
            const int rise = green(line, column) - green(line - 1, column);
            if (rise > largest) {
                largest = rise;
                position = UInt16(line);
            }
        }
        sum += position;
    }
    const UInt32 y = sum / 4;
    m_ViewLeft = UInt16(kMarkUnitsPerPixel * x + kMarkLeftBase);
    m_ViewTop = UInt16(kMarkUnitsPerPixel * y + kMarkTopBase);

    // The file only spares the next start a search: when it cannot be written the position
    // holds all the same.
    const std::vector<UInt8> record = {UInt8(m_ViewLeft >> 8), UInt8(m_ViewLeft), UInt8(m_ViewTop >> 8),
                                       UInt8(m_ViewTop)};
    drevant::ReplaceSollaryFile(CGenesys843::kScanStateFile, record);
    std::free(buffer);
    return 1;
}

int CBookScan::CheckCarriageLock()
{
    m_pChip->SelectHomeSensor(0);
    if (m_pChip->GetHomeSensorStatus() == 0)
        StartGoHome();
    GoPos(1000);
    delay_mini_second(200);
    GoPos(-300);
    delay_mini_second(200);
    const bool free = m_pChip->GetHomeSensorStatus() != 1;
    StartGoHome();
    return free ? 1 : 0;
}

int CBookScan::SetLampPWM(sUniScanParam* p)
{
    if (p->xResolution == 3200) {
        m_pChip->SetLampLuminanceEx(m_LampPWM);
        TRACE("SetLampPWM() -- 3200 dpi PWM = %d\n", m_LampPWM);
    } else {
        m_pChip->SetLampLuminanceEx(kFullLuminance);
    }
    return m_pChip->GetReturnStatus() ? 1 : 0;
}

int CBookScan::Lamp_PWM_adjust()
{
    constexpr UInt8 kCeiling = 200;
    sUniScanParam p = m_ScanParam;
    InitSimpleScanJob(64, 0, 28400, 1, 3200, 3200, p);
    p.flags |= kScanFlagStationary;
    std::vector<UInt8> line(size_t(p.width) * 3);
    int pwm = 0;
    int step = 512;
    m_pChip->SwitchLampPower(m_LampSelector, 1);
    for (int pass = 0; pass < 10; ++pass) {
        pwm += step;
        m_pChip->SetLampLuminanceEx(UInt16(pwm));
        delay_mini_second(300);
        CalculateAndSetMotorTable(&p);
        SimpleScan(line.data(), &p);
        UInt8 minimum[3], maximum[3], mean[3];
        GetMinMax<UInt8>(line.data(), p.width, &minimum[0], &minimum[1], &minimum[2], &maximum[0], &maximum[1],
                         &maximum[2], &mean[0], &mean[1], &mean[2]);
        if (maximum[0] > kCeiling || maximum[1] > kCeiling || maximum[2] > kCeiling)
            pwm -= step;
        step /= 2;
    }
    m_LampPWM = UInt16(std::min(pwm, int(kFullLuminance)));
    m_pChip->SetLampLuminanceEx(m_LampPWM);
    TRACE("Lamp_PWM_adjust() -- PWM = %d\n", m_LampPWM);
    return 1;
}

int CBookScan::AutoLampOffTimeSetting(UInt8 mode, UInt8 value)
{
    const int t = mode == 1 ? value : 12;
    if (t > 254)
        m_pChip->SetLampTimeout(0);
    else
        m_pChip->SetLampTimeout(UInt16(std::min(t, 60)));
    return 1;
}

int CBookScan::TestLampPowerSwitch(UInt8 selector)
{
    switch (selector & 0x0F) {
    case 0:
        for (UInt8 lamp = 0; lamp < 3; ++lamp)
            m_pChip->SwitchLampPower(lamp, 0);
        break;
    case 1:
        m_pChip->SwitchLampPower(0, 1);
        break;
    case 2:
        if (m_pChip->GetDeviceStatus(1) == 1)
            return 0;
        m_pChip->SwitchLampPower(1, 1);
        break;
    default:
        break;
    }
    return 1;
}

int CBookScan::SetDefaultExpoTime(int resolution, sUniScanParam* p)
{
    float exposure = 10.8f;
    UInt8 lump = LUMP_PIXELS_3200;
    switch (resolution) {
    case 66:
    case 67:
    case 200:
    case 400:
    case 800:
        exposure = 2.7f;
        lump = LUMP_PIXELS_800;
        break;
    case 1600:
        exposure = 5.4f;
        lump = LUMP_PIXELS_1600;
        break;
    default:
        break;
    }
    p->linePeriodMs = exposure;
    for (int c = 0; c < 3; ++c)
        p->channelTimesMs[c] = exposure;
    p->speed = lump;
    return 1;
}

int CBookScan::GerCurrectExpoTime(int resolution, int film, double& exposure, double& red, double& green,
                                  double& blue)
{
    double base = 10.8;
    double filmExtra = 9.9234;
    switch (resolution) {
    case 66:
    case 133:
    case 200:
    case 400:
        base = 2.7;
        filmExtra = 2.484575;
        break;
    case 800:
        base = 2.7;
        filmExtra = 2.48085;
        break;
    case 1600:
        base = 5.4;
        filmExtra = 4.9617;
        break;
    default:
        break;
    }
    exposure = red = green = blue = base;
    if (film == 1) {
        red *= 2;
        green *= 2;
        blue *= 2;
        exposure += filmExtra;
    }
    return 1;
}

int CBookScan::GetGainCode(double gain, UInt8& code)
{
    gain = std::clamp(gain, 0.75, 7.1);
    code = UInt8(int(283.0 - 208.0 / gain));
    return 1;
}

int CBookScan::GetGainLevel(int code, double& gain)
{
    code = std::clamp(code, 0, 255);
    gain = 208.0 / (283 - code);
    return 1;
}
