// Grain reduction of the shared 6000 x 4000 picture (colour, 8 and 16 bits, film at 1200 dpi,
// levels 1 and 2) through the row handshake as the pipeline drives it, with one thread and
// with every core; beside ImageMagick's -enhance, its noise filter, and libvips' 3 x 3 median.
#include "framework/filters/grain/tests/GrainTestSupport.h"
#include "testsupport/BenchReport.h"

using namespace grain_test;
using namespace testsupport;

namespace {

// The whole image through the handshake into an output the benchmark keeps: each row copied
// to `input`, the output row straight into place.
bool Reduce(const BenchImage& img, uint16_t level, std::vector<uint8_t>& out)
{
    static std::vector<uint8_t> file = InstalledFile();
    vuvur::tagVUVUR_DOCUMENT_INFO doc{1, 0, 0x3000};
    vuvur::tagVUVUR_IMAGE_INFO info{img.width, img.height, 1200, 1200, img.channels, img.bits};
    vuvur::tagVUVUR_LINE_INFO line{};
    std::string product = kProduct;
    if (vuvur::VuvuRInit(file.data(), uint32_t(file.size()), product.data(), &doc, &info, level,
                         &line) != 0)
        return false;
    const size_t rb = img.rowBytes();
    uint32_t taken = 0, produced = 0;
    bool ok = true;
    while (ok && produced < img.height) {
        if (line.input)
            std::memcpy(line.input, img.row(taken++), rb);
        line.output = out.data() + produced * rb;
        ok = vuvur::VuvuRLine(&line) == 0;
        produced += line.produced;
    }
    vuvur::VuvuREnd();
    return ok;
}

void BM_VuvuR(benchmark::State& state)
{
    const ThreadSetting threads(state.range(0));
    const BenchImage& img = SharedBenchImage(uint16_t(state.range(1)));
    std::vector<uint8_t> out(img.bytes.size());
    for (auto _ : state) {
        if (!Reduce(img, uint16_t(state.range(2)), out)) {
            state.SkipWithError("the filter failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    ReportMegapixels(state, img.megapixels());
}

void BM_ImageMagickEnhance(benchmark::State& state)
{
    ImageMagickOn(state, {"-enhance"});
}

void BM_VipsMedian3x3(benchmark::State& state)
{
    VipsOn(state, "rank", {"3", "3", "4"});
}

} // namespace

BENCHMARK(BM_VuvuR)
    ->ArgNames({"threads", "bits", "level"})
    ->ArgsProduct({{1, 0}, {8, 16}, {1, 2}})
    ->Apply(MedianOfFive);
BENCHMARK(BM_ImageMagickEnhance)->ArgName("bits")->Arg(8)->Arg(16)->Apply(OutsideOnce);
BENCHMARK(BM_VipsMedian3x3)->ArgName("bits")->Arg(8)->Arg(16)->Apply(OutsideOnce);
