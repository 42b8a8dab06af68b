// Descreening speed in megapixels per second of input, beside a plain 5 x 5 box filter over the
// same image in the same run.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "framework/filters/descreen/Moire.h"

namespace {

constexpr char kProduct[] = "QZ-71045K       ";
constexpr UInt32 kWidth = 2400;
constexpr UInt32 kHeight = 1600;
constexpr UInt32 kBand = 64;

std::vector<UInt8> Scene(UInt32 channels)
{
    std::vector<UInt8> data(size_t(kWidth) * kHeight * channels);
    std::mt19937 rng(1);
    for (auto& b : data)
        b = UInt8(rng());
    return data;
}

void Descreen(benchmark::State& state, UInt32 dpi, UInt16 reduce, UInt16 channels)
{
    const std::vector<UInt8> image = Scene(channels);
    const UInt32 rowBytes = kWidth * channels;
    std::vector<UInt8> out;
    for (auto _ : state) {
        for (UInt32 row = 0; row < kHeight; row += kBand) {
            moire::tagMOIRE_IMAGE_INFO src{channels, 8, kWidth, rowBytes, kBand, dpi, dpi, 1};
            moire::tagMOIRE_IMAGE_INFO dst = src;
            const UInt32 size = moire::MoireCalcDestImage(&dst, &src, reduce, reduce);
            out.resize(size + 20 * size_t(dst.rowBytes));
            const int status = moire::MoireExecute(&dst, out.data(), &src,
                                                   image.data() + size_t(row) * rowBytes, reduce,
                                                   reduce, row == 0, row + kBand == kHeight,
                                                   kProduct);
            if (status != 0) {
                state.SkipWithError("MoireExecute failed");
                return;
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.counters["Mpx/s"] = benchmark::Counter(double(kWidth) * kHeight * state.iterations() / 1e6,
                                                 benchmark::Counter::kIsRate);
}

// The baseline: an unweighted 5 x 5 mean of every interior sample, written the plain way.
void BoxFilter5x5(benchmark::State& state, UInt16 channels)
{
    const std::vector<UInt8> image = Scene(channels);
    const UInt32 rowBytes = kWidth * channels;
    std::vector<UInt8> out(image.size());
    for (auto _ : state) {
        for (UInt32 y = 2; y + 2 < kHeight; ++y)
            for (UInt32 x = 2 * channels; x + 2 * channels < rowBytes; ++x) {
                UInt32 sum = 0;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx)
                        sum += image[size_t(y + dy) * rowBytes + x + dx * channels];
                out[size_t(y) * rowBytes + x] = UInt8(sum / 25);
            }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["Mpx/s"] = benchmark::Counter(double(kWidth) * kHeight * state.iterations() / 1e6,
                                                 benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(BoxFilter5x5, grey, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BoxFilter5x5, colour, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Descreen, grey_800dpi_1x1_runningSum, 800, 1, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Descreen, grey_800dpi_2x2, 800, 2, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Descreen, grey_800dpi_4x4, 800, 4, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Descreen, colour_1600dpi_1x1_runningSum, 1600, 1, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Descreen, colour_400dpi_1x1_runningSum, 400, 1, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Descreen, colour_800dpi_4x4, 800, 4, 3)->Unit(benchmark::kMillisecond);

} // namespace
