// One automatic-gradation call on the shared 6000 x 4000 picture as a 16-bit film preview
// (the library takes no other depth), positive and negative, with one thread and with every
// core. Beside ImageMagick's -contrast-stretch (order statistics of the levels and a stretch)
// and libvips' percent (the level under which a share of the pixels lies).
#include <vector>

#include "libs/gradation/Wexlow.h"
#include "testsupport/BenchReport.h"

using namespace testsupport;

namespace {

void BM_DoAgFunc(benchmark::State& state)
{
    const ThreadSetting threads(state.range(0));
    const bool negative = state.range(1) != 0;
    const BenchImage& img = SharedBenchImage(16);
    IMAGE_INFO info{};
    info.dwWidth = img.width;
    info.dwHeight = img.height;
    info.wSamples = 3;
    info.wBits = 16;
    info.sNegative = negative ? 1 : 0;
    info.dwBytesPerLine = uint32_t(img.rowBytes());
    std::vector<RGBSET> scan(kAgTableEntries), preview(kAgTableEntries);
    const uint8_t mode = 1;
    const uint16_t* samples = reinterpret_cast<const uint16_t*>(img.bytes.data());
    for (auto _ : state) {
        tagsAgData ag{};
        for (auto& w : ag.words)
            w = 4096;
        ag.words[kAgWordGainLimit] = 65535;
        benchmark::DoNotOptimize(DoAgFunc(samples, &info, &ag, scan.data(), preview.data(),
                                          nullptr, 0, &mode, 100, 34000, 25000, 16000));
        benchmark::ClobberMemory();
    }
    ReportMegapixels(state, img.megapixels());
}

void BM_ImageMagickContrastStretch(benchmark::State& state)
{
    ImageMagickOn(state, {"-contrast-stretch", "0.1%x0.1%"});
}

void BM_VipsPercent(benchmark::State& state)
{
    VipsOn(state, "percent", {"0.1"}, false);
}

}  // namespace

BENCHMARK(BM_DoAgFunc)->ArgNames({"threads", "negative"})->ArgsProduct({{1, 0}, {0, 1}})->Apply(MedianOfFive);
BENCHMARK(BM_ImageMagickContrastStretch)->ArgName("bits")->Arg(16)->Apply(OutsideOnce);
BENCHMARK(BM_VipsPercent)->ArgName("bits")->Arg(16)->Apply(OutsideOnce);
