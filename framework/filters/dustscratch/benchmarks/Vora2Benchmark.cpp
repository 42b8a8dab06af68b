// Megapixels per second of Vora2 on an A4-width strip at 400 dpi with dust, in the pipeline's
// bands, for the photo and text methods and the copy, beside ImageMagick's 5x5 median on the
// same image in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "framework/filters/dustscratch/tests/Vora2TestSupport.h"
#include "testsupport/OutsideTool.h"
#include "testsupport/TempRoot.h"

using namespace vora2_test;

namespace {

struct Strip {
    testsupport::TempRoot root;
    Image image{3300, 800, 24};
    std::vector<uint8_t> params = InstalledFile();
    std::filesystem::path ppm;

    Strip()
    {
        UInt32 seed = 1;
        for (UInt32 y = 0; y < image.height; ++y)
            for (UInt32 x = 0; x < image.width; ++x) {
                seed = seed * 1103515245 + 12345;
                image.set(x, y, 60 + int(x * 150 / image.width) + int((seed >> 16) % 9) - 4);
            }
        for (int i = 0; i < 2000; ++i) {
            seed = seed * 1103515245 + 12345;
            image.rect(2 + (seed >> 4) % (image.width - 6), 2 + (seed >> 18) % (image.height - 6),
                       1 + seed % 3, 1 + (seed >> 2) % 3, (seed & 8) ? 15 : 245);
        }
        ppm = root.root() / "strip.ppm";
        std::FILE* f = std::fopen(ppm.c_str(), "wb");
        std::fprintf(f, "P6\n%u %u\n255\n", image.width, image.height);
        for (UInt32 y = 0; y < image.height; ++y)
            std::fwrite(image.at(0, y), 3, image.width, f);
        std::fclose(f);
    }
    double megapixels() const { return double(image.width) * image.height / 1e6; }
};

Strip& TheStrip()
{
    static Strip strip;
    return strip;
}

void Run(benchmark::State& state, UInt16 type, UInt16 level)
{
    Strip& s = TheStrip();
    if (s.params.empty()) {
        state.SkipWithError("the parameter file is missing: build the ippdef target");
        return;
    }
    for (auto _ : state) {
        const BandRun run = RunBands(s.image, {64}, level, type, 400, s.params);
        if (run.status != 0) {
            state.SkipWithError(("Vora2 answered " + std::to_string(run.status)).c_str());
            return;
        }
        benchmark::DoNotOptimize(run.out.data.data());
    }
    state.counters["MP/s"] =
        benchmark::Counter(s.megapixels(), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Vora2PhotoLevel1(benchmark::State& state) { Run(state, 0x3000, 1); }
void BM_Vora2PhotoLevel2(benchmark::State& state) { Run(state, 0x3000, 2); }
void BM_Vora2TextLevel1(benchmark::State& state) { Run(state, 0x1000, 1); }

// Reference: ImageMagick's 5x5 median over the same strip, a process start included.
void BM_ImageMagickMedian5x5(benchmark::State& state)
{
    Strip& s = TheStrip();
    const std::string tool = testsupport::FindImageMagick();
    if (tool.empty()) {
        state.SkipWithError("ImageMagick is not installed: no comparison");
        return;
    }
    const std::string out = (s.root.root() / "median.ppm").string();
    for (auto _ : state) {
        if (testsupport::RunProgram(tool, {s.ppm.string(), "-statistic", "median", "5x5", out}) != 0) {
            state.SkipWithError("ImageMagick failed");
            return;
        }
    }
    state.counters["MP/s"] =
        benchmark::Counter(s.megapixels(), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(BM_Vora2PhotoLevel1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Vora2PhotoLevel2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Vora2TextLevel1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImageMagickMedian5x5)->Unit(benchmark::kMillisecond)->UseRealTime();
