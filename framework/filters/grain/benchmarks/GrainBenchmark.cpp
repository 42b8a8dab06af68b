// The grain filter over a synthetic film scan (1600 × 1200 pixels at 1200 and 3200 dpi, each
// level, every pixel format) against ImageMagick's -enhance, its own noise-reduction filter,
// run on the same image in the same process through a temporary file. The outside figure
// includes starting the tool and reading and writing the file.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "framework/filters/grain/tests/GrainTestSupport.h"
#include "testsupport/OutsideTool.h"

using namespace grain_test;

namespace {

constexpr uint32_t kWidth = 1600, kHeight = 1200;

Image FilmScan(uint16_t channels, uint16_t bits)
{
    Image img(kWidth, kHeight, channels, bits);
    Noise n(42);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            for (int c = 0; c < channels; ++c) {
                double v = 60 + 0.08 * x + 0.05 * y + 12 * c + ((x / 200 + y / 150) % 2) * 60;
                v = std::clamp(v + 8 * n(), 0.0, 255.0);
                img.set(x, y, c, bits == 8 ? uint32_t(v) : uint32_t(v * 257));
            }
    return img;
}

const std::vector<uint8_t>& ParamFile()
{
    static const std::vector<uint8_t> file = InstalledFile();
    return file;
}

void BM_VuvuR(benchmark::State& state)
{
    const uint16_t channels = uint16_t(state.range(0)), bits = uint16_t(state.range(1));
    Request q;
    q.resolution = uint32_t(state.range(2));
    q.level = uint16_t(state.range(3));
    const Image img = FilmScan(channels, bits);
    for (auto _ : state) {
        const RunResult r = RunJob(ParamFile(), img, q);
        if (r.initError || r.lineError) {
            state.SkipWithError("the filter failed");
            break;
        }
        benchmark::DoNotOptimize(r.out.bytes.data());
    }
    state.counters["Mpx/s"] = benchmark::Counter(double(kWidth) * kHeight / 1e6,
                                                 benchmark::Counter::kIsIterationInvariantRate);
}

void WritePnm(const Image& img, const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fprintf(f, "P%d\n%u %u\n%u\n", img.channels == 3 ? 6 : 5, img.width, img.height,
                 img.bits == 8 ? 255 : 65535);
    // PNM keeps 16-bit samples most significant byte first.
    std::vector<uint8_t> bytes = img.bytes;
    if (img.bits == 16)
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            std::swap(bytes[i], bytes[i + 1]);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

void BM_ImageMagickEnhance(benchmark::State& state)
{
    const std::string tool = testsupport::FindImageMagick();
    if (tool.empty()) {
        state.SkipWithError("ImageMagick is not installed; the outside baseline is skipped");
        return;
    }
    const uint16_t channels = uint16_t(state.range(0)), bits = uint16_t(state.range(1));
    char folder[] = "/tmp/grainbench.XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string in = std::string(folder) + "/in.pnm", out = std::string(folder) + "/out.pnm";
    WritePnm(FilmScan(channels, bits), in);
    const std::vector<std::string> args = {in, "-enhance", out};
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

BENCHMARK(BM_VuvuR)
    ->ArgNames({"channels", "bits", "dpi", "level"})
    ->ArgsProduct({{1, 3}, {8, 16}, {1200, 3200}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->UseRealTime();
BENCHMARK(BM_ImageMagickEnhance)
    ->ArgNames({"channels", "bits"})
    ->ArgsProduct({{1, 3}, {8, 16}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->UseRealTime();
