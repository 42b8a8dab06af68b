// One automatic-gradation call on a 35 mm frame of the film preview, against reading the
// frame once and copying it.
//
// The frame is 36 x 24 mm; the film preview is scanned at 200 dpi (283 x 189 pixels) and a
// zoomed re-preview at up to 800 dpi (1,134 x 756 pixels). Argument: dpi.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "libs/gradation/Wexlow.h"

namespace {

struct Frame {
    uint32_t width, height;
    std::vector<uint16_t> samples;
    IMAGE_INFO info{};
};

Frame MakeFrame(int dpi, bool negative)
{
    Frame f;
    f.width = static_cast<uint32_t>(36.0 / 25.4 * dpi);
    f.height = static_cast<uint32_t>(24.0 / 25.4 * dpi);
    f.samples.resize(size_t(f.width) * f.height * 3);
    std::mt19937 random(7);
    std::normal_distribution<double> grain(0.0, 600.0);
    for (uint32_t y = 0; y < f.height; ++y)
        for (uint32_t x = 0; x < f.width; ++x) {
            // A soft scene over the film's mask: negatives sit in the lower, orange range.
            const double scene = 0.5 + 0.4 * std::sin(x * 0.02) * std::cos(y * 0.03);
            for (int c = 0; c < 3; ++c) {
                const double top = negative ? 34000.0 - c * 9000 : 62000.0;
                const double v = top * (negative ? 1.0 - 0.7 * scene : scene) + grain(random);
                f.samples[(size_t(y) * f.width + x) * 3 + c] =
                    static_cast<uint16_t>(std::clamp(v, 0.0, 65535.0));
            }
        }
    f.info.dwWidth = f.width;
    f.info.dwHeight = f.height;
    f.info.wSamples = 3;
    f.info.wBits = 16;
    f.info.sNegative = negative ? 1 : 0;
    f.info.dwBytesPerLine = f.width * 6;
    return f;
}

void AgCall(benchmark::State& state, bool negative)
{
    const Frame f = MakeFrame(static_cast<int>(state.range(0)), negative);
    std::vector<RGBSET> scan(kAgTableEntries), preview(kAgTableEntries);
    const uint8_t mode = 1;
    for (auto _ : state) {
        tagsAgData ag{};
        for (auto& w : ag.words)
            w = 4096;
        ag.words[kAgWordGainLimit] = 65535;
        benchmark::DoNotOptimize(DoAgFunc(f.samples.data(), &f.info, &ag, scan.data(),
                                          preview.data(), nullptr, 0, &mode, 100, 34000, 25000,
                                          16000));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.samples.size() * 2));
}

void BM_DoAgFuncPositive(benchmark::State& state) { AgCall(state, false); }
void BM_DoAgFuncNegative(benchmark::State& state) { AgCall(state, true); }

// Baseline: every sample of the frame read once.
void BM_ReadEveryPixel(benchmark::State& state)
{
    const Frame f = MakeFrame(static_cast<int>(state.range(0)), false);
    for (auto _ : state) {
        uint64_t sum = 0;
        for (uint16_t v : f.samples)
            sum += v;
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.samples.size() * 2));
}

// Baseline: the frame copied once.
void BM_MemcpyFrame(benchmark::State& state)
{
    const Frame f = MakeFrame(static_cast<int>(state.range(0)), false);
    std::vector<uint16_t> copy(f.samples.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), f.samples.data(), f.samples.size() * 2);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.samples.size() * 2));
}

// Baseline: writing the two tables once, the floor of any call.
void BM_WriteTwoTables(benchmark::State& state)
{
    std::vector<RGBSET> a(kAgTableEntries), b(kAgTableEntries);
    for (auto _ : state) {
        for (uint32_t i = 0; i < kAgTableEntries; ++i) {
            const uint16_t v = static_cast<uint16_t>(i);
            a[i] = RGBSET{v, v, v};
            b[i] = RGBSET{v, v, v};
        }
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_DoAgFuncPositive)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DoAgFuncNegative)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadEveryPixel)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyFrame)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteTwoTables)->Unit(benchmark::kMicrosecond);

}  // namespace
