// Line assembly from the scan ring at the widest line (27216 pixels, 3200 dpi across the bed)
// with the colour rows 48 lines apart and the staggered halves 6 apart, 8 and 16 bits, beside
// a plain memcpy of the same line from the same ring. The ring is refilled by moving its read
// position back, so only the consumer side is measured.
#include "devicemodule/chip/ScanCtrl.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr UInt32 kPixels = 27216;
constexpr UInt32 kRingLines = 64;

struct Ring {
    std::unique_ptr<ScanCtrl> ctrl = std::make_unique<ScanCtrl>();
    UInt32 lineBytes;

    Ring(bool word, bool staggered) : lineBytes(kPixels * 3 * (word ? 2 : 1))
    {
        ScanCtrl& c = *ctrl;
        c.m_bWordData = word;
        c.m_RingSize = kRingLines * lineBytes;
        c.m_bUsePump = 0;
        c.Initiate(nullptr);  // no set-up registers: only the ring storage
        for (UInt32 i = 0; i < c.m_RingSize; ++i)
            c.m_pRingStorage[i] = char(i * 37);
        c.m_LineDiff = 48;
        c.m_StgDiff = staggered ? 6 : 0;
        c.m_LineCount = 2 * c.m_LineDiff + c.m_StgDiff + 1;
        c.AllocDiffBuf(lineBytes);
        c.ResetRing(0xFFFFFFFF);
    }
    // The ring holds a line again.
    void refill()
    {
        ScanCtrl& c = *ctrl;
        if (UInt32(c.m_FillCount.load()) < lineBytes) {
            c.m_pByteRead = c.m_pByteStart;
            c.m_pWordRead = c.m_pWordStart;
            c.m_FillCount = SInt32(c.m_RingSize);
        }
    }
};

template <class Build>
void Run(benchmark::State& state, bool word, bool staggered, Build build)
{
    Ring ring(word, staggered);
    std::vector<UInt16> out(ring.lineBytes / 2 + 1);
    for (auto _ : state) {
        ring.refill();
        if (!build(*ring.ctrl, out.data(), ring.lineBytes))
            state.SkipWithError("line not built");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * ring.lineBytes);
}

void BM_Memcpy(benchmark::State& state)
{
    Run(state, false, false, [](ScanCtrl& c, UInt16* out, UInt32 len) {
        std::memcpy(out, c.m_pByteRead, len);  // the same line out of the same ring
        c.m_pByteRead += len;
        c.m_FillCount -= SInt32(len);
        benchmark::ClobberMemory();
        return true;
    });
}

void BM_GetImageDataB(benchmark::State& state)
{
    Run(state, false, false, [](ScanCtrl& c, UInt16* out, UInt32 len) {
        return c.GetImageDataB(reinterpret_cast<UInt8*>(out), len) == 1;
    });
}

void BM_GetImageDataW(benchmark::State& state)
{
    Run(state, true, false, [](ScanCtrl& c, UInt16* out, UInt32 len) { return c.GetImageDataW(out, len) == 1; });
}

void BM_GetStgImageDataB(benchmark::State& state)
{
    Run(state, false, true, [](ScanCtrl& c, UInt16* out, UInt32 len) {
        return c.GetStgImageDataB(reinterpret_cast<UInt8*>(out), len) == 1;
    });
}

void BM_GetStgImageDataW(benchmark::State& state)
{
    Run(state, true, true, [](ScanCtrl& c, UInt16* out, UInt32 len) { return c.GetStgImageDataW(out, len) == 1; });
}

}  // namespace

BENCHMARK(BM_Memcpy);
BENCHMARK(BM_GetImageDataB);
BENCHMARK(BM_GetImageDataW);
BENCHMARK(BM_GetStgImageDataB);
BENCHMARK(BM_GetStgImageDataW);
