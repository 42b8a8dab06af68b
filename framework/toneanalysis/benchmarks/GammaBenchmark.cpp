// The whole analysis of a 35 mm frame preview (1100 x 2050, 48-bit, positive film) through
// AdaptiveGammaGenerate, recognised and forced to each photo version, beside a plain pass that
// only counts the high bytes of the same pixels into three histograms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "framework/toneanalysis/AdaptiveGamma.h"

namespace {

constexpr UInt32 kWidth = 1100;
constexpr UInt32 kHeight = 2050;

// A frame with sky, a subject and grain, high byte first (byte order 2).
std::vector<UInt8> Frame()
{
    std::vector<UInt8> image(size_t(kWidth) * kHeight * 6);
    UInt32 h = 7;
    for (UInt32 y = 0; y < kHeight; ++y)
        for (UInt32 x = 0; x < kWidth; ++x) {
            h = h * 1664525u + 1013904223u;
            double sky = y < kHeight / 3 ? 0.8 : 0.35;
            double subject = std::exp(-std::pow((x - 550.0) / 250.0, 2) -
                                      std::pow((y - 1300.0) / 400.0, 2));
            for (int c = 0; c < 3; ++c) {
                double v = (sky + 0.4 * subject * (1 + 0.2 * c)) * 52000 + (h >> 20) - 2048;
                UInt16 s = UInt16(std::fmin(65535, std::fmax(0, v)));
                size_t at = (size_t(y) * kWidth + x) * 6 + 2 * c;
                image[at] = UInt8(s >> 8);
                image[at + 1] = UInt8(s);
            }
        }
    return image;
}

std::vector<UInt8> ParamFile()
{
    std::ifstream in(IPPDEF_FILE, std::ios::binary);
    return std::vector<UInt8>(std::istreambuf_iterator<char>(in), {});
}

void BM_AdaptiveGammaGenerate(benchmark::State& state)
{
    static const std::vector<UInt8> image = Frame();
    std::vector<UInt8> file = ParamFile();
    std::vector<UInt8> tables(3 * 65536 * 2);
    stad::tagSTAD_IMAGE_INFO info = {0x3100, 3, 16, 2, 1, kWidth, kWidth * 6, kHeight, 300, 300,
                                     0, 0, kWidth, kHeight, 16, 16};
    UInt8 request = UInt8(state.range(0));
    for (auto _ : state) {
        stad::tagSTAD_GAMMA_INFO gammaInfo = {};
        UInt8 r = stad::AdaptiveGammaGenerate(&request, "QZ-71045K       ", &info, image.data(),
                                              &gammaInfo, tables.data(), UInt32(file.size()),
                                              file.data());
        if (r != 0 && r != 240) {
            state.SkipWithError("the analysis failed");
            break;
        }
        benchmark::DoNotOptimize(tables.data());
    }
}

void BM_PlainPass(benchmark::State& state)
{
    static const std::vector<UInt8> image = Frame();
    std::vector<UInt32> heap(3 * 256);
    for (auto _ : state) {
        std::fill(heap.begin(), heap.end(), 0u);
        for (size_t i = 0; i < image.size(); i += 6) {
            ++heap[image[i]];
            ++heap[256 + image[i + 2]];
            ++heap[512 + image[i + 4]];
        }
        benchmark::DoNotOptimize(heap.data());
    }
}

} // namespace

// 0 recognises the type; 3 and 4 force photo with version 1.0 and 1.1.
BENCHMARK(BM_AdaptiveGammaGenerate)->Arg(0)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainPass)->Unit(benchmark::kMillisecond);
