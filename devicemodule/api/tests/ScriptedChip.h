// The fake chip with a carriage and scan data: runs move a carriage that a lock can hold, the
// home sensor reports it at 0, and every scan is filled line by line from a test's function
// of the scan's record. Records front-end settings, shading downloads and slope records.
#pragma once

#include "devicemodule/api/tests/ProcedureFixture.h"
#include "devicemodule/chip/ChipClock.h"

#include <array>
#include <cstring>
#include <functional>
#include <vector>

namespace apitest {

struct ScriptState {
    // Fills one line (lines of the scan from `line` on) of the scan p into out.
    std::function<void(const sUniScanParam& p, UInt32 line, UInt8* out)> fill;
    int carriage = 0;  // 1/3200 inch from home
    bool locked = false;
    int runs = 0;
    int goHomes = 0;
    std::vector<sUniScanParam> scans;
    std::vector<std::array<short, 3>> offsets;
    std::vector<std::array<UInt8, 3>> gains;
    struct Download {
        int kind;
        int count;
        std::vector<UInt16> planes;
    };
    std::vector<Download> shading;
    std::vector<std::array<int, 5>> slopes;
    int gammaDownloads = 0;
    int defaultsSet = 0;
    UInt32 linesServed = 0;  // of the current scan
};

inline ScriptState& Script()
{
    static ScriptState state;
    return state;
}

inline UInt32 LineBytes(const sUniScanParam& p)
{
    return UInt32(p.width) * (p.colorMode == 1 ? 1 : 3) * (p.bitsPerSample / 8);
}

class ScriptedChip : public FakeChip {
public:
    int GetHomeSensorStatus() override { return Script().carriage == 0 ? 1 : 0; }
    void StartAutoGoHome(double period) override
    {
        if (period == 0.0)
            return;
        ++Script().goHomes;
        if (!Script().locked)
            Script().carriage = 0;
    }
    void AutoRunMotor(double, int distance) override
    {
        ++Script().runs;
        if (!Script().locked)
            Script().carriage = std::max(0, Script().carriage + distance);
    }
    unsigned short GetMotorPosition() override { return UInt16(Script().carriage); }
    void SetAspOffset(short* o) override { Script().offsets.push_back({o[0], o[1], o[2]}); }
    void SetAspGainCode(unsigned char* g) override { Script().gains.push_back({g[0], g[1], g[2]}); }
    int SetDefaultGainOffset() override
    {
        ++Script().defaultsSet;
        return 1;
    }
    void DownLoadShadingData(unsigned char kind, unsigned short count, void* planes) override
    {
        const auto* words = static_cast<const UInt16*>(planes);
        Script().shading.push_back({kind, count, std::vector<UInt16>(words, words + 3 * 28672)});
    }
    void DownLoadGammaTable(void*) override { ++Script().gammaDownloads; }
    void SendScanParameter(unsigned char*, void* param) override
    {
        sUniScanParam p;
        std::memcpy(&p, param, sizeof p);
        Script().scans.push_back(p);
        Script().linesServed = 0;
    }
    unsigned char ReadScanData(unsigned short lines, void* buffer, int) override
    {
        if (Script().scans.empty() || State().apiReturn == 0)
            return 0;
        const sUniScanParam& p = Script().scans.back();
        auto* out = static_cast<UInt8*>(buffer);
        for (UInt32 l = 0; l < lines; ++l) {
            UInt8* line = out + size_t(l) * LineBytes(p);
            if (Script().fill)
                Script().fill(p, Script().linesServed + l, line);
            else
                std::memset(line, 0, LineBytes(p));
        }
        Script().linesServed += lines;
        return 1;
    }
    void SetSlopeData(int target, int curve, int a, int b, int count) override
    {
        Script().slopes.push_back({target, curve, a, b, count});
    }
};

inline CChip* MakeScriptedChip() { return new ScriptedChip; }

// A tick counter that jumps five seconds at every look, so a bounded wait ends in a few looks.
inline UInt32 LeapingTicks()
{
    static UInt32 ticks = 0;
    return ticks += 300;
}

class ScriptedTest : public ProcedureTest {
protected:
    void SetUp() override
    {
        ProcedureTest::SetUp();
        Script() = ScriptState{};
        State().dummyOk = 1;
        SetChipMakerForTests(MakeScriptedChip);
        SetChipTickSource(LeapingTicks);
    }
    void TearDown() override
    {
        SetChipTickSource(nullptr);
        ProcedureTest::TearDown();
    }
    std::filesystem::path prefsFile(const char* name) const
    {
        return m_root.home() / "Library/Preferences/Sollary" / name;
    }
    // Every sample of a scan the same, by channel (8 or 16 bits).
    static void Uniform(std::array<UInt16, 3> value)
    {
        Script().fill = [value](const sUniScanParam& p, UInt32, UInt8* out) {
            const int channels = p.colorMode == 1 ? 1 : 3;
            for (UInt32 i = 0; i < UInt32(p.width) * UInt32(channels); ++i) {
                if (p.bitsPerSample == 16)
                    reinterpret_cast<UInt16*>(out)[i] = value[i % 3];
                else
                    out[i] = UInt8(value[i % 3]);
            }
        };
    }
};

// The protected state the calibration tests look at.
template <class Base>
class CalibrationProbe : public Probe<Base> {
public:
    using Base::AFEGainCalibration;
    using Base::AFEOffsetCalibration;
    using Base::ChannelCalibration;
    using Base::CheckCarriageLock;
    using Base::DarkShadingCalibration;
    using Base::InitSimpleScanJob;
    using Base::m_CalibrationState;
    using Base::m_Continued;
    using Base::m_DarkShading;
    using Base::m_LinesRead;
    using Base::m_pChip;
    using Base::m_ScanRequest;
    using Base::m_WarmupCount;
    using Base::m_WhiteShading;
    using Base::MarkDetect;
    using Base::WarmUp;
    using Base::WhiteShadingCalibration;
};
using BookProbe = CalibrationProbe<CBookScan>;

} // namespace apitest
