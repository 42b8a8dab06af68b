/*
 * Turns speeds into step periods, downloads the slope tables made of them, and controls motor
 * power, step units, home runs and the wait for a stop. The step time, lamp period and step units
 * enter the period arithmetic, so they must be set before tables are built. SetSlopeTable records
 * how long a table takes to run; the Note methods combine those times into an expected duration
 * when a motion starts, and WaitMotorStop bounds its polling by it. Register changes start from
 * the shadow copy, which lets single bits change without reading the chip.
 */
#include "devicemodule/chip/IMotor.h"

#include "devicemodule/chip/ChipClock.h"
#include "devicemodule/chip/UsbRequests.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Step multiplier 1, 2, 4, 8 as its two-bit code; any other as 1.
UInt8 StepCode(int n)
{
    // A multiplier outside the list gets code 1, which is the code of multiplier 2.
    switch (n) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    default: return 1;
    }
}

UInt16 Limit(double period)
{
    // Written as a negation so that NaN also gives 0. The cap below is needed because converting
    // an out-of-range double to UInt16 is undefined.
    if (!(period > 0))
        return 0;
    return period >= 65535.0 ? 65535 : UInt16(period);
}

// points values resampled to length values by linear interpolation; the ends exactly.
std::vector<double> Resample(const double* curve, int points, int length)
{
    std::vector<double> out(length);
    for (int i = 0; i < length; ++i) {
        // Also avoids dividing by length - 1 when that is 0. The curve must have at least one
        // point.
        if (points < 2 || length < 2) {
            out[i] = curve[0];
            continue;
        }
        // Maps output position i onto the curve: points 100, 200, 400 stretched to 5 values give
        // 100, 150, 200, 300, 400.
        const double x = double(i) * (points - 1) / (length - 1);
        const int k = int(x);
        if (i == 0 || i == length - 1 || x == double(k) || k + 1 >= points)
            out[i] = curve[i == length - 1 ? points - 1 : k];
        else
            out[i] = curve[k] - (curve[k] - curve[k + 1]) * (x - k);
    }
    return out;
}

}  // namespace

UInt16 IMotor::StepPeriod(double speed, int unit) const
{
    // Unusable input gives the longest period, the slowest step, instead of a division by zero.
    if (!(speed > 0) || m_StepTimeUs <= 0 || m_LampPeriod == 0 || unit <= 0)
        return 65535;
    // Example: 1000 steps a second with a 2 µs step time and lamp period 4 gives 125 counts at
    // unit 1, and 62 at unit 2 after truncation.
    return Limit(1000000.0 / speed / m_StepTimeUs / m_LampPeriod / unit);
}

int IMotor::SetSlopeTable(UInt16 addr, UInt16* table, int count, UInt32* out)
{
    if (!table || count < 0)
        return 0;
    std::vector<UInt8> bytes(size_t(count) * 2);
    for (int i = 0; i < count; ++i) {
        bytes[2 * i] = UInt8(table[i]);
        bytes[2 * i + 1] = UInt8(table[i] >> 8);
    }
    const UInt32 deferred = m_bDeferred;
    m_bDeferred = 0;
    if (!WriteSRAM(addr, bytes.data(), UInt32(bytes.size())))
        return 0;  // deferred mode stays off
    m_bDeferred = deferred;
    if (out)
        *out = 0;
    // The slot is recognised by its address, so slots sharing an address are both updated. An
    // empty table leaves the earlier times in place.
    for (int i = 0; i < 5; ++i) {
        if (m_SlopeAddr[i] != addr || count == 0)
            continue;
        // Example: 2 µs and lamp period 4 make 0.008 ms a count, so entries 500, 300, 200 take 8
        // ms in total and the last step 1.6 ms.
        const double msPerCount = m_StepTimeUs * m_LampPeriod / 1000.0;
        double sum = 0;
        for (int k = 0; k < count; ++k)
            sum += table[k];
        m_TableMs[i] = sum * msPerCount;
        m_TableLastMs[i] = table[count - 1] * msPerCount;
    }
    return 1;
}

namespace {

// A motion may take this much longer than its tables say before it counts as stalled: three
// times its time and two seconds (USB latency, a loaded host, a slow start).
constexpr double kMotionSlackFactor = 3;
constexpr double kMotionSlackMs = 2000;
constexpr double kCreepMicrostepsPerUnit = 1600;  // an inch of full steps, at the table's unit

} // namespace

void IMotor::NoteMotion(double ms)
{
    m_MotionStart = ChipTicks();
    m_MotionMs = ms;
}

void IMotor::NoteRun(double microsteps, bool creep)
{
    if (!(m_TableLastMs[3] > 0)) {
        m_MotionMs = -1;  // no fast table written: nothing to time the run by
        return;
    }
    // The fast table counts twice, for speeding up and slowing down, and the whole distance is
    // added at its final speed. A 50 ms table ending at 0.1 ms and 10000 microsteps give 1100 ms.
    double ms = 2 * m_TableMs[3] + std::max(microsteps, 0.0) * m_TableLastMs[3];
    // The creep adds the scan table's ramp and a stretch at that table's final speed; a step unit
    // below 1 counts as 1.
    if (creep)
        ms += m_TableMs[0] + kCreepMicrostepsPerUnit * std::max(m_ScanStepUnit, 1) * m_TableLastMs[0];
    NoteMotion(ms);
}

void IMotor::NoteScanStart(double feedMicrosteps, bool fastFeed, double firstLinesMs)
{
    // The feed runs on the fast table or the scan table. The scan table is needed in both cases,
    // because its ramp is part of the sum.
    const int table = fastFeed ? 3 : 0;
    if (!(m_TableLastMs[table] > 0) || !(m_TableLastMs[0] > 0)) {
        m_MotionMs = -1;
        return;
    }
    const double feed = std::max(feedMicrosteps, 0.0) * m_TableLastMs[table];
    NoteMotion((fastFeed ? 2 * m_TableMs[3] : 0) + feed + m_TableMs[0] + std::max(firstLinesMs, 0.0));
}

void IMotor::NoteUntimedMotion()
{
    m_MotionMs = -1;
}

void IMotor::NoteScanEnd(double bedMicrosteps)
{
    NoteRun(bedMicrosteps, true);
    m_MotionMs += m_TableMs[2];
}

UInt32 IMotor::MotionWaitMs() const
{
    // A negative time marks a motion that could not be estimated, which gets the full fixed limit.
    if (m_MotionMs < 0)
        return kMotorWaitMs;
    // Example: an expected 1100 ms allows 5300 ms in total, so 3300 ms remain after 2000 ms. The
    // result is kept between 0 and the fixed limit.
    const double left = kMotionSlackFactor * m_MotionMs + kMotionSlackMs - ChipElapsedMs(m_MotionStart);
    return left > 0 ? UInt32(std::min(left, double(kMotorWaitMs))) : 0;
}

int IMotor::SetZ1Z2Sum(UInt16* table, int count)
{
    if (!table || count <= 0)
        return 0;
    // The sum and the last entry are inputs of SetZ1Z2Value, so this has to run first, with the
    // table in use.
    m_SlopeSum = 0;
    for (int i = 0; i < count; ++i)
        m_SlopeSum += table[i];
    m_SlopeLast = table[count - 1];
    return 1;
}

int IMotor::SetZ1Z2Value()
{
    if (m_LinePeriod == 0)
        return 0;  // no line period set: there is nothing to take the values modulo
    const RegRec* r = m_RegShadow;
    // Bit 0x08 of register 0x02 selects the one-byte count in 0x1F; otherwise a 20-bit count is
    // put together from 0x3D to 0x3F. These come from the shadow, so the registers must be set
    // beforehand.
    const UInt32 steps = (r[0x02].value & 0x08)
                             ? r[0x1F].value
                             : (UInt32(r[0x3D].value & 0x0F) << 16) | (UInt32(r[0x3E].value) << 8) | r[0x3F].value;
    // The sum holds the last entry, so a count of 0 (one step less) stays at or above 0.
    const SInt64 sum = m_SlopeSum;
    const SInt64 last = m_SlopeLast;
    const SInt64 period = m_LinePeriod;
    // Gives the ramp plus the remaining steps at the last period, modulo the line period: sum
    // 1000, last 100, count 5 and period 300 give 1400 % 300 = 200. The second modulo keeps the
    // result non-negative, and the mask keeps 21 bits.
    auto z = [&](SInt64 count) { return UInt32(((sum + last * (count - 1)) % period + period) % period) & 0x1FFFFF; };
    const UInt32 z1 = z(r[0x22].value);
    const UInt32 z2 = z(SInt64(steps));
    return WriteTriRegister(0x60, z1) && WriteTriRegister(0x63, z2);
}

int IMotor::WriteFastSlopeTable(UInt16* table, int count, int withDecel)
{
    if (!table || count < 0)
        return 0;
    UInt32 out = 0;
    // The length register counts groups of four entries in one byte, so a table should be a
    // multiple of 4 long and at most 1020 entries.
    if (!SetSlopeTable(m_SlopeAddr[3], table, count, &out) || !WriteRegister(0x6A, UInt8(count / 4)))
        return 0;
    // A table of no entries has no last speed to decelerate from.
    if (!withDecel || count == 0)
        return 1;
    if (!m_pFastCurve || m_FastCurveCount <= 0)
        return 0;
    const std::vector<double> c = Resample(m_pFastCurve, m_FastCurveCount, kCurveTableLength);
    const UInt16 last = table[count - 1];
    // The inverse of StepPeriod: a last period of 125 with 2 µs, lamp period 4 and unit 1 is 1000
    // steps a second. A last period of 0 gives speed 0.
    const double vEnd = last ? 1000000.0 / last / m_StepTimeUs / m_LampPeriod / m_FastStepUnit : 0;
    UInt16 decel[kCurveTableLength];
    // When the table ends slower than the curve begins, its own entries are used instead of the
    // curve. The first entry fills the slots in front, so the last entry lands in the last slot.
    if (vEnd < c[0]) {
        // The given table right-aligned; a table longer than the slots keeps its last entries.
        const int pad = std::max(0, kCurveTableLength - count);
        const int skip = std::max(0, count - kCurveTableLength);
        for (int i = 0; i < kCurveTableLength; ++i)
            decel[i] = i < pad ? table[0] : table[skip + i - pad];
    } else {
        const double span = c[kCurveTableLength - 1] - c[0];
        // Maps the curve's first speed to m_FastBaseSpeed and its last to vEnd. For a curve from
        // 200 to 1000, base 100 and vEnd 500, the scale is 0.5 and 600 becomes 300. A flat curve
        // gives the base speed throughout.
        const double scale = span != 0 ? (vEnd - m_FastBaseSpeed) / span : 0;
        for (int i = 0; i < kCurveTableLength; ++i)
            decel[i] = StepPeriod((c[i] - c[0]) * scale + m_FastBaseSpeed, m_FastStepUnit);
    }
    return SetSlopeTable(m_SlopeAddr[4], decel, kCurveTableLength, &out) && WriteRegister(0x5F, 63);
}

int IMotor::WriteScanSlopeTable(UInt16* table, int count, int useCurve, int full)
{
    if (!table || count < 0 || (full && count == 0))
        return 0;
    UInt32 out = 0;
    // A full download reads 1020 entries whatever count says, so the caller's table must be that
    // long; the length register still gets count / 4.
    if (!SetSlopeTable(m_SlopeAddr[0], table, full ? 1020 : count, &out) ||
        !WriteRegister(0x21, UInt8(count / 4)))
        return 0;
    // Otherwise the same table also fills the second slot. Register 0x22 written here is the first
    // step count in SetZ1Z2Value, so that method belongs after this one.
    if (!full && !(SetSlopeTable(m_SlopeAddr[1], table, count, &out) &&
                   WriteRegister(0x24, UInt8(count / 4)) && WriteRegister(0x22, m_BackStepCode) &&
                   WriteRegister(0x23, m_BackStepCode)))
        return 0;

    std::vector<UInt16> third;
    // Without a usable curve the third table is the scan table itself, or that table resampled to
    // the slot length when it is too long.
    if (!useCurve || !m_pScanCurve || m_ScanCurveCount <= 0 || count == 0) {
        if (count <= kCurveTableLength) {
            third.assign(table, table + count);
        } else {
            third.resize(kCurveTableLength);
            for (int i = 0; i < kCurveTableLength; ++i) {
                const double x = double(i) * (count - 1) / (kCurveTableLength - 1);
                const int k = int(x);
                if (i == 0)
                    third[i] = table[0];
                else if (i == kCurveTableLength - 1 || k + 1 >= count)
                    third[i] = table[count - 1];
                else
                    third[i] = UInt16(table[k] + (double(table[k + 1]) - table[k]) * (x - k));
            }
        }
    } else {
        const int m = m_ScanCurveCount;
        const double* s = m_pScanCurve;
        // The curve's speeds are scaled linearly into periods from top to last: speeds 1000, 600,
        // 200 with top 100 and last 500 give 100, 300, 500.
        const double top = StepPeriod(m_ScanTopSpeed, m_ScanStepUnit);
        const double last = table[count - 1];
        std::vector<double> a(m);
        const double span = s[0] - s[m - 1];
        for (int j = 0; j < m; ++j)
            a[j] = span != 0 ? (s[j] - s[m - 1]) * (top - last) / span + last : last;
        // Sets the ends exactly, free of rounding. With a single curve point the second assignment
        // wins, leaving last.
        a[0] = top;
        a[m - 1] = last;
        int length = m_ScanCurveSteps;
        // The length is made even and then limited: 7 becomes 8, and 0 becomes 4.
        if (length & 1)
            ++length;
        length = std::clamp(length, 4, kCurveTableLength);
        const std::vector<double> r = Resample(a.data(), m, length);
        third.resize(length);
        for (int i = 0; i < length; ++i)
            third[i] = Limit(r[i]);
    }
    const int n = int(third.size());
    if (!SetSlopeTable(m_SlopeAddr[2], third.data(), n, &out))
        return 0;
    m_Table3Count = n;
    return WriteRegister(0x69, UInt8(n / 4));
}

int IMotor::SetMotorPowerBit(int on)
{
    // While power is held, a request to switch off succeeds without a write, and m_bMotorPower is
    // left alone.
    if (m_bHoldPower && !on)
        return 1;
    m_bMotorPower = on != 0;
    return WriteRegisterBit(0x02, 0x10, on);
}

int IMotor::Set_Start_Stop(int value)
{
    // Zero sets bits 0x80 and 0x40 together; another value clears 0x40 and leaves 0x80 as it is.
    return value == 0 ? WriteRegisterBits(0x02, 0xC0, 0xC0) : WriteRegisterBit(0x02, 0x40, false);
}

int IMotor::SetTable1Steps(UInt8 n)
{
    // Kept for later period calculations and used by SetTable2Steps, so set this unit before the
    // second one.
    m_ScanStepUnit = n;
    return WriteRegisterBits(0x67, 0xC0, UInt8(StepCode(n) << 6));
}

int IMotor::SetTable2Steps(UInt8 n)
{
    // While the FAU motor is running under power, the fast table takes the scan table's unit and n
    // is ignored.
    const UInt8 unit = (m_bFauMotorRun && m_bFauMotorPower) ? UInt8(m_ScanStepUnit) : n;
    if (m_bFauMotorPower && !SetFauMotorUnit(unit))
        return 0;
    m_FastStepUnit = unit;
    return WriteRegisterBits(0x68, 0xC0, UInt8(StepCode(unit) << 6));
}

int IMotor::SwitchHomeSensor(UInt16 sel)
{
    // Selector 1 clears bit 0x80 of register 0x6C; other selectors set it. Bit 0x80 of 0x6E is set
    // either way.
    const bool carriage = sel != 1;
    const UInt8 r6C = carriage ? UInt8(m_RegShadow[0x6C].value | 0x80) : UInt8(m_RegShadow[0x6C].value & ~0x80);
    const UInt8 r6E = UInt8(m_RegShadow[0x6E].value | 0x80);
    // The shadow is updated here so that later bit changes to these registers start from the new
    // values.
    m_RegShadow[0x6C].value = r6C;
    m_RegShadow[0x6E].value = r6E;
    m_HomeSensor = carriage ? 1 : 0;
    UInt8 pairs[] = {0x6C, r6C, 0x6E, r6E};
    return WriteMultiRegister(pairs, sizeof pairs);
}

int IMotor::SetFauMotorPowerBit(int on)
{
    // Here the power is recorded as off and no register is written, so SetTable2Steps then skips
    // the FAU unit.
    if (m_bStatusGpio8) {
        m_bFauMotorPower = false;
        return 1;
    }
    m_bFauMotorPower = on != 0;
    if (on && !WriteRegisterBit(0x6B, 0x01, true))
        return 0;
    // Bit 0x10 of register 0x6C works inverted: cleared for on, set for off.
    const UInt8 r6C = on ? UInt8(m_RegShadow[0x6C].value & ~0x10) : UInt8(m_RegShadow[0x6C].value | 0x10);
    const UInt8 r6E = UInt8(m_RegShadow[0x6E].value | 0x10);
    m_RegShadow[0x6C].value = r6C;
    m_RegShadow[0x6E].value = r6E;
    UInt8 pairs[] = {0x6B, m_RegShadow[0x6B].value, 0x6C, r6C, 0x6E, r6E};
    return WriteMultiRegister(pairs, sizeof pairs);
}

int IMotor::SetFauMotorUnit(UInt8 n)
{
    switch (n) {
    case 1: case 2: case 4: case 8:
        // The code sits in bits 2 and 1: multiplier 4 has code 2 and is written as 0x04.
        return WriteRegisterBits(0xA9, 0x06, UInt8(StepCode(n) << 1));
    default:
        return WriteRegister(0xA9, m_RegShadow[0xA9].value);
    }
}

int IMotor::SetMotorVref(int a, int b, int c, int d)
{
    UInt8 value = m_RegShadow[0x80].value;
    const int fields[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) {
        // The fields go from a in the top two bits to d in the lowest two, and -1 keeps a field.
        // From 0 without swapping, 2, -1, 1, 3 give 0x87; with m_bSwapVref the 2 and 1 trade
        // places and give 0x4B.
        int v = fields[i];
        if (v == -1)
            continue;
        if (m_bSwapVref && (v == 1 || v == 2))
            v = 3 - v;
        const int shift = 6 - 2 * i;
        value = UInt8((value & ~(3 << shift)) | ((v & 3) << shift));
    }
    return WriteRegister(0x80, value);
}

int IMotor::WriteUsbRegisterBytes(UInt8 reg, const UInt8* bytes, UInt8 count)
{
    // count must not exceed 4, the size of the local copy.
    UInt8 copy[4] = {};
    std::copy(bytes, bytes + count, copy);
    return WriteCommand(kReqWriteUsbRegister, reg, count, copy);
}

int IMotor::ReadUsbRegister(UInt8 reg, UInt8* value)
{
    return value && ReadCommand(kReqReadUsbRegister, reg, 1, value);
}

int IMotor::StartOneMotorGoHome(UInt32 steps)
{
    // Three bytes, lowest first, so a step count must stay below 2^24; the two-motor request sends
    // 32 bits.
    const UInt8 bytes[] = {UInt8(steps), UInt8(steps >> 8), UInt8(steps >> 16)};
    return WriteUsbRegisterBytes(0x1A, bytes, 3);
}

int IMotor::StopOneMotorGoHome()
{
    const UInt8 one = 1;
    return WriteUsbRegisterBytes(0x1B, &one, 1);
}

int IMotor::CheckOneMotorGoHomeStatus(UInt8* status)
{
    return ReadUsbRegister(0x1C, status);
}

int IMotor::StartTwoMotorGoHome(UInt32 steps)
{
    const UInt8 bytes[] = {UInt8(steps), UInt8(steps >> 8), UInt8(steps >> 16), UInt8(steps >> 24)};
    return WriteUsbRegisterBytes(0x1D, bytes, 4);
}

int IMotor::StopTwoMotorGoHome()
{
    const UInt8 one = 1;
    return WriteUsbRegisterBytes(0x1E, &one, 1);
}

int IMotor::CheckTwoMotorGoHomeStatus(UInt8* status)
{
    return ReadUsbRegister(0x1F, status);
}

// A known model is first asked about its one-motor and two-motor home runs, then the status
// register decides; other devices use the status register alone. The limit counts from the last
// noted motion, so a Note method should be called when a motion starts.
int IMotor::WaitMotorStop()
{
    // One bound for the three looks: each asks only what is left of the motion's time.
    if (m_bKnownModel &&
        (!PollUntilClear([this](UInt8* v) { return CheckOneMotorGoHomeStatus(v); }, 0x01, MotionWaitMs()) ||
         !PollUntilClear([this](UInt8* v) { return CheckTwoMotorGoHomeStatus(v); }, 0x01, MotionWaitMs())))
        return 0;
    return PollUntilClear([this](UInt8* v) { return ReadRegister(kRegStatus, v); }, 0x01, MotionWaitMs());
}
