// The band filter of 3200 dpi final scans in megabytes of scan lines per second, beside memcpy
// of the same lines: a full-width flatbed line (27,216 pixels) of 8-bit and 16-bit RGB streamed
// through the filter, and one line made with the per-line kernel and with the per-pixel one.
#include "framework/engine/CFilter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr UInt32 kWidth = 27216;
constexpr UInt32 kLines = 64;
// The driver's own 3200 dpi flatbed kernel, from its table.
const FilterParam& kFlatbedKernel = FindBandFilter(kBandFilterFlatbed, 3200, 3200)->kernel;

std::vector<unsigned char> Lines(UInt32 bytesPerPixel)
{
    std::vector<unsigned char> lines(size_t(kWidth) * bytesPerPixel * kLines);
    std::mt19937 random(1);
    for (unsigned char& b : lines)
        b = UInt8(random());
    return lines;
}

void BM_Memcpy(benchmark::State& state)
{
    const UInt32 bytesPerPixel = UInt32(state.range(0));
    const std::vector<unsigned char> in = Lines(bytesPerPixel);
    std::vector<unsigned char> out(in.size());
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), in.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}

// A band of lines through an open filter, one step a line, as the device scanner feeds it.
void BM_BandFilter(benchmark::State& state)
{
    const UInt32 bytesPerPixel = UInt32(state.range(0));
    const UInt32 lineBytes = kWidth * bytesPerPixel;
    const std::vector<unsigned char> in = Lines(bytesPerPixel);
    std::vector<unsigned char> band(in.size());
    CFilter filter;
    if (filter.Initialize({lineBytes, kWidth, 1u << 30, bytesPerPixel, &kFlatbedKernel}) != 0) {
        state.SkipWithError("no filter");
        return;
    }
    for (auto _ : state) {
        std::memcpy(band.data(), in.data(), in.size());
        for (UInt32 l = 0; l < kLines; ++l) {
            UInt32 count = 1;
            filter.DoExecuteFilter(band.data() + size_t(l) * lineBytes, &count);
        }
        benchmark::DoNotOptimize(band.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}

// One filtered line with three image rows in reach.
template <void (*Make)(FilterInfo*)> void BM_FilterLine(benchmark::State& state)
{
    const UInt32 bytesPerPixel = UInt32(state.range(0));
    FilterInfo info;
    if (kImg_FilterOpen(&info, SInt32(kWidth * bytesPerPixel), SInt32(kWidth), 100, SInt32(bytesPerPixel),
                        &kFlatbedKernel) != kFilterOK) {
        state.SkipWithError("no filter");
        return;
    }
    const std::vector<unsigned char> in = Lines(bytesPerPixel);
    for (int r = 0; r < 3; ++r) {
        info.rowLine[r] = r + 10;
        std::memcpy(info.inputRows[r] + info.border, in.data() + size_t(r) * kWidth * bytesPerPixel,
                    size_t(kWidth) * bytesPerPixel);
    }
    for (auto _ : state) {
        info.ready = 0;
        Make(&info);
        benchmark::DoNotOptimize(info.outputRows[0]);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kWidth) * bytesPerPixel);
    kImg_FilterClose(&info);
}

} // namespace

BENCHMARK(BM_Memcpy)->Arg(3)->Arg(6);
BENCHMARK(BM_BandFilter)->Arg(3)->Arg(6);
BENCHMARK(BM_FilterLine<calcFilterInfo>)->Name("BM_FilterLinePerLineKernel")->Arg(3)->Arg(6);
BENCHMARK(BM_FilterLine<calcFilterInfoReference>)->Name("BM_FilterLinePerPixelKernel")->Arg(3)->Arg(6);
