// The scan data path: scan parameters to the set-up, shading and gamma downloads, line reads
// with true grey, and the cancel with its position correction and return home.
#include "devicemodule/chip/ChipApi.h"

#include "devicemodule/chip/DriverCore.h"
#include "devicemodule/chip/OSLayer.h"
#include "devicemodule/chip/ScanCtrl.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

// At 2047 the largest product, 2047 * 256 * 8192 = 4292870144, still fits in a UInt32; at 2048 it
// is exactly 2^32 and would wrap to 0.
constexpr UInt16 kWhiteTargetLimit = 2048;  // the gain arithmetic stays within 32 bits below it
constexpr UInt16 kUnitGain = 8192;
constexpr int kShadingBlockWords = 256;
// The last four words of a block carry no data, so 252 of 256 are usable. The first block also
// gives up its lead words.
constexpr int kShadingBlockContent = 252;
constexpr int kShadingLeadWords = 12;

// One raw line, kept for every read.
alignas(8) UInt8 gLineBuffer[kLineBufferBytes];

// Bytes of one line as the device sends it and as the caller gets it. They differ by the padding
// pixel of an odd width and by the threefold data of true grey.
struct LineSizes {
    UInt32 read;
    UInt32 delivered;
};

// Relies on g_TrueGray and g_LinePixel as GL_SetScanParameter left them. Width 101 at 8 bits in
// colour reads 102 * 3 = 306 bytes and delivers 303; in true grey it reads 306 and delivers 101.
LineSizes Sizes(const sUniScanParam& p)
{
    const UInt32 b = p.bitsPerSample / 8;
    const UInt32 c = p.colorMode == 1 ? 1 : 3;
    const UInt32 pixels = p.width;
    const UInt32 readPixels = pixels + UInt32(g_LinePixel);
    if (g_TrueGray)
        return {readPixels * b * 3, pixels * b};
    return {readPixels * b * c, pixels * b * c};
}

bool Flag(UInt32 flags, int bit)
{
    return (flags >> bit) & 1;
}

// Works in place: sample i is written only after pixel i was read from 3 * i and up, so no unread
// sample is overwritten. Outside infrared the weights are 3, 6 and 1 tenths: 100, 200, 50 give
// (300 + 1200 + 50) / 10 = 155.
template <class T>
void ReduceToGrey(T* samples, UInt32 pixels)
{
    for (UInt32 i = 0; i < pixels; ++i) {
        const UInt32 p = samples[3 * i], q = samples[3 * i + 1], r = samples[3 * i + 2];
        samples[i] = T(beIrScan ? (p + q + r) / 3 : (3 * p + 6 * q + r) / 10);
    }
}

// The planes lie kShadingPlanePixels words apart however many pixels are in use. The copy by
// memcpy allows for a caller's buffer that is not aligned for 16-bit access.
UInt16 PlaneValue(const UInt8* planes, int channel, int index)
{
    UInt16 v;
    std::memcpy(&v, planes + (size_t(channel) * kShadingPlanePixels + size_t(index)) * 2, 2);
    return v;
}

// Clearing Uapi_Ret makes the failure stick: later reads return at once until the status is set
// again.
void FailRead()
{
    Uapi_Ret = 0;
    ScanObj.FreeDiffBuf();
}

}  // namespace

// The size answer and the copy of the block happen even when the API has already failed; only the
// set-up of the chip depends on Uapi_Ret. The globals set here steer the later line reads and
// CancelScan.
void GL_SetScanParameter(unsigned char* size, void* block)
{
    ScanCtrl& c = ScanObj;
    if (size)
        *size = sizeof(sUniScanParam);
    if (block)
        std::memcpy(&gScanParam, block, sizeof gScanParam);
    gRestScanLines = SInt32(gScanParam.lines);
    if (!Uapi_Ret)
        return;
    const sUniScanParam& p = gScanParam;
    const UInt32 flags = p.flags;
    const bool stationary = Flag(flags, 29);
    // An odd width is read one pixel wider, 101 as 102, and the extra pixel is left out again when
    // the line is delivered.
    const SInt32 linePixel = p.width & 1;
    // True grey scans all three channels and mixes them on the host, so the set-up below gets
    // colour mode 0 and the read size counts three samples a pixel.
    const bool trueGray = p.colorMode == 1 && p.channel == 3;
    // A line must fit the line buffer the reads go through.
    const UInt64 readBytes =
        UInt64(p.width + linePixel) * (p.bitsPerSample / 8) * (trueGray || p.colorMode != 1 ? 3 : 1);
    // The resolution must not be 0 because it divides 3200 below. The width must not be 0 because
    // a line would then be empty.
    if (!block || (p.bitsPerSample != 8 && p.bitsPerSample != 16) || p.width == 0 ||
        p.yResolution == 0 || readBytes > kLineBufferBytes) {
        Uapi_Ret = 0;
        return;
    }

    if (!stationary) {
        GL_SwitchMotorPhase(1);
        delay_mini_second(500);
        if (!Uapi_Ret)
            return;
        c.m_bHoldPower = true;
        // Factor from the chip's motion counter to units of 3200 to the resolution base: 400 gives
        // 8. For 66 and 133 the plain quotients would be 48.48 and 24.06, so the whole factors 48
        // and 24 are set instead.
        scan_Y_scale = p.yResolution == 66 ? 48.0 : p.yResolution == 133 ? 24.0 : 3200.0 / p.yResolution;
        beGoHome = Flag(flags, 27);
    } else {
        GL_SwitchMotorPhase(0);
        if (!Uapi_Ret)
            return;
        c.m_bHoldPower = false;
        // A scale of 0 tells CancelScan that nothing moved, so it leaves the motor positions
        // alone.
        scan_Y_scale = 0.0;
        beGoHome = 0;
    }
    g_TrueGray = trueGray;
    inscan = 1;
    // A single line without motion is read straight from the device; FetchRawImage and GReadScan
    // are both bypassed for it.
    c.m_bDirectLineRead = p.lines == 1 && stationary;
    g_LinePixel = linePixel;

    // Positions arrive in 3200ths and are brought to the chip's own resolution, dropping the
    // fraction: with m_StgResolution 1600 the divisor is 2, and left 1601 becomes 800.
    const UInt16 startX = UInt16(SInt32(p.left / (3200.0 / c.m_StgResolution)));
    const UInt16 startY = UInt16(SInt32(p.top / (3200.0 / c.m_YGear)));
    // The block packs its doubles on 4-byte boundaries: the set-up gets aligned copies.
    double settings[3], times[3];
    std::memcpy(settings, p.chipSettings, sizeof settings);
    std::memcpy(times, p.channelTimesMs, sizeof times);
    const int set = GSetScanParameter(
        startX, UInt16(p.width + linePixel), startY, p.lines, p.xResolution, p.yResolution,
        trueGray ? 0 : p.colorMode, p.channel, p.bitsPerSample, p.reserved2, p.linePeriodMs, settings, times,
        p.reserved3, p.speed, p.dummyLines, Flag(flags, 31), Flag(flags, 30), Flag(flags, 29), Flag(flags, 28), 0,
        Flag(flags, 26), Flag(flags, 25), Flag(flags, 24), Flag(flags, 23), Flag(flags, 22), Flag(flags, 21),
        Flag(flags, 20));
    c.m_bDeferred = 0;
    if (!set) {
        Uapi_Ret = 0;
        c.FreeDiffBuf();
    }
}

// Takes two calls in order. Pass 0 only stores the dark values in ScanObj; any other pass works
// out the gains from the white values and those stored darks, then sends both to the chip.
void GL_DownLoadShadingData(UInt8 pass, UInt16 pixels, void* data)
{
    ScanCtrl& c = ScanObj;
    if (!Uapi_Ret || c.m_bShadingEnable != 1)
        return;
    const auto* planes = static_cast<const UInt8*>(data);
    if (!planes || pixels > kShadingPlanePixels) {
        Uapi_Ret = 0;
        return;
    }
    UInt16* dark[3] = {c.m_DarkR, c.m_DarkG, c.m_DarkB};
    UInt16* gain[3] = {c.m_WhiteR, c.m_WhiteG, c.m_WhiteB};
    if (pass == 0) {
        for (int ch = 0; ch < 3; ++ch)
            for (int i = 0; i < pixels; ++i)
                dark[ch][i] = PlaneValue(planes, ch, i);
        return;
    }
    UInt32 target[3];
    for (int ch = 0; ch < 3; ++ch) {
        // The final slot of each plane holds the white target, not a pixel to correct. All three
        // targets are checked before the first gain is changed.
        const UInt16 last = PlaneValue(planes, ch, kShadingPlanePixels - 1);
        if (last >= kWhiteTargetLimit) {
            Uapi_Ret = 0;
            return;
        }
        target[ch] = UInt32(last) * 256;
    }
    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < pixels; ++i) {
            const UInt16 v = PlaneValue(planes, ch, i);
            UInt32 g = kUnitGain;
            // A white value of 0 keeps the unit gain. With last = 200 the target is 51200; white
            // 26600 over dark 1000 leaves 25600 and so a gain of 16384, twice the unit. White at
            // or below dark divides by 1, and the result is capped at 65535.
            if (v != 0) {
                const UInt32 d = v > dark[ch][i] ? UInt32(v - dark[ch][i]) : 1;
                g = target[ch] * kUnitGain / d;
                if (g > 65535)
                    g = 65535;
            }
            gain[ch][i] = UInt16(g);
        }

    if (!c.WaitMotorStop()) {
        Uapi_Ret = 0;
        return;
    }
    // Dark and gain of each channel a pixel; every 256-word block ends in four zero words.
    const size_t words = (size_t(6 * pixels + kShadingLeadWords) / kShadingBlockContent + 1) * kShadingBlockWords;
    // Allocated zeroed, so the lead words and block ends need no writes. For 100 pixels, 600 words
    // plus 12 lead words need 612 / 252 + 1 = 3 blocks, 768 words, of which the first 620 are
    // sent.
    std::unique_ptr<UInt8[]> table(new (std::nothrow) UInt8[words * 2]());
    if (!table)
        return;
    size_t at = kShadingLeadWords;
    // Stores the low byte first whatever the host's byte order, and steps over the four end words
    // as soon as a block's content is full.
    auto put = [&](UInt16 w) {
        table[2 * at] = UInt8(w);
        table[2 * at + 1] = UInt8(w >> 8);
        ++at;
        if (at % kShadingBlockWords == kShadingBlockContent)
            at += kShadingBlockWords - kShadingBlockContent;
    };
    for (int i = 0; i < pixels; ++i)
        for (int ch = 0; ch < 3; ++ch) {
            put(dark[ch][i]);
            put(gain[ch][i]);
        }
    // The register is touched only after the table went out whole. Its new value comes from the
    // shadow with bit 1 cleared, so the other bits keep their last known state.
    if (!c.WriteBuffer(0, table.get(), UInt32(at * 2)) ||
        !c.WriteRegister(0x01, UInt8(c.m_RegShadow[0x01].value & ~0x02)))
        Uapi_Ret = 0;
}

void GL_DownLoadGammaTable(void* tables)
{
    if (!Uapi_Ret)
        return;
    const auto* bytes = static_cast<const UInt8*>(tables);
    // Three curves of kGammaTableBytes lie one after another and go out as numbers 1 to 3. The
    // first failure stops the loop, leaving the later curves unsent.
    for (int i = 0; i < 3; ++i)
        if (!bytes || !SetGammaCurve(UInt8(i + 1), kGammaTableBytes, 1, bytes + size_t(i) * kGammaTableBytes)) {
            Uapi_Ret = 0;
            return;
        }
}

// Asks for one line at a time, so a failure stops at the line where it happens and the lines
// before it stay in the caller's buffer.
int GL_ReadScanData(UInt16 lines, void* buffer, int)
{
    auto* out = static_cast<UInt8*>(buffer);
    const UInt32 delivered = Sizes(gScanParam).delivered;
    for (UInt32 i = 0; i < lines; ++i) {
        GL_ReadScanData_Orn(1, out + size_t(i) * delivered, 0);
        if (!Uapi_Ret)
            return 0;
    }
    return 1;
}

// Each line passes through gLineBuffer, where true grey is reduced, and only its delivered part
// reaches the caller. The buffer is shared by all reads, so two reads must not overlap.
int GL_ReadScanData_Orn(UInt16 lines, void* buffer, int)
{
    ScanCtrl& c = ScanObj;
    if (!Uapi_Ret)
        return 0;
    auto* out = static_cast<UInt8*>(buffer);
    const LineSizes size = Sizes(gScanParam);
    if (!out || size.read == 0 || size.read > kLineBufferBytes) {
        FailRead();
        return 0;
    }
    // With no pump, the raw bytes of all requested lines are fetched here before the loop takes
    // them line by line.
    if (!c.m_bUsePump && !c.m_bDirectLineRead && !c.FetchRawImage(UInt32(lines) * size.read)) {
        FailRead();
        return 0;
    }
    std::memset(gLineBuffer, 0, size.read);
    for (UInt32 line = 0; line < lines; ++line) {
        int read;
        if (c.m_bDirectLineRead) {
            read = c.ReadRawData(gLineBuffer, size.read);
            // A direct read leaves nothing outstanding; with the count at 0, CancelScan does not
            // try to cancel a bulk read.
            c.m_RemainBytes = 0;
        } else {
            read = GReadScan(nullptr, gLineBuffer, size.read);
        }
        if (!read) {
            FailRead();
            return 0;
        }
        if (g_TrueGray) {
            // The padding pixel is reduced along with the rest, and the copy below then leaves it
            // out.
            const UInt32 pixels = gScanParam.width + UInt32(g_LinePixel);
            if (gScanParam.bitsPerSample == 16)
                ReduceToGrey(reinterpret_cast<UInt16*>(gLineBuffer), pixels);
            else
                ReduceToGrey(gLineBuffer, pixels);
        }
        std::memcpy(out + size_t(line) * size.delivered, gLineBuffer, size.delivered);
    }
    // Once the last raw bytes are used up, the read itself ends the scan and starts the return
    // home, without waiting for a cancel from the caller. The argument 0 keeps the line buffer
    // from being freed on the stop path.
    if (c.m_RemainBytes.load() == 0 && !c.m_bDirectLineRead && beGoHome) {
        if (!CancelScan(0)) {
            FailRead();
            return 0;
        }
        // CancelScan clears this too, but not when it finds no scan running and returns early.
        beGoHome = 0;
        c.m_bRun = 1;
    }
    return 1;
}

// Does not look at Uapi_Ret first, so a cancel is attempted even after a failed read.
int GL_CancelScan()
{
    const int cancelled = CancelScan(1);
    if (!cancelled)
        Uapi_Ret = 0;
    return cancelled;
}

// Stops the scan, puts direction and dummy lines back, corrects the motor positions and then
// starts the return home. A failing step returns 0 at once and skips the ones after it.
int CancelScan(int freeLineRing)
{
    ScanCtrl& c = ScanObj;
    if (!inscan) {
        c.FreeDiffBuf();
        c.m_bRun = 0;
        return 1;
    }
    // Cleared before the device is touched, so a second call after a failure takes the short idle
    // path above.
    inscan = 0;
    if (c.m_bDirectLineRead) {
        if (c.m_RemainBytes.load() != 0 && !c.CancelBulkRead())
            return 0;
        if (!c.EnableScan(0))
            return 0;
        return c.m_bForward || c.SetScanForward(1) ? 1 : 0;
    }
    gRestScanLines = 0;
    // The direction the scan ran in, before it is set back to forward.
    const bool ranForward = c.m_bForward != 0;
    const int stopped = GStopScan();
    // Done before the stop's result is looked at, so the buffer is released even when the stop
    // failed.
    if (freeLineRing)
        c.FreeDiffBuf();
    if (!stopped)
        return 0;
    if (!c.m_bForward && !c.SetScanForward(1))
        return 0;
    if (!c.SetDummyLine(0))
        return 0;
    if (scan_Y_scale != 0.0) {
        UInt32 counter = 0;
        if (!c.ReadTriRegister(0x4B, &counter))
            return 0;
        // The counter is in scan lines, the positions in 3200ths: at resolution 400, a count of
        // 100 gives 100 * 8 = 800.
        const SInt32 e = SInt32(counter * scan_Y_scale);
        // Brings the forward steps to the same unit, in the global itself. With a gear of 1600, or
        // 0 which is taken as 1600, 300 steps become 600; added to 800 that moves the position by
        // 1400, or by -1400 after a backward scan.
        scan_forward_steps *= UInt32(3200 / (c.m_YGear ? c.m_YGear : 1600));
        const SInt32 moved = SInt32(scan_forward_steps) + e;
        const SInt32 delta = ranForward ? moved : -moved;
        // The two flags are tested independently, so each powered motor has its own position
        // corrected.
        if (c.m_bMotorPower)
            gMotorPosition1 += delta;
        if (c.m_bFauMotorPower)
            gMotorPosition2 += delta;
        GL_SwitchCCDPower(1);
        if (!Uapi_Ret)
            return 0;
    }
    if (beGoHome) {
        delay_mini_second(500);
        GL_StartAutoGoHome(0.01);
        beGoHome = 0;
    }
    return 1;
}

int GL_GetLookUpDummyLine(UInt16 resolution, UInt16 kind, int usb20, UInt8* out)
{
    return GetLookUpDummyLine(resolution, kind, usb20, out);
}
