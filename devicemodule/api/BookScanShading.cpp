// White and dark shading of one resolution class, measured per sensor pixel and channel, and
// the smoothing of the dark levels.

#include "devicemodule/api/BookScan.h"

#include "devicemodule/chip/OSLayer.h"
#include "platform/core/MacTime.h"

#include <algorithm>
#include <vector>

namespace {

// This many lines enter the white levels. The 800 and 1600 classes scan 60 lines and use every
// second one.
constexpr int SHADING_LINES = 30;
constexpr int DARK_SHADING_LINES = 60;
constexpr int kLampSettleMs = 500;
constexpr int kSmoothRun = 100;

// Sensor pixels of the class that make one pixel (the divisor), and the scan's set-up.
struct ShadingScan {
    int divisor;
    UInt16 x, y;
    UInt8 dummyLines;
    int lines;
};

// In each row divisor times x is 3200, so a span in sensor pixels divided by the divisor gives the
// pixels scanned: 4 × 800, 2 × 1600, 1 × 3200. A resolution other than 800 and 1600 gets the 3200
// row.
ShadingScan WhiteScan(int resolution, bool flatbed)
{
    if (resolution == 800)
        return flatbed ? ShadingScan{4, 800, 800, 3, 60} : ShadingScan{4, 800, 400, 2, 60};
    if (resolution == 1600)
        return flatbed ? ShadingScan{2, 1600, 800, 1, 60} : ShadingScan{2, 1600, 400, 2, 60};
    return flatbed ? ShadingScan{1, 3200, 400, 3, 30} : ShadingScan{1, 3200, 200, 3, 30};
}

ShadingScan DarkScan(int resolution)
{
    if (resolution == 800)
        return {4, 800, 400, 2, DARK_SHADING_LINES};
    if (resolution == 1600)
        return {2, 1600, 400, 2, DARK_SHADING_LINES};
    return {1, 3200, 400, 3, DARK_SHADING_LINES};
}

// The mean of the middle of each pixel's sorted values, per pixel and channel, into the planes
// of set from entry first on. lines[l] is the scanned line taken as value l.
void ReduceToLevels(const std::vector<UInt16>& samples, int pixels, const std::vector<int>& lines, int from,
                    int to, CShadingData& set, int first)
{
    std::vector<UInt16> values(lines.size());
    for (int c = 0; c < 3; ++c) {
        UInt16* plane = set.Plane(c);
        // The bound keeps kTargetEntry out of reach, because the white set stores its target level
        // there.
        for (int p = 0; p < pixels && first + p < CShadingData::kTargetEntry; ++p) {
            for (size_t l = 0; l < lines.size(); ++l)
                values[l] = samples[(size_t(lines[l]) * size_t(pixels) + size_t(p)) * 3 + size_t(c)];
            // Sorting puts stray readings at the ends, where from and to cut them off. For white,
            // 5 to 25 of 30 values drops the five lowest and five highest and averages 20.
            std::sort(values.begin(), values.end());
            UInt32 sum = 0;
            for (int i = from; i < to; ++i)
                sum += values[size_t(i)];
            plane[first + p] = UInt16(sum / UInt32(to - from));
        }
    }
}

// A tick is about 1/60 second, so 60 ticks give 999 ms after truncation. Callers pass unsigned
// differences, which stay right when the tick counter wraps.
int Milliseconds(UInt32 ticks) { return int(ticks * 16.66); }

} // namespace

int CBookScan::WhiteShadingCalibration(UInt16 resolution)
{
    const int width = int(m_ShadingEnd - m_ShadingBegin);
    m_WhiteShading.ClearShadingData();
    sUniScanParam p = m_ScanParam;
    // The job is first set up with the requested resolution and the full sensor width. The row
    // from WhiteScan then replaces resolution, width and lines, so those assignments have to
    // follow this call.
    InitSimpleScanJob(UInt16(m_ShadingBegin), 64, UInt16(width), SHADING_LINES, resolution, resolution, p);
    p.bitsPerSample = 16;
    p.flags |= kScanFlagGoHome;
    // The scan sends the carriage home, and at state 0 WarmUp_1 drives it to the calibration
    // position again.
    m_CalibrationState = 0;
    p.dummyLines = 0;
    const ShadingScan s = WhiteScan(resolution, m_LampSelector == 0);
    p.xResolution = s.x;
    p.yResolution = s.y;
    p.dummyLines = s.dummyLines;
    const int n = width / s.divisor;
    p.width = UInt16(n);
    p.lines = UInt32(s.lines);
    TRACE("White Calibration - res = %d, dummy line = %d\n", int(resolution), p.dummyLines);

    m_pChip->SwitchLampPower(m_LampSelector, 1);
    delay_mini_second(kLampSettleMs);
    CalculateAndSetMotorTable(&p);
    // The size has to agree with p.width and p.lines, since SimpleScan gets only the pointer and
    // p.
    std::vector<UInt16> samples(size_t(n) * size_t(s.lines) * 3);
    SimpleScan(samples.data(), &p);
    TRACE("WhiteShadingCalibration() - current carriage position = %d\n", m_pChip->GetMotorPosition());
    TRACE("Is in Home = %d\n", m_pChip->GetHomeSensorStatus());

    std::vector<int> lines(SHADING_LINES);
    // With 60 lines this picks 0, 2, up to 58, otherwise 0 to 29, so no index passes the last
    // scanned line.
    for (int l = 0; l < SHADING_LINES; ++l)
        lines[size_t(l)] = s.lines == 60 ? 2 * l : l;
    // Planes are indexed by pixel position from the sensor's start, not from the scan's left edge,
    // hence the offset. A begin of 64 at divisor 4 starts at entry 16.
    ReduceToLevels(samples, n, lines, 5, 25, m_WhiteShading, int(m_ShadingBegin) / s.divisor);
    for (int c = 0; c < 3; ++c)
        m_WhiteShading.Plane(c)[CShadingData::kTargetEntry] = UInt16(m_WhiteTarget[c]);
    m_WhiteShading.m_iShadingNumDownloadData = CShadingData::SHADING_28K;
    m_WhiteShading.m_iShadingNum = CShadingData::SHADING_28K;
    m_WhiteShading.m_iShadingRes = resolution;
    m_WhiteShading.m_bCalibrated = 1;
    return 1;
}

int CBookScan::DarkShadingCalibration(UInt16 resolution, int useScanExposure)
{
    const int width = int(m_ShadingEnd - m_ShadingBegin);
    m_DarkShading.ClearShadingData();
    sUniScanParam p = m_ScanParam;
    InitSimpleScanJob(UInt16(m_ShadingBegin), 0, UInt16(width), DARK_SHADING_LINES, resolution, resolution, p);
    p.flags |= kScanFlagStationary;
    p.bitsPerSample = 16;
    const ShadingScan s = DarkScan(resolution);
    p.xResolution = s.x;
    p.yResolution = s.y;
    p.dummyLines = s.dummyLines;
    const int n = width / s.divisor;
    p.width = UInt16(n);

    // The lamp must be off and given time to fade, or its remaining light would be measured as
    // dark level.
    m_pChip->SwitchLampPower(m_LampSelector, 0);
    delay_mini_second(kLampSettleMs);
    // Dark level depends on exposure time, so the caller can ask for the times of the real scan in
    // place of those of the simple job.
    if (useScanExposure) {
        for (int c = 0; c < 3; ++c)
            p.channelTimesMs[c] = m_ScanParam.channelTimesMs[c];
        p.linePeriodMs = m_ScanParam.linePeriodMs;
    }
    m_pChip->SelectHomeSensor(m_LampSelector == 0 ? 0 : 1);
    const UInt32 started = TickCount();
    CalculateAndSetMotorTable(&p);
    std::vector<UInt16> samples(size_t(n) * DARK_SHADING_LINES * 3);
    SimpleScan(samples.data(), &p);
    const UInt32 scanned = TickCount();
    TRACE("DarkShading 1 - takes %d ms\n", Milliseconds(scanned - started));
    // Later steps need light, so the lamp is lit again as soon as the dark lines are in.
    m_pChip->SwitchLampPower(m_LampSelector, 1);

    std::vector<int> lines(DARK_SHADING_LINES);
    for (int l = 0; l < DARK_SHADING_LINES; ++l)
        lines[size_t(l)] = l;
    const int first = int(m_ShadingBegin) / s.divisor;
    // Of 60 sorted values the ten lowest and ten highest are dropped and the middle 40 averaged.
    ReduceToLevels(samples, n, lines, 10, 50, m_DarkShading, first);
    // Preset to 0 because GetBKSmooth leaves it untouched for a lamp selector above 2, which then
    // means no smoothing.
    int enable = 0;
    GetBKSmooth(m_BKBias, m_BKTolerance, m_BKShift, &enable, m_LampSelector, 1);
    m_BKSmoothEnable = UInt32(enable);
    if (m_BKSmoothEnable) {
        // The same limit as in ReduceToLevels, so that smoothing touches only entries just
        // measured.
        const int count = std::min(n, CShadingData::kTargetEntry - first);
        SmoothBlack(m_DarkShading.Plane(0) + first, m_DarkShading.Plane(1) + first, m_DarkShading.Plane(2) + first,
                    count, m_BKBias, m_BKTolerance, m_BKShift, s.x == 3200 ? 1 : 0);
    }
    m_BKSmoothEnable = 0;
    m_DarkShading.m_iShadingNumDownloadData = 28600;
    const UInt32 reduced = TickCount();
    TRACE("DarkShading 2 - takes %d ms\n", Milliseconds(reduced - scanned));
    TRACE("DarkShading 3 - takes %d ms\n", Milliseconds(reduced - started));
    return 1;
}

int CBookScan::GetBKSmooth(int* bias, int* tolerance, int* shift, int* enable, UInt8 mode, int)
{
    for (int c = 0; c < 3; ++c) {
        bias[c] = 0;
        shift[c] = 0;
    }
    switch (mode) {
    case 0:
        for (int c = 0; c < 3; ++c) {
            tolerance[c] = 20;
            // Lowers each flatbed dark level by 256 of 65535, one step of an 8-bit sample. Mode 1
            // smooths with the same tolerance but keeps shift 0.
            shift[c] = -256;
        }
        *enable = 1;
        break;
    case 1:
        for (int c = 0; c < 3; ++c)
            tolerance[c] = 20;
        *enable = 1;
        break;
    case 2:
        *enable = 0;
        break;
    default:
        break;
    }
    return 1;
}

int CBookScan::SmoothBlack(UInt16* red, UInt16* green, UInt16* blue, int count, int* bias, int* tolerance,
                           int* shift, int split)
{
    UInt16* planes[3] = {red, green, blue};
    for (int c = 0; c < 3; ++c) {
        if (!split) {
            SmoothOneLine(planes[c], count, bias[c], tolerance[c], shift[c]);
            continue;
        }
        // At 3200 dpi odd and even pixels come from two rows of the sensor: each row on its own.
        const int half = count / 2;
        std::vector<UInt16> odd(static_cast<size_t>(half)), even(static_cast<size_t>(half));
        // Works in pairs, so with an odd count the last entry keeps its measured level.
        for (int i = 0; i < half; ++i) {
            odd[size_t(i)] = planes[c][2 * i + 1];
            even[size_t(i)] = planes[c][2 * i];
        }
        SmoothOneLine(odd.data(), half, bias[c], tolerance[c], shift[c]);
        SmoothOneLine(even.data(), half, bias[c], tolerance[c], shift[c]);
        for (int i = 0; i < half; ++i) {
            planes[c][2 * i + 1] = odd[size_t(i)];
            planes[c][2 * i] = even[size_t(i)];
        }
    }
    return 1;
}

// Replaces each value by the mean of itself and up to 99 following values, but only if it lies
// within tolerance of that mean; a pixel that really differs keeps its own level. The shift
// applies to both. With mean 1000, tolerance 20 and shift -256, 1015 becomes 744 and 1100 becomes
// 844.
int CBookScan::SmoothOneLine(UInt16* values, int count, int bias, int tolerance, int shift)
{
    if (count <= 0)
        return 1;
    // The running sum must give back exactly what it took in, and values[i] is already overwritten
    // when its share is subtracted.
    const std::vector<UInt16> copy(values, values + count);
    UInt64 sum = 0;
    int end = 0;  // the window is copy[i, end)
    for (int i = 0; i < count; ++i) {
        // Near the end the window shrinks: with 250 values, entry 200 averages the last 50. It
        // holds at least entry i, so the division below never meets zero.
        const int want = std::min(count, i + kSmoothRun);
        while (end < want)
            sum += copy[size_t(end++)];
        const UInt32 mean = UInt32(sum / UInt64(end - i));
        const UInt16 target = UInt16(mean + UInt32(bias));
        if (std::abs(int(target) - int(values[i])) <= tolerance)
            values[i] = target;
        // A dark level lower than the shift stops at 0 instead of wrapping to a white one.
        values[i] = UInt16(std::clamp(int(values[i]) + shift, 0, 65535));
        sum -= copy[size_t(i)];
    }
    return 1;
}
