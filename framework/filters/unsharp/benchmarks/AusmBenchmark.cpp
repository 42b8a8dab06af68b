// Megapixels per second of the unsharp mask on a 24-bit photograph-like image, beside
// ImageMagick's -unsharp on the same image (run as a program through a temporary file, so its
// time includes start-up and reading and writing the image) and a plain unsharp-mask loop.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/filters/unsharp/Ausm.h"
#include "testsupport/OutsideTool.h"

namespace {

constexpr uint32_t kWidth = 2400, kHeight = 1600;
constexpr char kProduct[17] = "QZ-71045K       ";

const std::vector<uint8_t>& Picture()
{
    static const std::vector<uint8_t> image = [] {
        std::vector<uint8_t> p(size_t(kWidth) * kHeight * 3);
        uint32_t s = 1;
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x)
                for (int c = 0; c < 3; ++c) {
                    s = s * 1103515245u + 12345u;
                    const double v = 128 + 70 * std::sin(x / 37.0 + c) * std::cos(y / 23.0) +
                                     ((x / 97 + y / 61) % 2 ? 30 : -30) + double((s >> 16) % 9) - 4;
                    p[(size_t(y) * kWidth + x) * 3 + c] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
                }
        return p;
    }();
    return image;
}

std::vector<uint8_t> ParamFile()
{
    std::ifstream in(IPPDEF_FILE, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The whole image through the filter in bands of 64 rows, as the preview feeds it.
void Unsharp(benchmark::State& state, uint8_t film, uint32_t resolution)
{
    std::vector<uint8_t> file = ParamFile();
    if (file.empty()) {
        state.SkipWithError("parameter file missing");
        return;
    }
    const std::vector<uint8_t>& in = Picture();
    const uint32_t rb = kWidth * 3, band = 64;
    std::vector<uint8_t> out(in.size()), buffer(size_t(band) * rb);
    for (auto _ : state) {
        ausm::tagAUSM_PARAM p{film, 0, 0, 0, 0x3000, 0, 1};
        ausm::tagAUSM_IMAGE_INFO info{kWidth, rb, kHeight, resolution, resolution, 3, 8};
        if (ausm::AusmInit(file.data(), file.size(), const_cast<char*>(kProduct), &p, &info, &info)) {
            state.SkipWithError("AusmInit failed");
            return;
        }
        uint32_t consumed = 0, written = 0;
        while (written < kHeight) {
            const uint32_t h = std::min(band, kHeight - consumed);
            std::memcpy(buffer.data(), in.data() + size_t(consumed) * rb, size_t(h) * rb);
            ausm::tagAUSM_IMAGE_INFO b = info;
            b.height = h;
            if (ausm::AusmExec(buffer.data(), buffer.size(), &b, out.data() + size_t(written) * rb,
                               size_t(band) * rb, &b)) {
                state.SkipWithError("AusmExec failed");
                break;
            }
            consumed += h;
            written += b.height;
        }
        ausm::AusmEnd();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["MP/s"] = benchmark::Counter(double(kWidth) * kHeight / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

void BM_AusmPrintPhoto600(benchmark::State& state) { Unsharp(state, 0, 600); }
void BM_AusmFilmPreFilterAndUnsharp1200(benchmark::State& state) { Unsharp(state, 1, 1200); }

// A plain unsharp mask: mean over the same 13-cell circle of radius 2, amount 150 %.
void BM_PlainUnsharpLoop(benchmark::State& state)
{
    const std::vector<uint8_t>& in = Picture();
    std::vector<uint8_t> out(in.size());
    const int W = kWidth, H = kHeight;
    for (auto _ : state) {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                for (int c = 0; c < 3; ++c) {
                    int sum = 0;
                    for (int dy = -2; dy <= 2; ++dy)
                        for (int dx = -2; dx <= 2; ++dx) {
                            if (dx * dx + dy * dy > 4)
                                continue;
                            const int px = std::clamp(x + dx, 0, W - 1), py = std::clamp(y + dy, 0, H - 1);
                            sum += in[(size_t(py) * W + px) * 3 + c];
                        }
                    const int v = in[(size_t(y) * W + x) * 3 + c];
                    const int r = v + (v - sum / 13) * 150 / 100;
                    out[(size_t(y) * W + x) * 3 + c] = uint8_t(std::clamp(r, 0, 255));
                }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["MP/s"] = benchmark::Counter(double(kWidth) * kHeight / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

// The same image, radius 2 pixels, amount 1.5, no threshold.
void BM_ImageMagickUnsharp(benchmark::State& state)
{
    const std::string tool = testsupport::FindImageMagick();
    if (tool.empty()) {
        state.SkipWithError("ImageMagick is not installed; skipped");
        return;
    }
    const char* base = std::getenv("TMPDIR");
    std::string dir = std::string(base && *base ? base : "/tmp") + "/ausm-bench-XXXXXX";
    if (!mkdtemp(dir.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string in = dir + "/in.ppm", out = dir + "/out.ppm";
    {
        std::ofstream f(in, std::ios::binary);
        f << "P6\n" << kWidth << " " << kHeight << "\n255\n";
        f.write(reinterpret_cast<const char*>(Picture().data()), std::streamsize(Picture().size()));
    }
    for (auto _ : state)
        if (testsupport::RunProgram(tool, {in, "-unsharp", "0x2+1.5+0", out}) != 0) {
            state.SkipWithError("ImageMagick failed");
            break;
        }
    std::remove(in.c_str());
    std::remove(out.c_str());
    rmdir(dir.c_str());
    state.counters["MP/s"] = benchmark::Counter(double(kWidth) * kHeight / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(BM_AusmPrintPhoto600)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AusmFilmPreFilterAndUnsharp1200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainUnsharpLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImageMagickUnsharp)->Unit(benchmark::kMillisecond)->UseRealTime();
