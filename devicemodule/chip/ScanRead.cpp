// Gamma threshold tables, the scan read and stop, a resolution's stored line period, GPIO 19.
#include "devicemodule/chip/DriverCore.h"
#include "devicemodule/chip/ScanCtrl.h"

#include <memory>
#include <new>

namespace {

constexpr int kCurveInputs = 65536;
// Indexed by channel; entry 0 is a filler, as channel 0 is refused. Channels 2 and 4 share an
// address.
constexpr UInt16 kGammaAddress[5] = {0, 0x0000, 0x0100, 0x0200, 0x0100};

}  // namespace

// Turns a curve of 65536 inputs to 8-bit outputs around: the table gives, for each output level,
// the input where the curve reaches it. The curve may only rise or only fall.
int SetGammaCurve(UInt8 channel, int size, int bytesPerEntry, const UInt8* curve)
{
    ScanCtrl& c = ScanObj;
    std::unique_ptr<UInt8[]> work(new (std::nothrow) UInt8[kCurveInputs]);
    if (!work)
        return 0;
    // Channels without a table address in chip memory are refused.
    if (!curve || size != kCurveInputs || bytesPerEntry != 1 || channel < 1 || channel > 4)
        return 0;
    // Stays 0 for a flat curve, which then takes the falling branches below.
    int direction = 0;
    for (int i = 0; i < kCurveInputs; ++i) {
        work[i] = curve[i];
        if (i == 0)
            continue;
        const int sign = curve[i] > curve[i - 1] ? 1 : curve[i] < curve[i - 1] ? -1 : 0;
        if (sign == 0)
            continue;
        if (direction != 0 && sign != direction)
            return 0;  // rises and falls: no threshold table
        direction = sign;
    }

    UInt16 table[256] = {};
    const int first = work[0], last = work[kCurveInputs - 1];
    int lowClip = 0, highClip = 0;
    // Outputs the curve does not reach are clipped. A rising curve from 10 to 240 stores 10 in
    // entry 0 and 240 in entry 255, sets both clip flags, and fills 1 to 9 with 0 and 241 to 254
    // with 0xFFFF. A falling curve swaps the two fill values.
    if (direction == 1) {
        if (first != 0) {
            lowClip = 1;
            table[0] = UInt16(first);
            for (int v = 1; v < first; ++v)
                table[v] = 0;
        }
        if (last != 255) {
            highClip = 1;
            table[255] = UInt16(last);
            for (int v = last + 1; v <= 254; ++v)
                table[v] = 0xFFFF;
        }
    } else {
        if (last != 0) {
            lowClip = 1;
            table[0] = UInt16(last);
            for (int v = 1; v < last; ++v)
                table[v] = 0xFFFF;
        }
        if (first != 255) {
            highClip = 1;
            table[255] = UInt16(first);
            for (int v = first + 1; v <= 254; ++v)
                table[v] = 0;
        }
    }
    if (!c.SetGammaReg(direction, channel, highClip, lowClip))
        return 0;

    const bool rising = direction == 1;
    // A falling curve is walked from its last input down, so the levels rise along the walk in
    // both cases.
    const int k = rising ? 0 : kCurveInputs - 1;
    int level = work[k];
    int previousInput = k;
    table[level] = UInt16(k);
    for (int step = 1; step < kCurveInputs; ++step) {
        const int i = rising ? step : kCurveInputs - 1 - step;
        const int w = work[i];
        if (w == level)
            continue;
        table[w] = UInt16(i);
        // Levels the curve jumps over take the input where the level before the jump began: from 5
        // (reached at 1280) to 8, entries 6 and 7 get 1280.
        for (int v = level + 1; v < w; ++v)
            table[v] = UInt16(previousInput);
        level = w;
        previousInput = i;
    }
    // The table goes into chip memory only after the motor has stopped.
    if (!c.WaitMotorStop())
        return 0;
    UInt8 bytes[512];
    for (int v = 0; v < 256; ++v) {
        // Low byte first: 0x1234 is sent as 0x34, 0x12.
        bytes[2 * v] = UInt8(table[v]);
        bytes[2 * v + 1] = UInt8(table[v] >> 8);
    }
    return c.WriteSRAM(kGammaAddress[channel], bytes, sizeof bytes) ? 1 : 0;
}

// The length is in bytes for 16-bit data too, where an odd one is refused.
int GReadScan(void*, void* buffer, UInt32 length)
{
    ScanCtrl& c = ScanObj;
    const bool staggered = api_iStgCCD == 1 && api_ScanParameter_XRes == SInt32(c.m_StgResolution);
    if (c.m_bWordData) {
        auto* out = static_cast<UInt16*>(buffer);
        return staggered ? c.GetStgImageDataW(out, length) : c.GetImageDataW(out, length);
    }
    auto* out = static_cast<UInt8*>(buffer);
    return staggered ? c.GetStgImageDataB(out, length) : c.GetImageDataB(out, length);
}

int GStopScan()
{
    return ScanObj.StopScan();
}

int Write_FLB_Exp(int resolution)
{
    ScanCtrl& c = ScanObj;
    const int id = GetResID(resolution);
    const SInt32 e = id >= 0 && id < 8 ? api_flb_exp_time[id] : 0;
    // The second test also guards the division: a stored 12000 with a lamp period of 4 writes
    // 3000.
    if (e == 0 || c.m_LampPeriod == 0)
        return 0;  // no stored period: nothing written
    return c.WriteTwiRegister(0x38, UInt16(e / c.m_LampPeriod));
}

int ReadGPIO19(int* value)
{
    ScanCtrl& c = ScanObj;
    UInt8 r = 0;
    // Bit 0x04 is cleared in 0xA7 before the same bit is read from 0xA6; the shadow supplies the
    // other bits. On failure the caller's value is left untouched.
    if (!c.WriteRegister(0xA7, UInt8(c.m_RegShadow[0xA7].value & ~0x04)) || !c.ReadRegister(0xA6, &r))
        return 0;
    if (value)
        *value = (r & 0x04) ? 1 : 0;
    return 1;
}
