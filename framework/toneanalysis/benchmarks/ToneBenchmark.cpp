// The tone analysis of the shared 6000 x 4000 picture: document type recognition alone and the
// whole analysis with its tone tables (16 input and output bits, as the image and the
// multi-scan mode ask), for a print at 8 bits and positive film at 16 bits, with one thread
// and with every core. Beside ImageMagick's -equalize (a histogram, a tone table per channel
// and its use) and libvips' hist_find (the histogram alone).
#include <vector>

#include "framework/toneanalysis/AdaptiveGamma.h"
#include "testsupport/BenchReport.h"

using namespace testsupport;

namespace {

constexpr char kProduct[] = "QZ-71045K       ";

const std::vector<UInt8>& ParamFile()
{
    static const std::vector<UInt8> file = FileBytes(IPPDEF_FILE);
    return file;
}

stad::tagSTAD_IMAGE_INFO InfoOf(const BenchImage& img)
{
    const UInt16 kind = img.bits == 8 ? stad::kSourceGlass : stad::kSourcePositiveFilm;
    return {kind, img.channels, img.bits, 1, 1, img.width, UInt32(img.rowBytes()), img.height,
            300, 300, 0, 0, img.width, img.height, 16, 16};
}

void BM_DocumentTypeRecognize(benchmark::State& state)
{
    const ThreadSetting threads(state.range(0));
    const BenchImage& img = SharedBenchImage(uint16_t(state.range(1)));
    const stad::tagSTAD_IMAGE_INFO info = InfoOf(img);
    for (auto _ : state) {
        UInt16 type = 0;
        const UInt8 r = stad::DocumentTypeRecognize(0, kProduct, &info, img.bytes.data(), &type,
                                                    UInt32(ParamFile().size()), ParamFile().data());
        if (r != 0 && r != 240) {
            state.SkipWithError("the recognition failed");
            break;
        }
        benchmark::DoNotOptimize(type);
    }
    ReportMegapixels(state, img.megapixels());
}

void BM_AdaptiveGammaGenerate(benchmark::State& state)
{
    const ThreadSetting threads(state.range(0));
    const BenchImage& img = SharedBenchImage(uint16_t(state.range(1)));
    const stad::tagSTAD_IMAGE_INFO info = InfoOf(img);
    std::vector<UInt8> tables(3 * 65536 * 2);
    const UInt8 request = 0;
    for (auto _ : state) {
        stad::tagSTAD_GAMMA_INFO gammaInfo = {};
        const UInt8 r = stad::AdaptiveGammaGenerate(&request, kProduct, &info, img.bytes.data(),
                                                    &gammaInfo, tables.data(),
                                                    UInt32(ParamFile().size()), ParamFile().data());
        if (r != 0 && r != 240) {
            state.SkipWithError("the analysis failed");
            break;
        }
        benchmark::DoNotOptimize(tables.data());
    }
    ReportMegapixels(state, img.megapixels());
}

void BM_ImageMagickEqualize(benchmark::State& state)
{
    ImageMagickOn(state, {"-equalize"});
}

void BM_VipsHistFind(benchmark::State& state)
{
    VipsOn(state, "hist_find", {});
}

} // namespace

BENCHMARK(BM_DocumentTypeRecognize)
    ->ArgNames({"threads", "bits"})
    ->ArgsProduct({{1, 0}, {8, 16}})
    ->Apply(MedianOfFive);
BENCHMARK(BM_AdaptiveGammaGenerate)
    ->ArgNames({"threads", "bits"})
    ->ArgsProduct({{1, 0}, {8, 16}})
    ->Apply(MedianOfFive);
BENCHMARK(BM_ImageMagickEqualize)->ArgName("bits")->Arg(8)->Arg(16)->Apply(OutsideOnce);
BENCHMARK(BM_VipsHistFind)->ArgName("bits")->Arg(8)->Arg(16)->Apply(OutsideOnce);
