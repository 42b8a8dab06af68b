// Grain reduction of the shared 6000 x 4000 picture (colour, 8 and 16 bits, film at 1200 dpi,
// levels 1 and 2) through the row handshake as the pipeline drives it, with one thread and
// with every core; beside ImageMagick's -enhance, its noise filter, and libvips' 3 x 3 median.
#include "framework/filters/grain/tests/GrainTestSupport.h"
#include "testsupport/BenchReport.h"

using namespace grain_test;
using namespace testsupport;

namespace {

const Image& Picture(uint16_t bits)
{
    static Image images[2];
    Image& img = images[bits == 8 ? 0 : 1];
    if (img.bytes.empty()) {
        const BenchImage& b = SharedBenchImage(bits);
        img = Image(b.width, b.height, b.channels, b.bits);
        img.bytes = b.bytes;
    }
    return img;
}

void BM_VuvuR(benchmark::State& state)
{
    const ThreadSetting threads(state.range(0));
    const uint16_t bits = uint16_t(state.range(1));
    static const std::vector<uint8_t> file = InstalledFile();
    Request q;
    q.resolution = 1200;
    q.level = uint16_t(state.range(2));
    const Image& img = Picture(bits);
    for (auto _ : state) {
        const RunResult r = RunJob(file, img, q);
        if (r.initError || r.lineError) {
            state.SkipWithError("the filter failed");
            break;
        }
        benchmark::DoNotOptimize(r.out.bytes.data());
    }
    ReportMegapixels(state, double(img.width) * img.height / 1e6);
}

void BM_ImageMagickEnhance(benchmark::State& state)
{
    const uint16_t bits = uint16_t(state.range(0));
    OutsideImages& images = SharedOutsideImages();
    RunOutside(state, SharedBenchImage(bits).megapixels(), [&] {
        return MeasureImageMagick(images.folder, images.Pnm(bits), {"-enhance"});
    });
}

void BM_VipsMedian3x3(benchmark::State& state)
{
    const uint16_t bits = uint16_t(state.range(0));
    OutsideImages& images = SharedOutsideImages();
    RunOutside(state, SharedBenchImage(bits).megapixels(), [&] {
        return MeasureVips(images.folder, images.Vips(bits), "rank", images.folder.file("out.v"),
                           {"3", "3", "4"});
    });
}

} // namespace

BENCHMARK(BM_VuvuR)
    ->ArgNames({"threads", "bits", "level"})
    ->ArgsProduct({{1, 0}, {8, 16}, {1, 2}})
    ->Apply(BestOfThree);
BENCHMARK(BM_ImageMagickEnhance)->ArgName("bits")->Arg(8)->Arg(16)->Apply(OutsideOnce);
BENCHMARK(BM_VipsMedian3x3)->ArgName("bits")->Arg(8)->Arg(16)->Apply(OutsideOnce);
