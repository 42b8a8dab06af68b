// Image-based dust and scratch reduction of the shared 6000 x 4000 picture (colour, 8 and 16
// bits, 400 dpi) in the pipeline's bands of 64 rows, photo and text methods at level 1, with
// one thread and with every core; beside ImageMagick's and libvips' 5 x 5 median.
#include <vector>

#include "framework/filters/dustscratch/tests/Vora2TestSupport.h"
#include "testsupport/BenchReport.h"

using namespace vora2_test;
using namespace testsupport;

namespace {

const Image& Picture(uint16_t bits)
{
    static Image images[2];
    Image& img = images[bits == 8 ? 0 : 1];
    if (img.data.empty()) {
        const BenchImage& b = SharedBenchImage(bits);
        img = Image(b.width, b.height, b.channels * b.bits, 0);
        img.data = b.bytes;
    }
    return img;
}

void BM_Vora2(benchmark::State& state)
{
    const ThreadSetting threads(state.range(0));
    const Image& img = Picture(uint16_t(state.range(1)));
    const UInt16 type = state.range(2) ? 0x1000 : 0x3000;
    static const std::vector<uint8_t> params = InstalledFile();
    for (auto _ : state) {
        const BandRun run = RunBands(img, {64}, 1, type, 400, params);
        if (run.status != 0) {
            state.SkipWithError(("Vora2 answered " + std::to_string(run.status)).c_str());
            break;
        }
        benchmark::DoNotOptimize(run.out.data.data());
    }
    ReportMegapixels(state, double(img.width) * img.height / 1e6);
}

void BM_ImageMagickMedian5x5(benchmark::State& state)
{
    ImageMagickOn(state, {"-statistic", "median", "5x5"});
}

void BM_VipsMedian5x5(benchmark::State& state)
{
    VipsOn(state, "rank", {"5", "5", "12"});
}

} // namespace

BENCHMARK(BM_Vora2)
    ->ArgNames({"threads", "bits", "text"})
    ->ArgsProduct({{1, 0}, {8, 16}, {0, 1}})
    ->Apply(MedianOfFive);
BENCHMARK(BM_ImageMagickMedian5x5)->ArgName("bits")->Arg(8)->Arg(16)->Apply(OutsideOnce);
BENCHMARK(BM_VipsMedian5x5)->ArgName("bits")->Arg(8)->Arg(16)->Apply(OutsideOnce);
