// The analog front end's calibration for one resolution class: the gain that brings the white
// strip to the gain target, and the offset that brings the dark reference pixels to a mean of 8.

#include "devicemodule/api/BookScan.h"

#include "devicemodule/chip/OSLayer.h"

#include <vector>

namespace {

// Calibrates the analog front end in two stages over one-line scans. ChannelCalibration reduces
// the resolution to a class and turns the lamp on. It then derives one gain code per channel from
// the brightest sample and, with those codes already in the chip, searches for the offset codes.
// Both stages measure through GetMinMax and leave their results in m_GainCode and m_AfeOffset. The
// gain must come first, as the dark level is judged under it.
constexpr UInt8 OFFSET_TARGET = 8;
constexpr UInt8 kReducedGainCode = 50;
constexpr float kReducedGainFactor = 0.89f;
constexpr float kGainCeiling = 7.4f;
constexpr UInt8 kNoLightMaximum = 8;
constexpr int kOffsetPasses = 8;
constexpr int kOffsetSettleMs = 200;

// Any value other than 800 or 1600 falls into the 3200 class, so 400 is calibrated as 3200.
int ResolutionClass(int resolution) { return resolution == 800 || resolution == 1600 ? resolution : 3200; }

} // namespace

// count is in pixels of three interleaved samples, not in samples. An empty line gives zeros
// without reading the buffer. The mean is cut to a whole number: 24 pixels summing to 215 give 8,
// which the offset search accepts as on target.
template <class T>
void CBookScan::GetMinMax(T* rgb, SInt32 count, T* minR, T* minG, T* minB, T* maxR, T* maxG, T* maxB, T* meanR,
                          T* meanG, T* meanB)
{
    T* minimum[3] = {minR, minG, minB};
    T* maximum[3] = {maxR, maxG, maxB};
    T* mean[3] = {meanR, meanG, meanB};
    for (int c = 0; c < 3; ++c) {
        T low = count > 0 ? rgb[c] : T(0);
        T high = low;
        UInt64 sum = 0;
        for (SInt32 i = 0; i < count; ++i) {
            const T v = rgb[3 * i + c];
            low = v < low ? v : low;
            high = v > high ? v : high;
            sum += v;
        }
        *minimum[c] = low;
        *maximum[c] = high;
        *mean[c] = count > 0 ? T(sum / UInt64(count)) : T(0);
    }
}

template void CBookScan::GetMinMax<UInt8>(UInt8*, SInt32, UInt8*, UInt8*, UInt8*, UInt8*, UInt8*, UInt8*, UInt8*,
                                          UInt8*, UInt8*);

int CBookScan::ChannelCalibration(UInt16 resolution)
{
    if (!m_pChip->GetLampStatus(m_LampSelector))
        m_pChip->SwitchLampPower(m_LampSelector, 1);
    m_pChip->SetDefaultGainOffset();
    const int cls = ResolutionClass(resolution);
    // The result is only held here, so that the offset stage and the lamp switch-off below still
    // run when no light was found.
    const int lit = AFEGainCalibration(cls, m_GainCode);
    AFEOffsetCalibration(cls, m_AfeOffset, 0);
    // The dark shading that follows needs the lamp off.
    m_pChip->SwitchLampPower(m_LampSelector, 0);
    // Without light there is nothing to calibrate against: the run must not go on to shade and
    // keep a calibration of the dark (status 178).
    if (!lit && m_Status == kDeviceNoLight)
        return 0;
    return 1;
}

// Returns 0 without touching codes when all three channels stay dark, so the caller's earlier
// codes survive.
int CBookScan::AFEGainCalibration(int resolution, UInt8* codes)
{
    sUniScanParam p = m_ScanParam;
    InitSimpleScanJob(64, 0, 28564, 1, UInt16(resolution), UInt16(resolution), p);
    // The width follows the resolution so that each class covers the same stretch of the strip. It
    // must be final before the line buffer is sized from it.
    p.width = resolution == 3200 ? 28600 : resolution == 1600 ? 14300 : 7150;
    p.flags |= kScanFlagStationary;
    std::vector<UInt8> line(size_t(p.width) * 3);
    UInt8 minimum[3], maximum[3], mean[3];
    auto measure = [&] {
        CalculateAndSetMotorTable(&p);
        SimpleScan(line.data(), &p);
        GetMinMax<UInt8>(line.data(), p.width, &minimum[0], &minimum[1], &minimum[2], &maximum[0], &maximum[1],
                         &maximum[2], &mean[0], &mean[1], &mean[2]);
    };
    measure();
    bool reduced = false;
    // A sample of 255 may be clipped, which hides the true peak and would make the gain ratio
    // wrong. One clipped channel is enough to measure all three again at the reduced code.
    if (maximum[0] == 255 || maximum[1] == 255 || maximum[2] == 255) {
        reduced = true;
        UInt8 low[3] = {kReducedGainCode, kReducedGainCode, kReducedGainCode};
        m_pChip->SetAspGainCode(low);
        p.flags |= kScanFlagKeepRegisters;
        measure();
    }
    // All three channels must be below 8 to count as no light; a single dead channel goes on and
    // gets the highest code.
    if (maximum[0] < kNoLightMaximum && maximum[1] < kNoLightMaximum && maximum[2] < kNoLightMaximum) {
        m_Status = kDeviceNoLight;
        return 0;
    }
    float gain[3];
    for (int c = 0; c < 3; ++c) {
        // A channel without any signal needs more gain than there is, at reduced gain too:
        // the reduction applies to a measured gain, not to the ceiling.
        gain[c] = maximum[c] ? float(m_GainTarget) / float(maximum[c]) : kGainCeiling;
        // This peak was measured at code 50, where the formula below corresponds to a gain of 208
        // / (283 - 50), about 0.89. The ratio is scaled by that to be a gain from the same base as
        // an unreduced measurement.
        if (reduced && maximum[c])
            gain[c] *= kReducedGainFactor;
        if (gain[c] >= kGainCeiling) {
            codes[c] = 255;
        } else {
            // A gain of 2 gives 283 - 104 = 179. Just under the ceiling of 7.4 the result is 254,
            // so 255 follows on without a gap. Gains below about 0.73 come out negative and are
            // held at 0, since a cast alone would wrap them to a high code.
            const int code = int(283.0f - 208.0f / gain[c]);
            codes[c] = UInt8(code < 0 ? 0 : code);
        }
    }
    TRACE("AFEGain() - m_GainTarge = %d, gainR = %f, gainG = %f, gainB = %f\n", int(m_GainTarget), gain[0], gain[1],
          gain[2]);
    TRACE("AFEGain() --- Rset = %d, Gset = %d, Bset = %d\n", codes[0], codes[1], codes[2]);
    m_pChip->SetAspGainCode(codes);
    return 1;
}

// Halving search per channel, from code 128 with step 128. A channel that reads too dark and then
// too bright goes 128, 64, 96. The steps shrink to 64, 32 and on down to 1, then 0, so eight
// passes exhaust them and the code cannot exceed 255.
int CBookScan::AFEOffsetCalibration(int resolution, short* offsets, int useScanExposure)
{
    UInt8 value[3] = {128, 128, 128};
    UInt8 step[3] = {128, 128, 128};
    bool done[3] = {false, false, false};

    sUniScanParam p = m_ScanParam;
    InitSimpleScanJob(24, 0, 28600, 1, UInt16(resolution), UInt16(resolution), p);
    // Only the first pixels of the line are judged: 6, 12 or 24 by class, the same physical
    // stretch each time.
    int analysed = 6;
    if (resolution == 3200) {
        analysed = 24;
        p.yResolution = 1600;
    } else if (resolution == 1600) {
        analysed = 12;
    }
    p.flags |= kScanFlagStationary;
    p.width = 500;
    std::vector<UInt8> line(size_t(p.width) * 3);
    if (useScanExposure) {
        for (int c = 0; c < 3; ++c)
            p.channelTimesMs[c] = m_ScanParam.channelTimesMs[c];
        p.linePeriodMs = m_ScanParam.linePeriodMs;
    }
    UInt8 minimum[3], maximum[3], mean[3];
    auto measure = [&] {
        for (int c = 0; c < 3; ++c)
            offsets[c] = value[c];
        TRACE("AFEOffset() - Rset = %d, Gset = %d, Bset = %d\n", offsets[0], offsets[1], offsets[2]);
        m_pChip->SetAspOffset(offsets);
        delay_mini_second(kOffsetSettleMs);
        CalculateAndSetMotorTable(&p);
        SimpleScan(line.data(), &p);
        GetMinMax<UInt8>(line.data(), analysed, &minimum[0], &minimum[1], &minimum[2], &maximum[0], &maximum[1],
                         &maximum[2], &mean[0], &mean[1], &mean[2]);
    };
    auto traceLevels = [&] {
        TRACE("AFEOffset() --- minR = %d, minG = %d, minB = %d\n", minimum[0], minimum[1], minimum[2]);
        TRACE("AFEOffset() --- avgR = %d, avgG = %d, avgB = %d\n", mean[0], mean[1], mean[2]);
    };
    // These levels are only traced; the first pass measures code 128 again before anything is
    // adjusted.
    measure();
    traceLevels();
    for (int pass = 0; pass < kOffsetPasses; ++pass) {
        if (pass == 0)
            p.flags &= ~kScanFlagKeepRegisters;
        else
            p.flags |= kScanFlagKeepRegisters;
        measure();
        // A higher code lowers the dark level: too bright moves up by half the last step, too
        // dark back down by half of it.
        for (int c = 0; c < 3; ++c) {
            // A channel on target keeps its code while the others go on, though it is still
            // scanned with them.
            if (done[c])
                continue;
            if (mean[c] == OFFSET_TARGET) {
                done[c] = true;
            } else if (mean[c] < OFFSET_TARGET) {
                value[c] = UInt8(value[c] - step[c]);
                step[c] = UInt8(step[c] / 2);
                value[c] = UInt8(value[c] + step[c]);
            } else {
                step[c] = UInt8(step[c] / 2);
                value[c] = UInt8(value[c] + step[c]);
            }
        }
        // Only the last pass can reach 0, when code 1 still reads too dark and the step has run
        // out.
        for (UInt8& v : value)
            v = v == 0 ? 1 : v;
        traceLevels();
    }
    // measure() stored the codes it scanned with, so the last pass's correction is still only in
    // value. It is sent to the chip without another measurement.
    for (int c = 0; c < 3; ++c)
        offsets[c] = value[c];
    m_pChip->SetAspOffset(offsets);
    return 1;
}
