// The scan set-up: resolution indices, clock and sensor set, depth, exposure and line period,
// window, realignment lines, the scan motor table derived from the line period, the feed to
// the first line, then the start, the wait for data and the priming of the realignment lines.
#include "devicemodule/chip/ChipClock.h"
#include "devicemodule/chip/DriverCore.h"
#include "devicemodule/chip/ScanCtrl.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

SInt32 api_ScanParameter_XRes, api_iSlopeIdx, api_iScanResIdx, api_iConfigIdx;
UInt32 scan_forward_steps;

namespace {

constexpr int kScanTableSlots = 1020;
// The start-stop split can ask Z1/Z2 to sum up to 4 x 285 entries; past the written 1020 the
// motor holds the last one, and so does the table here.
constexpr int kScanTableRoom = 1160;
constexpr double kStartWaitMs = 50000;
constexpr double kFirstLines = 16;  // lines of the scan's start the wait for data allows for

struct Setup {
    UInt16 startX, pixelsPerLine, startY;
    UInt32 lines;
    UInt16 x, y;
    UInt8 colorMode, channel, bitsPerChannel;
    double linePeriodMs;
    const double* channelTimesMs;
    UInt8 speed, dummyLines;
    int autoGoHome, noStartStop, lineDifference, shading, gamma, forward;
};

// What the tail needs of the last full set-up, also for one that keeps the registers.
struct Kept {
    UInt32 bpl = 0;
    SInt32 n = 0;  // realignment lines
    int D = 1;     // lines a motor step
    bool singleLine = false;
    int b = 0;
};
Kept gKept;

int FindResolution(int dpi)
{
    for (int i = 0; i < kApiResolutionSlots && api_iResolutions[i] != 0; ++i)
        if (api_iResolutions[i] == dpi)
            return i;
    return -1;
}

// Register value of a time in ms: ticks / m, as the low 16 bits of a truncated count.
UInt16 TimeCount(double ms, double tick, int m)
{
    return UInt16(SInt32(ms * 1000.0 / tick / m));
}

UInt8 TimerMultiplier(double linePeriodMs, double tick, int D)
{
    const UInt32 v = UInt32(linePeriodMs * 1000.0 / tick * D);
    UInt8 p = UInt8((v >> 16) + 1);
    if (p == 3)
        p = 4;
    else if (p >= 4 && p <= 7)
        p = 8;
    else if (p >= 8 && p <= 15)
        p = 16;
    else if (p >= 16 && p <= 31)
        p = 32;
    return p;
}

// The ratio y / Y with the two low resolutions at a third of 200 and 400 dpi.
double Ratio(int dpi, double of)
{
    if (dpi == 66)
        return 200.0 / 3 / of;
    if (dpi == 133)
        return 400.0 / 3 / of;
    return dpi / of;
}

struct MotorPlan {
    int accelSteps = 0;
    UInt16 decel = 0;
    UInt16 fast = 0;
};

// The scan motor table and the start-stop back table; 0 on a failure.
int ScanMotorTable(ScanCtrl& c, const Setup& s, int D, MotorPlan& plan)
{
    const SlopeRecord& rec = api_slopeRec[api_iSlopeIdx];
    if (rec.curve < 1 || rec.curve > kApiCurveSlots || !api_SlopeCurve[rec.curve - 1].pps)
        return 0;
    const SlopeCurveEntry& curve = api_SlopeCurve[rec.curve - 1];
    const int ssVref = SS_Vref == -1 ? rec.vref : SS_Vref;
    if (!c.SetMotorVref(-1, -1, ssVref, rec.vref) || !c.SetTable1Steps(UInt8(rec.unit)))
        return 0;
    if (c.m_bFauMotorPower)
        c.m_bFauMotorRun = true;
    const UInt32 M1 = UInt32(c.m_ScanStepUnit);
    const UInt32 m = c.m_LampPeriod;
    if (!c.WriteRegister(0x1F, UInt8(M1)) || M1 == 0 || m == 0 || c.m_YGear == 0)
        return 0;
    const double tick = c.m_StepTimeUs;

    UInt32 f = UInt32(D * Ratio(s.y, c.m_YGear) * c.m_LinePeriod);
    f = f / D * D;
    UInt16 e = UInt16(f / m / M1);
    e = UInt16(e / D * D);
    f = UInt32(e) * m * M1;
    if (f == 0)
        return 0;  // a line period too short for one table step: no top speed exists
    const double top = (1000000.0 / tick) / f;

    std::unique_ptr<UInt16[]> table(new (std::nothrow) UInt16[kScanTableRoom]());
    if (!table)
        return 0;
    int i = 0;
    while (i < curve.count && i < kScanTableSlots - 1 && curve.pps[i] < top) {
        table[i] = SlopeEntry(curve.pps[i], int(M1));
        ++i;
    }
    table[i++] = e;
    while (i % 4)
        table[i] = table[i - 1], ++i;
    const int count = std::min(i, kScanTableSlots);
    for (int k = count; k < kScanTableRoom; ++k)
        table[k] = table[count - 1];

    // The line period the table gives, in floating point so that 6400 dpi keeps its period.
    const UInt32 last = table[count - 1];
    const double G = 3200 / c.m_YGear;
    const double P = s.y == 66 ? M1 * 48.0 * last / D / G
                     : s.y == 133 ? M1 * 24.0 * last / D / G
                                  : 3200.0 / s.y * M1 * last / D / G;
    const UInt16 period = UInt16(UInt32(P));
    if (!c.WriteTwiRegister(0x38, period))
        return 0;
    c.m_LinePeriod = UInt32(period) * m;

    const StartStopRef& ss = SS_Ref_DPI[api_iSlopeIdx];
    const int S = s.shading == 1 && ss.curve != -1 && s.noStartStop == 0;
    if (!c.WriteScanSlopeTable(table.get(), count, count < 253 ? 0 : 1, S))
        return 0;
    plan.accelSteps = count;
    if (S) {
        UInt16 bc = 0;
        if (!WriteSSBackTable(api_iSlopeIdx, &bc))
            return 0;
        const int q = count / 4, k = bc / 4, K = ss.steps;
        const int base = 2 * std::max(q, k) + 2;
        const int H = K < 571 ? std::max(base, K) : 570;
        const int a1 = H - 2 * q < 60 ? H - 2 * q : 60;
        const int a2 = (H - a1) / 2;
        const int c1 = H - 2 * k < 60 ? H - 2 * k : 60;
        const int c2 = (H - c1) / 2;
        if (!c.WriteRegister(0x23, UInt8((c1 & 0x3F) << 2)) || !c.WriteRegister(0x22, UInt8((a1 & 0x3F) << 2)) ||
            !c.WriteRegister(0x21, UInt8(a2)) || !c.WriteRegister(0x24, UInt8(c2)))
            return 0;
        plan.accelSteps = std::min(4 * a2, kScanTableRoom);
    }
    plan.decel = UInt16(c.m_Table3Count);
    if (!c.SetZ1Z2Sum(table.get(), plan.accelSteps))
        return 0;
    table.reset();

    const bool shortMove = s.startY < api_SD_F_Rec.steps / (3200.0 / c.m_YGear);
    plan.fast = shortMove ? SetShortFastTable(1) : SetFastTable(0.01, 0);
    c.m_bFauMotorRun = false;
    return plan.fast != 0;
}

// Start, wait for data, buffer set-up and priming: common to every set-up.
int Tail(ScanCtrl& c, const Setup& s)
{
    const Kept& k = gKept;
    const bool normal = !k.singleLine;
    const bool stopTime = normal && c.m_bFastFeed;
    const UInt8 saved5E = c.m_RegShadow[0x5E].value;
    if (stopTime) {
        UInt8 t = UInt8(SInt32(StopTimems / s.linePeriodMs / 32.0));
        t = t == 0 ? 1 : t > 31 ? 31 : t;
        if (!c.WriteRegister(0x5E, UInt8((saved5E & 0xE0) + t)))
            return 0;
    }
    if (s.forward == 0) {
        if (!c.SetScanForward(0))
            return 0;
        c.m_bBGROrder = c.m_bBGRSequence != 1;
        c.m_bStgOddFirst = c.m_bStgOddFirstSetting != 1;
    } else {
        if (!c.SetScanForward(1))
            return 0;
        c.m_bBGROrder = c.m_bBGRSequence;
        c.m_bStgOddFirst = c.m_bStgOddFirstSetting;
    }
    if (!c.WriteRegister(0x29, UInt8(c.m_LampPWM)) || !c.ClrScanCount())
        return 0;
    if (c.m_bDeferred && !c.DumpRegister(1))
        return 0;
    c.m_bDeferred = 0;
    if (!c.SetAFEOffset(c.m_AfeOffset[0], c.m_AfeOffset[1], c.m_AfeOffset[2]) ||
        !c.SetAFEGain(c.m_AfeGain[0], c.m_AfeGain[1], c.m_AfeGain[2]))
        return 0;
    if (!c.BulkPreSetting(1) || !c.EnableScan(1) || !c.SetMotorOnOff(1))
        return 0;
    // The data come once the feed is walked and the first lines are exposed: the wait for them
    // is as long as that motion takes (a stuck motor ends it in seconds), within the 50 s.
    const RegRec* r = c.m_RegShadow;
    const UInt32 feed = (UInt32(r[0x3D].value & 0x0F) << 16) | (UInt32(r[0x3E].value) << 8) | r[0x3F].value;
    const double lineMs = s.linePeriodMs * ((r[0x1E].value & 0x0F) + 1);
    c.NoteScanStart(double(feed), (r[0x02].value & 0x08) != 0, kFirstLines * lineMs);
    const double startWaitMs = std::min(kStartWaitMs, double(c.MotionWaitMs()));

    UInt32 start = ChipTicks();
    bool ready = false;
    for (;;) {
        UInt8 status = 0;
        if (!c.ReadRegister(0x41, &status))
            return 0;
        if (!(status & 0x40))
            break;
        if (ChipElapsedMs(start) > startWaitMs)
            return 0;
        if (status & 0x10) {
            ready = true;
            break;
        }
        ChipPause();
    }
    start = ChipTicks();
    while (!ready) {
        UInt16 words = 0;
        if (!c.ReadTwiRegister(0x43, &words))
            return 0;
        if (words)
            break;
        if (ChipElapsedMs(start) > startWaitMs)
            return 0;
        ChipPause();
    }
    c.NoteUntimedMotion();  // the lines go on as long as the scan
    if (stopTime && !c.WriteRegister(0x5E, saved5E))
        return 0;

    if (!normal) {
        c.m_RemainBytes = 1;
        return 1;
    }
    const UInt32 bpl = k.bpl;
    const UInt32 lineCount = s.lines + UInt32(k.n);
    // The pump also asks for one line past the programmed count; a device that stops at its
    // count may leave that line out, and the scan still ends with the lines it has.
    const UInt64 total = UInt64(bpl) * (lineCount + (c.m_bUsePump ? 1 : 0));
    if (total > 0xFFFFFFFFull || !c.ResetRing(UInt32(total)))
        return 0;
    c.m_OptionalTailBytes = c.m_bUsePump ? bpl : 0;
    UInt8* block = c.m_bWordData ? reinterpret_cast<UInt8*>(c.m_ppWordLines ? c.m_ppWordLines[0] : nullptr)
                                 : (c.m_ppByteLines ? c.m_ppByteLines[0] : nullptr);
    if (!block)
        return 0;
    const UInt32 stride = c.m_LineBytes;
    if (!c.m_bUsePump) {
        for (SInt32 i = 0; i < k.n; ++i)
            if (!c.ReadRawData(block + size_t(i) * stride, bpl))
                return 0;
        c.m_RemainBytes -= UInt32(k.n) * bpl;
        return 1;
    }
    if (c.m_bBulkSetupOnce &&
        (!c.SetRegisterAddress(0x45) || !c.SetScanDataLength(c.m_RemainBytes.load())))
        return 0;
    if (c.m_ThresholdTime != 0) {
        UInt32 kb = UInt32(c.m_ThresholdTime / 1000.0 * bpl / s.linePeriodMs / k.D);
        kb = std::max<UInt32>(kb, 1);
        c.m_Threshold = UInt64(c.m_RingSize) < UInt64(kb) * 2048 ? c.m_RingSize / 2 : kb * 1024;
    }
    if (!c.OpenThread())
        return 0;
    for (SInt32 i = 0; i < k.n; ++i) {
        UInt8* at = block + size_t(i) * stride;
        const int ok = c.m_bWordData ? c.GetRawImageW(reinterpret_cast<UInt16*>(at), bpl)
                                     : c.GetRawImageB(at, bpl);
        if (!ok)
            return 0;
    }
    return 1;
}

int depthMode(int b)
{
    switch (b) {
    case 1: case 9: case 11: return 1;
    case 8: case 24: case 16: case 48: case 42: return 0;
    default: return -1;
    }
}

int FullSetup(ScanCtrl& c, const Setup& s)
{
    if (!c.WaitMotorStop())
        return 0;
    c.m_bDeferred = 1;
    c.DumpRegister(0);

    api_ScanParameter_XRes = s.x;
    const int yIdx = FindResolution(s.y);
    const int xIdx = FindResolution(s.x);
    // 6400 dpi exists only along the carriage: across it the window and resolution would
    // divide by 3200 / 6400 = 0.
    if (yIdx < 0 || xIdx < 0 || s.x > c.m_MaxDpi || s.x == 0)
        return 0;
    api_iSlopeIdx = yIdx;
    api_iScanResIdx = xIdx;
    SS_Vref = SS_Vref_DPI[yIdx];

    int a = s.speed ? s.speed : api_iScanAcceleration[xIdx];
    if (a == 0)
        a = 1;
    if (!c.SetScannerClock(0x11E, api_sys_clock[xIdx]))
        return 0;
    api_iConfigIdx = 0;
    for (int i = 0; i < 5; ++i)
        if (api_iAcceleratedSpeed[i] == a) {
            api_iConfigIdx = i;
            break;
        }
    const int b = s.colorMode == 1 ? s.bitsPerChannel : 3 * s.bitsPerChannel;
    c.SetScanAcceleration(api_iScanAcceleration[xIdx]);
    const int A = c.m_ScanAcceleration > 0 ? c.m_ScanAcceleration : 1;

    c.SetAFEScanConfig(api_AFEConfig[api_iConfigIdx], 2);
    c.SetScanConfig(api_CCDConfig[api_iConfigIdx], 2);
    c.m_bWordData = b == 16 || b == 48;
    const UInt8 dummy = std::min<UInt8>(s.dummyLines, 15);
    if (!c.SetDummyLine(dummy))
        return 0;
    const int D = dummy + 1;
    if (!c.Set_Start_Stop(s.noStartStop == 1 ? 0 : 1))
        return 0;
    const int mode = depthMode(b);
    if (mode >= 0) {
        c.m_bDeferred = 0;
        const int ok = c.SetAFEMode(mode) && c.WriteConfigTable(mode);
        c.m_bDeferred = 1;
        if (!ok)
            return 0;
    }

    c.m_DummyPixels = UInt8(2 * (c.m_RegShadow[0x1D].value & 0x1F) + (c.m_RegShadow[0x17].value & 0x3F));
    if (!c.WriteRegister(0x34, c.m_DummyPixels) || !c.SetColorDepth(b, s.channel))
        return 0;

    const double xStep = s.x == 66 ? 48.0 : s.x == 133 ? 24.0 : double(c.m_MaxDpi) / s.x;
    const UInt32 bpl = c.CalcImageRawDataLen(s.pixelsPerLine, b);
    const bool singleLine = c.m_bDirectLineRead != 0;
    if (bpl == 0)
        return 0;  // a depth without a line size cannot be read
    SInt32 n = 0;
    if (!singleLine) {
        SInt32 d = s.lineDifference ? SInt32(c.GetLineDifference(s.y)) : 0;
        c.m_LineDiff = d;
        n = 2 * d;
        if (c.m_bStaggered && s.x == c.m_StgResolution) {
            // Rows at y of the distance at the stagger resolution; 12 lines at 6400 dpi.
            c.m_StgDiff = SInt32(double(api_iStgDiff) * Ratio(s.y, c.m_StgResolution));
            n += c.m_StgDiff;
        }
        n += 1;  // from here on n counts the line slots, and so many lines are primed
        c.m_LineCount = n;
        c.m_CurLine = 0;
        if (!c.AllocDiffBuf(bpl))
            return 0;
    }
    gKept = {bpl, singleLine ? 0 : n, D, singleLine, b};

    const int R = s.x == 66 ? A * 100 : s.x == 133 ? A * 200 : (4800 / (3200 / s.x)) * A;
    if (!c.SetScanResolution(UInt16(R)))
        return 0;

    const double tick = c.m_StepTimeUs;
    if (!c.SetPeriodTime(TimerMultiplier(s.linePeriodMs, tick, D)))
        return 0;
    const int m = c.m_LampPeriod ? c.m_LampPeriod : 1;

    const double T = s.linePeriodMs;
    const double* ct = s.channelTimesMs;
    bool single = !ct || ct[0] == T;
    for (int i = 0; ct && i < 3; ++i)
        single = single || ct[i] > 5000.0 || ct[i] < 0.001;
    const UInt8 r17 = UInt8(c.m_RegShadow[0x17].value & 0x3F);
    const UInt8 r05 = UInt8(c.m_RegShadow[0x05].value & 0x3F);
    if (single) {
        if (!c.WriteTwiRegister(0x38, TimeCount(T, tick, m)) || !c.WriteRegister(0x17, r17) ||
            !c.WriteRegister(0x05, UInt8(r05 | 0xC0)))
            return 0;
    } else {
        // A channel lit longer than the line has no count: refused rather than wrapped.
        for (int i = 0; i < 3; ++i)
            if (ct[i] > T)
                return 0;
        const bool xpa = (c.m_RegShadow[0x03].value & 0x20) != 0;
        if (!c.WriteRegister(0x17, UInt8(r17 + (xpa ? 0x80 : 0x40))) ||
            !c.WriteTwiRegister(0x10, TimeCount(T - ct[0], tick, m)) ||
            !c.WriteTwiRegister(0x12, TimeCount(T - ct[1], tick, m)) ||
            !c.WriteTwiRegister(0x14, TimeCount(T - ct[2], tick, m)) ||
            !c.WriteTwiRegister(0x38, TimeCount(T, tick, m)) ||
            !c.WriteRegister(0x05, UInt8(r05 | (xpa ? 0x80 : 0xC0))))
            return 0;
        if (xpa) {
            const int R2 = s.x == 66 ? A * 50 : s.x == 133 ? A * 100 : (2400 / (3200 / s.x)) * A;
            const int r19 = std::min(255, s.x == 66 ? 3 : s.x == 133 ? 5 : ((28800 / (3200 / s.x)) >> 8) + 1);
            if (!c.SetScanResolution(UInt16(R2)) || !c.WriteRegister(0x19, UInt8(r19)) ||
                !c.WriteRegister(0x09, UInt8(c.m_RegShadow[0x09].value | 0x02)))
                return 0;
        }
    }
    c.m_LinePeriod = (UInt32(c.m_RegShadow[0x38].value) * 256 + c.m_RegShadow[0x39].value) * UInt32(m);
    const UInt32 endX = UInt32(s.pixelsPerLine * xStep + s.startX);

    MotorPlan plan;
    if (!singleLine) {
        if (!ScanMotorTable(c, s, D, plan))
            return 0;
    } else {
        const UInt16 p0 = UInt16(c.m_RegShadow[0x38].value << 8 | c.m_RegShadow[0x39].value);
        UInt16 table[4] = {p0, p0, p0, p0};
        if (!c.WriteScanSlopeTable(table, 4, 0, 0))
            return 0;
        plan.decel = UInt16(c.m_Table3Count);
    }

    const int M1 = std::max<SInt32>(c.m_ScanStepUnit, 1);
    const int M2 = std::max<SInt32>(c.m_FastStepUnit, 1);
    UInt32 feedValue = 1;
    if (!singleLine) {
        const int sa = UInt16(plan.accelSteps / M1);
        const int g = UInt16(plan.fast / M2);
        int feed = int(s.startY) - sa - 2 * g;
        if (feed < 1) {
            feed = std::max(0, int(s.startY) - sa);
            c.m_bFastFeed = 0;
        } else {
            c.m_bFastFeed = 1;
        }
        feed = std::max(feed, 1);
        scan_forward_steps = s.startY + plan.decel / M1;
        const int u = c.m_bFastFeed ? M2 : M1;
        feedValue = UInt32(b == 48 ? feed * u : (feed + 1) * u);
    } else {
        // A single line has no acceleration to come back over: the carriage stays at startY.
        c.m_bFastFeed = 0;
        scan_forward_steps = s.startY;
    }
    if (!c.SetScanMargin(s.x, UInt16(s.startX / A), UInt16(endX / A)) || !c.SetFeedSteps(feedValue))
        return 0;
    if (!c.SetScanLength(singleLine ? 1 : s.lines + UInt32(n)))
        return 0;
    const double h = bpl / 2.0;
    const double w = (s.colorMode == 0 ? h / 6 : h / 2) * s.bitsPerChannel / 8 + (s.colorMode == 0 ? 5450 : 16500);
    if (!c.SetWordPerLine(UInt32(w)))
        return 0;
    if (!c.EnableShading(s.shading == 1) || !c.EnableAutoGoHome(s.autoGoHome == 1) ||
        !c.EnableGamma(s.gamma == 1) || !c.EnableFastMoveSlope(c.m_bFastFeed))
        return 0;
    const bool average = s.shading == 1 && s.x <= 400;
    if (!c.EnableAverage(average))
        return 0;
    c.m_bDeferred = 0;
    const int shaded = c.WriteAreaShadding(average ? 1 : 0, s.x, s.startX, s.pixelsPerLine);
    c.m_bDeferred = 1;
    if (!shaded || !c.SetMotorDirect(1))
        return 0;
    if (!singleLine)
        return c.SetZ1Z2Value();
    return c.WriteTwiRegister(0x60, 0) && c.WriteTwiRegister(0x63, 0);
}

}  // namespace

int GSetScanParameter(UInt16 startX, UInt16 pixelsPerLine, UInt16 startY, UInt32 lines,
                      UInt16 xResolution, UInt16 yResolution, UInt8 colorMode, UInt8 channel,
                      UInt8 bitsPerChannel, UInt8, double linePeriodMs, double*,
                      double* channelTimesMs, UInt16, UInt8 speed, UInt8 dummyLines,
                      int keepRegisters, int, int, int, int autoGoHome, int noStartStop,
                      int lineDifference, int, int, int shading, int gamma, int forward)
{
    ScanCtrl& c = ScanObj;
    if (!(api_wDrvStatus & 1) || !(linePeriodMs > 0))
        return 0;
    const Setup s{startX, pixelsPerLine, startY, lines, xResolution, yResolution, colorMode,
                  channel, bitsPerChannel, linePeriodMs, channelTimesMs, speed, dummyLines,
                  autoGoHome, noStartStop, lineDifference, shading, gamma, forward};
    if (keepRegisters == 1) {
        if (gKept.bpl == 0)
            return 0;  // nothing to keep: no set-up ran before
        c.m_bDeferred = 1;
        c.DumpRegister(0);
        return Tail(c, s);
    }
    if (!FullSetup(c, s))
        return 0;
    return Tail(c, s);
}
