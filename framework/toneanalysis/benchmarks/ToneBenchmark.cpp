// Document type recognition of a 75 dpi letter-size colour preview (640 x 825), the size the
// image class hands in, against a plain loop that counts only the density histograms and
// against ImageMagick counting the colour histogram of the same image (spawned per run on a
// temporary file; skipped when ImageMagick is missing).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/toneanalysis/AdaptiveGamma.h"
#include "testsupport/OutsideTool.h"

namespace {

constexpr UInt32 kWidth = 640;
constexpr UInt32 kHeight = 825;

std::vector<UInt8> Preview()
{
    std::vector<UInt8> image(size_t(kWidth) * kHeight * 3);
    UInt32 h = 1;
    for (size_t i = 0; i < image.size(); ++i) {
        h = h * 1664525u + 1013904223u;
        size_t pixel = i / 3;
        UInt32 x = UInt32(pixel % kWidth), y = UInt32(pixel / kWidth);
        image[i] = UInt8((x / 3 + y / 5 + (h >> 28)) & 0xFF);
    }
    return image;
}

std::vector<UInt8> ParamFile()
{
    std::ifstream in(IPPDEF_FILE, std::ios::binary);
    return std::vector<UInt8>(std::istreambuf_iterator<char>(in), {});
}

void BM_DocumentTypeRecognize(benchmark::State& state)
{
    std::vector<UInt8> image = Preview(), file = ParamFile();
    stad::tagSTAD_IMAGE_INFO info = {0x1080, 3, 8, 1, 1, kWidth, kWidth * 3, kHeight, 75, 75,
                                     0, 0, kWidth, kHeight, 16, 16};
    for (auto _ : state) {
        UInt16 type = 0;
        UInt8 r = stad::DocumentTypeRecognize(0, "QZ-71045K       ", &info, image.data(), &type,
                                              UInt32(file.size()), file.data());
        if (r != 0 && r != 240) {
            state.SkipWithError("the recognition failed");
            break;
        }
        benchmark::DoNotOptimize(type);
    }
    state.counters["Mpx/s"] = benchmark::Counter(double(kWidth) * kHeight / 1e6,
                                                 benchmark::Counter::kIsIterationInvariantRate);
}

// The least any analysis must do: one pass adding each sample to its histogram.
void BM_PlainHistogramLoop(benchmark::State& state)
{
    std::vector<UInt8> image = Preview();
    std::vector<UInt32> heap(3 * 256);
    for (auto _ : state) {
        std::fill(heap.begin(), heap.end(), 0u);
        for (size_t i = 0; i < image.size(); i += 3) {
            ++heap[image[i]];
            ++heap[256 + image[i + 1]];
            ++heap[512 + image[i + 2]];
        }
        benchmark::DoNotOptimize(heap.data());
    }
    state.counters["Mpx/s"] = benchmark::Counter(double(kWidth) * kHeight / 1e6,
                                                 benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ImageMagickHistogram(benchmark::State& state)
{
    const std::string tool = testsupport::FindImageMagick();
    if (tool.empty()) {
        state.SkipWithError("ImageMagick is not installed; the outside baseline is skipped");
        return;
    }
    char folder[] = "/tmp/tonebench.XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string in = std::string(folder) + "/in.ppm";
    std::vector<UInt8> image = Preview();
    if (FILE* f = std::fopen(in.c_str(), "wb")) {
        std::fprintf(f, "P6\n%u %u\n255\n", kWidth, kHeight);
        std::fwrite(image.data(), 1, image.size(), f);
        std::fclose(f);
    }
    const std::vector<std::string> args = {in, "-format", "%k", "info:/dev/null"};
    for (auto _ : state) {
        if (testsupport::RunProgram(tool, args) != 0) {
            state.SkipWithError("ImageMagick failed");
            break;
        }
    }
    std::filesystem::remove_all(folder);
    state.counters["Mpx/s"] = benchmark::Counter(double(kWidth) * kHeight / 1e6,
                                                 benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(BM_DocumentTypeRecognize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainHistogramLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageMagickHistogram)->Unit(benchmark::kMillisecond)->UseRealTime();
